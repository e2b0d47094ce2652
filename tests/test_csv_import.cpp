/*
 * Tests CSV export and import of the channel tables, mostly by running the built vorlek-db tool as
 * a child process. Before each slot, init writes a new channels.mdb from ChannelTables(true) in a
 * shared temporary folder. VorlekDb runs the tool and collects its status and both output streams.
 * Digest hashes the whole file, so an import meant to change nothing can be shown to leave every
 * byte in place. The slots cover the default database as mdb-export reads it, round trips of
 * unchanged exports, the apostrophe guard on formula-like names, edited rows, refused lines with
 * their messages, and PlanImport called directly.
 */
#include "CsvImport.h"
#include "DefaultChannels.h"
#include "codepage.h"
#include "jet/JetTestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace vorlek;
using namespace vorlek::store;

namespace {

// The vorlek-db binary from the same build folder as the tests.
const QString kTool = QStringLiteral(VORLEK_BINARY_DIR "/bin/vorlek-db");

struct Run {
    int status = -1;
    QByteArray out, err;
};

// Waits up to 30 seconds, then returns the exit code and everything written to standard output and
// standard error. The slots compare these byte for byte.
Run VorlekDb(const QStringList& args) {
    QProcess p;
    p.start(kTool, args);
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// SHA-256 of the whole file. Equal digests before and after an import show that no byte was
// rewritten, not even with an equal value.
QByteArray Digest(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Truncate replaces a file left by an earlier row or slot, so the CSV holds only the new text.
void Write(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace

class TestCsvImport : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Set again in each init. dir lives as long as the test object, so every slot works in the
    // same folder.
    QString db;

private slots:
    void init() {
        db = dir.filePath(QStringLiteral("channels.mdb"));
        // The old file is removed before it is created again, so no slot sees another slot's edits
        // or copied fixture.
        QFile::remove(db);
        jet::CreateDatabase(db.toStdString(), ChannelTables(true));
    }

    void defaultDatabaseReadsBackWithMdbExport() {
        // Skipped without mdb-export, because this slot checks the file as a separate reader sees
        // it.
        if (!jettest::HaveMdbTools())
            QSKIP("mdb-export not installed");
        QFile::remove(db);
        // This database comes from the tool's create command, not from init.
        QCOMPARE(VorlekDb({"create", db}).status, 0);
        const auto pol = jettest::ParseCsv(jettest::MdbExport(db, "T_PolType"));
        QCOMPARE(pol, (jettest::Table{{"ID", "Descr"}, {"0", "Horizontal"}, {"1", "Vertical"}}));
        const auto sat = jettest::ParseCsv(jettest::MdbExport(db, "T_SatList"));
        // The 33 rows are the header plus 32 satellites, with IDs 1 to 32 in order and 32 distinct
        // names of at most 16 characters.
        QCOMPARE(sat.size(), std::size_t{33});
        QSet<QString> names;
        for (std::size_t i = 1; i < sat.size(); ++i) {
            QCOMPARE(sat[i][0], std::to_string(i));
            const QString name = QString::fromStdString(sat[i][1]);
            QVERIFY(!name.isEmpty() && name.size() <= 16);
            names << name;
        }
        QCOMPARE(names.size(), 32);
        const auto tp = jettest::ParseCsv(jettest::MdbExport(db, "T_TPList"));
        // The 257 rows are the header plus 8 transponders for each of 32 satellites. For row i,
        // SatID is (i-1)/8+1 and ID is (i-1)%8+1, so row 9 is satellite 2, transponder 1.
        QCOMPARE(tp.size(), std::size_t{257});
        for (std::size_t i = 1; i < tp.size(); ++i) {
            QCOMPARE(tp[i][0], std::to_string((i - 1) / 8 + 1));
            QCOMPARE(tp[i][1], std::to_string((i - 1) % 8 + 1));
            const QString name = QString::fromStdString(tp[i][2]);
            QVERIFY(!name.isEmpty() && name.size() <= 12);
            const int frequency = std::stoi(tp[i][3]), pol = std::stoi(tp[i][4]),
                      rate = std::stoi(tp[i][5]);
            QVERIFY(frequency >= 10700 && frequency <= 12750);
            QVERIFY(pol == 0 || pol == 1);
            QVERIFY(rate >= 2000 && rate <= 45000);
        }
    }

    void unchangedExportImportsAsANoOp_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("source"); // empty: the default list
        QTest::newRow("satellites") << "T_SatList" << QString();
        QTest::newRow("transponders") << "T_TPList" << QString();
        QTest::newRow("polarisations") << "T_PolType" << QString();
        // Nulls, empty names and values outside the editor's limits all go back as they were.
        const QString awkward = QStringLiteral(VORLEK_FIXTURES "/access/channels-a.mdb");
        QTest::newRow("awkward satellites") << "T_SatList" << awkward;
        QTest::newRow("awkward transponders") << "T_TPList" << awkward;
        QTest::newRow("awkward polarisations") << "T_PolType" << awkward;
    }
    void unchangedExportImportsAsANoOp() {
        QFETCH(QString, table);
        QFETCH(QString, source);
        if (!source.isEmpty()) {
            if (!QFile::exists(source))
                QSKIP("the shared fixtures are not here");
            QFile::remove(db);
            QVERIFY(QFile::copy(source, db));
            // Owner read and write are set on the copy so the import can open it for writing.
            QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        const Run exported = VorlekDb({"export", db, table});
        QCOMPARE(exported.status, 0);
        const QString csv = dir.filePath(table + ".csv");
        Write(csv, exported.out);
        // The digest is taken after the export, so only the import is measured.
        const QByteArray before = Digest(db);
        const Run imported = VorlekDb({"import", db, table, csv});
        QCOMPARE(imported.status, 0);
        QCOMPARE(Digest(db), before);
    }

    // Names a spreadsheet would run go out behind an apostrophe, in both CSV forms, and an
    // import of that export changes nothing.
    void formulaLikeNamesGoOutAsTextAndComeBack_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"=1+2", "+cmd|'/Ccalc'!A0", "@SUM(1)", "-x", "'quoted", "''two",
                                 "=HYPERLINK(\"x\")", "\tTab", "\rCR", "'", "="})
            QTest::newRow(name) << QString::fromUtf8(name);
    }
    void formulaLikeNamesGoOutAsTextAndComeBack() {
        QFETCH(QString, name);
        // Files other programs wrote may hold any of these: the rules are not asked.
        auto tables = ChannelTables(true);
        // The name is put straight into the first row of two tables, past the tool's rules,
        // because files from other programs may hold it.
        tables[1].rows[0][1] = name.toStdU16String();
        // The length is 2 * 20, which lets names longer than the editor's 12 characters, such as
        // the HYPERLINK one, be stored.
        tables[2].columns[2].length = 2 * 20; // wider than the editor's, as another program may
        tables[2].rows[0][2] = name.toStdU16String();
        QFile::remove(db);
        jet::CreateDatabase(db.toStdString(), tables);
        // The expected cell is an apostrophe and the name, with each double quote doubled, all
        // inside double quotes. For =1+2 that gives "'=1+2".
        const QByteArray cell = "\"'" + name.toUtf8().replace("\"", "\"\"") + "\"";
        for (const char* table : {"T_SatList", "T_TPList"}) {
            for (const QStringList& form : {QStringList{}, QStringList{"--excel"}}) {
                const Run exported =
                    VorlekDb(QStringList{"export"} + form + QStringList{db, table});
                QCOMPARE(exported.status, 0);
                // The cell follows the row's first field, 1, with a comma in the plain form and a
                // semicolon with --excel.
                QVERIFY2(exported.out.contains((form.isEmpty() ? "1," : "1;") + cell),
                         exported.out.left(200).constData());
                const QString csv = dir.filePath("guarded.csv");
                Write(csv, exported.out);
                const QByteArray before = Digest(db);
                const Run imported = VorlekDb({"import", db, table, csv});
                // The import must report 0 rows changed, which shows the guard apostrophe was
                // taken off again when reading.
                QVERIFY2(imported.status == 0 && imported.out.startsWith("0 rows changed"),
                         (imported.out + imported.err).constData());
                QCOMPARE(Digest(db), before);
            }
        }
    }

