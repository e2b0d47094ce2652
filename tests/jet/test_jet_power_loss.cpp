// Power loss at any moment of a transaction: the writes and syncs of one update are recorded
// at the file seam, every state a disk may be left in is rebuilt, and each must open in the
// engine (which rolls back the journal it finds) with the transaction's rows all old or all
// new and every other row as it was; mdb-export must read the recovered file the same way.
// Without the journal (another program opening the file first), a state without torn pages
// must still read old or new: pages are synced before anything points at them.
//
// `test_jet_power_loss --exhaustive` tries every combination of torn writes, not just one per
// state: the long run, for a change to the engine's writes.
#include "JetTestSupport.h"
#include "Journal.h"
#include "jet/CrashStates.h"
#include "jet/TransactionCases.h"

Q_DECLARE_METATYPE(std::string)

#include <QTemporaryDir>

using namespace jettest;
using namespace transaction_cases;

namespace {

bool g_exhaustive = false;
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
    QTest::addColumn<std::string>("name");
    for (const auto& name : CaseNames())
        QTest::newRow(name.c_str()) << name;
}

void TestJetPowerLoss::crashLeavesOldOrNew() {
    QFETCH(std::string, name);
    Fixture f;
    const Case c = Prepare(f, name);
    const std::uint32_t from = f.DataPageOf(c.row);
    const auto pagesBefore = f.Pages();
    const Contents old = ReadTables(*f.db);
    const crash::Files before = f.fs.Snapshot();
    f.fs.log.clear();
    Run(f, c);
    const auto log = f.fs.log;
    const Contents fresh = ReadTables(*f.db);
    QVERIFY(fresh != old);
    QVERIFY(!f.fs.Has(jet::JournalPath(kPath)));
    // Each case does what it is named for.
    if (name == "row stays on its page")
        QCOMPARE(f.DataPageOf(c.row), from);
    else
        QVERIFY(f.DataPageOf(c.row) != from);
    if (name == "row moves to a page of the table") {
        QCOMPARE(f.DataPageOf(c.row), f.DataPageOf(0));
        QCOMPARE(f.Pages(), pagesBefore);
    }
    if (name == "row moves to a new page" || c.import)
        QVERIFY(f.Pages() > pagesBefore);

    // Without its journal, a transaction of several rows is only all-or-nothing where the
    // rows share their pages: the changes of two pages written in one phase may land apart.
    TryEveryState(before, log, old, &fresh, !c.import);
}

void TestJetPowerLoss::crashWhileRollingBack() {
    // Power lost just before the commit point, the database written, then again anywhere in
    // the rollback that follows.
    const HotJournal hot = MakeHotJournal();
    QVERIFY(hot.files.count(jet::JournalPath(kPath)));
    testing::MemoryFileSystem fs;
    for (const auto& [path, bytes] : hot.files)
        fs.Put(path, bytes);
    QCOMPARE(ReadTables(*jet::Database::Open(kPath, fs)), hot.old);
    QVERIFY(fs.Contents(kPath).size() < hot.files.at(kPath).size()); // the new page cut off
    TryEveryState(hot.files, fs.log, hot.old, nullptr, false);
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
                seen = ReadTables(*db);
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
                seen = ReadTables(*db);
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
