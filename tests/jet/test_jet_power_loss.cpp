// Power loss at any moment of a transaction: the writes and syncs of one update are recorded
// at the file seam, every state a disk may be left in is rebuilt, and each must open in the
// engine (which rolls back the journal it finds) with the transaction's rows all old or all
// new and every other row as it was; mdb-export must read the recovered file the same way.
// Without the journal (another program opening the file first), a state without torn pages
// must still read old or new: pages are synced before anything points at them.
//
// `test_jet_power_loss --exhaustive` tries every combination of torn writes, not just one per
// state: minutes rather than seconds.
#include "CsvImport.h"
#include "DataPage.h"
#include "DefaultChannels.h"
#include "JetTestSupport.h"
#include "Journal.h"
#include "PageFile.h"
#include "PageLayout.h"
#include "TableScan.h"
#include "UsageMap.h"
#include "jet/CrashStates.h"

#include <QTemporaryDir>

using namespace jettest;
namespace jet = vorlek::jet;

namespace {

bool g_exhaustive = false;
const std::string kPath = "VorlekII.mdb";

// Every user table's rows in scan order.
using Contents = std::map<std::string, std::vector<std::vector<jet::Value>>>;

Contents Read(jet::Database& db) {
    Contents c;
    for (const auto& name : db.UserTables())
        for (const auto& row : db.ReadRows(db.Table(name)))
            c[name].push_back(row.values);
    return c;
}

// The channel tables and a table whose text can grow far enough to need another page at will.
std::vector<jet::NewTable> Tables() {
    auto tables = vorlek::store::ChannelTables(true);
    jet::Column id;
    id.name = "ID";
    id.type = jet::ColumnType::Integer;
    jet::Column text;
    text.name = "Descr";
    text.type = jet::ColumnType::Text;
    text.length = 510;
    text.compressed = true;
    jet::Column number;
    number.name = "Frequency";
    number.type = jet::ColumnType::Long;
    jet::NewTable grow{"Grow", {id, text, number}, {}};
    for (int i = 0; i < 300; ++i)
        grow.rows.push_back({std::int64_t{i}, std::u16string(u"row ") + char16_t(u'a' + i % 26),
                             std::int64_t{10000 + i}});
    tables.push_back(std::move(grow));
    return tables;
}

// A database in memory and the rows of its table "Grow".
struct Fixture {
    mutable testing::MemoryFileSystem fs;
    std::unique_ptr<jet::Database> db;
    const jet::TableDef* grow = nullptr;

    Fixture() {
        jet::CreateDatabase(kPath, Tables(), fs);
        db = jet::Database::Open(kPath, fs);
        grow = &db->Table("Grow");
    }
    std::vector<jet::Row> Rows() const { return db->ReadRows(*grow); }
    jet::RowChange Change(int row, std::size_t length, std::int64_t frequency = -1,
                          char16_t letter = u'x') const {
        const jet::Row r = Rows().at(static_cast<std::size_t>(row));
        jet::RowChange c{grow, r, r.values};
        if (length > 0)
            c.after[1] = std::u16string(length, letter);
        if (frequency >= 0)
            c.after[2] = frequency;
        return c;
    }
    void Set(int row, std::size_t length) { db->UpdateRows({Change(row, length)}); }

