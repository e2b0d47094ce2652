// The channel list through a spreadsheet and back, through vorlek-db as a user runs it: CSV in
// the forms spreadsheets save, .xlsx both ways, every change shown, the spreadsheet's own
// changes refused with the file left byte for byte as it was; the files a real spreadsheet
// wrote; and a round trip through LibreOffice where it is installed.
#include "DefaultChannels.h"
#include "Xlsx.h"
#include "ZipArchive.h"
#include "jet/JetTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vorlek;

namespace {

const QString kSpreadsheets = QStringLiteral(VORLEK_FIXTURES "/../spreadsheets");

// Truncate so that a shorter file written to a path an earlier row used leaves no old bytes at its
// end. QVERIFY here returns from this helper only, so a failed open marks the test failed but the
// caller goes on.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Builds UTF-16 little-endian bytes after a byte-order mark: each QChar is one UTF-16 code unit,
// written low byte first, so "ID" becomes the mark, then 'I', 0, 'D', 0. A character beyond the
// BMP is already two QChars and comes out as two units.
QByteArray Utf16LE(const QString& text) {
    QByteArray bytes("\xFF\xFE");
    for (QChar c : text)
        bytes.append(static_cast<char>(c.unicode())).append(static_cast<char>(c.unicode() >> 8));
    return bytes;
}

// Changes one field of the row at a position in ReadRows order by passing UpdateRow the whole old
// row and the new values. Row and column are zero-based: row 2, column 1 of T_SatList is satellite
// ID=3's Descr, as init and the expected messages show. The database handle closes when db goes
// out of scope, before the tool runs.
void SetField(const QString& path, const char* table, std::size_t row, std::size_t column,
              const jet::Value& value) {
    auto db = jet::Database::Open(path.toStdString());
    const jet::TableDef& def = db->Table(table);
    const jet::Row before = db->ReadRows(def)[row];
    auto after = before.values;
    after[column] = value;
    db->UpdateRow(def, before, after);
}

// A field that is not text, null included, comes back as an empty QString, so callers cannot tell
// a null name from an empty one.
QString Name(const QString& path, const char* table, std::size_t row, std::size_t column) {
    const jet::Value v = jettest::FieldOf(path, table, row, column);
    const auto* text = std::get_if<std::u16string>(&v);
    return text ? QString::fromStdU16String(*text) : QString();
}

// The XML of one part of an .xlsx.
QString PartOf(const QString& xlsxPath, const std::string& part) {
    // The whole workbook is read into memory because ZipArchive is built from its bytes.
    const std::string bytes = jettest::ReadAll(xlsxPath).toStdString();
    xlsx::ZipArchive zip(bytes);
    const QByteArray xml = zip.Open(part, 1 << 20).readAll();
    zip.Finish();
    return QString::fromUtf8(xml);
}

} // namespace

// One temporary directory serves the whole class. Each test sets in before calling Tool, and db
// stays the same path throughout.
class TestSpreadsheetImport : public QObject {
    Q_OBJECT
    QTemporaryDir dir{jettest::ScratchTemplate()};
    // db and in are what %db and %in stand for in the tool's arguments.
    QString db, in;

    // Replaces %db and %in in args with the current paths, so a data row's arguments can be
    // written before the paths are known.
    jettest::ToolResult Tool(const QStringList& args) {
        return jettest::ToolWith(args, {{"%db", db}, {"%in", in}});
    }

private slots:
    // The default list, with names a spreadsheet takes for numbers (satellites 3 and 4) and a
    // null one (satellite 5).
    void init() {
        // init runs before every test function and every data row. The old file is removed first
        // so that no earlier test's edits remain in the new database.
        db = dir.filePath("channels.mdb");
        QFile::remove(db);
        jet::CreateDatabase(db.toStdString(), store::ChannelTables(true));
        // Rows 2, 3 and 4 are satellites 3, 4 and 5. "0042" and "1E3" are names a spreadsheet
        // would read as 42 and 1000, and an empty jet::Value makes satellite 5's name null.
        SetField(db, "T_SatList", 2, 1, std::u16string(u"0042"));
        SetField(db, "T_SatList", 3, 1, std::u16string(u"1E3"));
        SetField(db, "T_SatList", 4, 1, jet::Value{});
    }

