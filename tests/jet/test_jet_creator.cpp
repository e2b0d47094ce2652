// New databases, read back by mdb-export and mdb-schema, and by our own reader.
#include "Creator.h"
#include "DefaultChannels.h"
#include "Header.h"
#include "JetTestSupport.h"
#include "Messages.h"
#include "PageFile.h"
#include "UsageMap.h"

#include <QTemporaryDir>

using namespace jettest;
namespace jet = vorlek::jet;
using jet::ColumnType;

// Builds new Jet databases, through the vorlek-db tool run in-process or through CreateDatabase
// and CreateDatabaseFile, and reads each back with the engine's own reader and, when it is
// installed, with mdb-tools. QTest calls init before every test function, so each one writes into
// a fresh scratch directory held in dir_. The data-driven cases pair a _data function, which adds
// the rows, with the test that fetches them. Tests that need mdb-export skip without it;
// everyColumnTypeReadsBack checks our own reader first and skips only the comparison with
// mdb-export.
class TestJetCreator : public QObject {
    Q_OBJECT

private slots:
    void init();
    void emptyChannelDatabase();
    void catalogHoldsWhatJetWrites();
    void refusesAnExistingFile();
    void refusesBadDefinitions_data();
    void refusesBadDefinitions();
    void everyColumnTypeReadsBack_data();
    void everyColumnTypeReadsBack();
    void aTablePastAnInlineMapGetsMapPages();

private:
    // Replaced by init before each test function; the QTemporaryDir it replaces is destroyed and
    // removes its directory, so files never carry over between tests.
    std::unique_ptr<QTemporaryDir> dir_;
};

namespace {

// Text and Memo columns are marked compressed and every other type is not; length stays 0 unless
// it is given.
jet::Column Field(const char* name, ColumnType type, std::uint16_t length = 0) {
    jet::Column c;
    c.name = name;
    c.type = type;
    c.length = length;
    c.compressed = type == ColumnType::Text || type == ColumnType::Memo;
    return c;
}

// One column of each type and three rows: ordinary values, a row that is null in all fields but
// the Boolean, and boundary values.
jet::NewTable EveryType() {
    jet::NewTable t{"AllTypes",
                    {Field("Yes", ColumnType::Boolean), Field("B", ColumnType::Byte),
                     Field("I", ColumnType::Integer), Field("L", ColumnType::Long),
                     Field("M", ColumnType::Money), Field("S", ColumnType::Single),
                     Field("D", ColumnType::Double), Field("T", ColumnType::DateTime),
                     Field("Bin", ColumnType::Binary, 20), Field("Txt", ColumnType::Text, 40),
                     Field("Mem", ColumnType::Memo), Field("Ole", ColumnType::OLE),
                     Field("G", ColumnType::GUID), Field("N", ColumnType::Numeric)},
                    {}};
    // The Numeric column is the last one, so back() sets its precision and scale.
    t.columns.back().precision = 18;
    t.columns.back().scale = 2;
    using V = jet::Value;
    using Raw = std::vector<std::uint8_t>;
    Raw guid(16);
    // Each byte differs from the next (0x10, 0x17, 0x1E, …), so a byte-order slip in the GUID
    // would show as a mismatch.
    for (int i = 0; i < 16; ++i)
        guid[i] = static_cast<std::uint8_t>(0x10 + i * 7);
    // Decimal: sign byte, then the magnitude as four 32-bit words, most significant first.
    const auto decimal = [](bool negative, std::uint32_t high, std::uint32_t low) {
        // 17 bytes: the sign, then bytes 1–8 stay zero and `high` and `low` go least significant
        // byte first into bytes 9–12 and 13–16. For example, decimal(false, 2, 7) sets byte 9 to 2
        // and byte 13 to 7.
        Raw d(17, 0);
        d[0] = negative ? 0x80 : 0x00;
        for (int i = 0; i < 4; ++i) {
            d[9 + i] = static_cast<std::uint8_t>(high >> (8 * i));
            d[13 + i] = static_cast<std::uint8_t>(low >> (8 * i));
        }
        return d;
    };
    t.rows.push_back(
        {true, V{std::int64_t{255}}, V{std::int64_t{-32768}}, V{std::int64_t{2147483647}},
         V{std::int64_t{-123456789}}, V{1.5}, V{-2.25e-7}, V{45000.75}, V{Raw{1, 2, 0xFE, 0xFF}},
         V{std::u16string(u"Çok güzel, \"quoted\"")}, V{std::u16string(u"a memo\nwith two lines")},
         V{Raw{9, 8, 7}}, V{guid}, V{decimal(false, 2, 7)}});
    // The Boolean column gets false rather than an empty value.
    t.rows.push_back({false, V{}, V{}, V{}, V{}, V{}, V{}, V{}, V{}, V{}, V{}, V{}, V{}, V{}});
    // The long minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // in an int.
    t.rows.push_back({true, V{std::int64_t{0}}, V{std::int64_t{32767}},
                      V{std::int64_t{-2147483647 - 1}}, V{std::int64_t{10000}}, V{-0.0}, V{1e300},
                      V{36526.5}, V{Raw{}}, V{std::u16string()}, V{std::u16string(u"ŞİĞ")},
                      V{Raw{}}, V{Raw(16, 0xAB)}, V{decimal(true, 1, 5)}});
    return t;
}

} // namespace