    jet::StoredRowRef Where(int row) const {
        const jet::PageFile file(kPath, fs);
        return *jet::ReadStoredRow(file, *grow, Rows().at(static_cast<std::size_t>(row)).id);
    }
    std::uint32_t DataPageOf(int row) const { return Where(row).dataPage; }
    std::size_t FreeOn(std::uint32_t page) const {
        return jet::FreeSpace(jet::PageFile(kPath, fs).Read(page));
    }
    std::uint32_t Pages() const {
        return static_cast<std::uint32_t>(fs.Contents(kPath).size() / 4096);
    }
    // Grows rows from `next` on to 255 letters until no page of the table has room for one.
    void FillPages(int& next) {
        const auto roomLeft = [&] {
            const jet::PageFile file(kPath, fs);
            for (std::uint32_t p : jet::MapPages(file, grow->usedPagesPointer))
                if (jet::FreeSpace(file.Read(p)) >= longRow + 2)
                    return true;
            return false;
        };
        do {
            Set(next, 255);
            const auto at = Where(next++);
            longRow = jet::RowAt(jet::PageFile(kPath, fs).Read(at.dataPage), at.dataRow).size();
        } while (roomLeft());
    }
    std::size_t longRow = 0;
};

// Empty when mdb-export reads every table as the engine does; else the first table that
// differs.
std::string DifferenceWithMdbExport(const testing::FileBytes& bytes, const QString& scratch) {
    const QString path = scratch + "/recovered.mdb";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
        return "cannot write " + path.toStdString();
    f.close();
    for (const char* table : {"T_PolType", "T_SatList", "T_TPList", "Grow"}) {
        const auto ours = Tool({"export", path.toStdString(), table});
        Table expected = ParseCsv(ours.out);
        Table theirs = ParseCsv(MdbExport(path, table));
        std::sort(expected.begin(), expected.end());
        std::sort(theirs.begin(), theirs.end());
        if (ours.status != 0 || theirs != expected)
            return std::string("mdb-export reads ") + table + " otherwise (" +
                   std::to_string(theirs.size()) + " lines against our " +
                   std::to_string(expected.size()) + ")";
    }
    return {};
}

} // namespace

class TestJetPowerLoss : public QObject {
    Q_OBJECT

private slots:
    void crashLeavesOldOrNew_data();
    void crashLeavesOldOrNew();
    void crashWhileRollingBack();

private:
    // Tries every crash state of `log` from `before`: each must open as `old` or `fresh`
    // (both when `fresh` is null: `old` only).
    void TryEveryState(const crash::Files& before, const std::vector<testing::FileOp>& log,
                       const Contents& old, const Contents* fresh, bool pagesBeforePointers);
};

void TestJetPowerLoss::crashLeavesOldOrNew_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("row stays on its page") << "stays";
    QTest::newRow("row moves to a page of the table") << "existing page";
    QTest::newRow("row moves to a new page") << "new page";
    QTest::newRow("moved row moves again") << "moves again";
    QTest::newRow("two rows of one import") << "import";
}

void TestJetPowerLoss::crashLeavesOldOrNew() {
    QFETCH(QString, change);
    Fixture f;
    // What each case sets up first goes unrecorded; the checks make sure each case does what
    // it is named for.
    std::vector<jet::RowChange> changes;
    int row = 0;
    int filler = 100;
    if (change == "stays") {
        row = 5;
        changes = {f.Change(row, 0, 12345)};
    } else if (change == "existing page") {
        f.FillPages(filler);
        f.Set(0, 255); // onto a new page, the one page with room
        row = 50;
        changes = {f.Change(row, 255)};
    } else if (change == "new page") {
        f.FillPages(filler);
        row = 3;
        changes = {f.Change(row, 255)};
    } else if (change == "moves again") {
        f.FillPages(filler);
        row = 7;
        f.Set(row, 255);
        f.FillPages(filler);
        changes = {f.Change(row, 255, -1, u'\u015E')}; // twice the bytes: Ş does not compress
    } else {
        f.FillPages(filler);
        row = 60;
        changes = {f.Change(10, 0, 99), f.Change(row, 255)};
    }
    const std::uint32_t from = f.DataPageOf(row);
    const auto pagesBefore = f.Pages();
    const Contents old = Read(*f.db);
    const crash::Files before = f.fs.Snapshot();
    f.fs.log.clear();
    if (change == "import") {
        vorlek::store::ImportPlan plan;
        plan.table = f.grow;
        for (const auto& c : changes)
            plan.updates.push_back({c.before, c.after});
        vorlek::store::ApplyImport(*f.db, plan);
    } else {
        f.db->UpdateRows(changes);
    }
    const auto log = f.fs.log;
    const Contents fresh = Read(*f.db);
    QVERIFY(fresh != old);
    QVERIFY(!f.fs.Has(jet::JournalPath(kPath)));
    if (change == "stays")
        QCOMPARE(f.DataPageOf(row), from);
    if (change == "existing page") {
        QCOMPARE(f.DataPageOf(row), f.DataPageOf(0));
        QCOMPARE(f.Pages(), pagesBefore);
    }
    if (change == "new page" || change == "import")
        QVERIFY(f.Pages() > pagesBefore);
    if (change != "stays")
        QVERIFY(f.DataPageOf(row) != from);

    // Without its journal, a transaction of several rows is only all-or-nothing where the
    // rows share their pages: the changes of two pages written in one phase may land apart.
    TryEveryState(before, log, old, &fresh, change != "import");
}

