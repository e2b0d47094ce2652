// The way back: before a run first changes the file, the file is copied to
// FILE.bak and the copy is on the disk; a copy that cannot be made refuses the
// change and leaves the file as it was.
#include "ChannelDocument.h"
#include "DefaultChannels.h"
#include "jet/JetTestSupport.h"
#include "support/ErrorOf.h"
#include "support/MemoryFileSystem.h"

#include <QFile>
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

bool IsBackupFile(const std::string& path) {
    return path.rfind(kBackup, 0) == 0;
}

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

    // Copied, synced, named and its folder synced before the first byte of
    // the file changes, the journal included.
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
        QCOMPARE(backupSteps,
                 (std::vector<FileOp::Kind>{FileOp::Create, FileOp::Write, FileOp::Sync,
                                            FileOp::Rename, FileOp::SyncFolder}));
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
            const bool ofBackup = IsBackupFile(op.kind == FileOp::Rename ? op.to : op.path);
            if (full && ofBackup && op.kind == failing)
                throw os::FileError(os::FileProblem::NoSpace, "full in the test");
        };
        ui::ChannelDocument window(ui::ChannelDocument::JetOpener(fs));
        window.Open(kPath);

        QCOMPARE(ErrorOf([&] { PostSatelliteName(window, u"Yeni"); }),
                 QStringLiteral("Cannot update.  Database or object is read-only. Its backup "
                                "'VorlekII.mdb.bak' could not be written: the disk is full"));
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
