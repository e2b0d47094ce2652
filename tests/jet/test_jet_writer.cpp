// UpdateRow against an independent reader: after names grow to their limits (rows moving to
// other pages) and numbers change, mdb-export reads the new values and everything else as it
// was; refused updates leave the file as it was.
#include "Creator.h"
#include "DataPage.h"
#include "DefaultChannels.h"
#include "JetTestSupport.h"
#include "LongValueWriter.h"
#include "Messages.h"
#include "PageFile.h"
#include "PageLayout.h"
#include "Text.h"
#include "UsageMap.h"

#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace jettest;
namespace jet = vorlek::jet;

// Every test works on copies or new files inside a temporary directory that init makes afresh.
class TestJetWriter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void namesGrowToTheirLimit_data();
    void namesGrowToTheirLimit();
    void numbersChange_data();
    void numbersChange();
    void rowsMoveToNewPages();
    void unchangedLongValuesKeepTheirBytes();
    void referenceMapTakesANewPage();
    void aNewPageIsNoLongerFree_data();
    void aNewPageIsNoLongerFree();
    void longValuesGoToPagesOfTheirOwn_data();
    void longValuesGoToPagesOfTheirOwn();
    void refusedUpdatesChangeNothing_data();
    void refusedUpdatesChangeNothing();
    void readOnlyFileRefusesUpdates();
    void anotherProgramsChangesAreSeen();
    void failedWriteLeavesTheFileAsItWas();
    void toolSetChangesOneRow();
    void toolGrowsEveryTransponderName();

private:
    // init replaces this before each test, which deletes the previous test's directory and its
    // files.
    std::unique_ptr<QTemporaryDir> dir_;
};