void TestJetCreator::init() {
    dir_ = std::make_unique<QTemporaryDir>(ScratchTemplate());
    QVERIFY(dir_->isValid());
}

void TestJetCreator::emptyChannelDatabase() {
    if (!HaveMdbTools())
        QSKIP("mdb-export not installed");
    const QString path = dir_->path() + "/VorlekII.mdb";
    // "--empty" gives the channel tables without channel data; status 0 is success.
    QCOMPARE(Tool({"create", "--empty", path.toStdString()}).status, 0);
    // mdb-tables -1 prints one name per line, which ParseCsv turns into one-field rows; the system
    // tables are not among them.
    QCOMPARE(ParseCsv(Run("mdb-tables", {"-1", path})),
             (Table{{"T_PolType"}, {"T_SatList"}, {"T_TPList"}}));

    const Table pol = ParseCsv(MdbExport(path, "T_PolType"));
    // The editor's polarisation list needs the names even in an empty channel list.
    QCOMPARE(pol, (Table{{"ID", "Descr"}, {"0", "Horizontal"}, {"1", "Vertical"}}));
    const Table sat = ParseCsv(MdbExport(path, "T_SatList"));
    // A header plus 32 satellites, each with its number and an empty name.
    QCOMPARE(sat.size(), std::size_t{33});
    for (int i = 1; i <= 32; ++i)
        QCOMPARE(sat[i], (std::vector<std::string>{std::to_string(i), ""}));
    const Table tp = ParseCsv(MdbExport(path, "T_TPList"));
    // A header plus 32 satellites × 8 slots; for example, i = 9 gives satellite 2, slot 2, with
    // the other four fields empty.
    QCOMPARE(tp.size(), std::size_t{257});
    for (int i = 0; i < 256; ++i)
        QCOMPARE(tp[i + 1], (std::vector<std::string>{std::to_string(i / 8 + 1),
                                                      std::to_string(i % 8 + 1), "", "", "", ""}));

    const QString schema = QString::fromStdString(Run("mdb-schema", {path}));
    // Regular expressions, so the brackets and parentheses of mdb-schema's output are escaped;
    // each one only has to match somewhere in the schema.
    for (const char* line :
         {"\\[ID\\]\\s+Integer", "\\[Descr\\]\\s+Text \\(16\\)", "\\[SatID\\]\\s+Integer",
          "\\[Descr\\]\\s+Text \\(12\\)", "\\[Frequency\\]\\s+Long Integer",
          "\\[Polarisation\\]\\s+Long Integer", "\\[SymbolRate\\]\\s+Long Integer"})
        QVERIFY2(schema.contains(QRegularExpression(line)), line);
    QCOMPARE(Run("mdb-ver", {path}), std::string("JET4\n"));
}

