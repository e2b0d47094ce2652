// vorlek [FILE], --help and --version: what the parser makes of a command
// line, what the program prints, and the window opening the file named.
#include "CommandLine.h"
#include "DatabaseFile.h"
#include "Fonts.h"
#include "MainWindow.h"
#include "support/ChannelFiles.h"
#include "support/Program.h"
#include "support/ShownErrors.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using vorlek::ui::CommandLine;
using Action = vorlek::ui::CommandLine::Action;

namespace {

// VORLEK_BINARY_DIR is a string literal joined to the suffix at compile time, so the slots run the
// program from the build folder.
const QString kProgram = QStringLiteral(VORLEK_BINARY_DIR "/bin/vorlek");

// Run as from a terminal with no display at all.
QProcessEnvironment WithoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Taking out these three variables leaves the toolkit nothing to connect to, so only output
    // that needs no display can succeed.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

} // namespace

// Lets QTest keep CommandLine::Action in a data column and QFETCH it.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    // Fonts are loaded once, before any slot builds a MainWindow.
    void initTestCase() { vorlek::ui::LoadWindowFonts(); }

    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("file");
        // Each row gives the arguments after the program name, whether parsing is strict, the
        // expected action and the expected file; an empty file column means no file.
        QTest::newRow("nothing") << QStringList{} << true << Action::Run << QString();
        QTest::newRow("a file") << QStringList{"a b.mdb"} << true << Action::Run << "a b.mdb";
        // After "--" a leading dash belongs to the file name and is not read as an option.
        QTest::newRow("a file after --")
            << QStringList{"--", "-x.mdb"} << true << Action::Run << "-x.mdb";
        QTest::newRow("--help") << QStringList{"--help"} << true << Action::Help << QString();
        // Help wins over a file named earlier, and that file is not kept.
        QTest::newRow("-h with a file")
            << QStringList{"x.mdb", "-h"} << true << Action::Help << QString();
        QTest::newRow("--help-all")
            << QStringList{"--help-all"} << true << Action::Help << QString();
        QTest::newRow("--version")
            << QStringList{"--version"} << true << Action::Version << QString();
        QTest::newRow("-v") << QStringList{"-v"} << true << Action::Version << QString();
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << true << Action::Error << QString();
        // A second file is an error; it does not replace the first.
        QTest::newRow("two files")
            << QStringList{"a.mdb", "b.mdb"} << true << Action::Error << QString();
        // Before the toolkit has taken its own options out, they are passed over.
        QTest::newRow("toolkit option, then help")
            << QStringList{"-platform", "offscreen", "--help"} << false << Action::Help
            << QString();
        // When not strict, "-platform" is passed over on its own, so its value "offscreen" is
        // taken as the file.
        QTest::newRow("toolkit option only")
            << QStringList{"-platform", "offscreen"} << false << Action::Run << "offscreen";
    }
    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, strict);
        QFETCH(Action, action);
        QFETCH(QString, file);
        const CommandLine line =
            vorlek::ui::ParseCommandLine(QStringList{"vorlek"} + arguments, strict);
        QCOMPARE(line.action, action);
        QCOMPARE(line.file.value_or(QString()), file);
        // Every action other than Run carries text to show, and Run carries none.
        QCOMPARE(line.text.isEmpty(), action == Action::Run);
    }

    // Help and version go to standard output and need no display.
    void helpAndVersionAnswerWithoutADisplay() {
        const ProgramRun help = RunProgram(kProgram, {"--help"}, WithoutDisplay());
        // Status 0 with nothing on standard error shows the program answered before it needed a
        // display.
        QCOMPARE(help.status, 0);
        QVERIFY2(help.out.contains("[FILE]"), help.out.constData());
        QVERIFY2(help.out.contains("--version"), help.out.constData());
        QCOMPARE(help.err, QByteArray());

        const ProgramRun version = RunProgram(kProgram, {"--version"}, WithoutDisplay());
        QCOMPARE(version.status, 0);
        // The expected line is built from VORLEK_VERSION, so it follows whatever version the build
        // defines.
        QCOMPARE(version.out, QByteArray("vorlek " VORLEK_VERSION "\n"));
    }

    void aBadCommandLineIsRefused() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With the offscreen platform the run does not depend on a display, so status 2 and the
        // message come from the command-line check.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        const ProgramRun run = RunProgram(kProgram, {"--bogus"}, env);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("vorlek: Unknown option 'bogus'."), run.err.constData());
        QCOMPARE(run.out, QByteArray());
    }

    // A relative FILE is taken from the working folder, whatever lies beside the program.
    void theWindowOpensTheFileNamed() {
        QTemporaryDir dir;
        testing::CreateChannelFile(dir.path());
        // A name with a space, other than VorlekII.mdb, shows that FindDatabase takes the name as
        // given.
        QVERIFY(QFile::rename(dir.filePath("VorlekII.mdb"), dir.filePath("my list.mdb")));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const vorlek::ui::DatabaseFile file =
            vorlek::ui::FindDatabase(QStringLiteral("my list.mdb"));
        // The working folder is restored straight after the lookup, so the returned path must
        // already be absolute and later slots start from the old folder.
        QDir::setCurrent(previous);
        QCOMPARE(file.path, dir.filePath("my list.mdb"));
        // The named file exists, so placeDefaultList stays false.
        QVERIFY(!file.placeDefaultList);

        ShownErrors shown;
        MainWindow form(nullptr, file);
        QCOMPARE(shown.texts, QStringList());
        // Thirty-two satellite rows and a present transponder at index 255 show the file was
        // really read.
        QCOMPARE(form.ChannelGrid()->SatelliteView()->model()->rowCount(), 32);
        QVERIFY(form.Document().List().TransponderAt(255).present);
    }

    // Jet's message, then the way back to the default list, which works as it says.
    void aMissingFileSaysHowToGetTheDefaultList() {
        QTemporaryDir dir;
        const QString path = dir.filePath("it's gone.mdb");
        const vorlek::ui::DatabaseFile file = vorlek::ui::FindDatabase(path);
        QString advice;
        {
            ShownErrors shown;
            MainWindow form(nullptr, file);
            QCOMPARE(shown.texts.size(), 1);
            // The message is split into Jet's fixed opening and the advice that follows it; the
            // advice is kept for use after this window is gone.
            const QString jet = "Could not find file '" + path + "'. ";
            QVERIFY2(shown.texts[0].startsWith(jet), qPrintable(shown.texts[0]));
            advice = shown.texts[0].mid(jet.size());
            QVERIFY(!form.Document().IsOpen());
            QVERIFY(!QFile::exists(path)); // nothing is made behind the user's back
        }
        const QString run = QStringLiteral("run: ");
        QVERIFY2(advice.startsWith("To start from the default channel list, " + run),
                 qPrintable(advice));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The build's bin folder goes first on PATH, so the command in the advice finds the tool
        // just built.
        env.insert("PATH", QStringLiteral(VORLEK_BINARY_DIR "/bin:") + env.value("PATH"));
        // Everything after "run: " goes to the shell as one command. Status 0 means the advice
        // works exactly as printed, including its quoting of the apostrophe in "it's gone.mdb".
        QCOMPARE(
            RunProgram("/bin/sh", {"-c", advice.mid(advice.indexOf(run) + run.size())}, env).status,
            0);
        // The same DatabaseFile now opens with no error and shows the 32 satellites of the default
        // list.
        ShownErrors shown;
        MainWindow form(nullptr, file);
        QCOMPARE(shown.texts, QStringList());
        QCOMPARE(form.ChannelGrid()->SatelliteView()->model()->rowCount(), 32);
    }

    // In a folder that is not there the advice would fail as well: Jet's message alone.
    void aFileInAMissingFolderGetsNoAdvice() {
        QTemporaryDir dir;
        const QString path = dir.filePath("no such folder/VorlekII.mdb");
        ShownErrors shown;
        MainWindow form(nullptr, vorlek::ui::FindDatabase(path));
        QCOMPARE(shown.texts.size(), 1);
        QVERIFY2(shown.texts[0].startsWith("Could not find file '" + path + "'."),
                 qPrintable(shown.texts[0]));
        // For a path whose folder is missing, no create command is offered.
        QVERIFY2(!shown.texts[0].contains("vorlek-db create"), qPrintable(shown.texts[0]));
    }
};

QTEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