void TestJetPowerLoss::crashWhileRollingBack() {
    // Power lost just before the commit point: the database is written, the journal hot.
    Fixture f;
    int filler = 100;
    f.FillPages(filler);
    const Contents old = Read(*f.db);
    const auto oldBytes = f.fs.Contents(kPath);
    crash::Files hot;
    f.fs.beforeOp = [&](const testing::FileOp& op) {
        if (op.kind == testing::FileOp::Write && op.path == jet::JournalPath(kPath) &&
            op.offset == 0 && op.bytes.size() == jet::kJournalHeaderSize)
            hot = f.fs.Snapshot();
    };
    f.db->UpdateRows({f.Change(1, 255), f.Change(2, 0, 7)}); // a new page, and a row in place
    QVERIFY(hot.count(jet::JournalPath(kPath)) && hot.at(kPath) != oldBytes);

    // Then again during the rollback that follows, anywhere.
    testing::MemoryFileSystem fs;
    for (const auto& [path, bytes] : hot)
        fs.Put(path, bytes);
    auto reopened = jet::Database::Open(kPath, fs);
    QCOMPARE(Read(*reopened), old);
    TryEveryState(hot, fs.log, old, nullptr, false);
}

void TestJetPowerLoss::TryEveryState(const crash::Files& before,
                                     const std::vector<testing::FileOp>& log, const Contents& old,
                                     const Contents* fresh, bool pagesBeforePointers) {
    QTemporaryDir scratch(ScratchTemplate());
    std::set<std::size_t> exported;
    int asNew = 0;
    int withoutJournal = 0;
    const std::size_t states =
        crash::ForEachState(before, log, g_exhaustive, [&](const crash::State& s) {
            if (QTest::currentTestFailed())
                return;
            const QByteArray how = QByteArray::fromStdString(s.how);
            testing::MemoryFileSystem fs;
            for (const auto& [path, bytes] : s.files)
                fs.Put(path, bytes);
            Contents seen;
            try {
                auto db = jet::Database::Open(kPath, fs);
                seen = Read(*db);
            } catch (const jet::JetError& e) {
                QFAIL((how + ": " + e.what()).constData());
            }
            QVERIFY2(seen == old || (fresh && seen == *fresh), how.constData());
            QVERIFY2(!fs.Has(jet::JournalPath(kPath)), how.constData());
            asNew += seen != old;
            const auto recovered = fs.Contents(kPath);
            const std::size_t hash = std::hash<std::string_view>{}(std::string_view(
                reinterpret_cast<const char*>(recovered.data()), recovered.size()));
            if (HaveMdbTools() && exported.insert(hash).second) {
                const std::string problem = DifferenceWithMdbExport(recovered, scratch.path());
                QVERIFY2(problem.empty(),
                         (how + ": " + QByteArray::fromStdString(problem)).constData());
            }

            if (!pagesBeforePointers || s.tornFiles.count(kPath))
                return;
            testing::MemoryFileSystem bare;
            bare.Put(kPath, s.files.at(kPath));
            try {
                auto db = jet::Database::Open(kPath, bare);
                seen = Read(*db);
            } catch (const jet::JetError& e) {
                QFAIL((how + ", read without its journal: " + e.what()).constData());
            }
            QVERIFY2(seen == old || (fresh && seen == *fresh),
                     (how + ", read without its journal").constData());
            ++withoutJournal;
        });
    qInfo("%zu crash states tried (%d read as the new rows), %zu distinct files after recovery "
          "given to mdb-export, %d read without their journal%s",
          states, asNew, exported.size(), withoutJournal,
          g_exhaustive ? ", every combination of torn writes" : "");
    QVERIFY(states > 0);
}

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--exhaustive")
            g_exhaustive = true;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    QCoreApplication app(count, args.data());
    TestJetPowerLoss test;
    if (!HaveFixtures() && !HaveMdbTools())
        qInfo("mdb-export not installed: the engine alone reads the crash states");
    return QTest::qExec(&test, count, args.data());
}

#include "test_jet_power_loss.moc"