void TestJetCreator::catalogHoldsWhatJetWrites() {
    const QString path = dir_->path() + "/new.mdb";
    jet::CreateDatabase(path.toStdString(), vorlek::store::ChannelTables(false));

    const jet::PageFile file(path.toStdString());
    const auto header = jet::ParseHeader(file.ReadRaw(0), file.Size(), file.Path());
    QCOMPARE(header.codePage, std::uint16_t{0x04E4});
    QCOMPARE(header.sortOrder, std::uint32_t{0x0409});
    QCOMPARE(header.databaseKey, std::uint32_t{0});

    // Fields 2 and 3 are Name and Type, the third and fourth columns of MSysObjects as checked
    // below; the rows are compared in stored order.
    const Table objects = ParseCsv(Tool({"export", path.toStdString(), "MSysObjects"}).out);
    QStringList names;
    for (std::size_t i = 1; i < objects.size(); ++i)
        names << QString::fromStdString(objects[i][2] + ":" + objects[i][3]);
    QCOMPARE(names,
             (QStringList{"Tables:3", "Databases:3", "Relationships:3", "MSysDb:2", "MSysObjects:1",
                          "MSysACEs:1", "MSysQueries:1", "MSysRelationships:1", "T_PolType:1",
                          "T_SatList:1", "T_TPList:1"}));
    auto db = jet::Database::Open(path.toStdString());
    const std::vector<std::pair<const char*, std::vector<std::string>>> systemTables{
        {"MSysObjects",
         {"Id", "ParentId", "Name", "Type", "DateCreate", "DateUpdate", "Owner", "Flags",
          "Database", "Connect", "ForeignName", "RmtInfoShort", "RmtInfoLong", "Lv", "LvProp",
          "LvModule", "LvExtra"}},
        {"MSysACEs", {"ObjectId", "SID", "ACM", "FInheritable"}},
        {"MSysQueries",
         {"ObjectId", "Attribute", "Order", "Name1", "Name2", "Expression", "Flag", "LvExtra"}},
        {"MSysRelationships",
         {"szRelationship", "grbit", "ccolumn", "icolumn", "szObject", "szColumn",
          "szReferencedObject", "szReferencedColumn"}}};
    // The names have to match in order, and each table has to be flagged as a system table.
    for (const auto& [table, columns] : systemTables) {
        std::vector<std::string> actual;
        for (const auto& c : db->Table(table).columns)
            actual.push_back(c.name);
        QCOMPARE(actual, columns);
        QVERIFY(db->Table(table).system);
    }
    QVERIFY(db->ReadRows(db->Table("MSysACEs")).size() > 10);
}

void TestJetCreator::refusesAnExistingFile() {
    const QString path = dir_->path() + "/there.mdb";
    // The file has content, so the test can also prove that the refused create left its bytes
    // alone.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    const auto r = Tool({"create", "--empty", path.toStdString()});
    // Exit status 1, the FileExists message plus a newline on the error stream, and the original
    // bytes still in the file.
    QCOMPARE(r.status, 1);
    QCOMPARE(r.err, jet::msg::FileExists(path.toStdString()) + "\n");
    QCOMPARE(ReadAll(path), QByteArray("keep me"));
}

using Tables = std::vector<jet::NewTable>;
// Lets QTest columns carry a vector of tables.
Q_DECLARE_METATYPE(Tables)

