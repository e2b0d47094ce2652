// The first sheet of a workbook as rows, from workbooks written by hand the ways spreadsheets
// write them; and hostile workbooks refused with a message before they take the machine.
#include "ImportLimits.h"
#include "Xlsx.h"
#include "support/SheetRows.h"
#include "support/ZipFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vorlek;
using testing::ZipEntry;

// Q_DECLARE_METATYPE lets QTest::addColumn and QFETCH carry a vector of zip entries as a data
// column, as refusedWithAMessage_data does.
Q_DECLARE_METATYPE(std::vector<ZipEntry>)

namespace {

// Gives the whole file as one byte string, the form xlsx::ReadFirstSheet takes a workbook in.
std::string ReadAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
}

} // namespace

// Each test builds a workbook from zip entries, writes it as a real zip in a temporary directory,
// reads its bytes back, and checks the rows xlsx::ReadFirstSheet makes of them or the XlsxError
// message it throws.
class TestXlsxReader : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Every call writes the same book.xlsx; removing any archive a previous data row left means
    // the bytes returned come from these entries alone.
    std::string Zipped(const std::vector<ZipEntry>& entries) {
        const QString path = dir.filePath("book.xlsx");
        QFile::remove(path);
        testing::WriteZip(path.toStdString(), entries);
        return ReadAll(path);
    }

