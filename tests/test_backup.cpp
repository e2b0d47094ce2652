// The way back: before a run first changes the file, the file is copied to
// FILE.bak and the copy is on the disk; a copy that cannot be made refuses the
// change and leaves the file as it was.
#include "Backup.h"
#include "ChannelDocument.h"
#include "DefaultChannels.h"
#include "jet/JetTestSupport.h"
#include "support/ErrorOf.h"
#include "support/MemoryFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace vorlek;
using testing::FileOp;

namespace {

const char* const kPath = "VorlekII.mdb";
const char* const kBackup = "VorlekII.mdb.bak";

// A name of the first satellite written through the window's channel list.
void PostSatelliteName(ui::ChannelDocument& db, const std::u16string& name) {
    db.SetSatelliteName(0, name);
    db.Write({channels::SatelliteRow(0)});
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

bool IsBackupFile(const std::string& path) {
    return path.rfind(kBackup, 0) == 0;
}

// The system's files, with the permissions of the journal noted while it is on the disk.
class JournalWatch final : public os::FileSystem {
public:
    std::optional<QFile::Permissions> journal;

    std::unique_ptr<os::File> Open(const std::string& path, os::OpenMode mode) override {
        return sys_.Open(path, mode);
    }
    std::pair<std::unique_ptr<os::File>, std::string>
    CreateBeside(const std::string& path) override {
        return sys_.CreateBeside(path);
    }
    void Remove(const std::string& path) override { sys_.Remove(path); }
    void RenameNoReplace(const std::string& from, const std::string& to) override {
        sys_.RenameNoReplace(from, to);
    }
    void RenameReplacing(const std::string& from, const std::string& to) override {
        sys_.RenameReplacing(from, to);
    }
    void SyncFolderOf(const std::string& path) override {
        if (path.ends_with("-journal"))
            journal = QFile::permissions(QString::fromStdString(path));
        sys_.SyncFolderOf(path);
    }
    bool FolderOfIsWritable(const std::string& path) override {
        return sys_.FolderOfIsWritable(path);
    }
    os::PathKind Kind(const std::string& path) override { return sys_.Kind(path); }
    std::string Absolute(const std::string& path) override { return sys_.Absolute(path); }

private:
    os::FileSystem& sys_ = os::SystemFileSystem();
};

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    // The window's run, then vorlek-db's set and import, each a run of its own:
    // every backup holds the file as that run first found it.
    void oneBackupPerRunHoldingTheFileBeforeItsFirstChange() {
        QTemporaryDir dir(jettest::ScratchTemplate());
        const QString path = dir.filePath(kPath);
        const QString backup = dir.filePath(kBackup);
        jet::CreateDatabase(path.toStdString(), store::ChannelTables(true));
        const QByteArray original = jettest::ReadAll(path);
        {
            ui::ChannelDocument window;
            window.Open(path.toStdString());
            QVERIFY(!QFile::exists(backup)); // reading alone copies nothing
            PostSatelliteName(window, u"Birinci");
            QCOMPARE(jettest::ReadAll(backup), original);
            PostSatelliteName(window, u"İkinci");
            QCOMPARE(jettest::ReadAll(backup), original);
        }
        const QByteArray afterWindow = jettest::ReadAll(path);
        QVERIFY(afterWindow != original);

        const auto set =
            jettest::Tool({"set", path.toStdString(), "T_SatList", "ID=2", "Descr=Üçüncü"});
        QCOMPARE(set.status, 0);
        QCOMPARE(jettest::ReadAll(backup), afterWindow);
        const QByteArray afterSet = jettest::ReadAll(path);

        const QString csv = dir.filePath("tp.csv");
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("SatID,ID,Descr,Frequency,Polarisation,SymbolRate\n1,1,Yeni,11111,0,27500\n");
        f.close();
        const auto import =
            jettest::Tool({"import", path.toStdString(), "T_TPList", csv.toStdString()});
        QCOMPARE(import.status, 0);
        QCOMPARE(jettest::ReadAll(backup), afterSet);

        QVERIFY(QFile::remove(backup));
        QCOMPARE(jettest::Tool({"check", path.toStdString()}).status, 0);
        QVERIFY(!QFile::exists(backup)); // nothing changed, nothing copied
    }

    // Copied, synced and named before the journal is begun, and its folder
    // synced before the first byte of the file changes: the sync of the folder
    // that makes the journal's entry durable makes the backup's too.
    void theBackupIsOnTheDiskBeforeTheFileChanges() {
        testing::MemoryFileSystem fs;
        jet::CreateDatabase(kPath, store::ChannelTables(true), fs);
        const testing::FileBytes original = fs.Contents(kPath);
        fs.log.clear();
        ui::ChannelDocument window(ui::ChannelDocument::JetOpener(fs));
        window.Open(kPath);
        PostSatelliteName(window, u"Yeni");

        const auto firstOther = std::find_if(fs.log.begin(), fs.log.end(), [](const FileOp& op) {
            return !IsBackupFile(op.path); // the journal's or the database's
        });
        QVERIFY(firstOther != fs.log.end());
        QVERIFY(std::none_of(firstOther, fs.log.end(),
                             [](const FileOp& op) { return IsBackupFile(op.path); }));
        std::vector<FileOp::Kind> backupSteps;
        for (auto op = fs.log.begin(); op != firstOther; ++op) {
            if (backupSteps.empty() || backupSteps.back() != op->kind)
                backupSteps.push_back(op->kind);
        }
        QCOMPARE(backupSteps, (std::vector<FileOp::Kind>{FileOp::Create, FileOp::Write,
                                                         FileOp::Sync, FileOp::Rename}));
        const auto firstWrite = std::find_if(firstOther, fs.log.end(), [](const FileOp& op) {
            return op.path == kPath && op.kind == FileOp::Write;
        });
        QVERIFY(std::any_of(firstOther, firstWrite,
                            [](const FileOp& op) { return op.kind == FileOp::SyncFolder; }));
        QCOMPARE(fs.Contents(kBackup), original);
        QVERIFY(fs.Contents(kPath) != original);
    }

    // Each step of the copy failing in turn: the write is refused with one
    // message, the file and any journal untouched, no half copy left; an
    // earlier backup stays until the new one has its name. Once the cause is
    // gone, the next write makes the backup and goes through.
    void aBackupThatCannotBeMadeRefusesTheChange_data() {
        QTest::addColumn<int>("failing");
        QTest::newRow("copy created") << int(FileOp::Create);
        QTest::newRow("copy written") << int(FileOp::Write);
        QTest::newRow("copy synced") << int(FileOp::Sync);
        QTest::newRow("copy named") << int(FileOp::Rename);
        QTest::newRow("folder synced") << int(FileOp::SyncFolder);
    }
    void aBackupThatCannotBeMadeRefusesTheChange() {
        QFETCH(int, failing);
        testing::MemoryFileSystem fs;
        jet::CreateDatabase(kPath, store::ChannelTables(true), fs);
        const testing::FileBytes original = fs.Contents(kPath);
        const testing::FileBytes earlier{'o', 'l', 'd'};
        fs.Put(kBackup, earlier);
        bool full = true;
        fs.beforeOp = [&](const FileOp& op) {
            // The one folder sync, the journal's, carries the backup's entry too.
            const bool ofBackup = IsBackupFile(op.kind == FileOp::Rename ? op.to : op.path) ||
                                  op.kind == FileOp::SyncFolder;
            if (full && ofBackup && op.kind == failing)
                throw os::FileError(os::FileProblem::NoSpace, "full in the test");
        };
        ui::ChannelDocument window(ui::ChannelDocument::JetOpener(fs));
        window.Open(kPath);

        QCOMPARE(ErrorOf([&] { PostSatelliteName(window, u"Yeni"); }),
                 failing == FileOp::SyncFolder
                     ? QStringLiteral("Disk or network error.") // as the journal's failures
                     : QStringLiteral("Cannot update.  Database or object is read-only. Its "
                                      "backup 'VorlekII.mdb.bak' could not be written: the "
                                      "disk is full"));
        QCOMPARE(fs.Contents(kPath), original);
        const auto files = fs.Snapshot();
        QCOMPARE(files.size(), std::size_t{2}); // the file and a backup: no journal, no half copy
        QCOMPARE(fs.Contents(kBackup), failing == FileOp::SyncFolder ? original : earlier);
        QVERIFY(window.List().Editing(channels::SatelliteRow(0)));

        full = false;
        window.Write({channels::SatelliteRow(0)});
        QCOMPARE(fs.Contents(kBackup), original);
        QVERIFY(fs.Contents(kPath) != original);
    }

    // The backup and the journal hold the file's bytes: no one may read them who may not read
    // the file.
    void theBackupAndTheJournalAreAsPrivateAsTheFile_data() {
        QTest::addColumn<int>("permissions");
        QTest::newRow("the owner's alone") << int(QFile::ReadOwner | QFile::WriteOwner);
        QTest::newRow("the group reads")
            << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QTest::newRow("all read, the group writes")
            << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                   QFile::ReadOther);
    }
    void theBackupAndTheJournalAreAsPrivateAsTheFile() {
        QFETCH(int, permissions);
        QTemporaryDir dir(jettest::ScratchTemplate());
        const QString path = dir.filePath(kPath);
        jet::CreateDatabase(path.toStdString(), store::ChannelTables(true));
        const auto mode = QFile::Permissions(permissions);
        QVERIFY(QFile::setPermissions(path, mode));
        // The bits of the current user repeat the owner's or the others'.
        const auto bits = [](QFile::Permissions p) { return p & ~QFile::Permissions(0x0F00); };

        JournalWatch fs;
        auto db = jet::Database::Open(path.toStdString(), fs);
        store::BackUpBeforeFirstWrite(*db, fs, path.toStdString());
        const jet::TableDef& sats = db->Table("T_SatList");
        const jet::Row row = db->ReadRows(sats)[0];
        db->UpdateRow(sats, row, {row.values[0], std::u16string(u"Yeni")});
        QVERIFY(fs.journal);
        QCOMPARE(bits(*fs.journal), mode);
        QCOMPARE(bits(QFile::permissions(path + ".bak")), mode);
    }