void TestJetCreator::refusesBadDefinitions_data() {
    QTest::addColumn<Tables>("tables");
    QTest::addColumn<QString>("message");
    const jet::Column id = Field("ID", ColumnType::Integer);
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };
    // "T" and "t" clash, so table names are compared without case; the message names the second
    // one. The next two rows show the same for a system table's name and for "ID" and "id".
    QTest::newRow("two tables of one name")
        << Tables{{"T", {id}, {}}, {"t", {id}, {}}} << text(jet::msg::TableExists("t"));
    QTest::newRow("a system table's name")
        << Tables{{"MSysObjects", {id}, {}}} << text(jet::msg::TableExists("MSysObjects"));
    QTest::newRow("two fields of one name")
        << Tables{{"T", {id, Field("id", ColumnType::Long)}, {}}}
        << text(jet::msg::FieldName("id", "T"));
    QTest::newRow("text longer than 255") << Tables{{"T", {Field("D", ColumnType::Text, 600)}, {}}}
                                          << text(jet::msg::FieldTooLong("D"));
    QTest::newRow("row of the wrong width")
        << Tables{{"T", {id}, {{std::int64_t{1}, std::int64_t{2}}}}}
        << text(jet::msg::RowValues("T", 1));
    QTest::newRow("value of the wrong type")
        << Tables{{"T", {id}, {{std::u16string(u"one")}}}} << text(jet::msg::TypeMismatch("ID"));
    // An Integer column's range ends at 32767, the largest value EveryType stores in one.
    QTest::newRow("integer out of range")
        << Tables{{"T", {id}, {{std::int64_t{40000}}}}} << text(jet::msg::Overflow("ID"));
}

void TestJetCreator::refusesBadDefinitions() {
    QFETCH(Tables, tables);
    QFETCH(QString, message);
    const QString path = dir_->path() + "/bad.mdb";
    try {
        // Each definition has to throw a JetError whose text is exactly the expected message, and
        // no file may be left at the path.
        jet::CreateDatabase(path.toStdString(), tables);
        QFAIL("the definition was accepted");
    } catch (const jet::JetError& e) {
        QCOMPARE(QString(e.what()), message);
    }
    QVERIFY(!QFile::exists(path));
}

void TestJetCreator::everyColumnTypeReadsBack_data() {
    // Key 0 writes plain pages; the nonzero key is the case named RC4-encrypted pages.
    QTest::addColumn<quint32>("key");
    QTest::newRow("plain") << 0u;
    QTest::newRow("RC4-encrypted pages") << 0x5EC0DE42u;
}

void TestJetCreator::everyColumnTypeReadsBack() {
    QFETCH(quint32, key);
    const QString path = dir_->path() + "/types.mdb";
    const jet::NewTable table = EveryType();
    // Open is given no key, so reading the encrypted file depends on what was written to it.
    jet::CreateDatabaseFile(path.toStdString(), {table}, key);

    auto db = jet::Database::Open(path.toStdString());
    const auto rows = db->ReadRows(db->Table("AllTypes"));
    QCOMPARE(rows.size(), table.rows.size());
    // Every read value is compared with the value that was written, by Value's ==, field by field.
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            QVERIFY2(rows[r].values[c] == table.rows[r][c],
                     qPrintable(QString("row %1 field %2").arg(r).arg(c)));

    if (!HaveMdbTools())
        QSKIP("mdb-export not installed");
    // mdb-export is called with ISO dates and hex for bytes; row 0, the header, has to match
    // exactly, and the data rows are compared by column type through SameField.
    const Table theirs = ParseCsv(MdbExport(path, "AllTypes"));
    const Table mine = ParseCsv(Tool({"export", path.toStdString(), "AllTypes"}).out);
    QCOMPARE(theirs.size(), mine.size());
    const auto& def = db->Table("AllTypes");
    for (std::size_t r = 0; r < mine.size(); ++r)
        for (std::size_t c = 0; c < def.columns.size(); ++c)
            QVERIFY2(r == 0 ? mine[r][c] == theirs[r][c]
                            : SameField(def.columns[c].type, mine[r][c], theirs[r][c]),
                     qPrintable(QString("row %1 field %2: ours '%3', mdb-export '%4'")
                                    .arg(r)
                                    .arg(c)
                                    .arg(QString::fromStdString(mine[r][c]))
                                    .arg(QString::fromStdString(theirs[r][c]))));

    // An update in place and one that moves the row, read back by mdb-export.
    auto row = rows[0];
    // Field 9 is the Txt column; "short" replaces the longer text, and mdb-export reads the file
    // after the update without the database being reopened.
    auto after = row.values;
    after[9] = std::u16string(u"short");
    db->UpdateRow(def, row, after);
    QCOMPARE(ParseCsv(MdbExport(path, "AllTypes"))[1][9], std::string("short"));
}

