// Honest results: each operation of a transaction (and of a create) fails in turn, and what
// the engine reports must match what the file holds; a journal left behind is rolled back, a
// damaged one discarded, a working writer's one left alone; the lock keeps writers apart.
#include "Creator.h"
#include "JetTestSupport.h"
#include "Journal.h"
#include "Messages.h"
#include "jet/TransactionCases.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace jettest;
using namespace transaction_cases;
using testing::FileOp;

Q_DECLARE_METATYPE(std::string)

namespace {

const std::string kJournal = jet::JournalPath(kPath);

std::string Refusal(std::size_t n, const FileOp& op) {
    return "refused by the test: operation " + std::to_string(n) + " on " + op.path;
}

// Fails the `n`th recorded operation (counting from 0) as a full disk would.
std::function<void(const FileOp&)> FailOperation(std::size_t n, std::size_t& seen,
                                                 std::string* detail = nullptr) {
    return [n, &seen, detail](const FileOp& op) {
        if (seen++ != n)
            return;
        // The detail beside Jet's text: the system's words, after the page when it was one.
        if (detail)
            *detail = (op.kind == FileOp::Write && op.path == kPath
                           ? "page " + std::to_string(op.offset / jet::kPageSize) + ": "
                           : "") +
                      Refusal(n, op);
        throw vorlek::os::FileError(vorlek::os::FileProblem::NoSpace, Refusal(n, op));
    };
}

} // namespace

class TestJetJournal : public QObject {
    Q_OBJECT

private slots:
    void failuresAreReportedAsTheyEnd_data();
    void failuresAreReportedAsTheyEnd();
    void createNeverLeavesAPartialFile();
    void damagedJournalIsDiscarded_data();
    void damagedJournalIsDiscarded();
    void workingWritersJournalIsLeftAlone();
    void readOnlyFolderRefusesWrites();
    void anotherWritersLockIsWaitedFor();
};

void TestJetJournal::failuresAreReportedAsTheyEnd_data() {
    QTest::addColumn<std::string>("name");
    for (const auto& name : CaseNames())
        QTest::newRow(name.c_str()) << name;
}

void TestJetJournal::failuresAreReportedAsTheyEnd() {
    // A failure before the commit point is an error and leaves the old rows (once the file is
    // opened again, which rolls back whatever could not be put back at once); one after it is
    // a warning beside the new rows.
    QFETCH(std::string, name);
    std::size_t operations = 0;
    {
        Fixture f;
        const Case c = Prepare(f, name);
        f.fs.log.clear();
        Run(f, c);
        operations = f.fs.log.size();
    }
    int failed = 0;
    int warned = 0;
    for (std::size_t n = 0; n < operations; ++n) {
        Fixture f;
        const Case c = Prepare(f, name);
        const Contents old = ReadTables(*f.db);
        std::size_t seen = 0;
        std::string refusal;
        f.fs.beforeOp = FailOperation(n, seen, &refusal);
        std::vector<std::string> warnings;
        f.db->SetWarningHandler([&](const std::string& w) { warnings.push_back(w); });
        std::string error;
        std::string detail;
        try {
            Run(f, c);
        } catch (const jet::JetError& e) {
            error = e.what();
            detail = e.Detail();
        }
        f.fs.beforeOp = nullptr;
        const Contents now = ReadTables(*jet::Database::Open(kPath, f.fs));
        const QByteArray at = QByteArray("operation ") + QByteArray::number(qulonglong(n));
        if (!error.empty()) {
            ++failed;
            QVERIFY2(error == jet::msg::kDiskError, (at + ": " + error.c_str()).constData());
            QCOMPARE(detail, refusal);
            QVERIFY2(now == old, at.constData());
            QVERIFY2(warnings.empty(), at.constData());
        } else {
            warned += !warnings.empty();
            QVERIFY2(now != old, (at + ": reported done, but the old rows are there").constData());
            QVERIFY2(warnings.size() <= 1, at.constData());
        }
        QVERIFY2(!f.fs.Has(kJournal), at.constData());
    }
    qInfo("%zu operations failed in turn: %d reported as errors with the rows as before, %d as "
          "done with a warning",
          operations, failed, warned);
    QVERIFY(failed > 0 && warned == 1); // the journal's removal, and nothing else, after commit
}