namespace {

// Rows of a table keyed by their first fields, as mdb-export reads them.
Table MdbRows(const QString& file, const QString& table) {
    // Drops the header row and sorts the rest, so a comparison ignores the order in which
    // mdb-export lists rows.
    Table t = ParseCsv(MdbExport(file, table));
    if (!t.empty())
        t.erase(t.begin());
    std::sort(t.begin(), t.end());
    return t;
}

// Builds a name of exactly `length` characters: a prefix chosen by odd or even salt, then the
// salt's digits, then padding cut to length. For example, Name(3, 12) gives "Ğüzel 3ŞŞŞŞŞ", and
// Name(4, 12) gives "Sat 4xxxxxxx".
std::u16string Name(int salt, std::size_t length) {
    // Turkish letters keep some names out of the one-byte compressed form.
    std::u16string s = salt % 2 ? u"Ğüzel " : u"Sat ";
    s += *vorlek::Utf8ToUtf16(std::to_string(salt));
    while (s.size() < length)
        s.push_back(salt % 3 ? u'x' : u'Ş');
    s.resize(length);
    return s;
}

// Writes only integers and text. A null, or any other kind of value, becomes an empty field.
std::string Csv(const jet::Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    if (const auto* s = std::get_if<std::u16string>(&v))
        return vorlek::Utf16ToUtf8(*s);
    return {};
}

// Our own reading of the table, turned into CSV-like fields and sorted the same way as MdbRows, so
// the two can be compared directly.
Table Expected(const jet::Database& db, const jet::TableDef& t) {
    Table rows;
    for (const auto& r : db.ReadRows(t)) {
        std::vector<std::string> line;
        for (const auto& v : r.values)
            line.push_back(Csv(v));
        rows.push_back(line);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Returns -1 when no column has that name. Callers index with the result directly, so the column
// must exist.
int ColumnIndex(const jet::TableDef& t, const char* name) {
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].name == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// Runs before every test. A missing fixture directory or mdb-export skips the test, since almost
// every test checks its results with mdb-export.
void TestJetWriter::init() {
    if (!HaveFixtures())
        QSKIP("fixtures (../shared) not present");
    if (!HaveMdbTools())
        QSKIP("mdb-export not installed");
    dir_ = std::make_unique<QTemporaryDir>(ScratchTemplate());
    QVERIFY(dir_->isValid());
}

void TestJetWriter::namesGrowToTheirLimit_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("channels-a") << "channels-a.mdb";
    QTest::newRow("channels-b") << "channels-b.mdb";
    QTest::newRow("channels-in-access-file") << "channels-in-access-file.mdb";
}

void TestJetWriter::namesGrowToTheirLimit() {
    QFETCH(QString, file);
    // The fixture is copied so that updates never touch the shared file.
    const QString path = CopyFixture(file, dir_->path());
    const auto before = QFileInfo(path).size();
    {
        // The handle dies at the end of the block, so the second Open reads only what reached the
        // file.
        auto db = jet::Database::Open(path.toStdString());
        int salt = 0;
        // Descr is filled to 16 characters in T_SatList and 12 in T_TPList. The salt keeps rising
        // across both tables, so no two names repeat.
        for (const auto& [table, limit] : {std::pair{"T_SatList", 16}, {"T_TPList", 12}}) {
            const auto& t = db->Table(table);
            const int descr = ColumnIndex(t, "Descr");
            for (const auto& row : db->ReadRows(t)) {
                auto after = row.values;
                // The unchanged row goes to UpdateRow along with the new values. The
                // refused-update tests show that it is checked against what is in the file.
                after[descr] = Name(++salt, limit);
                db->UpdateRow(t, row, after);
            }
        }
    }
    auto db = jet::Database::Open(path.toStdString());
    int grown = 0;
    for (const char* table : {"T_PolType", "T_SatList", "T_TPList"}) {
        const auto& t = db->Table(table);
        // T_PolType is compared too, though untouched, to show that the other tables still read as
        // before.
        QCOMPARE(MdbRows(path, table), Expected(*db, t));
        for (const auto& r : db->ReadRows(t))
            if (const auto* s = std::get_if<std::u16string>(&r.values[ColumnIndex(t, "Descr")]))
                grown += s->size() >= 12;
    }
    // Counts Descr values of at least 12 characters in all three tables. The expected total is 32
    // plus 256.
    QCOMPARE(grown, 32 + 256);
    // At least one grown T_TPList row must have been moved off its page.
    QVERIFY(MovedRows(path, db->Table("T_TPList").tdefPage) > 0);
    QVERIFY(QFileInfo(path).size() >= before);
}

void TestJetWriter::numbersChange_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("channels-a") << "channels-a.mdb";
    QTest::newRow("channels-b") << "channels-b.mdb";
}

void TestJetWriter::numbersChange() {
    QFETCH(QString, file);
    const QString path = CopyFixture(file, dir_->path());
    Table expected;
    {
        auto db = jet::Database::Open(path.toStdString());
        const auto& t = db->Table("T_TPList");
        const int f = ColumnIndex(t, "Frequency");
        const int p = ColumnIndex(t, "Polarisation");
        const int s = ColumnIndex(t, "SymbolRate");
        int n = 0;
        for (const auto& row : db->ReadRows(t)) {
            auto after = row.values;
            ++n;
            // n starts at 1. Every fifth frequency becomes null and the rest become 10700 + n, for
            // example n = 3 gives 10703.
            after[f] = n % 5 == 0 ? jet::Value{} : jet::Value{std::int64_t{10700 + n}};
            // Cycles through 0, 1, 2, -1 for n = 1, 2, 3, 4.
            after[p] = std::int64_t{n % 4 - 1};
            // Every seventh symbol rate is the smallest 32-bit value, written as -2147483647 - 1
            // because 2147483648 does not fit an int. The others sit just below the largest value,
            // for example 2147483646 for n = 1.
            after[s] = n % 7 == 0 ? jet::Value{std::int64_t{-2147483647 - 1}}
                                  : jet::Value{std::int64_t{2147483647 - n}};
            db->UpdateRow(t, row, after);
        }
    }
    auto reread = jet::Database::Open(path.toStdString());
    // The file is reopened so that the expected rows come from the file, not from the handle that
    // wrote them.
    expected = Expected(*reread, reread->Table("T_TPList"));
    QCOMPARE(MdbRows(path, "T_TPList"), expected);
    // Exactly 256 rows, so no update lost or duplicated a row.
    QCOMPARE(expected.size(), std::size_t{256});
}

void TestJetWriter::rowsMoveToNewPages() {
    // A new file packs its rows tightly, so grown rows must go to pages added at the end.
    const QString path = dir_->path() + "/new.mdb";
    QCOMPARE(Tool({"create", "--empty", path.toStdString()}).status, 0);
    const auto before = QFileInfo(path).size();
    {
        auto db = jet::Database::Open(path.toStdString());
        const auto& t = db->Table("T_TPList");
        int salt = 0;
        for (const auto& row : db->ReadRows(t)) {
            auto after = row.values;
            // Columns 2 and 3 are set by position: a 12-character name and the salt as a number.
            after[2] = Name(++salt, 12);
            after[3] = std::int64_t{salt};
            db->UpdateRow(t, row, after);
        }
    }
    // The file must have grown, since the tightly packed pages had no room left.
    QVERIFY(QFileInfo(path).size() > before);
    auto db = jet::Database::Open(path.toStdString());
    const Table mdb = MdbRows(path, "T_TPList");
    QCOMPARE(mdb.size(), std::size_t{256});
    QCOMPARE(mdb, Expected(*db, db->Table("T_TPList")));
}

void TestJetWriter::unchangedLongValuesKeepTheirBytes() {
    // MSysDb's properties are a long value on a page of their own; changing a number beside
    // them must not touch them.
    const QString path = CopyFixture("real/testV2000.mdb", dir_->path());
    // Our export before the change, kept to show afterwards that the export did change.
    const std::string propsBefore = Tool({"export", path.toStdString(), "MSysObjects"}).out;
    {
        auto db = jet::Database::Open(path.toStdString());
        const auto& t = db->Table("MSysObjects");
        const int name = ColumnIndex(t, "Name");
        const int flags = ColumnIndex(t, "Flags");
        for (const auto& row : db->ReadRows(t))
            if (row.values[name] == jet::Value{std::u16string(u"MSysDb")}) {
                auto after = row.values;
                after[flags] = std::int64_t{-2147483647};
                db->UpdateRow(t, row, after);
            }
    }
    const std::string propsAfter = Tool({"export", path.toStdString(), "MSysObjects"}).out;
    QVERIFY(propsAfter != propsBefore);
    // mdb-export and our export hold the same number of rows, once our header is removed.
    QCOMPARE(MdbRows(path, "MSysObjects").size(), ParseCsv(propsAfter).size() - 1);
    const auto mdb = ParseCsv(MdbExport(path, "MSysObjects"));
    bool found = false;
    for (const auto& r : mdb)
        if (r.size() > 14 && r[2] == "MSysDb") {
            QCOMPARE(r[7], std::string("-2147483647"));
            QVERIFY(r[14].size() > 100); // LvProp still read in full
            found = true;
        }
    QVERIFY(found);
    QCOMPARE(ParseCsv(propsAfter).size(), ParseCsv(propsBefore).size());
}

void TestJetWriter::referenceMapTakesANewPage() {
    // channels-a keeps its tables' page maps on map pages of their own (type 1).
    const QString path = CopyFixture("channels-a.mdb", dir_->path());
    auto db = jet::Database::Open(path.toStdString());
    const auto& t = db->Table("T_TPList");
    // The map is opened straight from the page file, next to the open Database.
    jet::PageFile file(path.toStdString());
    const auto before = jet::UsageMap(file, t.usedPagesPointer).Pages();
    // The page just past the end is written as an empty data page owned by T_TPList.
    const std::uint32_t fresh = file.PageCount();
    file.Write(fresh, *jet::PackPage(jet::NewDataPage(t.tdefPage)));
    jet::UsageMap map(file, t.usedPagesPointer);
    QVERIFY(map.SetPage(fresh, true));
    // Exactly one page image comes back: the map page, with the map page type, which the test then
    // writes to the file itself.
    const auto images = map.Images();
    QCOMPARE(images.size(), std::size_t{1});
    QVERIFY(file.Read(images[0].page)[0] == jet::kUsageMapPageType);
    file.Write(images[0].page, images[0].bytes);
    auto expected = before;
    expected.push_back(fresh);
    // The new page appears last in the table's page list.
    QCOMPARE(jet::UsageMap(file, t.usedPagesPointer).Pages(), expected);
    // Our export still shows 256 rows plus the header, so the empty page adds no row.
    QCOMPARE(ParseCsv(Tool({"export", path.toStdString(), "T_TPList"}).out).size(),
             std::size_t{257});
    // mdb-export shows a page without rows as one row of empty fields.
    Table mdb = ParseCsv(MdbExport(path, "T_TPList"));
    std::erase_if(mdb, [](const auto& row) {
        return std::all_of(row.begin(), row.end(), [](const auto& f) { return f.empty(); });
    });
    QCOMPARE(mdb.size(), std::size_t{257});
}

void TestJetWriter::aNewPageIsNoLongerFree_data() {
    QTest::addColumn<bool>("reference");
    QTest::newRow("inline map") << false;
    QTest::newRow("map page of its own") << true;
}

void TestJetWriter::aNewPageIsNoLongerFree() {
    // The database's map of free pages (page 1), of either kind, loses a page the file takes,
    // so that Access never hands it out again over the rows on it.
    QFETCH(bool, reference);
    const QString path = dir_->path() + "/free.mdb";
    jet::CreateDatabase(path.toStdString(), vorlek::store::ChannelTables(true));
    jet::PageFile file(path.toStdString());
    // A page's bit is at byte at + page / 8, bit page % 8, counting from the lowest bit. For
    // example, page 13 is byte at + 1, bit 5. A 1 bit means free.
    const auto freeBit = [&](std::uint32_t mapPage, std::size_t at, std::uint32_t page) {
        return (file.Read(mapPage)[at + page / 8] >> (page % 8)) & 1;
    };
    std::uint32_t mapPage = jet::kGlobalMapPage;
    std::size_t bits = 0; // where the bitmap starts on `mapPage`
    if (reference) {
        // A map page is written past the end of the file with every bit set except those in the
        // four header bytes. The global map row on page 1 is then made to point at it.
        mapPage = file.PageCount();
        jet::Bytes map(jet::kPageSize, 0xFF); // every page free, the header's bytes aside
        map[0] = jet::kUsageMapPageType;
        map[1] = jet::kPageTypeMarker;
        map[2] = map[3] = 0;
        file.Write(mapPage, map);
        jet::PageRows global = jet::SplitPage(file.Read(jet::kGlobalMapPage));
        global.rows[jet::kGlobalMapRow].bytes = jet::UsageMap::NewReference({mapPage}).Record();
        file.Write(jet::kGlobalMapPage, *jet::PackPage(global));
        bits = jet::usagemap::kMapPageBitmap;
    } else {
        const jet::Bytes page1 = file.Read(jet::kGlobalMapPage);
        // With the inline map, the bitmap lies inside the global map row of page 1, kBitmap bytes
        // after the row's start.
        bits = jet::RowAt(page1, jet::kGlobalMapRow).start + jet::usagemap::kBitmap;
    }
    jet::PageTransaction tx(file);
    const std::uint32_t fresh = tx.NewPage();
    // Before it is claimed, the page the transaction hands out must still read as free.
    QCOMPARE(freeBit(mapPage, bits, fresh), 1);
    tx.Stage(fresh, *jet::PackPage(jet::NewDataPage(jet::kLongValueOwner)));
    jet::ClaimNewPage(tx, 0, fresh, "the test");
    tx.Commit({}, {});
    // After commit the claimed page's bit is clear while the next page's bit stays set, so only
    // the claimed page was taken.
    QCOMPARE(freeBit(mapPage, bits, fresh), 0);
    QCOMPARE(freeBit(mapPage, bits, fresh + 1), 1);
    QCOMPARE(ParseCsv(Tool({"export", path.toStdString(), "T_TPList"}).out).size(),
             std::size_t{257});
}

void TestJetWriter::longValuesGoToPagesOfTheirOwn_data() {
    QTest::addColumn<int>("memoLength"); // characters
    QTest::addColumn<int>("oleLength");  // bytes
    QTest::newRow("inside the row") << 100 << 200;
    QTest::newRow("one long-value row each") << 900 << 3000;
    QTest::newRow("chains over several pages") << 9000 << 13000;
    QTest::newRow("back to short values") << 3 << 0;
}

void TestJetWriter::longValuesGoToPagesOfTheirOwn() {
    QFETCH(int, memoLength);
    QFETCH(int, oleLength);
    const QString path = dir_->path() + "/long.mdb";
    jet::Column id;
    id.name = "ID";
    id.type = jet::ColumnType::Long;
    jet::Column memo;
    memo.name = "Memo";
    memo.type = jet::ColumnType::Memo;
    memo.compressed = true;
    jet::Column ole;
    ole.name = "Ole";
    ole.type = jet::ColumnType::OLE;
    // Table L has one row with values and one with nulls, so long values are replaced both where
    // they existed and where there were none.
    jet::CreateDatabase(
        path.toStdString(),
        {{"L",
          {id, memo, ole},
          {{std::int64_t{1}, std::u16string(u"first"), std::vector<std::uint8_t>{1}},
           {std::int64_t{2}, jet::Value{}, jet::Value{}}}}});
    std::u16string text;
    for (int i = 0; i < memoLength; ++i)
        text.push_back(i % 97 == 0 ? u'Ş' : static_cast<char16_t>(u'a' + i % 26));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(oleLength));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    {
        // Twice over, so that the second update releases what the first one stored.
        auto db = jet::Database::Open(path.toStdString());
        const auto& t = db->Table("L");
        // Round 0 stores a one-character memo and a 5000-byte OLE value, and round 1 puts in this
        // data row's values. ReadRows runs again each round, so the row given to UpdateRow holds
        // round 0's values.
        for (int round = 0; round < 2; ++round)
            for (const auto& row : db->ReadRows(t)) {
                auto after = row.values;
                after[1] = round == 0 ? jet::Value{std::u16string(u"x")} : jet::Value{text};
                after[2] =
                    round == 0 ? jet::Value{std::vector<std::uint8_t>(5000, 9)} : jet::Value{bytes};
                db->UpdateRow(t, row, after);
            }
    }
    auto db = jet::Database::Open(path.toStdString());
    for (const auto& row : db->ReadRows(db->Table("L"))) {
        QVERIFY(row.values[1] == jet::Value{text});
        QVERIFY(row.values[2] == jet::Value{bytes});
    }
    const Table mdb = ParseCsv(MdbExport(path, "L"));
    // One header plus the two rows.
    QCOMPARE(mdb.size(), std::size_t{3});
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                      static_cast<qsizetype>(bytes.size()))
                               .toHex()
                               .toUpper();
    for (std::size_t r = 1; r < mdb.size(); ++r) {
        QCOMPARE(mdb[r][1], vorlek::Utf16ToUtf8(text));
        // mdb-export shows OLE data as hex. Both sides are upper-cased so letter case cannot
        // differ, and 0 bytes gives an empty field on both sides.
        QCOMPARE(QByteArray::fromStdString(mdb[r][2]).toUpper(), hex);
    }
}

