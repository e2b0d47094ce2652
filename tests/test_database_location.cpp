// Where the program finds its database when no file is named: the rule as a
// table, then the program's own lookup started from real folders, writable
// and not, with a home of the test's own.
#include "ChannelDocument.h"
#include "DatabaseLocation.h"
#include "DefaultChannels.h"
#include "support/ChannelFiles.h"
#include "support/Program.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using vorlek::store::ChooseDatabase;
using vorlek::store::DatabasePlaces;

namespace {

const QString kProbe = QStringLiteral(VORLEK_BINARY_DIR "/tests/database_place_probe");

QString DefaultFirstSatellite() {
    const auto tables = vorlek::store::ChannelTables(true);
    return QString::fromStdU16String(std::get<std::u16string>(tables[1].rows.at(0).at(1)));
}

// A program folder, a home and a data folder under one temporary root, open
// to the unprivileged user the probe runs as when the test runs as root: root
// may write into any folder, so only another user shows an unwritable one.
struct Machine {
    QTemporaryDir root;
    QString programDir = root.filePath("my programs");
    QString home = root.filePath("home");
    QString dataHome = root.filePath("data");

    Machine() {
        QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther);
        for (const QString& dir : {programDir, home, dataHome}) {
            QDir().mkpath(dir);
            OpenToAll(dir, true);
        }
        QFile::copy(kProbe, programDir + "/database_place_probe");
    }

    static void OpenToAll(const QString& path, bool writable) {
        QFile::Permissions p = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                               QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup;
        if (writable)
            p |= QFile::WriteOwner | QFile::WriteOther | QFile::WriteGroup;
        QFile::setPermissions(path, p);
    }

    // The path the program chose, and the first satellite it read or its error.
    QStringList Start(bool withDataHome) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.remove("XDG_DATA_HOME");
        if (withDataHome)
            env.insert("XDG_DATA_HOME", dataHome);
        QString program = programDir + "/database_place_probe";
        QStringList args;
        if (geteuid() == 0) {
            args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program};
            program = QStringLiteral("setpriv");
        }
        const ProgramRun run = RunProgram(program, args, env);
        return QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
    }
};

} // namespace

class TestDatabaseLocation : public QObject {
    Q_OBJECT
private slots:
    void rule_data() {
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("fileBeside");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("place");
        const QString beside = "/opt/v/VorlekII.mdb",
                      own = "/home/u/.local/share/vorlek/VorlekII.mdb";
        QTest::newRow("named file wins") << "/x/list.mdb" << true << true << "/x/list.mdb" << false;
        QTest::newRow("named file, nothing beside")
            << "/x/list.mdb" << false << false << "/x/list.mdb" << false;
        QTest::newRow("file beside, folder read-only")
            << QString() << true << false << beside << false;
        QTest::newRow("folder writable, no file yet")
            << QString() << false << true << beside << true;
        QTest::newRow("system install") << QString() << false << false << own << true;
    }
    void rule() {
        QFETCH(QString, named);
        QFETCH(bool, fileBeside);
        QFETCH(bool, writable);
        QFETCH(QString, path);
        QFETCH(bool, place);
        const DatabasePlaces places{"/opt/v/", fileBeside, writable,
                                    "/home/u/.local/share/vorlek/"};
        std::optional<std::string> file;
        if (!named.isEmpty())
            file = named.toStdString();
        const auto choice = ChooseDatabase(file, places);
        QCOMPARE(QString::fromStdString(choice.path), path);
        QCOMPARE(choice.placeDefaultList, place);
    }

    void initTestCase() {
        if (geteuid() == 0 && QStandardPaths::findExecutable("setpriv").isEmpty())
            QSKIP("running as root without setpriv: no folder can be made unwritable");
    }

    // A portable install, a folder unzipped on Windows or the build folder: the
    // file beside the program, the default list made there on the first start
    // and the user's from then on.
    void aWritableFolderKeepsTheDatabaseBesideTheProgram() {
        Machine m;
        const QString beside = m.programDir + "/VorlekII.mdb";
        QCOMPARE(m.Start(true), (QStringList{beside, DefaultFirstSatellite()}));
        QVERIFY(QFile::exists(beside));
        QVERIFY(!QFile::exists(m.dataHome + "/vorlek/VorlekII.mdb"));

        {
            vorlek::ui::ChannelDocument db;
            db.Open(beside.toStdString());
            db.SetSatelliteName(0, u"Benim uydum");
            db.Write({vorlek::channels::SatelliteRow(0)});
        }
        QCOMPARE(m.Start(true), (QStringList{beside, "Benim uydum"}));
    }

    // A system-wide install: the default list is placed in the user's data
    // folder on the first start and is the user's from then on.
    void anUnwritableFolderUsesTheUsersDataFolder() {
        Machine m;
        Machine::OpenToAll(m.programDir, false);
        const QString own = m.dataHome + "/vorlek/VorlekII.mdb";
        QCOMPARE(m.Start(true), (QStringList{own, DefaultFirstSatellite()}));
        QVERIFY(QFile::exists(own));

        {
            vorlek::ui::ChannelDocument db;
            db.Open(own.toStdString());
            db.SetSatelliteName(0, u"Benim uydum");
            db.Write({vorlek::channels::SatelliteRow(0)});
        }
        QCOMPARE(m.Start(true), (QStringList{own, "Benim uydum"}));

        // Without XDG_DATA_HOME the data folder lies in the home.
        QCOMPARE(m.Start(false), (QStringList{m.home + "/.local/share/vorlek/VorlekII.mdb",
                                              DefaultFirstSatellite()}));
    }

    // A file beside the program is used even where it cannot be written.
    void aFileBesideAnUnwritableProgramIsUsed() {
        Machine m;
        Machine::OpenToAll(testing::CreateChannelFile(m.programDir), true);
        Machine::OpenToAll(m.programDir, false);
        QCOMPARE(m.Start(true),
                 (QStringList{m.programDir + "/VorlekII.mdb", DefaultFirstSatellite()}));
        QVERIFY(!QFile::exists(m.dataHome + "/vorlek"));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseLocation)
#include "test_database_location.moc"
