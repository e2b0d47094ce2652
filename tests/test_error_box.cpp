/*
 * Tests the error box helpers: the rule that adds a full stop to a message, the title taken from a
 * program path, the box's icon, buttons and caption, and how exceptions from clicks, timers and
 * wrapped calls become boxes. ShownBoxes swaps the presenter hook for one that records each box's
 * content and puts back the earlier presenter when it goes out of scope, so most tests open no
 * modal window; the last test leaves the hook alone and closes a real QMessageBox from a timer. A
 * JetError's detail is checked to go only to standard error, while its file cause adds a plain
 * sentence to the box.
 */
#include "Application.h"
#include "Database.h"
#include "ErrorBox.h"
#include "jet/Messages.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <iostream>
#include <sstream>
#include <stdexcept>

using vorlek::ui::ErrorBoxContent;

namespace {

// Records what would have been shown instead of opening a modal box.
struct ShownBoxes {
    // Each box the program asked to show, in order.
    QList<ErrorBoxContent> boxes;
    vorlek::ui::ErrorBoxPresenter previous;
    ShownBoxes() {
        previous =
            vorlek::ui::SetErrorBoxPresenter([this](const ErrorBoxContent& c) { boxes << c; });
    }
    // Restores the earlier presenter, so later tests and nested recorders see what was set before.
    ~ShownBoxes() { vorlek::ui::SetErrorBoxPresenter(previous); }
};

} // namespace

