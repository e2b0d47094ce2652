// Honest results: each operation of a transaction (and of a create) fails in turn, and what
// the engine reports must match what the file holds; a journal left behind is rolled back, a
// damaged one discarded, a working writer's one left alone; the lock keeps writers apart.
#include "Backup.h"
#include "Creator.h"
#include "FileLock.h"
#include "JetTestSupport.h"
#include "Journal.h"
#include "Messages.h"
#include "jet/CrashStates.h"
#include "jet/TransactionCases.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <unistd.h>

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

std::string In(const QTemporaryDir& dir, const std::string& name) {
    return dir.path().toStdString() + "/" + name;
}

void WriteFile(const std::string& path, const testing::FileBytes& bytes) {
    QFile f(QString::fromStdString(path));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())),
             qint64(bytes.size()));
}

QByteArray Bytes(const std::string& path) {
    return ReadAll(QString::fromStdString(path));
}

// The journal's header and pages, as read back.
std::pair<jet::JournalHeader, std::vector<jet::JournalPage>>
ParseJournal(const testing::FileBytes& journal) {
    const auto header = *jet::ParseJournalHeader(journal);
    std::vector<jet::JournalPage> pages;
    const std::size_t size = jet::JournalRecordSize(header);
    for (std::uint32_t i = 0; i < header.pageCount; ++i)
        pages.push_back(*jet::ParseJournalRecord(
            jet::ByteSpan(journal).subspan(jet::kJournalHeaderSize + i * size, size), header));
    return {header, pages};
}

// The hot journal and its database on the disk as `db` and its journal, the journal naming
// the file on the disk (device and inode) as the engine would have.
void PutHot(const HotJournal& hot, const std::string& db) {
    WriteFile(db, hot.files.at(kPath));
    auto [header, pages] = ParseJournal(hot.files.at(kJournal));
    const auto stamp = vorlek::os::SystemFileSystem().Stamp(db);
    QVERIFY(stamp.has_value());
    header.diskVolume = stamp->device;
    header.diskFile = stamp->id;
    WriteFile(jet::JournalPath(db), jet::EncodeJournal(header, pages));
}

jet::WarningHandler Collect(std::vector<std::string>& warnings) {
    return [&warnings](const std::string& w) { warnings.push_back(w); };
}

// A write through the engine, under its exclusive lock: what it refuses.
std::optional<jet::JetError>
WriteRefusal(const std::string& path, vorlek::os::FileSystem& fs = vorlek::os::SystemFileSystem()) {
    try {
        auto db = jet::Database::Open(path, fs);
        const auto& table = db->Table("T_SatList");
        const jet::Row row = db->ReadRows(table).at(0);
        auto after = row.values;
        after[1] = std::u16string(u"Yeni");
        db->UpdateRow(table, row, after);
    } catch (const jet::JetError& e) {
        return e;
    }
    return std::nullopt;
}

// The running system's files in a folder this user may not write (as root too): nothing is
// created, removed or renamed there.
class UnwritableFolder final : public vorlek::os::FileSystem {
public:
    using OpenMode = vorlek::os::OpenMode;
    std::unique_ptr<vorlek::os::File> Open(const std::string& path, OpenMode mode) override {
        Refuse(path, mode);
        return System().Open(path, mode);
    }
    std::unique_ptr<vorlek::os::File> OpenOwn(const std::string& path, OpenMode mode) override {
        Refuse(path, mode);
        if (path == unreadable)
            throw vorlek::os::FileError(vorlek::os::FileProblem::Denied,
                                        "open '" + path + "': Permission denied (the test's)",
                                        "Permission denied", path);
        return System().OpenOwn(path, mode);
    }
    std::string unreadable; // a file this user may not read
    std::pair<std::unique_ptr<vorlek::os::File>, std::string>
    CreateBeside(const std::string& path) override {
        Refuse(path, OpenMode::CreateNew);
        return {};
    }
    void Remove(const std::string& path) override { Refuse(path, OpenMode::CreateNew); }
    void RenameNoReplace(const std::string& from, const std::string&) override {
        Refuse(from, OpenMode::CreateNew);
    }
    void RenameReplacing(const std::string& from, const std::string&) override {
        Refuse(from, OpenMode::CreateNew);
    }
    void SyncFolderOf(const std::string& path) override { System().SyncFolderOf(path); }
    bool FolderOfIsWritable(const std::string&) override { return false; }
    vorlek::os::PathKind Kind(const std::string& path) override { return System().Kind(path); }
    std::string Absolute(const std::string& path) override { return System().Absolute(path); }
    std::string RealPath(const std::string& path) override { return System().RealPath(path); }
    std::optional<vorlek::os::FileStamp> Stamp(const std::string& path) override {
        return System().Stamp(path);
    }

private:
    static vorlek::os::FileSystem& System() { return vorlek::os::SystemFileSystem(); }
    // The folder's entries cannot change; its files (the database) may still be written.
    static void Refuse(const std::string& path, OpenMode mode) {
        if (mode == OpenMode::CreateNew)
            throw vorlek::os::FileError(vorlek::os::FileProblem::Denied,
                                        "'" + path + "': Permission denied (the test's folder)",
                                        "Permission denied", path);
    }
};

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
    void journalBelongsToItsFile_data();
    void journalBelongsToItsFile();

