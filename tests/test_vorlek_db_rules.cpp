// vorlek-db holds the channel tables to the editor's rules: what it refuses
// leaves the file byte for byte as it was, what it takes lands.
#include "DefaultChannels.h"
#include "jet/JetTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vorlek;

namespace {

// Put in front of the CSV text in the "mark" rows of the import test, so the tool must read a file
// that opens with these bytes.
const QByteArray kBom = "\xEF\xBB\xBF";

// Replaces the file's content. An empty array still creates or truncates the file, which is how
// the set rows get an empty CSV. QVERIFY returns from this void helper on failure, so a failed
// open fails the running test without writing.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Wraps a UTF-16 literal as a jet::Value, the form that FieldOf results are compared against.
jet::Value Text(const char16_t* s) {
    return std::u16string(s);
}

} // namespace

// QTest calls init() before each test function and before each data row, so every case starts from
// a newly created database in the same temporary folder. db and csv hold that folder's two paths.
class TestVorlekDbRules : public QObject {
    Q_OBJECT
    QTemporaryDir dir{jettest::ScratchTemplate()};
    QString db, csv;

    // Replaces each "%db" and "%csv" in args with the current paths, so data rows can be written
    // before those paths are known.
    jettest::ToolResult Tool(const QStringList& args) {
        return jettest::ToolWith(args, {{"%db", db}, {"%csv", csv}});
    }

private slots:
    void init() {
        db = dir.filePath("channels.mdb");
        csv = dir.filePath("edited.csv");
        // CreateDatabase is given a path with no file at it, so the previous case's database is
        // removed first.
        QFile::remove(db);
        // A table the editor keeps no rules for, beside the channel list.
        auto tables = store::ChannelTables(true);
        // Copies the first table's definition under the name "Notes": the same fields, but in a
        // table that the tool keeps no rules for. The "table without rules" row uses it.
        tables.push_back(tables[0]);
        tables.back().name = "Notes";
        jet::CreateDatabase(db.toStdString(), tables);
    }