private slots:
    // Each row gives the first sheet's sheetData XML, the shared strings XML (empty for none), and
    // the rows as testing::Shown renders them: row number, colon, cells joined by "|" with text
    // quoted and numbers bare, or an "error N:" line.
    void cellsAsTheSheetShowsThem_data() {
        QTest::addColumn<QString>("sheetData");
        QTest::addColumn<QString>("shared");
        QTest::addColumn<QStringList>("rows");
        // Row 1 holds the inline texts ID and Descr, a header that every row below starts with.
        const QString header = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>ID</t></is></c>"
                               "<c r=\"B1\" t=\"inlineStr\"><is><t>Descr</t></is></c></row>";
        // B2 refers to shared text 1, the second si; its two runs join into "Şov TV" with the
        // preserved space, and the rPh phonetic text is left out.
        QTest::newRow("shared strings, runs, phonetic guide")
            << header + "<row r=\"2\"><c r=\"A2\"><v>3</v></c><c r=\"B2\" t=\"s\"><v>1</v></c>"
                        "</row>"
            << "<si><t>x</t></si><si><r><t>Ş</t></r><r><rPr/><t xml:space=\"preserve\">ov "
               "TV</t></r><rPh sb=\"0\" eb=\"1\"><t>ignored</t></rPh></si>"
            << QStringList{"1: \"ID\"|\"Descr\"", "2: 3|\"Şov TV\""};
        // Numbers keep the text that reads back the same: 1E+20 shows as 1e+20, 5.0 as 5,
        // 11096.000000000002 keeps all its digits, and a t="b" cell holding 1 shows as TRUE.
        QTest::newRow("numbers as General shows them")
            << header + "<row r=\"2\"><c><v>1</v></c><c><v>42</v></c></row>"
                        "<row r=\"3\"><c><v>2</v></c><c><v>1000.5</v></c></row>"
                        "<row r=\"4\"><c><v>3</v></c><c><v>1E+20</v></c></row>"
                        "<row r=\"5\"><c><v>4</v></c><c><v>11096.000000000002</v></c></row>"
                        "<row r=\"6\"><c><v>5.0</v></c><c t=\"b\"><v>1</v></c></row>"
            << "" << QStringList{"1: \"ID\"|\"Descr\"",     "2: 1|42",  "3: 2|1000.5", "4: 3|1e+20",
                                 "5: 4|11096.000000000002", "6: 5|TRUE"};
        // A formula's cached value is read and the formula dropped; t="str" and t="d" cells come
        // through as quoted text, so the date stays "2024-01-02" rather than a number.
        QTest::newRow("formula results and dates are text")
            << header + "<row r=\"2\"><c><f>A1</f><v>7</v></c><c t=\"str\"><f>X</f><v>Ad"
                        "</v></c></row><row r=\"3\"><c><v>8</v></c><c t=\"d\"><v>2024-01-02"
                        "</v></c></row>"
            << "" << QStringList{"1: \"ID\"|\"Descr\"", "2: 7|\"Ad\"", "3: 8|\"2024-01-02\""};
        // A missing A2 shows as an empty cell; row 4 keeps B4's empty shared text as "" but shows
        // nothing for the styled F4 or the empty G4, and row 5, holding only a styled cell, yields
        // no row at all.
        QTest::newRow("missing and empty cells")
            << header +
                   "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>only B</t></is></c></row>"
                   "<row r=\"3\"><c r=\"A3\"><v>9</v></c></row>"
                   "<row r=\"4\"><c r=\"A4\"><v>10</v></c><c r=\"B4\" t=\"s\"><v>0</v></c>"
                   "<c r=\"F4\" s=\"3\"/><c r=\"G4\" t=\"inlineStr\"><is><t></t></is></c></row>"
                   "<row r=\"5\"><c r=\"A5\" s=\"1\"/></row>"
            << "<si><t/></si>"
            << QStringList{"1: \"ID\"|\"Descr\"", "2: |\"only B\"", "3: 9|", "4: 10|\"\""};
        // A row without r follows the previous row's number (after 1 comes 2, after 9 comes 10),
        // and a cell without r takes the next column.
        QTest::newRow("row and cell numbers left out")
            << header + "<row><c><v>1</v></c><c t=\"inlineStr\"><is><t>a</t></is></c></row>"
                        "<row r=\"9\"><c><v>2</v></c></row><row><c><v>3</v></c></row>"
            << "" << QStringList{"1: \"ID\"|\"Descr\"", "2: 1|\"a\"", "9: 2|", "10: 3|"};
        // D2 lands as the fourth cell with B2 and C2 empty, "1|||5", rather than being cut to the
        // header's two columns.
        QTest::newRow("values beyond the table are kept for the import to refuse")
            << header + "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"D2\"><v>5</v></c></row>"
            << "" << QStringList{"1: \"ID\"|\"Descr\"", "2: 1|||5"};
        // Each bad cell is named by row and cell: an error value, shared index 7 with no shared
        // strings at all, a non-number in a number cell, and column BM, the 65th, past the
        // 64-column limit.
        QTest::newRow("bad cells named")
            << header + "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"e\"><v>#N/A</v>"
                        "</c></row><row r=\"3\"><c r=\"A3\" t=\"s\"><v>7</v></c></row>"
                        "<row r=\"4\"><c r=\"A4\"><v>abc</v></c><c r=\"BM4\"><v>1</v></c></row>"
            << ""
            << QStringList{"1: \"ID\"|\"Descr\"",
                           "2: 1|",
                           "error 2: cell B2 holds the error #N/A",
                           "error 3: cell A3 refers to a shared text the workbook does not hold",
                           "error 4: cell A4 holds 'abc', which is not a number",
                           "error 4: a value in column BM, beyond the 64 columns an import "
                           "reads"};
    }
    // The readAs text must name the first sheet "Liste", the name the workbook built by
    // testing::Workbook gives it.
    void cellsAsTheSheetShowsThem() {
        QFETCH(QString, sheetData);
        QFETCH(QString, shared);
        QFETCH(QStringList, rows);
        const auto sheet = xlsx::ReadFirstSheet(
            Zipped(testing::Workbook(sheetData.toStdString(), shared.toStdString())));
        QCOMPARE(testing::Shown(sheet), rows);
        QCOMPARE(sheet.readAs,
                 std::string("read from the first sheet (\"Liste\") of the workbook"));
    }

    // Each row gives a zip's entries and a piece of text the XlsxError message must contain.
    void refusedWithAMessage_data() {
        QTest::addColumn<std::vector<ZipEntry>>("entries");
        QTest::addColumn<QString>("message");
        using testing::Workbook;
        const std::string row =
            "<row><c><v>1</v></c><c t=\"inlineStr\"><is><t>x</t></is></c></row>";
        // Entry 3 of the workbook is its first sheet, xl/worksheets/first.xml; withStrings below
        // swaps entry 4, the shared strings, under a sheet whose one cell refers to shared text 0.
        const auto withSheet = [](ZipEntry sheet) {
            auto book = Workbook("");
            book[3] = std::move(sheet);
            return book;
        };
        const auto withStrings = [](ZipEntry strings) {
            auto book = Workbook("<row><c t=\"s\"><v>0</v></c></row>");
            book[4] = std::move(strings);
            return book;
        };
        // In the entries below, a middle text with a count is repeated that many times between
        // head and tail, as the row names reckon it: 1 MiB taken 100 times is the 100 MiB.
        const std::string sheetHead =
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<sheetData>";
        // Elements of many bytes each: the reader meets the limit without taking long.
        std::string wideElements;
        // Each element is about 1006 bytes, so about a thousand of them make just over 1 MiB.
        while (wideElements.size() < (1 << 20))
            wideElements += "<x a=\"" + std::string(1000, 'a') + "\"/>";
        // Only about 16 MiB of the 100 MiB may be inflated before the reader stops with this
        // message.
        QTest::newRow("a zip bomb: 100 MiB of sheet")
            << withSheet({"xl/worksheets/first.xml", sheetHead, wideElements, 100,
                          "</sheetData></worksheet>"})
            << "xl/worksheets/first.xml holds more than 16 MiB";
        // A single text node of spaces is refused for its length, with this message rather than
        // the 16 MiB one.
        QTest::newRow("a zip bomb: 100 MiB of one text")
            << withSheet({"xl/worksheets/first.xml", sheetHead, std::string(1 << 20, ' '), 100,
                          "</sheetData></worksheet>"})
            << "xl/worksheets/first.xml holds a text far longer than a cell's";
        // The rows are tiny, so the entry stays under 16 MiB and only the row limit of 10000
        // refuses it.
        QTest::newRow("a million rows") << withSheet({"xl/worksheets/first.xml", sheetHead, row,
                                                      1000000, "</sheetData></worksheet>"})
                                        << "the sheet has more than 10000 rows";
        // One si of 40 MiB trips the text-length check in the shared strings, not the entry-size
        // one.
        QTest::newRow("one shared text of 40 MiB")
            << withStrings({"xl/sharedStrings.xml", "<sst><si><t>", std::string(1 << 20, 'a'), 40,
                            "</t></si></sst>"})
            << "xl/sharedStrings.xml holds a text far longer than a cell's";
        // 40000 texts of 1000 letters are each short enough for a cell, but together they pass the
        // 8 MiB limit for shared strings.
        QTest::newRow("shared texts of 40 MiB")
            << withStrings({"xl/sharedStrings.xml", "<sst>",
                            "<si><t>" + std::string(1000, 'a') + "</t></si>", 40000, "</sst>"})
            << "xl/sharedStrings.xml holds more than 8 MiB";
        // 40000 letters is more than 32767, while the entry itself stays small, so only the
        // per-text limit refuses it.
        QTest::newRow("a cell longer than a spreadsheet's")
            << withStrings({"xl/sharedStrings.xml",
                            "<sst><si><t>" + std::string(40000, 'a') + "</t></si></sst>"})
            << "holds a text of more than 32767 characters";
        // 100000 opening tags with no tail pass 32 levels long before the input ends.
        QTest::newRow("nesting without end")
            << withSheet({"xl/worksheets/first.xml", sheetHead, "<a>", 100000, ""})
            << "nests its XML deeper than 32 levels";
        // Any DTD is refused, so entities such as these are never expanded.
        QTest::newRow("entities that multiply")
            << withSheet({"xl/worksheets/first.xml",
                          "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><worksheet>&b;"
                          "</worksheet>"})
            << "declares a DTD";
        // The row is left open, so the document never ends.
        QTest::newRow("broken XML") << withSheet({"xl/worksheets/first.xml", sheetHead + "<row>"})
                                    << "xl/worksheets/first.xml is not well-formed XML";
        // i runs from 0 to 10000, making 10001 empty entries, one more than the limit.
        std::vector<ZipEntry> many;
        for (int i = 0; i <= 10000; ++i)
            many.push_back({"f" + std::to_string(i), ""});
        QTest::newRow("ten thousand entries") << many << "more than 10000 entries";
        // A zip with the OpenDocument mimetype entry is named as an .ods, not merely as another
        // zip.
        QTest::newRow("an .ods") << std::vector<ZipEntry>{{"mimetype", "application/vnd.oasis."
                                                                       "opendocument.spreadsheet"},
                                                          {"content.xml", "<x/>"}}
                                 << "an OpenDocument spreadsheet (.ods)";
        QTest::newRow("another zip") << std::vector<ZipEntry>{{"readme.txt", "hello"}}
                                     << "a zip archive but not an .xlsx workbook";
        // Entry 0 is the workbook part; an empty sheets list leaves nothing to read.
        auto noSheet = Workbook("");
        noSheet[0].head = "<workbook><sheets/></workbook>";
        QTest::newRow("no sheet") << noSheet << "the workbook has no sheet";
    }
    // The data row passes only when ReadFirstSheet throws an XlsxError whose message contains the
    // expected text; returning normally fails it.
    void refusedWithAMessage() {
        QFETCH(std::vector<ZipEntry>, entries);
        QFETCH(QString, message);
        try {
            xlsx::ReadFirstSheet(Zipped(entries));
            QFAIL("the workbook was read");
        } catch (const xlsx::XlsxError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        }
    }

    // A zip signature followed by garbage and empty input both get the same message.
    void notAZipAtAll() {
        for (const std::string& bytes : {std::string("PK\x03\x04 cut short"), std::string()}) {
            try {
                xlsx::ReadFirstSheet(bytes);
                QFAIL("read");
            } catch (const xlsx::XlsxError& e) {
                QVERIFY2(QString(e.what()).contains("not a zip archive that can be read"),
                         e.what());
            }
        }
    }

    // A damaged entry says so rather than reading as a shorter sheet.
    void aDamagedEntryIsNamed() {
        // The 1000 spaces between the two rows make the compressed data long enough for the byte
        // changed below to lie inside it.
        std::string bytes = Zipped(testing::Workbook(
            "<row><c><v>1</v></c></row>" + std::string(1000, ' ') + "<row><c><v>2</v></c></row>"));
        // find gives the first occurrence, the name in the entry's local header, which comes
        // before its compressed data.
        const std::size_t at = bytes.find("xl/worksheets/first.xml");
        QVERIFY(at != std::string::npos);
        bytes[at + 60] = static_cast<char>(bytes[at + 60] ^ 0x55); // inside its deflated data
        try {
            xlsx::ReadFirstSheet(bytes);
            QFAIL("read");
        } catch (const xlsx::XlsxError& e) {
            // The message must name the damaged entry, rather than a sheet holding only row 1
            // being returned.
            QVERIFY2(QString(e.what()).contains("xl/worksheets/first.xml"), e.what());
        }
    }
};

// QTEST_GUILESS_MAIN runs every private slot without a widget application; the .moc include
// supplies the Q_OBJECT code for this class.
QTEST_GUILESS_MAIN(TestXlsxReader)
#include "test_xlsx_reader.moc"