    // Only an apostrophe before what the export guards comes off; one before anything else is
    // the name's own. Tables outside the channel list go out as mdb-export writes them.
    void onlyTheGuardsApostropheComesOff() {
        const QString csv = dir.filePath("typed.csv");
        // Row 2's 'x is not guarded text, so its apostrophe stays. Row 3 shows that quoting the
        // cell does not hide a guarded '-'.
        Write(csv, "ID,Descr\n1,'=1+2\n2,'x\n3,\"'-\"\n4,a=b\n");
        QCOMPARE(VorlekDb({"import", db, "T_SatList", csv}).status, 0);
        const std::u16string stored[] = {u"=1+2", u"'x", u"-", u"a=b"};
        for (std::size_t row = 0; row < 4; ++row)
            QCOMPARE(jettest::FieldOf(db, "T_SatList", row, 1), jet::Value(stored[row]));
        QVERIFY(VorlekDb({"export", db, "T_SatList"})
                    .out.contains("\r\n1,\"'=1+2\"\r\n2,\"''x\"\r\n3,\"'-\"\r\n4,a=b\r\n"));

        auto tables = ChannelTables(true);
        tables.push_back(tables[0]);
        tables.back().name = "Notes";
        tables.back().rows[0][1] = std::u16string(u"=1+2");
        QFile::remove(db);
        jet::CreateDatabase(db.toStdString(), tables);
        // In a table outside the channel list, =1+2 goes out bare, with no quotes and no guard.
        QVERIFY(VorlekDb({"export", db, "Notes"}).out.contains("\r\n0,=1+2\r\n"));
    }