private:
    void JournalOfAnotherFile();
    void ChangedInPlace();
    void RenamedTogether();
    void CopiedTogether();
    void LinkInTheJournalsPlace();
    void DatabaseThroughALink();
    void OldFormatJournal();
    void UnreadableJournal();
    void ReaderAtEveryCut();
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
        // Consistent in itself, but for a file longer than the one beside it (in the previous
        // version's format: a journal that names its file is another file's, see below).
        std::vector<jet::JournalPage> pages;
        const auto header = *jet::ParseJournalHeader(journal);
        for (std::uint32_t i = 0; i < header.pageCount; ++i)
            pages.push_back(*jet::ParseJournalRecord(
                jet::ByteSpan(journal).subspan(firstPage + i * jet::kJournalRecordSize,
                                               jet::kJournalRecordSize),
                header));
        journal = jet::EncodeJournalWithoutIdentity(hot.files.at(kPath).size() + 4096, pages);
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

// A journal rolls back only the database it was written for, whatever the names say; what is
// not its database's journal is left as it is, and a reader that cannot roll back reads through
// its own journal.
void TestJetJournal::journalBelongsToItsFile_data() {
    QTest::addColumn<std::string>("name");
    for (const char* name :
         {"a journal of another file (the README's way to restore the default list)",
          "its database changed in place by another program",
          "database and journal renamed together",
          "database and journal copied together (new inode)", "a link in the journal's place",
          "a database opened through a symbolic link", "a journal of the previous format",
          "a journal the reader cannot read",
          "a reader that may not write, at every cut of an import of two rows"})
        QTest::newRow(name) << std::string(name);
}

void TestJetJournal::journalBelongsToItsFile() {
    QFETCH(std::string, name);
    if (name.starts_with("a journal of another file"))
        JournalOfAnotherFile();
    else if (name.starts_with("its database changed"))
        ChangedInPlace();
    else if (name.ends_with("renamed together"))
        RenamedTogether();
    else if (name.starts_with("database and journal copied"))
        CopiedTogether();
    else if (name == "a link in the journal's place")
        LinkInTheJournalsPlace();
    else if (name.starts_with("a database opened through"))
        DatabaseThroughALink();
    else if (name.starts_with("a journal of the previous"))
        OldFormatJournal();
    else if (name == "a journal the reader cannot read")
        UnreadableJournal();
    else
        ReaderAtEveryCut();
}

void TestJetJournal::JournalOfAnotherFile() {
    // A crash mid-import, then: mv VorlekII.mdb VorlekII-old.mdb && vorlek-db create VorlekII.mdb
    QTemporaryDir dir(ScratchTemplate());
    const HotJournal hot = MakeHotJournal();
    const std::string db = In(dir, "VorlekII.mdb"), journal = jet::JournalPath(db);
    const std::string old = In(dir, "VorlekII-old.mdb");
    PutHot(hot, db);
    QVERIFY(QFile::rename(QString::fromStdString(db), QString::fromStdString(old)));
    jet::CreateDatabase(db, vorlek::store::ChannelTables(true));
    const QByteArray fresh = Bytes(db), journalBytes = Bytes(journal);
    std::vector<std::string> warnings;
    const auto list =
        ReadTables(*jet::Database::Open(db, vorlek::os::SystemFileSystem(), Collect(warnings)));
    QCOMPARE(list.at("T_TPList").size(), std::size_t{256}); // the new list, read as it is
    QVERIFY(warnings.empty());
    QVERIFY(jet::Database::Open(db)->ReadOnly()); // the window's caption says so up front
    const auto refusal = WriteRefusal(db);
    QVERIFY(refusal.has_value());
    QCOMPARE(std::string(refusal->what()), std::string(jet::msg::kReadOnly));
    QVERIFY2(refusal->Hint().starts_with("A journal of another database lies beside it: "),
             refusal->Hint().c_str());
    QVERIFY2(refusal->Hint().find("VorlekII.mdb-journal") != std::string::npos,
             refusal->Hint().c_str());
    QVERIFY2(refusal->Detail().find("another file on the disk") != std::string::npos,
             refusal->Detail().c_str());
    QCOMPARE(Bytes(db), fresh);
    QCOMPARE(Bytes(journal), journalBytes);
    // Renamed after its database, it rolls it back; the new file is free to be written.
    QVERIFY(QFile::rename(QString::fromStdString(journal),
                          QString::fromStdString(jet::JournalPath(old))));
    QCOMPARE(ReadTables(*jet::Database::Open(old)), hot.old);
    QVERIFY(!QFile::exists(QString::fromStdString(jet::JournalPath(old))));
    QVERIFY(!jet::Database::Open(db)->ReadOnly());
    QVERIFY(!WriteRefusal(db).has_value());
}