void TestJetCreator::aTablePastAnInlineMapGetsMapPages() {
    // An inline map covers 512 pages; a larger table's pages are listed on map pages of their
    // own, which our reader, mdb-export and the writer all follow.
    const QString path = dir_->path() + "/large.mdb";
    // Twenty thousand rows of names of about a hundred characters fill far more pages than one
    // inline map can mark.
    const int count = 20000;
    const auto name = [](int i) {
        return std::u16string(u"row ") + QString::number(i).toStdU16String() +
               std::u16string(90, u'.');
    };
    jet::NewTable big{
        "Big", {Field("ID", ColumnType::Long), Field("Name", ColumnType::Text, 510)}, {}};
    for (int i = 0; i < count; ++i)
        big.rows.push_back({std::int64_t{i}, name(i)});
    jet::CreateDatabase(path.toStdString(), {big});

    auto db = jet::Database::Open(path.toStdString());
    const auto& t = db->Table("Big");
    const std::uint32_t pages = jet::PageFile(path.toStdString()).PageCount();
    // Eight bits for each byte of the inline bitmap, so a page count above this cannot be marked
    // inline.
    QVERIFY2(pages > 8 * jet::usagemap::kAccessBitmapBytes, QByteArray::number(pages));
    // The first byte of the usage-map record gives its kind; here it has to be a map that refers
    // to map pages.
    QCOMPARE(jet::UsageMap(jet::PageFile(path.toStdString()), t.usedPagesPointer).Record()[0],
             jet::usagemap::kReferenceMap);
    auto rows = db->ReadRows(t);
    QCOMPARE(rows.size(), std::size_t(count));
    for (int i = 0; i < count; ++i)
        QVERIFY(rows[i].values == (std::vector<jet::Value>{std::int64_t{i}, name(i)}));
    if (HaveMdbTools())
        QCOMPARE(ParseCsv(MdbExport(path, "Big")).size(), std::size_t(count + 1));

    // Rows that grow past their pages move, the last of them onto new pages the map takes.
    std::vector<jet::RowChange> changes;
    // Two hundred 'Ş' characters do not compress, so each of the first hundred rows grows well
    // past its old size and has to move.
    for (int i = 0; i < 100; ++i) {
        auto after = rows[i].values;
        after[1] = std::u16string(200, u'Ş');
        changes.push_back({&t, rows[i], after});
    }
    db->UpdateRows(changes);
    // Some of the moved rows needed pages that did not exist before.
    QVERIFY(jet::PageFile(path.toStdString()).PageCount() > pages);
    // Reopened so that the rows come from the file rather than from the handle that wrote them.
    rows = jet::Database::Open(path.toStdString())->ReadRows(t);
    QCOMPARE(rows.size(), std::size_t(count));
    // Row 99 is the last row that was changed.
    QCOMPARE(rows[99].values[1], jet::Value{std::u16string(200, u'Ş')});
    if (HaveMdbTools())
        QCOMPARE(ParseCsv(MdbExport(path, "Big")).size(), std::size_t(count + 1));
}

// Supplies main without a GUI application object.
QTEST_GUILESS_MAIN(TestJetCreator)
#include "test_jet_creator.moc"