    void refusedLeavesTheFileAsItWas_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("csv");       // written to %csv first
        QTest::addColumn<QStringList>("messages"); // the lines on standard error, %db and %csv
                                                   // filled in
        const QStringList tp{"set", "%db", "T_TPList", "SatID=1,ID=1"};
        // Rows built on tp name T_TPList's row SatID=1, ID=1 by both key fields in one argument,
        // then append the fields to set.
        QTest::newRow("set frequency")
            << tp + QStringList{"Frequency=99999"} << QByteArray()
            << QStringList{"vorlek-db: Frequency must lie between 10700 and 12750, not 99999",
                           "vorlek-db: nothing was written"};
        QTest::newRow("set polarisation")
            << tp + QStringList{"Polarisation=5"} << QByteArray()
            << QStringList{
                   "vorlek-db: Polarisation must be the ID of a T_PolType row (0, 1), not 5",
                   "vorlek-db: nothing was written"};
        // Every bad field of one command is reported, one line each in the order given, before the
        // closing "nothing was written".
        QTest::newRow("set every bad field")
            << tp + QStringList{"Descr=ABCDEFGHIJKLM", "Frequency=", "SymbolRate=1999"}
            << QByteArray()
            << QStringList{"vorlek-db: Descr holds at most 12 characters, not 13",
                           "vorlek-db: Frequency: empty value not allowed",
                           "vorlek-db: SymbolRate must lie between 2000 and 45000, not 1999",
                           "vorlek-db: nothing was written"};
        // A good field is not written on its own: one refused field stops the whole command.
        QTest::newRow("set a good field with a bad one")
            << tp + QStringList{"Descr=Fine", "SymbolRate=45001"} << QByteArray()
            << QStringList{"vorlek-db: SymbolRate must lie between 2000 and 45000, not 45001",
                           "vorlek-db: nothing was written"};
        QTest::newRow("set a key")
            << QStringList{"set", "%db", "T_SatList", "ID=2", "ID=5"} << QByteArray()
            << QStringList{"vorlek-db: ID is a key: it names the row and is never changed",
                           "vorlek-db: nothing was written"};
        // A key without SatID is refused before any field is judged. The usage line has no
        // "vorlek-db:" prefix and no "nothing was written" line.
        QTest::newRow("set a partial key")
            << QStringList{"set", "%db", "T_TPList", "SatID=1", "Descr=x"} << QByteArray()
            << QStringList{"A row of T_TPList is named by SatID and ID, each given once, and "
                           "nothing else."};
        // A field beside the key in the row argument is refused like a missing key field.
        QTest::newRow("set a key with another field")
            << QStringList{"set", "%db", "T_SatList", "ID=1,Descr=Türksat 42E", "Descr=x"}
            << QByteArray()
            << QStringList{"A row of T_SatList is named by ID, each given once, and nothing else."};
        QTest::newRow("set a key without a row")
            << QStringList{"set", "%db", "T_SatList", "ID=33", "Descr=x"} << QByteArray()
            << QStringList{"No row of 'T_SatList' has the key ID=33."};
        // The repeat is caught even with another field between the two; the next row shows the
        // same in a table with no rules.
        QTest::newRow("set a field twice")
            << tp + QStringList{"Descr=a", "Frequency=11000", "Descr=b"} << QByteArray()
            << QStringList{"vorlek-db: Descr is named twice; give each field once",
                           "vorlek-db: nothing was written"};
        QTest::newRow("set a field twice in a table without rules")
            << QStringList{"set", "%db", "Notes", "ID=0", "Descr=a", "Descr=b"} << QByteArray()
            << QStringList{"vorlek-db: Descr is named twice; give each field once",
                           "vorlek-db: nothing was written"};
        // system[1] picks the expected name: 'S' in "MSysObjects", 's' in "msysaces". So the
        // lowercase name as typed is expected back as "MSysACEs". The refusal has no "nothing was
        // written" line.
        for (const char* system : {"MSysObjects", "msysaces"})
            QTest::newRow(qPrintable(QString("set ") + system))
                << QStringList{"set", "%db", system, "Id=8", "Id=9999"} << QByteArray()
                << QStringList{QString("vorlek-db: ") +
                               (system[1] == 'S' ? "MSysObjects" : "MSysACEs") +
                               " is one of Access's system tables; set changes the user's "
                               "tables only"};
        QTest::newRow("set an empty polarisation name")
            << QStringList{"set", "%db", "T_PolType", "ID=1", "Descr="} << QByteArray()
            << QStringList{"vorlek-db: Descr: empty value not allowed",
                           "vorlek-db: nothing was written"};