void TestJetJournal::ChangedInPlace() {
    // Another program (which ignores journals) wrote a page the journal would put back.
    QTemporaryDir dir(ScratchTemplate());
    const HotJournal hot = MakeHotJournal();
    const std::string db = In(dir, "VorlekII.mdb"), journal = jet::JournalPath(db);
    PutHot(hot, db);
    const auto [header, pages] = ParseJournal(hot.files.at(kJournal));
    {
        auto file = vorlek::os::SystemFileSystem().Open(db, vorlek::os::OpenMode::ReadWrite);
        const std::uint64_t at = std::uint64_t{pages.at(0).page} * jet::kPageSize + 4000;
        std::uint8_t byte = 0;
        file->ReadAt(at, std::span(&byte, 1));
        byte ^= 0x5a;
        file->WriteAt(at, std::span<const std::uint8_t>(&byte, 1));
    }
    const QByteArray before = Bytes(db), journalBytes = Bytes(journal);
    jet::PageFile file(db);
    try {
        const jet::WriteLock lock(file, {});
        QFAIL("a journal put back into a file changed since");
    } catch (const jet::JetError& e) {
        QCOMPARE(std::string(e.what()), std::string(jet::msg::kReadOnly));
        QVERIFY(e.Hint().starts_with("A journal of another database lies beside it: "));
        QVERIFY2(e.Detail().find("the same file on the disk") != std::string::npos,
                 e.Detail().c_str());
    }
    QCOMPARE(Bytes(db), before);
    QCOMPARE(Bytes(journal), journalBytes);
}

void TestJetJournal::RenamedTogether() {
    QTemporaryDir dir(ScratchTemplate());
    const HotJournal hot = MakeHotJournal();
    const std::string db = In(dir, "VorlekII.mdb"), other = In(dir, "Kanäle.mdb");
    PutHot(hot, db);
    QVERIFY(QFile::rename(QString::fromStdString(db), QString::fromStdString(other)));
    QVERIFY(QFile::rename(QString::fromStdString(jet::JournalPath(db)),
                          QString::fromStdString(jet::JournalPath(other))));
    QCOMPARE(ReadTables(*jet::Database::Open(other)), hot.old);
    QVERIFY(!QFile::exists(QString::fromStdString(jet::JournalPath(other))));
}

void TestJetJournal::CopiedTogether() {
    // To another folder (and so another inode, as on another disk): content names the file.
    QTemporaryDir dir(ScratchTemplate());
    QVERIFY(QDir(dir.path()).mkdir("copy"));
    const HotJournal hot = MakeHotJournal();
    const std::string db = In(dir, "VorlekII.mdb"), copy = In(dir, "copy/VorlekII.mdb");
    PutHot(hot, db);
    for (const auto& [from, to] :
         {std::pair{db, copy}, std::pair{jet::JournalPath(db), jet::JournalPath(copy)}})
        QVERIFY(QFile::copy(QString::fromStdString(from), QString::fromStdString(to)));
    QVERIFY(vorlek::os::SystemFileSystem().Stamp(copy)->id !=
            vorlek::os::SystemFileSystem().Stamp(db)->id);
    QCOMPARE(ReadTables(*jet::Database::Open(copy)), hot.old);
    QVERIFY(!QFile::exists(QString::fromStdString(jet::JournalPath(copy))));
    QCOMPARE(ReadTables(*jet::Database::Open(db)), hot.old); // the original, on its own
}