void TestJetWriter::refusedUpdatesChangeNothing_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    // Each row pairs a kind of change with the exact message the refusal must carry.
    QTest::newRow("key field") << "key" << QString::fromStdString(jet::msg::IndexedColumn("ID"));
    QTest::newRow("row changed since read") << "stale" << QString(jet::msg::kRowChanged);
    QTest::newRow("text too long")
        << "long" << QString::fromStdString(jet::msg::FieldTooSmall("Descr"));
    QTest::newRow("number out of range")
        << "range" << QString::fromStdString(jet::msg::Overflow("Polarisation"));
    QTest::newRow("wrong type") << "type"
                                << QString::fromStdString(jet::msg::TypeMismatch("Frequency"));
}

void TestJetWriter::refusedUpdatesChangeNothing() {
    QFETCH(QString, change);
    QFETCH(QString, message);
    const QString path = CopyFixture("channels-a.mdb", dir_->path());
    const QByteArray original = ReadAll(path);
    auto db = jet::Database::Open(path.toStdString());
    const auto& t = db->Table("T_TPList");
    // The fourth row of the table is used. at() throws if the table has fewer rows.
    auto row = db->ReadRows(t).at(3);
    auto after = row.values;
    if (change == "key")
        after[1] = std::int64_t{99};
    if (change == "stale") {
        // The old row the caller passes no longer matches the file, so the update is aimed at a
        // row that changed since it was read.
        row.values[3] = std::int64_t{1};
        after[2] = std::u16string(u"x");
    }
    if (change == "long")
        after[2] = std::u16string(13, u'a');
    if (change == "range")
        after[4] = std::int64_t{1} << 40;
    if (change == "type")
        after[3] = std::u16string(u"fast");
    try {
        db->UpdateRow(t, row, after);
        QFAIL("the update was not refused");
    } catch (const jet::JetError& e) {
        QCOMPARE(QString(e.what()), message);
    }
    // The file must be byte for byte the same after the refusal.
    QCOMPARE(ReadAll(path), original);
}