        // The same field order as the columns FieldOf reads later: Descr at 2, Frequency at 3,
        // Polarisation at 4, SymbolRate at 5.
        const QByteArray tpHeader = "SatID,ID,Descr,Frequency,Polarisation,SymbolRate\n";
        const QStringList importTp{"import", "%db", "T_TPList", "%csv"};
        QTest::newRow("import every bad value of a line")
            << importTp << tpHeader + "1,2,Good,11000,0,2000\n1,1,ABCDEFGHIJKLM,1x,7,45001\n"
            << QStringList{
                   "%csv: line 3: Descr holds at most 12 characters, not 13",
                   "%csv: line 3: Frequency '1x' is not a whole number the field can hold",
                   "%csv: line 3: Polarisation must be the ID of a T_PolType row (0, 1), not 7",
                   "%csv: line 3: SymbolRate must lie between 2000 and 45000, not 45001",
                   "vorlek-db: nothing was written"};
        // Positions count from 1: in "Sat\tB" the tab is character 4.
        QTest::newRow("set a name with a control character")
            << QStringList{"set", "%db", "T_SatList", "ID=1", "Descr=Sat\tB"} << QByteArray()
            << QStringList{"vorlek-db: Descr holds a control character (U+0009) at character 4; "
                           "a name holds none",
                           "vorlek-db: nothing was written"};
        // The explicit length 43 keeps the embedded NUL; an array built from the plain C string
        // would stop at it. In "A\0B" the NUL is character 2, reported as U+0000.
        QTest::newRow("import a NUL in a name")
            << importTp
            << tpHeader + QByteArray("1,2,Good,11000,0,2000\n1,3,A\0B,11000,0,2000\n", 43)
            << QStringList{"%csv: line 3: Descr holds a control character (U+0000) at character "
                           "2; a name holds none",
                           "vorlek-db: nothing was written"};
        QTest::newRow("import an empty number")
            << importTp << tpHeader + "1,1,A,,0,2000\n"
            << QStringList{"%csv: line 2: Frequency: empty value not allowed",
                           "vorlek-db: nothing was written"};
        // The header fits two tables, so the tool asks for a table and gives one command per
        // candidate. There is no "nothing was written" line, as no table was chosen.
        QTest::newRow("import ID,Descr without a table")
            << QStringList{"import", "%db", "%csv"} << QByteArray("ID,Descr\n1,Vertical\n")
            << QStringList{
                   "%csv: line 1: the header ID,Descr is both T_SatList's and T_PolType's; name "
                   "the table: vorlek-db import FILE TABLE IN, as in",
                   "  vorlek-db import %db T_SatList %csv",
                   "  vorlek-db import %db T_PolType %csv"};
        QTest::newRow("import a polarisation ID")
            << QStringList{"import", "%db", "T_PolType", "%csv"}
            << QByteArray("ID,Descr\n0,Horizontal\n2,Circular\n")
            << QStringList{"%csv: line 3: no row has this key; rows are never added",
                           "vorlek-db: nothing was written"};
        // T_PolType's Descr allows 16 characters where T_TPList's allows 12; "Vertical
        // polarisation" has 21.
        QTest::newRow("import a long polarisation name")
            << QStringList{"import", "%db", "T_PolType", "%csv"}
            << QByteArray("ID,Descr\n1,Vertical polarisation\n")
            << QStringList{"%csv: line 2: Descr holds at most 16 characters, not 21",
                           "vorlek-db: nothing was written"};
        // The header must match the named table's own header. The message quotes the header as
        // read, with the encoding and separator used.
        QTest::newRow("import another table's export")
            << QStringList{"import", "%db", "T_PolType", "%csv"}
            << tpHeader + "1,1,A,11000,0,2000\n"
            << QStringList{"%csv: line 1: the header is "
                           "\"SatID,ID,Descr,Frequency,Polarisation,SymbolRate\", "
                           "read as UTF-8 with separator \",\"; T_PolType's is ID,Descr",
                           "vorlek-db: nothing was written"};
        QTest::newRow("import a table without rules")
            << QStringList{"import", "%db", "MSysObjects", "%csv"} << QByteArray("Id\n1\n")
            << QStringList{
                   "vorlek-db: MSysObjects cannot be imported; import takes T_SatList, T_TPList "
                   "or T_PolType"};
    }
    void refusedLeavesTheFileAsItWas() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, messages);
        // The CSV file is written in every case, empty for the set rows, before the database bytes
        // are kept as the reference.
        Write(this->csv, csv);
        const QByteArray before = jettest::ReadAll(db);
        const auto r = Tool(args);
        // Standard error must match exactly: the expected lines are joined with a newline after
        // each one, the last included, and the placeholders are replaced by this case's paths.
        QCOMPARE(r.status, 1);
        QString expected = messages.join('\n') + '\n';
        QCOMPARE(QString::fromStdString(r.err),
                 expected.replace("%db", db).replace("%csv", this->csv));
        // A byte-for-byte comparison: a refused command must not touch the database file at all.
        QVERIFY(jettest::ReadAll(db) == before);
    }

    // A name near the system's limit (255 bytes) leaves no room for the journal's and the
    // backup's names beside it: a change is refused with that reason, never called read-only,
    // and nothing beside the file is left. A name with room enough changes as any other.
    void aNameTooLongForItsJournalIsSaidSo_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("changes");
        QTest::newRow("room for the backup's name") << 230 << true;
        QTest::newRow("no room for the backup's name") << 245 << false;
        QTest::newRow("no room for the journal's") << 250 << false;
    }
    void aNameTooLongForItsJournalIsSaidSo() {
        QFETCH(int, length);
        QFETCH(bool, changes);
        QTemporaryDir folder{jettest::ScratchTemplate()};
        // Length − 4 letters plus ".mdb" makes the file name exactly length characters long; for
        // 245 that is 241 'k's and ".mdb".
        const QString path = folder.filePath(QString(length - 4, 'k') + ".mdb");
        // The copy is the database init just created, so before holds a known good file.
        QVERIFY(QFile::copy(db, path));
        const QByteArray before = jettest::ReadAll(path);
        const auto r = Tool({"set", path, "T_SatList", "ID=1", "Descr=Yeni"});
        QCOMPARE(r.status, changes ? 0 : 1);
        QCOMPARE(jettest::ReadAll(path) == before, !changes);
        // After a change the folder holds the database and one more file; after a refusal it holds
        // only the database, so nothing was left beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), changes ? 2 : 1);
        if (changes)
            return;
        // Only the start of standard error is checked; whatever follows the reason is not.
        const std::string said = "Disk or network error.\nThe name of '" + path.toStdString() +
                                 "' is too long to change the file";
        QVERIFY2(r.err.starts_with(said), r.err.c_str());

        // The engine alone, without a backup: the journal's name is the one too long.
        auto file = jet::Database::Open(path.toStdString());
        // Only 245 and 250 get here. Updating the first T_SatList row through the engine bypasses
        // the tool's backup, so only the journal's name has to fit.
        QVERIFY(!file->ReadOnly());
        const jet::TableDef& table = file->Table("T_SatList");
        const jet::Row row = file->ReadRows(table)[0];
        auto after = row.values;
        // Index 1 is Descr, the field the tool was asked to set to "Yeni".
        after[1] = Text(u"Yeni");
        try {
            file->UpdateRow(table, row, after);
            // At 245 the engine alone succeeds, so the tool's refusal came from the backup's name.
            QCOMPARE(length, 245); // "-journal" fits there, ".bak.new-..." does not
        } catch (const jet::JetError& e) {
            // At 250 the engine itself throws, with a hint that names the file, and the file's
            // bytes are still unchanged.
            QCOMPARE(length, 250);
            QVERIFY(e.Hint().starts_with("The name of '" + path.toStdString()));
            QVERIFY(jettest::ReadAll(path) == before);
        }
    }

    void setTakesWhatTheEditorTakes() {
        // The key fields come in the other order, ID before SatID, and still name the row.
        const QStringList tp{"set", "%db", "T_TPList", "ID=3,SatID=2"};
        // Frequency and symbol rate sit on their bounds, 12750 at the top and 2000 at the bottom,
        // so both limits are inclusive. Polarisation 0 is an existing T_PolType ID.
        auto r = Tool(
            tp + QStringList{"Descr=", "Frequency=12750", "SymbolRate=2000", "Polarisation=0"});
        QVERIFY2(r.status == 0, r.err.c_str());
        // Row 10 of the created list is the row named by SatID=2, ID=3. An emptied Descr is stored
        // as the empty jet::Value, not as an empty string.
        QVERIFY(jettest::FieldOf(db, "T_TPList", 10, 2) == jet::Value{}); // a name may be emptied
        QVERIFY(jettest::FieldOf(db, "T_TPList", 10, 3) == jet::Value{std::int64_t{12750}});
        QVERIFY(jettest::FieldOf(db, "T_TPList", 10, 5) == jet::Value{std::int64_t{2000}});
        QVERIFY(jettest::FieldOf(db, "T_TPList", 10, 4) == jet::Value{std::int64_t{0}});

        // A stored value beyond the limits that the command leaves as it is is not judged.
        auto file = jet::Database::Open(db.toStdString());
        // The engine writes 9750, below the 10700 bound, into the first row; the engine does not
        // apply the tool's rules.
        const jet::TableDef& table = file->Table("T_TPList");
        const jet::Row row = file->ReadRows(table)[0];
        auto outside = row.values;
        outside[3] = std::int64_t{9750};
        file->UpdateRow(table, row, outside);
        // Closes the database before the tool opens the same file.
        file.reset();
        // Frequency=9750 repeats the stored value, so it counts as unchanged and is not judged.
        // Only Descr changes, and the command succeeds.
        r = Tool({"set", "%db", "T_TPList", "SatID=1,ID=1", "Frequency=9750", "Descr=Yeni"});
        QVERIFY2(r.status == 0, r.err.c_str());
        QVERIFY(jettest::FieldOf(db, "T_TPList", 0, 2) == Text(u"Yeni"));
    }

    void importTakesPolarisationNamesAndAByteOrderMark_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("name");
        const QStringList named{"import", "%db", "T_PolType", "%csv"};
        QTest::newRow("polarisation names")
            << named << QByteArray("ID,Descr\n1,Dikey\n") << "T_PolType" << 1 << 1 << "Dikey";
        // CRLF line ends here, as well as the leading mark.
        QTest::newRow("mark, named table") << QStringList{"import", "%db", "T_SatList", "%csv"}
                                           << kBom + "ID,Descr\r\n3,Yeni Uydu\r\n"
                                           << "T_SatList" << 2 << 1 << "Yeni Uydu";
        // With no table argument, the table is found from the header once the mark is skipped. Row
        // 1, column 2 is the Descr of SatID=1, ID=2.
        QTest::newRow("mark, table from the header")
            << QStringList{"import", "%db", "%csv"}
            << kBom + "SatID,ID,Descr,Frequency,Polarisation,SymbolRate\n1,2,Çok,11000,1,27500\n"
            << "T_TPList" << 1 << 2 << "Çok";
    }
    void importTakesPolarisationNamesAndAByteOrderMark() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, csv);
        QFETCH(QString, table);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, name);
        Write(this->csv, csv);
        const auto r = Tool(args);
        QVERIFY2(r.status == 0, r.err.c_str());
        // The count line must come last, after the line that describes the change.
        QVERIFY2(r.out.ends_with("\n1 row changed\n"), r.out.c_str()); // after the change's line
        // The expected value is the name as UTF-16, so letters such as "Ç" must come through the
        // UTF-8 read intact.
        QVERIFY(jettest::FieldOf(db, table.toStdString().c_str(), std::size_t(row),
                                 std::size_t(column)) == jet::Value{name.toStdU16String()});
    }

    void createEmptyNamesThePolarisations() {
        // init's database is removed, so create writes a new file at the same path.
        QFile::remove(db);
        QCOMPARE(Tool({"create", "--empty", "%db"}).status, 0);
        QVERIFY(jettest::FieldOf(db, "T_PolType", 0, 1) == Text(u"Horizontal"));
        QVERIFY(jettest::FieldOf(db, "T_PolType", 1, 1) == Text(u"Vertical"));
        // --empty leaves the satellite names and the transponder frequencies null; row 255 of
        // T_TPList is checked as well as row 0 of T_SatList.
        QVERIFY(jettest::FieldOf(db, "T_SatList", 0, 1) == jet::Value{});
        QVERIFY(jettest::FieldOf(db, "T_TPList", 255, 3) == jet::Value{});
    }
};

QTEST_GUILESS_MAIN(TestVorlekDbRules)
#include "test_vorlek_db_rules.moc"