void TestJetJournal::createNeverLeavesAPartialFile() {
    const auto tables = vorlek::store::ChannelTables(true);
    std::size_t operations = 0;
    {
        testing::MemoryFileSystem fs;
        jet::CreateDatabase(kPath, tables, fs);
        operations = fs.log.size();
    }
    int made = 0;
    for (std::size_t n = 0; n < operations; ++n) {
        testing::MemoryFileSystem fs;
        std::size_t seen = 0;
        fs.beforeOp = FailOperation(n, seen);
        std::vector<std::string> warnings;
        bool done = true;
        try {
            jet::CreateDatabase(kPath, tables, fs,
                                [&](const std::string& w) { warnings.push_back(w); });
        } catch (const jet::JetError&) {
            done = false;
        }
        fs.beforeOp = nullptr;
        const QByteArray at = QByteArray("operation ") + QByteArray::number(qulonglong(n));
        QVERIFY2(fs.Has(kPath) == done, at.constData());
        if (done) {
            ++made;
            QCOMPARE(ReadTables(*jet::Database::Open(kPath, fs)).at("T_TPList").size(),
                     std::size_t{256});
        }
        QVERIFY2(fs.Snapshot().size() == (done ? 1u : 0u), at.constData()); // no temporary left
    }
    QCOMPARE(made, 1); // only the folder's sync, after the rename, fails as a warning

    // The name taken while the file was being built: it stays as it is.
    testing::MemoryFileSystem fs;
    fs.beforeOp = [&](const FileOp& op) {
        if (op.kind == FileOp::Rename)
            fs.Put(kPath, {'k', 'e', 'e', 'p'});
    };
    try {
        jet::CreateDatabase(kPath, tables, fs);
        QFAIL("created over a file");
    } catch (const jet::JetError& e) {
        QCOMPARE(std::string(e.what()), jet::msg::FileExists(kPath));
    }
    fs.beforeOp = nullptr;
    QCOMPARE(fs.Contents(kPath), testing::FileBytes({'k', 'e', 'e', 'p'}));
    QCOMPARE(fs.Snapshot().size(), std::size_t{1});
}

void TestJetJournal::damagedJournalIsDiscarded_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("a page's bytes") << "page";
    QTest::newRow("a page's number") << "number";
    QTest::newRow("the header") << "header";
    QTest::newRow("cut short") << "short";
    QTest::newRow("a previous size past the file's") << "size";
    QTest::newRow("empty") << "empty";
}

void TestJetJournal::damagedJournalIsDiscarded() {
    QFETCH(QString, damage);
    HotJournal hot = MakeHotJournal();
    auto& journal = hot.files.at(kJournal);
    const std::size_t firstPage = jet::kJournalHeaderSize;
    if (damage == "page")
        journal[firstPage + 100] ^= 1;
    if (damage == "number")
        journal[firstPage] ^= 1;
    if (damage == "header")
        journal[9] ^= 1;
    if (damage == "short")
        journal.resize(journal.size() - 1);
    if (damage == "size") {
        // Consistent in itself, but for a file longer than the one beside it.
        std::vector<jet::JournalPage> pages;
        const auto header = *jet::ParseJournalHeader(journal);
        for (std::uint32_t i = 0; i < header.pageCount; ++i)
            pages.push_back(*jet::ParseJournalRecord(
                jet::ByteSpan(journal).subspan(firstPage + i * jet::kJournalRecordSize,
                                               jet::kJournalRecordSize),
                header));
        journal = jet::EncodeJournal(hot.files.at(kPath).size() + 4096, pages);
    }
    if (damage == "empty")
        journal.clear();
    testing::MemoryFileSystem fs;
    for (const auto& [path, bytes] : hot.files)
        fs.Put(path, bytes);
    auto db = jet::Database::Open(kPath, fs);
    QCOMPARE(fs.Contents(kPath), hot.files.at(kPath)); // byte for byte
    QVERIFY(!fs.Has(kJournal));
    QVERIFY(ReadTables(*db) != hot.old);
}