void TestJetWriter::readOnlyFileRefusesUpdates() {
    const QString path = CopyFixture("channels-a.mdb", dir_->path());
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    // When the process can still write the file, for example as the superuser, nothing would be
    // refused, so the test skips.
    if (::access(path.toLocal8Bit().constData(), W_OK) == 0)
        QSKIP("running with rights that write to read-only files");
    auto db = jet::Database::Open(path.toStdString());
    const auto& t = db->Table("T_SatList");
    const auto row = db->ReadRows(t).at(0);
    auto after = row.values;
    after[1] = std::u16string(u"New");
    QVERIFY_THROWS_EXCEPTION(jet::JetError, db->UpdateRow(t, row, after));
    // A second attempt fails the same way, and its message must be the read-only one.
    try {
        db->UpdateRow(t, row, after);
    } catch (const jet::JetError& e) {
        QCOMPARE(QString(e.what()), QString(jet::msg::kReadOnly));
    }
}

void TestJetWriter::anotherProgramsChangesAreSeen() {
    // Two openings of one file stand for two programs sharing it.
    const QString path = CopyFixture("channels-a.mdb", dir_->path());
    auto mine = jet::Database::Open(path.toStdString());
    auto theirs = jet::Database::Open(path.toStdString());
    const auto& t = mine->Table("T_SatList");
    const auto rows = mine->ReadRows(t);

    auto changed = rows[2].values;
    changed[1] = std::u16string(u"Theirs");
    // The other handle updates row 2 using the values as first read.
    theirs->UpdateRow(theirs->Table("T_SatList"), rows[2], changed);
    const QByteArray afterTheirs = ReadAll(path);

    auto mineAfter = rows[2].values;
    mineAfter[1] = std::u16string(u"Mine");
    try {
        // Our handle still holds row 2's old values, so the update must be refused and the file
        // left as the other handle wrote it.
        mine->UpdateRow(t, rows[2], mineAfter);
        QFAIL("a row changed by another program was overwritten");
    } catch (const jet::JetError& e) {
        QCOMPARE(QString(e.what()), QString(jet::msg::kRowChanged));
    }
    QCOMPARE(ReadAll(path), afterTheirs);

    // Another row of the same page: written on top of the other program's change.
    auto other = rows[3].values;
    other[1] = std::u16string(u"Mine too");
    mine->UpdateRow(t, rows[3], other);
    const Table mdb = ParseCsv(MdbExport(path, "T_SatList"));
    // mdb-export's row 0 is the header, so rows 3 and 4 are rows[2] and rows[3].
    QCOMPARE(mdb[3][1], std::string("Theirs"));
    QCOMPARE(mdb[4][1], std::string("Mine too"));
}