    // A run killed while copying leaves its copy under a temporary name; the next run that
    // writes, holding the lock, removes it. What only looks like one stays.
    void aKilledRunsUnfinishedCopyIsRemovedByTheNextWriter() {
        QTemporaryDir dir(jettest::ScratchTemplate());
        const QString path = dir.filePath(kPath);
        jet::CreateDatabase(path.toStdString(), store::ChannelTables(true));
        const QString left = path + ".bak.new-4194305-0";
        const QString others[] = {path + ".new-4194305-0", path + ".bak.new-folder/"};
        Write(left, "half a copy");
        Write(others[0], "a create's");
        QVERIFY(QDir().mkdir(others[1]));

        QCOMPARE(jettest::Tool({"export", path.toStdString(), "T_SatList"}).status, 0);
        QVERIFY(QFile::exists(left)); // a reader takes no lock that keeps copies out
        const auto set =
            jettest::Tool({"set", path.toStdString(), "T_SatList", "ID=1", "Descr=Yeni"});
        QVERIFY2(set.status == 0, set.err.c_str());
        QVERIFY(!QFile::exists(left));
        for (const QString& other : others)
            QVERIFY2(QFileInfo::exists(other), qPrintable(other));
        QCOMPARE(jettest::ReadAll(path + ".bak").size(), jettest::ReadAll(path).size());
    }

    // A real refusal from the system: a folder where the backup goes.
    void vorlekDbRefusesAChangeItCannotBackUp() {
        QTemporaryDir dir(jettest::ScratchTemplate());
        const QString path = dir.filePath(kPath);
        jet::CreateDatabase(path.toStdString(), store::ChannelTables(true));
        QVERIFY(QDir(dir.path()).mkdir(kBackup));
        const QByteArray original = jettest::ReadAll(path);

        const auto set =
            jettest::Tool({"set", path.toStdString(), "T_SatList", "ID=1", "Descr=Yeni"});
        QCOMPARE(set.status, 1);
        QVERIFY2(QString::fromStdString(set.err).startsWith(
                     "Cannot update.  Database or object is read-only. Its backup '" + path +
                     ".bak' could not be written: Is a directory\n"),
                 set.err.c_str());
        QCOMPARE(jettest::ReadAll(path), original);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{kPath});
    }
};

QTEST_APPLESS_MAIN(TestBackup)
#include "test_backup.moc"