void TestJetJournal::workingWritersJournalIsLeftAlone() {
    // A journal seen while another opening holds the write lock belongs to a writer at work.
    const HotJournal hot = MakeHotJournal();
    testing::MemoryFileSystem fs;
    for (const auto& [path, bytes] : hot.files)
        fs.Put(path, bytes);
    auto writer = fs.Open(kPath, vorlek::os::OpenMode::ReadWrite);
    QVERIFY(writer->Lock(vorlek::os::LockMode::Exclusive, std::chrono::milliseconds(0)));
    try {
        jet::Database::Open(kPath, fs);
        QFAIL("read while another program writes");
    } catch (const jet::JetError& e) {
        QCOMPARE(std::string(e.what()), std::string(jet::msg::kReadLocked));
    }
    QCOMPARE(fs.Snapshot(), hot.files);
    writer->Unlock();
    QCOMPARE(ReadTables(*jet::Database::Open(kPath, fs)), hot.old);
}

void TestJetJournal::readOnlyFolderRefusesWrites() {
    // The journal goes beside the file: a folder that cannot take it makes the file read-only.
    Fixture f;
    const auto before = f.fs.Snapshot();
    f.fs.folderWritable = false;
    QVERIFY(f.db->ReadOnly());
    try {
        f.db->UpdateRows({f.Change(3, 255)});
        QFAIL("written without a journal");
    } catch (const jet::JetError& e) {
        QCOMPARE(std::string(e.what()), std::string(jet::msg::kReadOnly));
    }
    QCOMPARE(f.fs.Snapshot(), before);
}

void TestJetJournal::anotherWritersLockIsWaitedFor() {
    // Two openings of one real file, as two programs: a reader shares, a writer waits its
    // while and then gives up, without a change; once the lock is gone the write goes through.
    QTemporaryDir dir(ScratchTemplate());
    const std::string path = (dir.path() + "/VorlekII.mdb").toStdString();
    jet::CreateDatabase(path, vorlek::store::ChannelTables(true));
    auto db = jet::Database::Open(path);
    const auto& table = db->Table("T_SatList");
    const auto rows = db->ReadRows(table);
    auto after = rows[0].values;
    after[1] = std::u16string(u"Yeni");
    const QByteArray before = ReadAll(QString::fromStdString(path));

    auto other = vorlek::os::SystemFileSystem().Open(path, vorlek::os::OpenMode::ReadWrite);
    for (const auto mode : {vorlek::os::LockMode::Shared, vorlek::os::LockMode::Exclusive}) {
        QVERIFY(other->Lock(mode, std::chrono::milliseconds(0)));
        if (mode == vorlek::os::LockMode::Shared)
            QCOMPARE(db->ReadRows(table).size(), rows.size());
        else
            QVERIFY_THROWS_EXCEPTION(jet::JetError, db->ReadRows(table));
        QElapsedTimer waited;
        waited.start();
        try {
            db->UpdateRow(table, rows[0], after);
            QFAIL("written under another program's lock");
        } catch (const jet::JetError& e) {
            QCOMPARE(std::string(e.what()), std::string(jet::msg::kLocked));
        }
        QVERIFY(waited.elapsed() >= 1000); // it did wait
        QCOMPARE(ReadAll(QString::fromStdString(path)), before);
        other->Unlock();
    }
    db->UpdateRow(table, rows[0], after);
    QCOMPARE(db->ReadRows(table)[0].values[1], jet::Value{std::u16string(u"Yeni")});
}

QTEST_GUILESS_MAIN(TestJetJournal)
#include "test_jet_journal.moc"