void TestJetWriter::failedWriteLeavesTheFileAsItWas() {
    // The file may not grow: a row that needs a new page cannot be written.
    const QString path = dir_->path() + "/full.mdb";
    QCOMPARE(Tool({"create", "--empty", path.toStdString()}).status, 0);
    const QByteArray before = ReadAll(path);
    auto db = jet::Database::Open(path.toStdString());
    const auto& t = db->Table("T_TPList");
    const auto rows = db->ReadRows(t);

    // The file size limit is set to the current size, so writes cannot grow the file. Ignoring
    // SIGXFSZ makes a write past the limit fail with an error instead of killing the test.
    struct rlimit old {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old;
    limit.rlim_cur = static_cast<rlim_t>(before.size());
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
    std::string error;
    std::size_t failedAt = 0;
    // Rows are updated in order until one is refused. The file is read before each attempt, so a
    // refusal can be shown to leave its bytes unchanged.
    for (std::size_t i = 0; i < rows.size() && error.empty(); ++i) {
        auto after = rows[i].values;
        after[2] = Name(static_cast<int>(i), 12);
        const QByteArray current = ReadAll(path);
        try {
            db->UpdateRow(t, rows[i], after);
        } catch (const jet::JetError& e) {
            error = e.what();
            failedAt = i;
            QCOMPARE(ReadAll(path), current);
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    QVERIFY2(!error.empty(), "no update needed a new page");
    // The file kept its size and mdb-export still reads all 256 rows plus the header.
    QCOMPARE(QFileInfo(path).size(), qint64(before.size()));
    QCOMPARE(ParseCsv(MdbExport(path, "T_TPList")).size(), std::size_t{257});

    // With room to grow, the same update goes through.
    auto after = rows[failedAt].values;
    after[2] = Name(static_cast<int>(failedAt), 12);
    db->UpdateRow(t, rows[failedAt], after);
    QVERIFY(QFileInfo(path).size() > before.size());
}

void TestJetWriter::toolSetChangesOneRow() {
    const QString path = CopyFixture("channels-b.mdb", dir_->path());
    const std::string file = path.toStdString();
    // The row is picked by its key fields. The new name has exactly 12 characters, including the
    // dotted İ, and row[5] is SymbolRate.
    auto r = Tool({"set", file, "T_TPList", "SatID=3,ID=5", "Descr=ABCDEFGHİJKL", "Frequency=12345",
                   "SymbolRate=27500"});
    QCOMPARE(r.status, 0);
    bool found = false;
    for (const auto& row : ParseCsv(MdbExport(path, "T_TPList")))
        if (row[0] == "3" && row[1] == "5") {
            QCOMPARE(row[2], std::string("ABCDEFGHİJKL"));
            QCOMPARE(row[3], std::string("12345"));
            QCOMPARE(row[5], std::string("27500"));
            found = true;
        }
    QVERIFY(found);

    const QByteArray before = ReadAll(path);
    // These are refused in turn: a key that no row has, an unknown column, a change to the key
    // field ID, a frequency that is not a number, and an unknown table. Each must exit with status
    // 1, print an error, and leave the file's bytes unchanged.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"set", file, "T_TPList", "SatID=3,ID=99", "Descr=x"},
             {"set", file, "T_TPList", "SatID=3,ID=5", "Nope=1"},
             {"set", file, "T_TPList", "SatID=3,ID=5", "ID=6"},
             {"set", file, "T_TPList", "SatID=3,ID=5", "Frequency=abc"},
             {"set", file, "T_Nope", "ID=1", "Descr=x"}}) {
        r = Tool(args);
        QCOMPARE(r.status, 1);
        QVERIFY(!r.err.empty());
    }
    QCOMPARE(ReadAll(path), before);
}

void TestJetWriter::toolGrowsEveryTransponderName() {
    const QString path = CopyFixture("channels-b.mdb", dir_->path());
    const std::string file = path.toStdString();
    Table expected = ParseCsv(MdbExport(path, "T_TPList"));
    expected.erase(expected.begin());
    for (auto& row : expected) {
        // The salt is SatID × 10 + ID. For example, SatID 3 and ID 5 give 35 and the name "Ğüzel
        // 35xxxx".
        row[2] = vorlek::Utf16ToUtf8(Name(std::stoi(row[0]) * 10 + std::stoi(row[1]), 12));
        const auto r =
            Tool({"set", file, "T_TPList", "SatID=" + row[0] + ",ID=" + row[1], "Descr=" + row[2]});
        QVERIFY2(r.status == 0, r.err.c_str());
    }
    // Sorted to match MdbRows, which sorts its rows.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(MdbRows(path, "T_TPList"), expected);
    QCOMPARE(expected.size(), std::size_t{256});
}

QTEST_GUILESS_MAIN(TestJetWriter)
#include "test_jet_writer.moc"
