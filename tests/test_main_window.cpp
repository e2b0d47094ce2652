/*
 * Checks the main window as built: where it looks for its database, how it refuses to close over a
 * refused cell value, its fixed layout, captions and fonts, the port list, keyboard order, the
 * progress text and the blinking FINISH label. Each test builds its own MainWindow, so no window
 * state passes from one test to the next. The error-box presenter is shared process-wide state:
 * initTestCase silences it, and a test that swaps it in must put the silent one back before it
 * returns.
 */
#include "ErrorBox.h"
#include "Fonts.h"
#include "MainWindow.h"
#include "support/ChannelFiles.h"
#include "support/ShownErrors.h"
#include "support/UserInput.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test. It loads the window fonts first, so that each window the tests
    // build takes them up.
    void initTestCase() {
        // Loading the fonts also returns their family name, which windowFontIsTahoma11 compares
        // the window font against.
        vorlek::ui::LoadWindowFonts();
        // These windows find no database beside the test; that error is not what is tested here.
        vorlek::ui::SetErrorBoxPresenter([](const vorlek::ui::ErrorBoxContent&) {});
    }

    // Started from another folder, the program still opens the file beside itself.
    void databaseIsLookedForBesideTheExecutable() {
        // The working directory gets a valid channel file of its own, so the window would open it
        // if it searched the current folder.
        QTemporaryDir cwd;
        testing::CreateChannelFile(cwd.path());
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(cwd.path()));
        QStringList shown;
        vorlek::ui::SetErrorBoxPresenter(
            [&](const vorlek::ui::ErrorBoxContent& c) { shown << c.text; });
        {
            // The inner scope destroys the window, and with it any error it reports, before the
            // recording presenter is swapped back out.
            MainWindow form;
            // The file in the working directory is ignored, so no document is open.
            QVERIFY(!form.Document().IsOpen());
        }
        // The silent presenter goes back in before any QCOMPARE can return early, so later tests
        // never write into the dead local list.
        vorlek::ui::SetErrorBoxPresenter([](const vorlek::ui::ErrorBoxContent&) {});
        QDir::setCurrent(previous);
        // There is exactly one error, and it names the executable's directory, not the working
        // directory.
        QCOMPARE(shown, QStringList{testing::MissingDatabaseText(
                            QCoreApplication::applicationDirPath() + "/VorlekII.mdb")});
    }

    // A value the editor refuses, still open when the window is closed, is
    // not dropped without a word: the refusal is shown and the window stays
    // open with the cell editing. Escape, then close, ends it.
    void closingWithARefusedValueKeepsTheWindowOpen() {
        using namespace user_input;
        QTemporaryDir dir;
        testing::CreateChannelFile(dir.path());
        ShownErrors errors;
        // The second argument points the window at the file made in the temporary folder, so the
        // grid has rows to edit.
        MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.ChannelGrid()->SetExpanded(0, true);
        Settle();
        QTableView* table = form.ChannelGrid()->TransponderView(0);
        // Column 3 holds the frequency, and 999 lies outside the bounds the editor accepts.
        FocusCell(table, table->model()->index(0, 3)); // the frequency
        Type("999");
        QLineEdit* editor = OpenLineEdit();
        QVERIFY(editor);

        // close() returns false because the refusal stops the close. The refusal text is recorded
        // once, through ShownErrors.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(errors.texts, QStringList{"Value out of bounds."});
        // Focus goes back to the open editor with the refused text selected, so the user can
        // retype it at once.
        QCOMPARE(Focus(), editor);
        QCOMPARE(editor->selectedText(), QStringLiteral("999"));

        // Escape abandons the edit. The second close then succeeds and shows no new error, so the
        // list still holds one entry.
        Press(Qt::Key_Escape);
        QVERIFY(form.close());
        QCOMPARE(errors.texts.size(), 1);
    }

    // Rectangles are in the coordinates of each widget's parent. The progress bar and grid sit on
    // the editor page, and the other widgets sit on the window. The pages' 40 + 673 equals the
    // window height of 713.
    void geometry_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("portBox") << "portBox" << QRect(0, 8, 89, 21);
        QTest::newRow("connectButton") << "connectButton" << QRect(96, 0, 75, 33);
        QTest::newRow("finishLabel") << "finishLabel" << QRect(208, 0, 107, 35);
        QTest::newRow("uploadButton") << "uploadButton" << QRect(344, 0, 145, 33);
        QTest::newRow("pages") << "pages" << QRect(0, 40, 505, 673);
        QTest::newRow("progressBar") << "progressBar" << QRect(8, 8, 481, 21);
        QTest::newRow("channelGrid") << "channelGrid" << QRect(8, 40, 481, 585);
    }
    // findChild looks widgets up by object name, so renaming a widget breaks this test even when
    // the layout is unchanged.
    void geometry() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        MainWindow form;
        auto* widget = form.findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->geometry(), geometry);
    }

    void windowIsFixedAndTitled() {
        MainWindow form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Digital Vorlek"));
        // Equal size, minimum and maximum mean the user cannot resize the window.
        QCOMPARE(form.size(), QSize(505, 713));
        QCOMPARE(form.minimumSize(), QSize(505, 713));
        QCOMPARE(form.maximumSize(), QSize(505, 713));
        // The window background uses the palette's Button colour rather than its Window colour.
        QCOMPARE(form.palette().color(form.backgroundRole()),
                 form.palette().color(QPalette::Button));
        // Every control lies inside the client area.
        for (QWidget* w :
             {static_cast<QWidget*>(form.PortBox()), static_cast<QWidget*>(form.UploadButton()),
              static_cast<QWidget*>(form.Pages())})
            QVERIFY(form.rect().contains(w->geometry()));
    }

    // Sizes are in pixels. Only the UPLOAD and FINISH captions are bold.
    void captionsAndFonts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::newRow("Connect") << "connectButton"
                                 << "Connect" << 11 << false;
        QTest::newRow("UPLOAD") << "uploadButton"
                                << "UPLOAD" << 15 << true;
        QTest::newRow("FINISH") << "finishLabel"
                                << "FINISH" << 29 << true;
    }
    void captionsAndFonts() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        MainWindow form;
        auto* widget = form.findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->property("text").toString(), caption);
        QCOMPARE(widget->font().pixelSize(), pixels);
        QCOMPARE(widget->font().bold(), bold);
        // The family can only be checked where a Tahoma file is installed. Elsewhere the size and
        // weight checks alone must pass.
        if (QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")))
            QCOMPARE(QFontInfo(widget->font()).family(), QStringLiteral("Tahoma"));
    }

    void windowFontIsTahoma11() {
        MainWindow form;
        QCOMPARE(form.font().pixelSize(), 11);
        QCOMPARE(form.ProgressBar()->font().pixelSize(), 11);
        QCOMPARE(form.font().family(), vorlek::ui::LoadWindowFonts());
    }

    void finishIsLimeAndHidden() {
        MainWindow form;
        QVERIFY(form.FinishLabel()->isHidden());
        // The label keeps its lime colour while it is hidden.
        QCOMPARE(form.FinishLabel()->palette().color(QPalette::WindowText), QColor(0, 255, 0));
        // Drawn in lime when shown, whatever roles the window's colours take.
        form.FinishLabel()->show();
        // The label's geometry is (208, 0, 107, 35), so the loops below scan exactly its rectangle
        // in the grabbed image.
        const QImage image = form.grab().toImage();
        int lime = 0;
        for (int y = 0; y < 35; ++y) {
            for (int x = 208; x < 315; ++x)
                lime += image.pixelColor(x, y) == QColor(0, 255, 0);
        }
        // More than 50 exactly lime pixels show the text was painted in lime, whatever the palette
        // roles resolve to.
        QVERIFY(lime > 50);
        // The blink timer fires every 300 ms but does not run until an upload finishes.
        QCOMPARE(form.FinishBlink()->interval(), 300);
        QVERIFY(!form.FinishBlink()->isActive());
    }

    void portBox() {
        MainWindow form;
        // The box is editable, so a port name missing from the list can be typed in.
        QVERIFY(form.PortBox()->isEditable());
        QCOMPARE(form.PortBox()->currentText(), QStringLiteral("COM1"));
        // The first eight entries are always COM1 to COM8. Anything after them must be a /dev/
        // path found on this machine.
        QVERIFY(form.PortBox()->count() >= 8);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(form.PortBox()->itemText(i), QStringLiteral("COM%1").arg(i + 1));
        for (int i = 8; i < form.PortBox()->count(); ++i)
            QVERIFY(form.PortBox()->itemText(i).startsWith(QStringLiteral("/dev/")));
    }

    // The serial devices found are looked for when the list opens; what was
    // typed stays.
    void portBoxLooksForDevicesWhenOpened() {
        MainWindow form;
        form.show();
        form.PortBox()->setEditText(QStringLiteral("/dev/typed"));
        // Opening the popup is what triggers the device search. The typed edit text must survive
        // the list being rebuilt.
        form.PortBox()->showPopup();
        form.PortBox()->hidePopup();
        QCOMPARE(form.PortBox()->currentText(), QStringLiteral("/dev/typed"));
        QVERIFY(form.PortBox()->count() >= 8);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(form.PortBox()->itemText(i), QStringLiteral("COM%1").arg(i + 1));
        for (int i = 8; i < form.PortBox()->count(); ++i)
            QVERIFY(form.PortBox()->itemText(i).startsWith(QStringLiteral("/dev/")));
    }

    void onePageTranspondersEditor() {
        MainWindow form;
        // There is one tab, and its widget is the scroll area, not the editor page directly.
        QCOMPARE(form.Pages()->count(), 1);
        // The editor page is shown through a scroll area, for screens too small for it.
        QCOMPARE(form.Pages()->currentWidget(), form.PageScroll());
        QCOMPARE(form.PageScroll()->widget(), form.EditorPage());
        QCOMPARE(form.Pages()->tabText(0), QStringLiteral("Transponder Editor"));
        QCOMPARE(form.ProgressBar()->parentWidget(), form.EditorPage());
        QCOMPARE(form.ChannelGrid()->parentWidget(), form.EditorPage());
    }

    void tabLightsUpUnderTheMouse() {
        MainWindow form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTabBar* bar = form.Pages()->tabBar();
        // 40 pixels right of the tab's bottom-right corner is a point on the bar that lies off the
        // tab, so the first capture shows the tab with no hover.
        const QPoint outside = bar->tabRect(0).bottomRight() + QPoint(40, -2);
        QTest::mouseMove(bar, outside);
        // The hover state follows mouse events delivered asynchronously, so the test polls for up
        // to 2 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!bar->underMouse(), 2000);
        const QImage plain = bar->grab(bar->tabRect(0)).toImage();
        QTest::mouseMove(bar, bar->tabRect(0).center());
        // Success only needs the tab to look different under the mouse. No particular colour is
        // required.
        QTRY_VERIFY_WITH_TIMEOUT(bar->grab(bar->tabRect(0)).toImage() != plain, 2000);
    }

    // The order follows the eye, and goes round: the port box, Connect, UPLOAD, the page's
    // tab, the grid; Shift+Tab the other way.
    void keyboardOrder() {
        MainWindow form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QWidget* tab = form.Pages()->tabBar();
        QWidget* grid = form.ChannelGrid()->SatelliteView();
        // The port box appears at both ends, so the last Tab checks that focus wraps from the grid
        // back to the start.
        const QList<QWidget*> order = {
            form.PortBox(), form.ConnectButton(), form.UploadButton(), tab, grid, form.PortBox()};
        const auto focused = [] {
            QWidget* w = QApplication::focusWidget();
            // The port box's line takes the focus for the box.
            return w && qobject_cast<QComboBox*>(w->parentWidget()) ? w->parentWidget() : w;
        };
        QCOMPARE(focused(), form.PortBox()); // where a keyboard user starts
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(focused(), order[i]);
        }
        // The backward pass starts at the grid, order[size - 2], because focus is on the port box
        // after the wrap. It walks back to the port box at index 0.
        for (qsizetype i = order.size() - 2; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(focused(), order[i]);
        }
    }

    // The bar's maximum is 287 and the percentage is rounded. 144 / 287 is about 50.2 %, shown as
    // "50 %". 286 / 287 is about 99.7 %, shown as "100 %". Positions below 0 become 0 and
    // positions above become 287.
    void setProgressClampsAndShowsPercent_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0 << 0 << "0 %";
        QTest::newRow("half") << 144 << 144 << "50 %";
        QTest::newRow("end of an upload") << 286 << 286 << "100 %";
        QTest::newRow("below") << -5 << 0 << "0 %";
        QTest::newRow("above") << 1000 << 287 << "100 %";
    }
    void setProgressClampsAndShowsPercent() {
        QFETCH(int, position);
        QFETCH(int, shown);
        QFETCH(QString, text);
        MainWindow form;
        QCOMPARE(form.ProgressBar()->text(), QStringLiteral("0 %"));
        form.SetProgress(position);
        QCOMPARE(form.ProgressBar()->value(), shown);
        QCOMPARE(form.ProgressBar()->text(), text);
    }

    void timerBlinksFinish() {
        MainWindow form;
        // Each call flips the label's visibility: the first call shows it, the second hides it
        // again.
        form.OnFinishBlink();
        QVERIFY(!form.FinishLabel()->isHidden());
        form.OnFinishBlink();
        QVERIFY(form.FinishLabel()->isHidden());
        // The timer itself drives it.
        form.FinishBlink()->setInterval(10);
        form.FinishBlink()->start();
        QTRY_VERIFY_WITH_TIMEOUT(!form.FinishLabel()->isHidden(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(form.FinishLabel()->isHidden(), 2000);
    }

    void uploadStopsTheBlinking() {
        MainWindow form;
        form.FinishLabel()->show();
        form.FinishBlink()->start();
        // Without a database the send that follows fails; the blinking stops first.
        vorlek::ui::RunShowingErrors(
            [&] { QTest::mouseClick(form.UploadButton(), Qt::LeftButton); });
        QVERIFY(form.FinishLabel()->isHidden());
        QVERIFY(!form.FinishBlink()->isActive());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