void TestJetJournal::LinkInTheJournalsPlace() {
    // VorlekII.mdb-journal -> secret.txt: never read as a journal, never written.
    QTemporaryDir dir(ScratchTemplate());
    const std::string db = In(dir, "VorlekII.mdb"), journal = jet::JournalPath(db);
    const std::string secret = In(dir, "secret.txt");
    jet::CreateDatabase(db, vorlek::store::ChannelTables(true));
    WriteFile(secret, testing::FileBytes(2000, 's'));
    std::filesystem::create_symlink(secret, journal);
    const QByteArray dbBytes = Bytes(db);
    // In a folder the user cannot write, where removing it fails (the report's `export`); then
    // in one they may.
    UnwritableFolder folder;
    for (const bool readOnly : {true, false}) {
        const auto opened = jet::Database::Open(db, folder, {}, readOnly);
        QCOMPARE(ReadTables(*opened).at("T_TPList").size(), std::size_t{256});
    }
    QCOMPARE(Bytes(secret), QByteArray(2000, 's'));
    QVERIFY(QFileInfo(QString::fromStdString(journal)).isSymLink());
    for (const bool readOnly : {true, false}) {
        std::vector<std::string> warnings;
        const auto tables = ReadTables(
            *jet::Database::Open(db, vorlek::os::SystemFileSystem(), Collect(warnings), readOnly));
        QCOMPARE(tables.at("T_TPList").size(), std::size_t{256});
        QVERIFY(warnings.empty());
    }
    const auto refusal = WriteRefusal(db);
    QVERIFY(refusal.has_value());
    QCOMPARE(std::string(refusal->what()), std::string(jet::msg::kReadOnly));
    QVERIFY2(refusal->Hint().find("VorlekII.mdb-journal") != std::string::npos,
             refusal->Hint().c_str());
    QCOMPARE(Bytes(secret), QByteArray(2000, 's'));
    QVERIFY(QFileInfo(QString::fromStdString(journal)).isSymLink());
    QCOMPARE(Bytes(db), dbBytes);
    // A link whose target is gone: a write is refused naming it, and nothing is made through it.
    QVERIFY(QFile::remove(QString::fromStdString(secret)));
    const auto dangling = WriteRefusal(db);
    QVERIFY(dangling.has_value());
    QCOMPARE(dangling->Hint(), jet::msg::NotAJournal("VorlekII.mdb-journal"));
    QVERIFY(!QFile::exists(QString::fromStdString(secret)));
    QCOMPARE(Bytes(db), dbBytes);
    WriteFile(secret, testing::FileBytes(2000, 's'));
    // And `vorlek-db export` in a folder its permissions make unwritable.
    if (::geteuid() == 0) {
        qInfo("running as root: a folder's permission bits do not stop root, `vorlek-db export` "
              "in a folder made unwritable by them is left out");
        return;
    }
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const auto exported = Tool({"export", db, "T_SatList"});
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
    QCOMPARE(exported.status, 0);
    QCOMPARE(Bytes(secret), QByteArray(2000, 's'));
}

void TestJetJournal::DatabaseThroughALink() {
    // Its journal (and its backup) beside the real file, where the next opening by its own
    // name finds them.
    QTemporaryDir dir(ScratchTemplate());
    QVERIFY(QDir(dir.path()).mkdir("real"));
    const HotJournal hot = MakeHotJournal();
    const std::string real = In(dir, "real/VorlekII.mdb"), link = In(dir, "link.mdb");
    PutHot(hot, real);
    std::filesystem::create_symlink(real, link);
    QCOMPARE(ReadTables(*jet::Database::Open(link)), hot.old);
    QVERIFY(!QFile::exists(QString::fromStdString(jet::JournalPath(real))));
    const jet::PageFile file(link);
    QCOMPARE(file.Path(), std::filesystem::canonical(real).string());
    vorlek::store::MakeBackup(vorlek::os::SystemFileSystem(), link);
    QVERIFY(QFile::exists(QString::fromStdString(vorlek::store::BackupPath(real))));
    QVERIFY(!QFile::exists(QString::fromStdString(vorlek::store::BackupPath(link))));
    QVERIFY(!WriteRefusal(link).has_value());
    QVERIFY(QFileInfo(QString::fromStdString(link)).isSymLink());
    QVERIFY(!QFile::exists(QString::fromStdString(jet::JournalPath(link))));
}

