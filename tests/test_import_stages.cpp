// The import's pure stages, each by a table: bytes to text, text to rows, a change to its line,
// and the changes a spreadsheet makes on its own.
#include "FieldHead.h"
#include "ImportChanges.h"
#include "ImportSheet.h"
#include "SpreadsheetAccidents.h"
#include "support/SheetRows.h"

#include <QTest>

using namespace vorlek;
using namespace vorlek::store;
using testing::Shown;

// Registering these types lets QTest::addColumn and QFETCH carry them in the data tables below.
Q_DECLARE_METATYPE(vorlek::store::AccidentKind)
Q_DECLARE_METATYPE(vorlek::jet::Value)

namespace {

// "Şov" in Windows-1254.
const QByteArray kSov1254 = "\xDEov";

// Builds UTF-16 test bytes: the byte-order mark for the chosen order, then each 16-bit unit of the
// QString as two bytes, high first for big-endian and low first otherwise. A character outside the
// basic plane is already two surrogate units in a QString, so it comes out as a pair. For example
// Utf16("A", false) gives FF FE 41 00.
QByteArray Utf16(const QString& text, bool bigEndian) {
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode());
        bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return bytes;
}

} // namespace

class TestImportStages : public QObject {
    Q_OBJECT

private slots:
    void bytesToText_data() {
        QTest::addColumn<QByteArray>("bytes");
        // An empty forced name lets DecodeText find the encoding from the bytes; otherwise the
        // name must be one EncodingNamed knows.
        QTest::addColumn<QString>("forced"); // empty: found from the bytes
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readAs");
        QTest::addColumn<QString>("problem");
        QTest::newRow("ascii") << QByteArray("ID,Descr") << ""
                               << "ID,Descr"
                               << "UTF-8"
                               << "";
        QTest::newRow("utf-8") << QByteArray("Şov") << ""
                               << "Şov"
                               << "UTF-8"
                               << "";
        QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBFŞov") << ""
                                    << "Şov"
                                    << "UTF-8 with a byte-order mark"
                                    << "";
        QTest::newRow("not utf-8 is 1254") << kSov1254 << ""
                                           << "Şov"
                                           << "Windows-1254"
                                           << "";
        // Bytes that are valid UTF-8 stay UTF-8 unless told; the guards catch what that does.
        QTest::newRow("1254 that is valid utf-8") << QByteArray("\xDE\x92") << ""
                                                  << "\u0792"
                                                  << "UTF-8"
                                                  << "";
        QTest::newRow("forced 1254") << QByteArray("\xDE\x92") << "windows-1254"
                                     << "Ş’"
                                     << "Windows-1254"
                                     << "";
        // A forced encoding keeps a UTF-8 byte-order mark as three ordinary characters instead of
        // dropping it.
        QTest::newRow("forced 1254 drops no mark") << QByteArray("\xEF\xBB\xBF") << "cp1254"
                                                   << "ï»¿"
                                                   << "Windows-1254"
                                                   << "";
        QTest::newRow("utf-16le mark") << Utf16("İı\tx", false) << ""
                                       << "İı\tx"
                                       << "UTF-16 (little-endian)"
                                       << "";
        QTest::newRow("utf-16be mark") << Utf16("İı", true) << ""
                                       << "İı"
                                       << "UTF-16 (big-endian)"
                                       << "";
        // With UTF-16 forced, the big-endian mark still decides the byte order and is not kept in
        // the text.
        QTest::newRow("forced utf-16 follows a big-endian mark") << Utf16("Ab", true) << "UTF-16"
                                                                 << "Ab"
                                                                 << "UTF-16 (big-endian)"
                                                                 << "";
        // The literal is split so the A is not taken into the \x00 escape, and the size 2 is
        // needed because without it the constructor would stop at the NUL byte.
        QTest::newRow("forced utf-16be without a mark") << QByteArray("\x00"
                                                                      "A",
                                                                      2)
                                                        << "utf-16be"
                                                        << "A"
                                                        << "UTF-16 (big-endian)"
                                                        << "";
        // The mark, A as two bytes, then one lone byte: the whole character is kept and the odd
        // byte is reported as the problem.
        QTest::newRow("utf-16 cut in a character")
            << Utf16("A", false) + "B"
            << ""
            << "A"
            << "UTF-16 (little-endian)"
            << "the file ends in the middle of a UTF-16 character";
        // The explicit size keeps the NUL byte in the array; the unit after the mark decodes as
        // U+FFFD with no problem reported.
        QTest::newRow("lone surrogate becomes a replacement")
            << QByteArray("\xFF\xFE\x00\xD8", 4) << ""
            << "\uFFFD"
            << "UTF-16 (little-endian)"
            << "";
        // No bytes at all decode as empty UTF-8 text without a problem.
        QTest::newRow("empty") << QByteArray() << ""
                               << ""
                               << "UTF-8"
                               << "";
    }
    void bytesToText() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, forced);
        QFETCH(QString, text);
        QFETCH(QString, readAs);
        QFETCH(QString, problem);
        std::optional<TextEncoding> encoding;
        if (!forced.isEmpty()) {
            // The test fails here if a forced name in the table is not recognised, rather than
            // later on wrong text.
            encoding = EncodingNamed(forced.toStdString());
            QVERIFY(encoding);
        }
        const DecodedText decoded = DecodeText(bytes.toStdString(), encoding);
        QCOMPARE(QString::fromStdString(decoded.utf8), text);
        QCOMPARE(QString::fromStdString(decoded.readAs), readAs);
        QCOMPARE(QString::fromStdString(decoded.problem), problem);
    }

    void unknownEncodingIsNamedSo() {
        QVERIFY(!EncodingNamed("latin-1"));
        QVERIFY(EncodingNamed("UTF-8") == TextEncoding::Utf8);
    }

    // Every form a spreadsheet writes, read into the same rows.
    void textToRows_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("readAs");
        QTest::addColumn<QStringList>("rows");
        // Each expected entry is the source line where a row starts, then its fields joined by |;
        // a quoted field keeps its surrounding quotes with doubled quotes made single, so a quoted
        // empty field stays apart from the bare empty field after 4.
        const QStringList rows{"1: ID|Descr", "2: 3|\"Şov, \"TV\"\"", "3: 4|"};
        QTest::newRow("comma, LF") << QByteArray("ID,Descr\n3,\"Şov, \"\"TV\"\"\"\n4,\n")
                                   << "read as UTF-8 with separator \",\"" << rows;
        QTest::newRow("comma, CRLF, no last line end")
            << QByteArray("ID,Descr\r\n3,\"Şov, \"\"TV\"\"\"\r\n4,")
            << "read as UTF-8 with separator \",\"" << rows;
        QTest::newRow("comma, CR") << QByteArray("ID,Descr\r3,\"Şov, \"\"TV\"\"\"\r4,\r")
                                   << "read as UTF-8 with separator \",\"" << rows;
        // The same rows from semicolons, Windows-1254 bytes and CRLF endings; readAs names both
        // the encoding found and the separator chosen.
        QTest::newRow("Excel in Turkish: ;, 1254, CRLF")
            << QByteArray("ID;Descr\r\n3;\"\xDEov, \"\"TV\"\"\"\r\n4;\r\n")
            << "read as Windows-1254 with separator \";\"" << rows;
        QTest::newRow("Excel's CSV UTF-8: mark, ;")
            << QByteArray("\xEF\xBB\xBFID;Descr\r\n3;\"Şov, \"\"TV\"\"\"\r\n4;\r\n")
            << "read as UTF-8 with a byte-order mark with separator \";\"" << rows;
        QTest::newRow("Excel's Unicode text: UTF-16, tab")
            << Utf16("ID\tDescr\r\n3\t\"Şov, \"\"TV\"\"\"\r\n4\t\r\n", false)
            << "read as UTF-16 (little-endian) with separator tab" << rows;
        // Only the chosen separator splits fields: a ; inside quotes and a comma in a bare field
        // both stay text.
        QTest::newRow("a ; in quotes with ; between fields")
            << QByteArray("ID;Descr\n1;\"a;b\"\n") << "read as UTF-8 with separator \";\""
            << QStringList{"1: ID|Descr", "2: 1|\"a;b\""};
        QTest::newRow("a comma is text with ; between fields")
            << QByteArray("ID;Descr\n1;a,b\n") << "read as UTF-8 with separator \";\""
            << QStringList{"1: ID|Descr", "2: 1|a,b"};
        QTest::newRow("quoted header")
            << QByteArray("\"ID\";\"Descr\"\n1;x\n") << "read as UTF-8 with separator \";\""
            << QStringList{"1: \"ID\"|\"Descr\"", "2: 1|x"};
        QTest::newRow("a line break in quotes counts a line")
            << QByteArray("ID,Descr\r\n1,\"a\r\nb\"\r\n2,\"c\rd\"\r\n3,\"\"\r\n")
            << "read as UTF-8 with separator \",\""
            << QStringList{"1: ID|Descr", "2: 1|\"a\r\nb\"", "4: 2|\"c\rd\"", "6: 3|\"\""};
        QTest::newRow("blank lines are skipped")
            << QByteArray("ID,Descr\n\n1,x\n\n") << "read as UTF-8 with separator \",\""
            << QStringList{"1: ID|Descr", "3: 1|x"};
        QTest::newRow("stray quote")
            << QByteArray("ID,Descr\n1,a\"b\n2,c\n") << "read as UTF-8 with separator \",\""
            << QStringList{"1: ID|Descr", "3: 2|c",
                           "error 2: a quote inside an unquoted field, "
                           "or text after a closing quote"};
        QTest::newRow("unterminated quote")
            << QByteArray("ID,Descr\n1,\"abc\n") << "read as UTF-8 with separator \",\""
            << QStringList{"1: ID|Descr", "error 2: unterminated quoted field"};
    }
    void textToRows() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, readAs);
        QFETCH(QStringList, rows);
        const ImportSheet sheet = ReadCsvSheet(bytes.toStdString(), std::nullopt);
        QCOMPARE(QString::fromStdString(sheet.readAs), readAs);
        QCOMPARE(Shown(sheet), rows);
    }

    // A hostile file is refused in its first lines, whatever follows.
    void rowsAreBounded() {
        // One line of 100000 commas holds 100001 fields; only the header row is kept and a single
        // error names the field limit.
        std::string wide = "ID,Descr\n";
        wide += std::string(100000, ',') + "\n";
        ImportSheet sheet = ReadCsvSheet(wide, std::nullopt);
        QCOMPARE(sheet.rows.size(), std::size_t{1});
        QCOMPARE(sheet.errors.size(), std::size_t{1});
        QCOMPARE(sheet.errors[0].message, std::string("more than 64 fields"));

        std::string tall = "ID,Descr\n";
        for (int i = 0; i < 1000000; ++i)
            tall += "1,x\n";
        sheet = ReadCsvSheet(tall, std::nullopt);
        QCOMPARE(sheet.rows.size(), std::size_t{10000});
        QCOMPARE(sheet.errors.size(), std::size_t{1});
        QCOMPARE(sheet.errors[0].line, 10001);
    }

    void headerShownAsRead() {
        ImportSheet sheet = ReadCsvSheet("ID;Descr\n", std::nullopt);
        QCOMPARE(HeaderShown(sheet), std::string("ID;Descr"));
        // A 201-character header comes back as its first 119 characters and "...", so the Ş at its
        // end never shows.
        sheet = ReadCsvSheet(std::string(200, 'x') + "Ş\n", std::nullopt);
        QCOMPARE(HeaderShown(sheet), std::string(119, 'x') + "...");
    }

    void changeLines_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<jet::Value>("before");
        QTest::addColumn<jet::Value>("after");
        QTest::addColumn<QString>("line");
        const auto text = [](const char16_t* s) { return jet::Value{std::u16string(s)}; };
        // Every line starts with the table, the key parts and the field name; ChangeLine adds the
        // old and new values joined by ->.
        const QString head = "T_TPList SatID=3 ID=2 ";
        QTest::newRow("name") << "Descr" << text(u"Show TV") << text(u"Şov TV")
                              << head + "Descr: \"Show TV\" -> \"Şov TV\"";
        // A null name prints as "", while the null number further down prints as NULL.
        QTest::newRow("null name is the empty name")
            << "Descr" << jet::Value{} << text(u"a") << head + "Descr: \"\" -> \"a\"";
        QTest::newRow("quotes, backslash, controls")
            << "Descr" << text(u"a\"b\\") << text(u"x\ny\x01")
            << head + "Descr: \"a\\\"b\\\\\" -> \"x\\ny\\x01\"";
        QTest::newRow("number") << "Frequency" << jet::Value{std::int64_t{11794}}
                                << jet::Value{std::int64_t{11795}}
                                << head + "Frequency: 11794 -> 11795";
        QTest::newRow("null number")
            << "SymbolRate" << jet::Value{} << jet::Value{std::int64_t{27500}}
            << head + "SymbolRate: NULL -> 27500";
    }
    void changeLines() {
        QFETCH(QString, field);
        QFETCH(jet::Value, before);
        QFETCH(jet::Value, after);
        QFETCH(QString, line);
        // The change's first member, 7, is its source line and does not appear in the printed
        // line; FindField supplies the rule for the field under test.
        const KeyPart key[] = {{"SatID", 3}, {"ID", 2}};
        const std::string name = field.toStdString();
        const FieldChange change{7, FieldHead("T_TPList", key, name), FindField(kTPListRules, name),
                                 before, after};
        QCOMPARE(QString::fromStdString(ChangeLine(change)), line);
    }

    void headOfANullKey() {
        const KeyPart key[] = {{"ID", std::nullopt}};
        // A key part with no value prints as NULL, and the head ends in the field name, a colon
        // and a space.
        QCOMPARE(FieldHead("T_SatList", key, "Descr"), std::string("T_SatList ID=NULL Descr: "));
    }

    void accidents_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<AccidentKind>("kind");
        QTest::addColumn<uint>("letter");
        const auto none = AccidentKind::None;
        const auto question = AccidentKind::LetterBecameQuestionMark;
        const auto number = AccidentKind::NumberRewritten;
        const auto meter = AccidentKind::LetterMeterCannotShow;
        QTest::newRow("an edit") << "Show TV"
                                 << "Şov TV" << none << 0u;
        // A ? in the new text is flagged unless the old text already had one, as the "Ne?" row
        // shows; an empty old name still flags it.
        QTest::newRow("Latin-1 lost Ş") << "Show TV"
                                        << "?ov TV" << question << 0u;
        QTest::newRow("Latin-1 lost every Turkish letter") << "Işık ğ"
                                                           << "I??k ?" << question << 0u;
        QTest::newRow("a new name lost a letter") << ""
                                                  << "?ov" << question << 0u;
        QTest::newRow("a ? kept") << "Ne?"
                                  << "Ne? 2" << none << 0u;
        // Digits that read as the same number but are written differently count as rewritten:
        // leading zeros, an exponent, a decimal comma, a rounded 16-digit value, or -5 as -05.
        QTest::newRow("leading zeros") << "0042"
                                       << "42" << number << 0u;
        QTest::newRow("007") << "007"
                             << "7" << number << 0u;
        QTest::newRow("exponent to plain") << "1E3"
                                           << "1000" << number << 0u;
        QTest::newRow("exponent as Calc writes it") << "1E3"
                                                    << "1.00E+03" << number << 0u;
        QTest::newRow("decimal comma") << "11.5"
                                       << "11,5" << number << 0u;
        QTest::newRow("beyond 15 digits") << "1234567890123456"
                                          << "1.23456789012346E+15" << number << 0u;
        // A different value, or text that stops or starts being a number, is an ordinary edit.
        QTest::newRow("another number") << "0042"
                                        << "43" << none << 0u;
        QTest::newRow("a number becomes a name") << "42"
                                                 << "42E" << none << 0u;
        QTest::newRow("a name becomes a number") << "TRT"
                                                 << "42" << none << 0u;
        QTest::newRow("signs") << "-5"
                               << "-05" << number << 0u;
        // letter carries the flagged code point; a letter already in the old name is not flagged,
        // as the next row shows.
        QTest::newRow("1254 read as UTF-8") << "KANAL"
                                            << "KANAL \u0792" << meter << 0x792u;
        QTest::newRow("a letter the old name had") << "Ā"
                                                   << "Ā 2" << none << 0u;
        QTest::newRow("a letter only close in 1254") << "a"
                                                     << "ā" << meter << 0x101u;
        // The emoji is reported as one full code point, not as its two UTF-16 surrogate units.
        QTest::newRow("astral") << "a"
                                << "a😀" << meter << 0x1F600u;
        QTest::newRow("Turkish and Latin-1 letters") << "a"
                                                     << "ÇĞİÖŞÜçğıöşü äé€" << none << 0u;
        QTest::newRow("replacement character") << "a"
                                               << "a\uFFFD" << meter << 0xFFFDu;
        // Unchanged text raises nothing, even with leading zeros.
        QTest::newRow("no change") << "0042"
                                   << "0042" << none << 0u;
    }
    void accidents() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(AccidentKind, kind);
        QFETCH(uint, letter);
        const Accident found = AccidentOf(before.toStdU16String(), after.toStdU16String());
        QCOMPARE(found.kind, kind);
        // Kinds with no letter are expected to carry 0.
        QCOMPARE(static_cast<uint>(found.letter), letter);
    }

    // Only names are judged: a number's text is read strictly before it becomes a change.
    void onlyNamesAreJudged() {
        const FieldRule* name = FindField(kSatListRules, "Descr");
        const FieldRule* frequency = FindField(kTPListRules, "Frequency");
        const std::vector<FieldChange> changes{
            {2, "a", frequency, jet::Value{std::int64_t{42}}, jet::Value{std::int64_t{43}}},
            {3, "b", name, jet::Value{std::u16string(u"0042")}, jet::Value{std::u16string(u"42")}},
            {4, "c", name, jet::Value{}, jet::Value{std::u16string(u"x")}}};
        // Each result points back to its change, whose line tells which one was flagged.
        const auto found = AccidentsIn(changes);
        QCOMPARE(found.size(), std::size_t{1});
        QCOMPARE(found[0].change->line, 3);
        QCOMPARE(found[0].accident.kind, AccidentKind::NumberRewritten);
    }
};

// Runs the tests without a QApplication, which these pure stages do not need.
QTEST_APPLESS_MAIN(TestImportStages)
#include "test_import_stages.moc"