    void editedValuesLandAndNothingElseChanges() {
        const QString csv = dir.filePath("tp.csv");
        // The export is edited in memory and written to a file only once changed.
        QByteArray text = VorlekDb({"export", db, "T_TPList"}).out;
        // Transponder (2, 3) gets a new name, frequency and polarisation.
        const QList<QByteArray> lines = text.split('\n');
        QByteArray edited;
        for (const QByteArray& line : lines) {
            // Only the line for satellite 2, transponder 3 is replaced. The quoted comma must stay
            // inside one field, and the Ç must be read as UTF-8.
            if (line.startsWith("2,3,"))
                edited += "2,3,\"Kanal, Çok\",12345,0,2000\n";
            else if (!line.isEmpty())
                edited += line + "\n";
        }
        Write(csv, edited);
        // No table is named here, so the import must find T_TPList from the header.
        QCOMPARE(VorlekDb({"import", db, csv}).status, 0);
        if (jettest::HaveMdbTools()) {
            const auto theirs = jettest::ParseCsv(jettest::MdbExport(db, "T_TPList"));
            // Row 11 of mdb-export's output is transponder (2, 3): the header, then 8 rows of
            // satellite 1, then (2, 1) and (2, 2).
            QCOMPARE(theirs[11],
                     (std::vector<std::string>{"2", "3", "Kanal, Çok", "12345", "0", "2000"}));
        }

        auto file = jet::Database::Open(db.toStdString());
        const auto rows = file->ReadRows(file->Table("T_TPList"));
        const auto expected = ChannelTables(true)[2].rows;
        QCOMPARE(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Without a header row, (2, 3) sits at index 10; every other row must equal the
            // default list exactly.
            if (i == 10) {
                QCOMPARE(std::get<std::u16string>(rows[i].values[2]),
                         std::u16string(u"Kanal, Çok"));
                QCOMPARE(std::get<std::int64_t>(rows[i].values[3]), std::int64_t{12345});
                QCOMPARE(std::get<std::int64_t>(rows[i].values[4]), std::int64_t{0});
                QCOMPARE(std::get<std::int64_t>(rows[i].values[5]), std::int64_t{2000});
            } else {
                QVERIFY(rows[i].values == expected[i]);
            }
        }
    }