void TestJetJournal::OldFormatJournal() {
    // Written by the previous version, without what names its file: applied as before.
    const HotJournal hot = MakeHotJournal();
    const auto [header, pages] = ParseJournal(hot.files.at(kJournal));
    testing::MemoryFileSystem fs;
    fs.Put(kPath, hot.files.at(kPath));
    fs.Put(kJournal, jet::EncodeJournalWithoutIdentity(header.previousSize, pages));
    QCOMPARE(jet::ParseJournalHeader(fs.Contents(kJournal))->version,
             jet::journal::kVersionWithoutIdentity);
    QCOMPARE(ReadTables(*jet::Database::Open(kPath, fs)), hot.old);
    QVERIFY(!fs.Has(kJournal));
}

void TestJetJournal::UnreadableJournal() {
    // A reader that needs the journal and cannot read it refuses, saying why: it never reads
    // the half-written file on, nor calls it unrecognized.
    QTemporaryDir dir(ScratchTemplate());
    const HotJournal hot = MakeHotJournal();
    const std::string db = In(dir, "VorlekII.mdb");
    PutHot(hot, db);
    const QByteArray before = Bytes(db), journal = Bytes(jet::JournalPath(db));
    UnwritableFolder folder;
    folder.unreadable = jet::JournalPath(folder.RealPath(db));
    try {
        ReadTables(*jet::Database::Open(db, folder, {}, true));
        QFAIL("read on without its journal");
    } catch (const jet::JetError& e) {
        QCOMPARE(std::string(e.what()), jet::msg::CannotOpen(folder.RealPath(db)));
        QCOMPARE(e.Hint(), jet::msg::JournalUnreadable("VorlekII.mdb-journal"));
        QVERIFY2(e.Detail().find("Permission denied") != std::string::npos, e.Detail().c_str());
    }
    QCOMPARE(Bytes(db), before);
    QCOMPARE(Bytes(jet::JournalPath(db)), journal);
    folder.unreadable.clear();
    std::vector<std::string> warnings;
    QCOMPARE(ReadTables(*jet::Database::Open(db, folder, Collect(warnings), true)), hot.old);
    QCOMPARE(warnings.size(), std::size_t{1});
    QCOMPARE(Bytes(db), before);
}

void TestJetJournal::ReaderAtEveryCut() {
    // A user who may read but not write the file sees what a writer's rollback would leave:
    // the rows all old or all new, at every cut of a transaction of several rows, and is told
    // once when the file is read through its journal. The files stay as they are.
    Fixture f;
    const Case c = Prepare(f, "two rows of one import");
    const Contents old = ReadTables(*f.db);
    const crash::Files before = f.fs.Snapshot();
    f.fs.log.clear();
    Run(f, c);
    const Contents fresh = ReadTables(*f.db);
    int throughJournal = 0;
    const std::size_t states =
        crash::ForEachState(before, f.fs.log, false, [&](const crash::State& s) {
            if (QTest::currentTestFailed())
                return;
            const QByteArray how = QByteArray::fromStdString(s.how);
            testing::MemoryFileSystem reader;
            for (const auto& [path, bytes] : s.files)
                reader.Put(path, bytes);
            std::vector<std::string> warnings;
            Contents seen;
            try {
                auto db = jet::Database::Open(kPath, reader, Collect(warnings), true);
                seen = ReadTables(*db);
                QVERIFY2(ReadTables(*db) == seen, how.constData());
            } catch (const jet::JetError& e) {
                QFAIL((how + ": " + e.what()).constData());
            }
            QVERIFY2(reader.Snapshot() == s.files, how.constData());
            QVERIFY2(warnings.size() <= 1, how.constData());
            throughJournal += !warnings.empty();
            if (!warnings.empty())
                QVERIFY2(warnings[0] == jet::msg::ReadThroughJournal(kPath), how.constData());
            testing::MemoryFileSystem writer;
            for (const auto& [path, bytes] : s.files)
                writer.Put(path, bytes);
            const Contents recovered = ReadTables(*jet::Database::Open(kPath, writer));
            QVERIFY2(seen == recovered, (how + ": the reader sees otherwise than the writer "
                                               "leaves")
                                            .constData());
            QVERIFY2(seen == old || seen == fresh, how.constData());
        });
    qInfo("%zu crash states read without writing, %d of them through their journal", states,
          throughJournal);
    QVERIFY(throughJournal > 0);
}

QTEST_GUILESS_MAIN(TestJetJournal)
#include "test_jet_journal.moc"