    // One table of the ways a file reaches the import, each with what the import does.
    void csvVariants_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said"); // on standard output when 0, else on standard error
        QTest::addColumn<QString>("name"); // satellite 2's name afterwards; empty: file unchanged
        // csvVariants replaces %old with satellite 2's name as read before the import, so these
        // texts hold whatever the default list calls it. In quoted, the quotes of the new name are
        // shown backslash-escaped.
        const QString renamed = "T_SatList ID=2 Descr: \"%old\" -> ";
        const QString quoted = renamed + "\"Şov, \\\"TV\\\"\"";
        // Inside a quoted CSV field a doubled quote is one quote, and the comma is part of the
        // name, not a separator.
        QTest::newRow("comma, LF") << QByteArray("ID,Descr\n2,\"Şov, \"\"TV\"\"\"\n")
                                   << QStringList() << 0 << quoted << "Şov, \"TV\"";
        QTest::newRow("comma, CR") << QByteArray("ID,Descr\r2,\"Şov, \"\"TV\"\"\"\r")
                                   << QStringList() << 0 << quoted << "Şov, \"TV\"";
        QTest::newRow("Excel in Turkish: ;, Windows-1254, CRLF")
            << QByteArray("ID;Descr\r\n2;\"\xDEov, \"\"TV\"\"\"\r\n") << QStringList() << 0
            << quoted << "Şov, \"TV\"";
        QTest::newRow("Excel's CSV UTF-8: mark, comma, CRLF")
            << QByteArray("\xEF\xBB\xBFID,Descr\r\n2,\"Şov, \"\"TV\"\"\"\r\n") << QStringList() << 0
            << quoted << "Şov, \"TV\"";
        QTest::newRow("Excel's Unicode text: UTF-16, tab")
            << Utf16LE("ID\tDescr\r\n2\t\"Şov, \"\"TV\"\"\"\r\n") << QStringList() << 0 << quoted
            << "Şov, \"TV\"";
        // The separator comes from the header, and a ; inside quotes stays part of the name.
        QTest::newRow("a quoted ; between ;")
            << QByteArray("ID;Descr\n2;\"Ş;ov\"\n") << QStringList() << 0 << renamed + "\"Ş;ov\""
            << "Ş;ov";
        // An empty expected name makes csvVariants check that the database is unchanged byte for
        // byte, which is what --dry-run promises.
        QTest::newRow("--dry-run shows and writes nothing")
            << QByteArray("ID,Descr\n2,Şov\n") << QStringList{"--dry-run"} << 0
            << renamed + "\"Şov\"\n1 row would change; nothing was written (--dry-run)"
            << "";
        // Windows-1254 bytes that happen to be UTF-8: "KANAL Ş’" read as "KANAL ޒ".
        QTest::newRow("1254 read as UTF-8 is refused")
            << QByteArray("ID;Descr\r\n2;KANAL \xDE\x92\r\n") << QStringList() << 1
            << "line 2: " + renamed +
                   "\"KANAL ޒ\": \"ޒ\" (U+0792) is a letter the meter cannot show; a file saved "
                   "in Windows-1254 is read so with --encoding windows-1254"
            << "";
        // These are the same bytes as the row above. Naming the encoding makes the import accept
        // the name it refused before.
        QTest::newRow("--encoding reads it as it was saved")
            << QByteArray("ID;Descr\r\n2;KANAL \xDE\x92\r\n")
            << QStringList{"--encoding", "windows-1254"} << 0 << renamed + "\"KANAL Ş’\""
            << "KANAL Ş’";
        // An overlong form hides a '/' from whoever checks the bytes: it is not UTF-8.
        QTest::newRow("overlong UTF-8 is Windows-1254 text")
            << QByteArray("ID,Descr\n2,A\xC0\xAF\n") << QStringList() << 0 << renamed + "\"AÀ¯\""
            << "AÀ¯";
        // With UTF-8 forced, the same bytes that were read as Windows-1254 text above become an
        // error.
        QTest::newRow("overlong UTF-8 when UTF-8 is forced")
            << QByteArray("ID,Descr\n2,A\xC0\xAF\n") << QStringList{"--encoding", "utf-8"} << 1
            << "line 2: Descr is not UTF-8 text"
            << "";
        // A ? standing where the file had a letter is refused unless --force is given, as the next
        // row shows.
        QTest::newRow("Latin-1 lost a letter")
            << QByteArray("ID,Descr\n2,?ov\n") << QStringList() << 1
            << "line 2: " + renamed + "\"?ov\": a letter became \"?\""
            << "";
        QTest::newRow("--force writes it as it is")
            << QByteArray("ID,Descr\n2,?ov\n") << QStringList{"--force"} << 0 << renamed + "\"?ov\""
            << "?ov";
        QTest::newRow("names rewritten as numbers")
            << QByteArray("ID,Descr\n2,Yeni\n3,42\n4,1.00E+03\n") << QStringList() << 1
            << "line 3: T_SatList ID=3 Descr: \"0042\" -> \"42\": the same number written "
               "differently"
            << "";
        // Satellite 5's name is null since init, and an empty quoted field counts as that same
        // null, so no row changes.
        QTest::newRow("an empty name is the null name")
            << QByteArray("ID,Descr\n5,\"\"\n") << QStringList() << 0 << "0 rows changed"
            << "";
        // The message gives the header as read, the encoding and separator the import settled on,
        // and the table's own column names.
        QTest::newRow("a header that is not the table's")
            << QByteArray("ID;Name\n2;x\n") << QStringList() << 1
            << "line 1: the header is \"ID;Name\", read as UTF-8 with separator \";\"; "
               "T_SatList's is ID,Descr"
            << "";
        // The one extra byte makes the length odd, so the last UTF-16 unit is incomplete.
        QTest::newRow("UTF-16 cut short")
            << Utf16LE("ID\tDescr\r\n2\tx\r\n") + "x" << QStringList() << 1
            << "line 1: the file ends in the middle of a UTF-16 "
               "character"
            << "";
        // An encoding name the tool does not take fails with status 1, and only the start of the
        // message is matched.
        QTest::newRow("an unknown encoding")
            << QByteArray("ID,Descr\n") << QStringList{"--encoding", "latin1"} << 1
            << "--encoding takes utf-8, utf-16"
            << "";
    }
    void csvVariants() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, said);
        QFETCH(QString, name);
        in = dir.filePath("edited.csv");
        Write(in, file);
        // Read before the import, so %old in the expected text can be replaced with the name as it
        // was.
        const QString old = Name(db, "T_SatList", 1, 1);
        // The whole file is kept, so a refused or dry-run import can be shown to have written
        // nothing.
        const QByteArray before = jettest::ReadAll(db);
        const auto r =
            Tool(QStringList{"import"} + options + QStringList{"%db", "T_SatList", "%in"});
        QCOMPARE(r.status, status);
        // Success is checked on standard output and failure on standard error, so a message on the
        // wrong stream fails the row.
        const QString output = QString::fromStdString(status == 0 ? r.out : r.err);
        // contains rather than equality, so lines around the expected one, such as the summary,
        // need not match.
        QVERIFY2(output.contains(QString(said).replace("%old", old)), qPrintable(output));
        // An empty expected name means byte-for-byte unchanged. Otherwise row 1, column 1,
        // satellite 2's Descr, must hold the new name.
        if (name.isEmpty())
            QVERIFY(jettest::ReadAll(db) == before);
        else
            QCOMPARE(Name(db, "T_SatList", 1, 1), name);
    }

    // What holds already: numbers are read strictly, whatever the separator.
    void numbersAreReadStrictly_data() {
        QTest::addColumn<QByteArray>("frequency");
        QTest::newRow("a thousands point") << QByteArray("11.097");
        QTest::newRow("a decimal comma") << QByteArray("\"11097,0\"");
        QTest::newRow("an exponent") << QByteArray("\"1,1097E+04\"");
        // A decimal point is refused as well, even though the file's separator is a comma.
        QTest::newRow("a decimal point") << QByteArray("11097.5");
    }
    void numbersAreReadStrictly() {
        QFETCH(QByteArray, frequency);
        in = dir.filePath("tp.csv");
        // The frequency goes into one field of an otherwise valid transponder row. The quoted
        // forms keep their commas inside that field.
        Write(in, "SatID,ID,Descr,Frequency,Polarisation,SymbolRate\n1,2,A," + frequency +
                      ",0,27500\n");
        const QByteArray before = jettest::ReadAll(db);
        const auto r = Tool({"import", "%db", "T_TPList", "%in"});
        QCOMPARE(r.status, 1);
        QVERIFY2(QString::fromStdString(r.err).contains("line 2: Frequency '"), r.err.c_str());
        QVERIFY(jettest::ReadAll(db) == before);
    }

    // Export and import of the same table must change nothing, for three tables with differing
    // columns.
    void xlsxReadsBackUnchanged_data() {
        QTest::addColumn<QString>("table");
        QTest::newRow("satellites") << "T_SatList";
        QTest::newRow("transponders") << "T_TPList";
        QTest::newRow("polarisations") << "T_PolType";
    }
    void xlsxReadsBackUnchanged() {
        QFETCH(QString, table);
        in = dir.filePath(table + ".xlsx");
        // The output path ends in .xlsx, and exportReplacesOnlyWhenWhole shows such a path gets a
        // zip archive.
        QCOMPARE(Tool({"export", "%db", table, "-o", "%in"}).status, 0);
        const QByteArray before = jettest::ReadAll(db);
        const auto r = Tool({"import", "%db", table, "%in"});
        QVERIFY2(r.status == 0, r.err.c_str());
        // Exact output: any line beyond the summary, such as a change reported for an untouched
        // row, fails the test.
        QCOMPARE(r.out, std::string("0 rows changed\n"));
        QVERIFY(jettest::ReadAll(db) == before);
    }

    // Names stay text, numbers numbers, and the editor's rules travel as the sheet's checks.
    void xlsxCarriesTheRules() {
        in = dir.filePath("tp.xlsx");
        QCOMPARE(Tool({"export", "%db", "T_TPList", "-o", "%in"}).status, 0);
        const QString sheet = PartOf(in, "xl/worksheets/sheet1.xml");
        // The fragments are matched as text in the sheet's XML. They are a whole-number range of
        // 10700 to 12750 over D2:D257 (Frequency), 2000 to 45000 over F2:F257 (SymbolRate), a
        // two-name list for the polarisation, and a text length of at most 12.
        for (const char* check :
             {"type=\"whole\" allowBlank=\"1\" showInputMessage=\"1\" showErrorMessage=\"1\" "
              "errorTitle=\"Frequency\" error=\"A whole number from 10700 to 12750.\" "
              "sqref=\"D2:D257\"><formula1>10700</formula1><formula2>12750",
              "sqref=\"F2:F257\"><formula1>2000</formula1><formula2>45000", "type=\"list\"",
              "<formula1>\"Horizontal,Vertical\"</formula1>",
              "type=\"textLength\" operator=\"lessThanOrEqual\"", "<formula1>12</formula1>"})
            QVERIFY2(sheet.contains(check), check);
        // A cell written as <c r="D2"><v> carries no type attribute, so the first transponder's
        // frequency is a number, not text.
        QVERIFY(sheet.contains("<c r=\"D2\"><v>11096</v>"));               // a frequency's number
        // "@" is the spreadsheet text format, the one that keeps names such as 0042 from being
        // read as numbers.
        QVERIFY(PartOf(in, "xl/styles.xml").contains("formatCode=\"@\"")); // text columns
    }

    // An edited workbook: a polarisation chosen by name, a name kept as text, a number typed.
    void xlsxEditsLand() {
        // The workbook is built by hand, as a user would leave it after editing. It has the
        // table's six columns, and only Descr is marked as text.
        auto file = jet::Database::Open(db.toStdString());
        const jet::TableDef& table = file->Table("T_TPList");
        store::SpreadsheetTable sheet;
        sheet.name = "T_TPList";
        for (const char* c : {"SatID", "ID", "Descr", "Frequency", "Polarisation", "SymbolRate"})
            sheet.columns.push_back({.name = c, .text = std::string_view(c) == "Descr"});
        const auto row = file->ReadRows(table)[9]; // satellite 2, transponder 2
        // Integers from the database become doubles, the only kind of number a sheet cell holds
        // here.
        const auto n = [&](std::size_t c) {
            return store::SheetCell{double(std::get<std::int64_t>(row.values[c]))};
        };
        // SatID, ID and SymbolRate stay as stored, Descr becomes the text "0042" and Frequency
        // 11000. The polarisation is written by name from the stored value, and the expected
        // output reports it as a change too.
        sheet.rows.push_back(
            {n(0), n(1), std::string("0042"), 11000.0,
             std::string(std::get<std::int64_t>(row.values[4]) ? "Horizontal" : "Vertical"), n(5)});
        // The handle is released before the tool opens the same file.
        file.reset();
        in = dir.filePath("edited.xlsx");
        xlsx::WriteWorkbook(in.toStdString(), sheet);
        const auto r = Tool({"import", "%db", "T_TPList", "%in"});
        QVERIFY2(r.status == 0, r.err.c_str());
        // The changes must come in column order, Descr, then Frequency, then Polarisation, and
        // together count as one changed row.
        QVERIFY2(
            QString::fromStdString(r.out).contains("T_TPList SatID=2 ID=2 Descr: \"") &&
                r.out.find("-> \"0042\"\nT_TPList SatID=2 ID=2 Frequency: ") != std::string::npos &&
                r.out.find("-> 11000\nT_TPList SatID=2 ID=2 Polarisation: ") != std::string::npos &&
                r.out.ends_with("1 row changed\n"),
            r.out.c_str());
        // Row 9, column 2 is that transponder's Descr, now holding the text "0042".
        QCOMPARE(Name(db, "T_TPList", 9, 2), QString("0042"));
    }

    void exportForms() {
        // Without -o the export is CSV on standard output, with commas and CRLF line ends.
        const auto plain = Tool({"export", "%db", "T_SatList"});
        QCOMPARE(plain.status, 0);
        QVERIFY(plain.out.starts_with("ID,Descr\r\n1,"));
        in = dir.filePath("excel.csv");
        QCOMPARE(Tool({"export", "--excel", "%db", "T_SatList", "-o", "%in"}).status, 0);
        const QByteArray excel = jettest::ReadAll(in);
        // --excel writes a UTF-8 byte-order mark and semicolons.
        QVERIFY(excel.startsWith("\xEF\xBB\xBFID;Descr\r\n1;"));
        // "0042" is written unquoted, as it is stored.
        QVERIFY(excel.contains("\r\n3;0042\r\n"));
        // Without a table name the import picks one from the header. Read with ;, the header
        // ID;Descr fits two tables, so the import refuses.
        const auto back = Tool({"import", "%db", "%in"});
        QVERIFY2(back.status == 1 &&
                     back.err.find("is both T_SatList's and T_PolType's") != std::string::npos,
                 back.err.c_str()); // the header, read with its separator, names two tables
        // With the table named, the same file reads back with no change.
        QCOMPARE(Tool({"import", "%db", "T_SatList", "%in"}).out, std::string("0 rows changed\n"));
    }

    // The output is replaced only when the export is whole, and nothing is left beside it.
    void exportReplacesOnlyWhenWhole() {
        // The test gets its own directory so it can list every file left in it.
        QTemporaryDir out;
        in = out.filePath("list.xlsx");
        // This stands for a file of the user's, which a failed export must leave as it is.
        Write(in, "the user's own");
        const auto missing = Tool({"export", "%db", "T_Nothing", "-o", "%in"});
        QCOMPARE(missing.status, 1);
        QCOMPARE(jettest::ReadAll(in), QByteArray("the user's own"));
        QCOMPARE(Tool({"export", "%db", "T_SatList", "-o", "%in"}).status, 0);
        QVERIFY(xlsx::IsZip(jettest::ReadAll(in).toStdString()));
        // Hidden files are listed too, so no temporary file may remain beside the new workbook.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.xlsx"});
        // --excel with an .xlsx output path fails with status 1.
        const auto refused = Tool({"export", "--excel", "%db", "T_SatList", "-o", "%in"});
        QCOMPARE(refused.status, 1);
        // Written whole, then not put in place: the temporary file goes too.
        in = out.filePath("folder.csv");
        // A non-empty directory holds the output name, so the export can be written but not put in
        // its place.
        QVERIFY(QDir(out.path()).mkpath("folder.csv/inside"));
        const auto notPlaced = Tool({"export", "%db", "T_SatList", "-o", "%in"});
        QCOMPARE(notPlaced.status, 1);
        // Only the directory and the earlier workbook remain afterwards.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"folder.csv", "list.xlsx"}));
        in = out.filePath("no/such/folder/list.csv");
        // Folders that do not exist fail the export, and the message names the path.
        const auto unwritable = Tool({"export", "%db", "T_SatList", "-o", "%in"});
        QCOMPARE(unwritable.status, 1);
        QVERIFY2(unwritable.err.find("no/such/folder") != std::string::npos,
                 unwritable.err.c_str());
    }

    void otherWorkbooksAreNamed() {
        in = dir.filePath("old.xls");
        // Eight leading bytes, then 512 zero bytes. The import must name the kind of workbook in
        // its message instead of reading the file as CSV.
        Write(in, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(512, '\0'));
        auto r = Tool({"import", "%db", "T_SatList", "%in"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.find("an Excel 97-2003 workbook (.xls) or one with a password") !=
                     std::string::npos,
                 r.err.c_str());
        in = dir.filePath("big.csv");
        // 17 << 20 bytes is 17 MiB, one MiB over the 16 MiB the message names.
        Write(in, QByteArray(17 << 20, 'x'));
        r = Tool({"import", "%db", "T_SatList", "%in"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.find("is larger than 16 MiB") != std::string::npos, r.err.c_str());
    }

    // Files a real spreadsheet program wrote (../shared/spreadsheets, whose README says how),
    // each imported into a copy of the database they came from.
    void filesSpreadsheetsWrote_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said"); // the whole standard output when 0, else a line of err
        QTest::newRow("Calc's .xlsx") << "calc-saved.xlsx"
                                      << "T_TPList" << 0 << "0 rows changed\n";
        QTest::newRow("Calc's default CSV, Latin-1")
            << "calc-default-latin1.csv"
            << "T_TPList" << 1
            << "calc-default-latin1.csv: line 5: T_TPList SatID=1 ID=4 Descr: \"Show TV\" -> "
               "\"?ov TV\": a letter became \"?\"";
        QTest::newRow("Calc's CSV of numbers")
            << "calc-numbers.csv"
            << "T_SatList" << 1
            << "calc-numbers.csv: line 5: T_SatList ID=4 Descr: \"1E3\" -> \"1.00E+03\": the same "
               "number written differently";
        QTest::newRow("Excel's Turkish CSV")
            << "excel-tr-semicolon-1254.csv"
            << "T_TPList" << 0
            << "T_TPList SatID=1 ID=2 Frequency: 11794 -> 11795\n1 row changed\n";
        QTest::newRow("Excel's CSV UTF-8")
            << "excel-utf8-bom.csv"
            << "T_SatList" << 0
            << "T_SatList ID=2 Descr: \"Türksat 50E\" -> \"Türksat 50E Ş\"\n1 row changed\n";
    }
    void filesSpreadsheetsWrote() {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(int, status);
        QFETCH(QString, said);
        // The test is skipped, not failed, when the shared files are not present.
        if (!QFile::exists(kSpreadsheets + "/base.mdb"))
            QSKIP("the shared spreadsheet files are not here");
        // The file is removed first because QFile::copy does not overwrite. The import works on
        // the copy, never on the shared base.mdb.
        QFile::remove(db);
        QVERIFY(QFile::copy(kSpreadsheets + "/base.mdb", db));
        // A copy keeps the source's permissions, which may be read-only, so the owner is given
        // read and write access.
        QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray before = jettest::ReadAll(db);
        in = kSpreadsheets + "/" + file;
        const auto r = Tool({"import", "%db", table, "%in"});
        QCOMPARE(r.status, status);
        // On success the whole output must match. On failure one line of the error must appear and
        // the database must keep its bytes.
        if (status == 0) {
            QCOMPARE(QString::fromStdString(r.out), said);
        } else {
            QVERIFY2(QString::fromStdString(r.err).contains(said), r.err.c_str());
            QVERIFY(jettest::ReadAll(db) == before);
        }
    }

    // LibreOffice opens the .xlsx export and saves it again: nothing has changed. It opens the
    // CSV export and saves it again: "0042" has become 42, which the import refuses, and "=1+2"
    // and the other formula-like names are still the names, not what a formula would make.
    void roundTripThroughLibreOffice() {
        const QString soffice = QStandardPaths::findExecutable("soffice");
        // Skipped, not failed, when soffice is not on the path.
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed (Debian: libreoffice-calc-nogui)");
        QTemporaryDir work;
        // Converts a file with headless LibreOffice into work/out under its own base name. The
        // profile inside work keeps it off the user's own profile. Each run may take up to 120000
        // ms, and a failing QVERIFY returns from this lambda only.
        const auto saveAgain = [&](const QString& from, const QString& as) {
            QProcess p;
            p.start(soffice,
                    {"-env:UserInstallation=file://" + work.filePath("profile"), "--headless",
                     "--convert-to", as, "--outdir", work.filePath("out"), from});
            QVERIFY(p.waitForFinished(120000));
            QCOMPARE(p.exitCode(), 0);
        };
        // Row 5 is satellite 6. The round trips must keep its Turkish letters unchanged.
        SetField(db, "T_SatList", 5, 1, std::u16string(u"Şişli Ğüzel İ"));
        // Names a spreadsheet would run, each guarded in the CSV: a sum, a function, a command.
        SetField(db, "T_SatList", 6, 1, std::u16string(u"=1+2"));
        // Rows 6 to 8 are satellites 7 to 9, the IDs checked at the end.
        SetField(db, "T_SatList", 7, 1, std::u16string(u"@SUM(1)"));
        SetField(db, "T_SatList", 8, 1, std::u16string(u"+cmd|'/Ccalc'!A0"));
        // For each table the file is exported, saved again by LibreOffice, and the resaved copy is
        // imported, which must change nothing.
        for (const char* table : {"T_SatList", "T_TPList"}) {
            in = work.filePath(QString(table) + ".xlsx");
            QCOMPARE(Tool({"export", "%db", table, "-o", "%in"}).status, 0);
            saveAgain(in, "xlsx:Calc MS Excel 2007 XML");
            in = work.filePath("out/" + QString(table) + ".xlsx");
            const auto r = Tool({"import", "%db", table, "%in"});
            QVERIFY2(r.status == 0 && r.out == "0 rows changed\n", (r.out + r.err).c_str());
        }
        in = work.filePath("T_SatList.csv");
        QCOMPARE(Tool({"export", "%db", "T_SatList", "-o", "%in"}).status, 0);
        // CSV is saved again the same way, and the resaved file lands in out/ as well.
        saveAgain(in, "csv");
        in = work.filePath("out/T_SatList.csv");
        const QByteArray before = jettest::ReadAll(db);
        const auto r = Tool({"import", "%db", "T_SatList", "%in"});
        // The resaved CSV is refused because "0042" came back as 42, and the database keeps its
        // bytes.
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.find("T_SatList ID=3 Descr: \"0042\" -> \"42\"") != std::string::npos,
                 r.err.c_str());
        QVERIFY(jettest::ReadAll(db) == before);
        // The dry run's standard output must not name satellites 7, 8 or 9, so the formula-like
        // names were not turned into values.
        const auto shown = Tool({"import", "--dry-run", "%db", "T_SatList", "%in"});
        for (const char* id : {"ID=7 ", "ID=8 ", "ID=9 "})
            QVERIFY2(shown.out.find(std::string("T_SatList ") + id) == std::string::npos,
                     shown.out.c_str());
    }
};

// No widgets are built, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSpreadsheetImport)
#include "test_spreadsheet_import.moc"