    void badLinesAreNamedAndNothingIsWritten_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("error"); // the line's, after the file's name
        // Each starts with a good edit on line 2, which must not land either.
        const QByteArray head =
            "SatID,ID,Descr,Frequency,Polarisation,SymbolRate\n2,1,Good,11000,0,2000\n";
        QTest::newRow("frequency below")
            << head + "1,1,A,10699,0,2000\n"
            << "line 3: Frequency must lie between 10700 and 12750, not 10699";
        QTest::newRow("symbol rate above")
            << head + "1,1,A,11000,0,45001\n"
            << "line 3: SymbolRate must lie between 2000 and 45000, not 45001";
        QTest::newRow("name too long") << head + "1,1,ABCDEFGHIJKLM,11000,0,2000\n"
                                       << "line 3: Descr holds at most 12 characters, not 13";
        QTest::newRow("unknown polarisation")
            << head + "1,1,A,11000,2,2000\n"
            << "line 3: Polarisation must be the ID of a T_PolType row (0, 1), not 2";
        QTest::newRow("unknown key") << head + "33,1,A,11000,0,2000\n"
                                     << "line 3: no row has this key; rows are never added";
        QTest::newRow("key twice") << head + "2,1,Again,11000,0,2000\n"
                                   << "line 3: this key appears on an earlier line too";
        QTest::newRow("not a number")
            << head + "1,1,A,11x00,0,2000\n"
            << "line 3: Frequency '11x00' is not a whole number the field can hold";
        QTest::newRow("too few fields") << head + "1,1,A\n"
                                        << "line 3: expected 6 fields, found 3";
        QTest::newRow("quoted newline counts lines")
            << head + "1,1,\"A\nB\",11000,0,2000\n1,2,A,1,0,2000\n"
            << "line 3: Descr holds a control character (U+000A) at character 2; a name holds "
               "none\n%in: line 5: Frequency must lie between 10700 and 12750, not 1";
        QTest::newRow("wrong header") << QByteArray("ID,Name\n1,A\n")
                                      << "line 1: the header is \"ID,Name\", read as UTF-8 with "
                                         "separator \",\"; it is none of "
                                         "T_SatList's (ID,Descr), T_TPList's "
                                         "(SatID,ID,Descr,Frequency,Polarisation,SymbolRate) "
                                         "or T_PolType's (ID,Descr)";
    }
    void badLinesAreNamedAndNothingIsWritten() {
        QFETCH(QByteArray, csv);
        QFETCH(QString, error);
        const QString path = dir.filePath("bad.csv");
        Write(path, csv);
        const QByteArray before = Digest(db);
        const Run r = VorlekDb({"import", db, path});
        QCOMPARE(r.status, 1);
        // A header that names no table stops at once; a bad line lets nothing through.
        const QString after =
            error.startsWith("line 1:") ? QString() : QString("vorlek-db: nothing was written\n");
        QCOMPARE(QString::fromUtf8(r.err), path + ": " + error.replace("%in", path) + "\n" + after);
        QCOMPARE(Digest(db), before);
    }

    void anUntouchedOutOfRangeValueIsNotJudged() {
        auto file = jet::Database::Open(db.toStdString());
        const jet::TableDef& tp = file->Table("T_TPList");
        auto rows = file->ReadRows(tp);
        auto after = rows[0].values;
        // The first transponder's stored frequency is set to 9750, below the 10700 the import
        // accepts, by writing to the database directly.
        after[3] = std::int64_t{9750};
        file->UpdateRow(tp, rows[0], after);
        // The stored 9750 stays as it is; only the changed name is judged.
        const std::string csv = "SatID,ID,Descr,Frequency,Polarisation,SymbolRate\n1,1,Yeni,9750," +
                                std::to_string(std::get<std::int64_t>(after[4])) + "," +
                                std::to_string(std::get<std::int64_t>(after[5])) + "\n";
        // PlanImport is checked on its own. The unchanged 9750 must raise no error and must be
        // carried into the single update's after values.
        const ImportPlan plan = PlanImport(*file, kTPListRules, ReadCsvSheet(csv, std::nullopt));
        QVERIFY(plan.errors.empty());
        QCOMPARE(plan.updates.size(), std::size_t{1});
        QCOMPARE(std::get<std::int64_t>(plan.updates[0].after[3]), std::int64_t{9750});
    }
};

QTEST_GUILESS_MAIN(TestCsvImport)
#include "test_csv_import.moc"