class TestErrorBox : public QObject {
    Q_OBJECT
private slots:
    // A full stop is added only when the last character sorts after the full stop: letters,
    // digits, '?', '/' and non-ASCII letters get one; '.', a closing quote, '-', ')', a space and
    // '!' do not.
    void text_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Value out of bounds"
                                << "Value out of bounds.";
        QTest::newRow("already a full stop") << "Done."
                                             << "Done.";
        QTest::newRow("quote mark") << "Could not find file 'x.mdb'."
                                    << "Could not find file 'x.mdb'.";
        QTest::newRow("closing quote") << "Could not find file 'x.mdb'"
                                       << "Could not find file 'x.mdb'";
        QTest::newRow("question mark sorts after") << "Why?"
                                                   << "Why?.";
        QTest::newRow("digit sorts after") << "Error 42"
                                           << "Error 42.";
        QTest::newRow("slash sorts after") << "a/"
                                           << "a/.";
        QTest::newRow("hyphen sorts before") << "a-"
                                             << "a-";
        QTest::newRow("closing bracket sorts before") << "(a)"
                                                      << "(a)";
        QTest::newRow("space sorts before") << "a "
                                            << "a ";
        QTest::newRow("exclamation sorts before") << "Stop!"
                                                  << "Stop!";
        QTest::newRow("non-ASCII letter")
            << QString::fromUtf8("Uydu ş") << QString::fromUtf8("Uydu ş.");
        QTest::newRow("empty stays empty") << ""
                                           << "";
    }
    void text() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(QString::fromStdString(vorlek::ui::ErrorBoxText(message.toStdString())), shown);
    }

    // The title is the file name without its last extension, first letter upper case and the rest
    // lower: vorlek.bin.exe gives Vorlek.bin.
    void title_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("lower") << "/opt/vorlek/vorlek"
                               << "Vorlek";
        QTest::newRow("upper") << "/opt/VORLEK"
                               << "Vorlek";
        QTest::newRow("mixed") << "vOrLeK"
                               << "Vorlek";
        QTest::newRow("extension dropped") << "C:/Tools/Project2.exe"
                                           << "Project2";
        QTest::newRow("only the last extension") << "/x/vorlek.bin.exe"
                                                 << "Vorlek.bin";
        QTest::newRow("folder names ignored") << "/Some.Dir/VORLEK"
                                              << "Vorlek";
        QTest::newRow("non-ASCII") << QString::fromUtf8("/x/ÇIZER") << QString::fromUtf8("Çizer");
        QTest::newRow("one letter") << "/x/v"
                                    << "V";
        QTest::newRow("empty") << ""
                               << "";
    }
    void title() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(vorlek::ui::ApplicationTitle(path), title);
    }

    void boxHasErrorIconOkAndTheTitle() {
        ShownBoxes shown;
        vorlek::ui::ShowErrorBox("Value out of bounds");
        QCOMPARE(shown.boxes.size(), 1);
        const ErrorBoxContent& box = shown.boxes.first();
        QCOMPARE(box.text, QStringLiteral("Value out of bounds."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The caption is the title made from this test program's own path, test_error_box.
        QCOMPARE(box.caption, QStringLiteral("Test_error_box"));
    }

    void exceptionFromAClickIsShownAndTheLoopGoesOn() {
        ShownBoxes shown;
        QPushButton button(QStringLiteral("Go"));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&] {
            ++clicks;
            throw std::runtime_error("Cannot perform this operation on a closed dataset");
        });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // The program's handlers catch their own; this one leaves it to the last resort,
        // which shows it all the same and counts it, so the window tests can tell.
        const int lastResort = VorlekApplication::LastResortCatches();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(VorlekApplication::LastResortCatches(), lastResort + 1);
        QCOMPARE(clicks, 1);
        QCOMPARE(shown.boxes.size(), 1);
        QCOMPARE(shown.boxes.first().text,
                 QStringLiteral("Cannot perform this operation on a closed dataset."));
        QCOMPARE(shown.boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(shown.boxes.first().caption, QStringLiteral("Test_error_box"));

        // The loop still delivers events: a timer fires, and the button works again.
        bool fired = false;
        // A timer still firing shows the event loop kept running after the exception.
        QTimer::singleShot(0, [&] { fired = true; });
        QTRY_VERIFY_WITH_TIMEOUT(fired, 2000);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(shown.boxes.size(), 2);
    }

    void theEnginesDetailGoesToStandardErrorOnly_data() {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("printed");
        // The message is printed after the program's name and the detail indented on the next
        // line; the box shows the message alone.
        QTest::newRow("with a detail")
            << "page 7: write at offset 28672 of '/x.mdb': No space left on device (errno 28)"
            << "vorlek: Disk or network error.\n  page 7: write at offset 28672 of '/x.mdb': No "
               "space left on device (errno 28)\n";
        // With no detail nothing is printed.
        QTest::newRow("without") << ""
                                 << "";
    }
    void theEnginesDetailGoesToStandardErrorOnly() {
        QFETCH(QString, detail);
        QFETCH(QString, printed);
        ShownBoxes shown;
        std::ostringstream err;
        // Standard error is redirected into err and put back before the comparisons, so failures
        // print normally.
        std::streambuf* const previous = std::cerr.rdbuf(err.rdbuf());
        vorlek::ui::RunShowingErrors(
            [&] { throw vorlek::jet::JetError("Disk or network error.", detail.toStdString()); });
        std::cerr.rdbuf(previous);
        QCOMPARE(shown.boxes.size(), 1);
        QCOMPARE(shown.boxes.first().text, QStringLiteral("Disk or network error."));
        QCOMPARE(QString::fromStdString(err.str()), printed);
    }

    void exceptionFromATimerIsShown() {
        ShownBoxes shown;
        // An exception thrown from a timer callback reaches the box as well, with its full stop
        // added.
        QTimer::singleShot(0, [] { throw std::runtime_error("tick"); });
        QTRY_COMPARE_WITH_TIMEOUT(shown.boxes.size(), 1, 2000);
        QCOMPARE(shown.boxes.first().text, QStringLiteral("tick."));
    }

    void errorWhileCreatingIsShownAndTheRestRuns() {
        ShownBoxes shown;
        bool after = false;
        // RunShowingErrors returns false when the call threw and true otherwise, so a caller can
        // tell whether to carry on.
        QVERIFY(
            !vorlek::ui::RunShowingErrors([] { throw std::runtime_error("Could not find file"); }));
        QVERIFY(vorlek::ui::RunShowingErrors([&] { after = true; }));
        QVERIFY(after);
        QCOMPARE(shown.boxes.size(), 1);
        QCOMPARE(shown.boxes.first().text, QStringLiteral("Could not find file."));
    }

    // Jet's text first, then the system's reason in one plain sentence; the developer's detail
    // never reaches the box.
    void theSystemsReasonFollowsJetsText_data() {
        using vorlek::os::FileProblem;
        // A problem of -1 leaves the cause empty.
        QTest::addColumn<int>("problem"); // -1: no cause known
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("shown");
        const QString path = "/home/ali/VorlekII.mdb";
        const QString cannotOpen =
            QString::fromStdString(vorlek::jet::msg::CannotOpen(path.toStdString()));
        const QString disk = vorlek::jet::msg::kDiskError;
        QTest::newRow("full disk") << int(FileProblem::NoSpace) << disk
                                   << disk + " No space left on the disk that holds " + path + ".";
        QTest::newRow("a folder") << int(FileProblem::Folder) << cannotOpen
                                  << cannotOpen + " " + path + " is a folder, not a database file.";
        QTest::newRow("not a file") << int(FileProblem::NotAFile) << cannotOpen
                                    << cannotOpen + " " + path + " is not a database file.";
        QTest::newRow("not readable") << int(FileProblem::Denied) << cannotOpen
                                      << cannotOpen + " You may not read " + path + ".";
        // FileProblem::Other adds nothing to Jet's text, nor does a missing cause.
        QTest::newRow("nothing to add") << int(FileProblem::Other) << cannotOpen << cannotOpen;
        QTest::newRow("no cause") << -1 << disk << disk;
    }
    void theSystemsReasonFollowsJetsText() {
        QFETCH(int, problem);
        QFETCH(QString, jet);
        QFETCH(QString, shown);
        std::optional<vorlek::jet::FileCause> cause;
        if (problem >= 0)
            cause =
                vorlek::jet::FileCause{vorlek::os::FileProblem(problem), "/home/ali/VorlekII.mdb"};
        ShownBoxes boxes;
        // The detail naming errno and a page must never appear in the box text.
        QVERIFY(!vorlek::ui::RunShowingErrors(
            [&] { throw vorlek::jet::JetError(jet.toStdString(), "errno 28 at page 12", cause); }));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, shown);
    }

    // The engine's own sentence about the file says more than the system's reason: it is shown
    // in its place, never both.
    void theEnginesSentenceComesBeforeTheSystems() {
        const std::string jet = vorlek::jet::msg::Unrecognized("/home/ali/Kanal.mdb");
        ShownBoxes boxes;
        QVERIFY(!vorlek::ui::RunShowingErrors([&] {
            // The fourth argument is the engine's own sentence; it takes the place of the NotAFile
            // reason, so only one follows Jet's text.
            throw vorlek::jet::JetError(
                jet, "page 0: Jet version byte 0: Jet 3, Access 97",
                vorlek::jet::FileCause{vorlek::os::FileProblem::NotAFile, "/home/ali/Kanal.mdb"},
                vorlek::jet::msg::kAccess97File);
        }));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text,
                 QString::fromStdString(jet + ' ' + vorlek::jet::msg::kAccess97File));
    }

    void realBoxIsModalWithErrorIconAndOk() {
        // Without the hook the box is a real QMessageBox; close it from a timer.
        QMessageBox* seen = nullptr;
        QString text, caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QTimer closer;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, [&] {
            // Polls every 20 ms for the active modal widget and records what it shows.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = box;
            text = box->text();
            caption = box->windowTitle();
            icon = box->icon();
            buttons = box->standardButtons();
            // Enter should accept the box; done() closes it if it is still visible.
            QTest::keyClick(box, Qt::Key_Enter);
            if (box->isVisible())
                box->done(QMessageBox::Ok);
        });
        closer.start();
        // After 5 seconds any modal widget is closed, so the test cannot hang on a box left open.
        QTimer::singleShot(5000, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        // ShowErrorBox blocks until the box is closed by the timer.
        vorlek::ui::ShowErrorBox("Value out of bounds");
        closer.stop();
        QVERIFY(seen);
        QCOMPARE(text, QStringLiteral("Value out of bounds."));
        QCOMPARE(caption, QStringLiteral("Test_error_box"));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
};

int main(int argc, char** argv) {
    VorlekApplication app(argc, argv);
    TestErrorBox test;
    // Runs the tests with plain qExec, unlike the window tests.
    return QTest::qExec(&test, argc, argv);
}
#include "test_error_box.moc"
