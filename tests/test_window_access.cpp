// The window for every user: on any screen, with the keyboard alone, through a screen reader.
#include "Announce.h"
#include "Application.h"
#include "MainWindow.h"
#include "WindowPlacement.h"
#include "support/ChannelFiles.h"
#include "support/ShownErrors.h"
#include "support/UserInput.h"
#include "support/WindowTests.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

using namespace user_input;
using vorlek::ui::WindowPlacement;

namespace {

// Column indexes in a transponder table's view. They match the T_TPList field positions, which the
// editor case relies on when it reads rows back.
constexpr int kName = 2, kFrequency = 3, kSymbolRate = 5;

// The widget the user sees focused: the port box's line counts as the box.
QWidget* Focused() {
    // Maps the editable line edit back to its combo box, so the result can be compared with
    // PortBox().
    QWidget* w = Focus();
    return w && qobject_cast<QComboBox*>(w->parentWidget()) ? w->parentWidget() : w;
}

QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// Every announcement made while it lives.
struct Announcements {
    // One record per event, in the order they arrive.
    struct Heard {
        QObject* object;
        QAccessible::Event type;
        QString value; // the object's value text when it was told
    };
    QList<Heard> heard;
    // The observer captures this, so the destructor has to clear it before heard goes away.
    Announcements() {
        vorlek::ui::SetAnnouncementObserver([this](const QAccessibleEvent& e) {
            QAccessibleInterface* iface = Accessible(e.object());
            // An object without an accessible interface is recorded with an empty value.
            heard.push_back({e.object(), e.type(), iface ? iface->text(QAccessible::Value) : ""});
        });
    }
    // An empty function means later events no longer call into a destroyed object.
    ~Announcements() { vorlek::ui::SetAnnouncementObserver({}); }
    // Keeps the matching values in order, so a test can check both how often something was told
    // and what was told.
    QStringList ValuesOf(QObject* object, QAccessible::Event type) const {
        QStringList values;
        for (const Heard& h : heard) {
            if (h.object == object && h.type == type)
                values << h.value;
        }
        return values;
    }
};

// The window over a copy of the default list, shown and active.
struct Window {
    // Members are built in declaration order. dir must exist before CreateChannelFile puts the
    // file in it, and the form opens db, so it is built last and destroyed first, before the
    // folder is removed.
    QTemporaryDir dir;
    QString db = testing::CreateChannelFile(dir.path());
    // Records the errors the window shows; a test checks that texts is still empty after a key.
    ShownErrors shown;
    std::unique_ptr<MainWindow> form = std::make_unique<MainWindow>(nullptr, db);

    // Returns false if the window never becomes active, so a test fails before sending keys to an
    // inactive window.
    bool Show() {
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }
    QTreeView* Satellites() const { return form->ChannelGrid()->SatelliteView(); }
    // Expanding the satellite's record creates its transponder table; Settle lets the view appear
    // before it is fetched.
    QTableView* Transponders(int satRecord) {
        form->ChannelGrid()->SetExpanded(satRecord, true);
        Settle();
        return form->ChannelGrid()->TransponderView(satRecord);
    }
};

} // namespace

class TestWindowAccess : public QObject {
    Q_OBJECT
private slots:
    // Cell texts depend on the default locale; the grid test expects a ',' in the frequency, which
    // this fixed locale gives.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // --- Any screen ---

    void placementOnAnyScreen_data() {
        QTest::addColumn<QRect>("available"); // device pixels
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("placed"); // the frame's corner, the client area's size
        // The designed frame corner and client size, kept wherever the logical area holds them.
        const QRect designed(371, 182, 505, 713);
        QTest::newRow("full HD") << QRect(0, 0, 1920, 1040) << 1.0 << designed;
        QTest::newRow("1280x1024") << QRect(0, 0, 1280, 1024) << 1.0 << designed;
        QTest::newRow("4K at 200 %") << QRect(0, 0, 3840, 2120) << 2.0 << designed;
        QTest::newRow("panel on the left") << QRect(64, 0, 1216, 1024) << 1.0 << designed;
        // 853 x 682 logical: moved left and up, and shorter.
        QTest::newRow("1280x1024 at 150 %")
            << QRect(0, 0, 1280, 1024) << 1.5 << QRect(340, 0, 505, 648);
        // The 713 height fits in 768 but the frame does not at y 182, so the window moves up to
        // 21: 21 + 713 + 34 = 768.
        QTest::newRow("1366x768, size fits, place does not")
            << QRect(0, 0, 1366, 768) << 1.0 << QRect(371, 21, 505, 713);
        // With 728 pixels high, the client area gets 728 − 34 = 694.
        QTest::newRow("1366x768 with a panel")
            << QRect(0, 0, 1366, 728) << 1.0 << QRect(371, 0, 505, 694);
        // 768 / 1.25 = 614.4 logical pixels; less the frame's 34, that leaves 580.
        QTest::newRow("1366x768 at 125 %")
            << QRect(0, 0, 1366, 768) << 1.25 << QRect(371, 0, 505, 580);
        // 1280 / 1.75 ≈ 731 logical pixels wide, so x = 731 − 505 − 8 = 218; 1024 / 1.75 ≈ 585
        // high, less 34, gives 551.
        QTest::newRow("1280x1024 at 175 %")
            << QRect(0, 0, 1280, 1024) << 1.75 << QRect(218, 0, 505, 551);
        // The corner takes y 200, where the area starts below the panel.
        QTest::newRow("panel at the top")
            << QRect(0, 200, 1280, 824) << 1.0 << QRect(371, 200, 505, 713);
        // x follows the second screen's left edge; y stays at 182.
        QTest::newRow("a second screen to the right")
            << QRect(1920, 0, 1280, 1024) << 1.0 << QRect(1920, 182, 505, 713);
        // 400 × 300 logical pixels: the window shrinks both ways, 392 + 8 = 400 and 266 + 34 =
        // 300.
        QTest::newRow("800x600 at 200 %") << QRect(0, 0, 800, 600) << 2.0 << QRect(0, 0, 392, 266);
        // An empty area still gives a 1 × 1 window, and the containment check below is skipped.
        QTest::newRow("no room at all") << QRect(0, 0, 0, 0) << 1.0 << QRect(0, 0, 1, 1);
        // Scale 0 would divide by zero below; it gives the same placement as 1.0.
        QTest::newRow("a scale of 0 taken as 1") << QRect(0, 0, 1280, 1024) << 0.0 << designed;
    }
    void placementOnAnyScreen() {
        QFETCH(QRect, available);
        QFETCH(double, scale);
        QFETCH(QRect, placed);
        const WindowPlacement p = vorlek::ui::PlaceWindow(
            {available.x(), available.y(), available.width(), available.height()}, scale);
        QCOMPARE(QRect(p.x, p.y, p.width, p.height), placed);
        // Shrunk() must be true exactly when the size differs from the designed 505 × 713.
        QCOMPARE(p.Shrunk(), placed.size() != QSize(505, 713));
        // Never off the screen, frame and all, where the screen has room for a window at all.
        const double s = scale > 0 ? scale : 1.0;
        const QRectF area(available.x() / s, available.y() / s, available.width() / s,
                          available.height() / s);
        // The test counts the frame as 8 pixels wider and 34 taller than the client area, with the
        // frame's corner at p.x, p.y.
        const QRectF frame(p.x, p.y, p.width + 8, p.height + 34);
        // The check runs only where the area can hold the frame; cases such as "no room at all"
        // skip it.
        if (area.width() >= frame.width() && area.height() >= frame.height())
            QVERIFY2(area.contains(frame), qPrintable(QString("%1,%2 %3x%4")
                                                          .arg(frame.x())
                                                          .arg(frame.y())
                                                          .arg(frame.width())
                                                          .arg(frame.height())));
    }

    // Designed: every part where it was designed, nothing scrolls. Shorter: the grid is shorter
    // and scrolls its own rows. Shorter still: the page scrolls.
    void thePageScrollsOnlyWhereTheWindowIsTooSmall() {
        Window w;
        QVERIFY(w.Show());
        MainWindow& form = *w.form;
        // With no area given, the window takes its designed size and layout.
        form.Place({});
        Settle();
        QCOMPARE(form.size(), QSize(505, 713));
        // These exact child rectangles at the designed size are the layout that any change must
        // keep.
        QCOMPARE(form.ChannelGrid()->geometry(), QRect(8, 40, 481, 585));
        QCOMPARE(form.ProgressBar()->geometry(), QRect(8, 8, 481, 21));
        QCOMPARE(form.UploadButton()->geometry(), QRect(344, 0, 145, 33));
        QVERIFY(!form.PageScroll()->verticalScrollBar()->isVisible());
        QVERIFY(!form.PageScroll()->horizontalScrollBar()->isVisible());

        // At 560 high the grid gets shorter than its designed 585 but stays wholly inside the
        // page's viewport, so the page itself does not scroll.
        form.Place({0, 0, 505, 560});
        Settle();
        QCOMPARE(form.size(), QSize(505, 560));
        QVERIFY(form.ChannelGrid()->height() < 585);
        QVERIFY(!form.PageScroll()->verticalScrollBar()->isVisible());
        const QRect gridOnPage(
            form.ChannelGrid()->mapTo(form.PageScroll()->viewport(), QPoint(0, 0)),
            form.ChannelGrid()->size());
        QVERIFY(form.PageScroll()->viewport()->rect().contains(gridOnPage));

        // 400 × 250 is too small for the layout: both page scroll bars appear, and the grid keeps
        // at least 150 pixels.
        form.Place({0, 0, 400, 250});
        Settle();
        QVERIFY(form.PageScroll()->verticalScrollBar()->isVisible());
        QVERIFY(form.PageScroll()->horizontalScrollBar()->isVisible());
        QVERIFY(form.ChannelGrid()->height() >= 150);
        // UPLOAD stays whole, clear of Connect.
        QVERIFY(form.rect().contains(form.UploadButton()->geometry()));
        QVERIFY(!form.UploadButton()->geometry().intersects(form.ConnectButton()->geometry()));
    }

    // --- The keyboard alone ---

    // The first control shows the focus before any key is pressed.
    void theFocusShowsFromTheStart() {
        Window w;
        QVERIFY(w.Show());
        QCOMPARE(Focused(), w.form->PortBox());
        // The attribute makes widgets draw the focus as they would after a keyboard change, so it
        // shows before any key is pressed.
        QVERIFY(w.form->testAttribute(Qt::WA_KeyboardFocusChange));
        // Grabs the button before and after it takes the focus; the images must differ, which
        // proves the focus frame is drawn.
        const QImage plain = w.form->ConnectButton()->grab().toImage();
        w.form->ConnectButton()->setFocus(Qt::OtherFocusReason);
        QVERIFY(w.form->ConnectButton()->grab().toImage() != plain);
    }

    void theGridIsNoTrap_data() {
        QTest::addColumn<QString>("from"); // "satellite", "transponder", "editor"
        QTest::addColumn<int>("row");      // of the transponder table
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("forward"); // to the port box, else to the page's tab
        // Modifiers are stored as int and turned back into KeyboardModifiers when the key is sent.
        const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        QTest::newRow("Ctrl+Tab from a transponder")
            << "transponder" << 3 << kFrequency << int(Qt::Key_Tab) << ctrl << true;
        QTest::newRow("Ctrl+Shift+Tab from a transponder")
            << "transponder" << 3 << kFrequency << int(Qt::Key_Backtab) << (ctrl | shift) << false;
        QTest::newRow("Ctrl+Tab from a satellite")
            << "satellite" << 0 << 1 << int(Qt::Key_Tab) << ctrl << true;
        QTest::newRow("Tab from a satellite")
            << "satellite" << 0 << 1 << int(Qt::Key_Tab) << 0 << true;
        QTest::newRow("Ctrl+Tab from an open editor")
            << "editor" << 3 << kName << int(Qt::Key_Tab) << ctrl << true;
        // Row 7 is the last transponder row and kSymbolRate its last cell, so Tab leaves forward
        // to the port box.
        QTest::newRow("Tab after the last cell")
            << "transponder" << 7 << kSymbolRate << int(Qt::Key_Tab) << 0 << true;
        // Row 0, column 1 is the first cell, so Shift+Tab goes back to the page's tab.
        QTest::newRow("Shift+Tab before the first cell")
            << "transponder" << 0 << 1 << int(Qt::Key_Backtab) << shift << false;
        QTest::newRow("Tab in the last cell's editor")
            << "editor" << 7 << kSymbolRate << int(Qt::Key_Tab) << 0 << true;
    }
    void theGridIsNoTrap() {
        QFETCH(QString, from);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, forward);
        Window w;
        QVERIFY(w.Show());
        MainWindow& form = *w.form;
        if (from == "satellite") {
            // Satellite rows focus the tree; the others focus a cell in satellite 1's transponder
            // table.
            FocusCell(w.Satellites(), w.Satellites()->model()->index(row, column));
        } else {
            QTableView* table = w.Transponders(0);
            FocusCell(table, table->model()->index(row, column));
        }
        const int record = row; // satellite 1's transponders are the first records
        if (from == "editor") {
            // F2 opens the cell's editor, and the text is typed before the key that leaves.
            Press(Qt::Key_F2);
            QVERIFY(OpenLineEdit());
            // The typed text suits the column: a name, or 30000, a symbol rate within 2000–45000.
            OpenLineEdit()->setText(column == kName ? "Typed" : "30000");
        }
        // Sent to whatever holds the focus: the open editor, when there is one.
        QTest::keyClick(Focus(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Focused(), forward ? static_cast<QWidget*>(form.PortBox())
                                    : static_cast<QWidget*>(form.Pages()->tabBar()));
        // Leaving the grid must not show any error.
        QVERIFY(w.shown.texts.isEmpty());
        if (from == "editor") {
            // Leaving the grid wrote the edit.
            auto file = vorlek::jet::Database::Open(w.db.toStdString());
            // The file is opened after the key, so the value read back is what leaving the grid
            // wrote.
            const auto rows = file->ReadRows(file->Table("T_TPList"));
            const vorlek::jet::Value want = column == kName
                                                ? vorlek::jet::Value(std::u16string(u"Typed"))
                                                : vorlek::jet::Value(std::int64_t{30000});
            QCOMPARE(
                rows[static_cast<std::size_t>(record)].values[static_cast<std::size_t>(column)],
                want);
        }
    }

    // Tab goes from cell to cell, then on: never round the same table again.
    void tabWalksTheCellsThenLeaves() {
        Window w;
        QVERIFY(w.Show());
        QTableView* table = w.Transponders(0);
        // Starts in the Name cell, the first of the five cells that Tab visits in each row.
        FocusCell(table, table->model()->index(0, kName));
        Press(Qt::Key_Tab);
        QCOMPARE(table->currentIndex(), table->model()->index(0, kFrequency));
        int presses = 1;
        // The cap of 45 stops the loop if the focus never leaves the table; the checks that follow
        // then fail.
        while (Focus() == table && presses < 45) {
            Press(Qt::Key_Tab);
            ++presses;
        }
        QCOMPARE(Focused(), w.form->PortBox());
        QCOMPARE(presses, 39); // 5 cells in each of 8 rows, from the second cell of the first
    }

    // --- A screen reader ---

    void everyControlHasAName() {
        Window w;
        QVERIFY(w.Show());
        MainWindow& form = *w.form;
        QAccessibleInterface* port = Accessible(form.PortBox());
        QCOMPARE(port->text(QAccessible::Name), QStringLiteral("Port"));
        // The shown value is COM1 while the description names the device path; editing the box's
        // text updates the description.
        QCOMPARE(port->text(QAccessible::Value), QStringLiteral("COM1"));
        QCOMPARE(port->text(QAccessible::Description), QStringLiteral("Serial device /dev/ttyS0"));
        form.PortBox()->setEditText(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(port->text(QAccessible::Description),
                 QStringLiteral("Serial device /dev/ttyUSB0"));

        QAccessibleInterface* connect = Accessible(form.ConnectButton());
        QCOMPARE(connect->text(QAccessible::Name), QStringLiteral("Connect"));
        QCOMPARE(connect->text(QAccessible::Description), QStringLiteral("Not connected"));
        // A path in the temporary folder where no file exists, so connecting fails and the
        // description takes the reason after "Not connected: ", the same text as the tooltip.
        form.PortBox()->setEditText(w.dir.filePath("no-such-port"));
        form.OnConnectClicked();
        QVERIFY2(connect->text(QAccessible::Description).startsWith("Not connected: "),
                 qPrintable(connect->text(QAccessible::Description)));
        QCOMPARE(connect->text(QAccessible::Description), form.ConnectButton()->toolTip());

        QAccessibleInterface* upload = Accessible(form.UploadButton());
        QCOMPARE(upload->text(QAccessible::Name), QStringLiteral("UPLOAD"));
        QVERIFY(!upload->text(QAccessible::Description).isEmpty());

        QAccessibleInterface* bar = Accessible(form.ProgressBar());
        QCOMPARE(bar->role(), QAccessible::ProgressBar);
        QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Upload progress"));
        QCOMPARE(bar->text(QAccessible::Value), QStringLiteral("0 %"));
        QVERIFY(bar->valueInterface());
        // The bar runs from 0 to 287; its value text is a percentage of that.
        QCOMPARE(bar->valueInterface()->maximumValue().toInt(), 287);

        QCOMPARE(Accessible(form.FinishLabel())->text(QAccessible::Name), QStringLiteral("FINISH"));
        // Child 0 of the tab bar is the first page's tab.
        QCOMPARE(Accessible(form.Pages()->tabBar())->child(0)->text(QAccessible::Name),
                 QStringLiteral("Transponder Editor"));
    }

    // The grid and its columns by name, each cell by what it shows, with its unit.
    void theGridReadsAsItShows() {
        Window w;
        QVERIFY(w.Show());
        QAccessibleInterface* grid = Accessible(w.Satellites());
        QCOMPARE(grid->text(QAccessible::Name), QStringLiteral("Channel list"));
        QAccessibleTableInterface* satellites = grid->tableInterface();
        QVERIFY(satellites);
        QCOMPARE(satellites->columnDescription(0), QStringLiteral("No"));
        QCOMPARE(satellites->columnDescription(1), QStringLiteral("Satellite"));
        // A satellite cell is read out with the same text the model shows.
        QCOMPARE(satellites->cellAt(0, 1)->text(QAccessible::Name),
                 w.Satellites()->model()->index(0, 1).data().toString());

        QTableView* table = w.Transponders(0);
        QAccessibleInterface* tps = Accessible(table);
        QCOMPARE(tps->text(QAccessible::Name), QStringLiteral("Transponders of satellite 1"));
        QStringList columns;
        // Starts at column 1, so column 0 is not among the compared headings.
        for (int c = 1; c < tps->tableInterface()->columnCount(); ++c)
            columns << tps->tableInterface()->columnDescription(c);
        QCOMPARE(columns, QStringList({"No", "Name", "Frequency", "Polarisation", "Symbol rate"}));
        const QString frequency =
            tps->tableInterface()->cellAt(0, kFrequency)->text(QAccessible::Name);
        QCOMPARE(frequency, table->model()->index(0, kFrequency).data().toString());
        // The unit is part of the cell text: " MHz" after a frequency that holds the ',' separator
        // of the locale set in init, and " KB" after the symbol rate.
        QVERIFY2(frequency.endsWith(" MHz") && frequency.contains(','), qPrintable(frequency));
        QVERIFY(
            tps->tableInterface()->cellAt(0, kSymbolRate)->text(QAccessible::Name).endsWith(" KB"));
    }

    // The bar's value and its words are told as they change; "FINISH" once, when it appears.
    void progressAndFinishAreAnnounced() {
        Window w;
        QVERIFY(w.Show());
        MainWindow& form = *w.form;
        // Made after the window is shown, so only announcements from here on are recorded.
        Announcements told;
        // 144 of the maximum 287 is 50.17 %, so the bar is told as "50 %".
        form.SetProgress(144);
        QTRY_COMPARE(told.ValuesOf(form.ProgressBar(), QAccessible::ValueChanged),
                     QStringList{"50 %"}); // the value and its text, told once
        QCOMPARE(Accessible(form.ProgressBar())->valueInterface()->currentValue().toInt(), 144);

        // Cleared so the finish checks count only the alerts that follow.
        told.heard.clear();
        const QByteArray lastAcknowledgement("\xFA\x21\x19\xF0\xC8", 5);
        // The bytes are handed to the upload as if they had been received; after them the finish
        // label must be visible.
        form.Upload().Receive(lastAcknowledgement);
        QVERIFY(form.FinishLabel()->isVisible());
        QCOMPARE(told.ValuesOf(form.FinishLabel(), QAccessible::Alert).size(), 1);
        // The label blinks; 700 ms covers two blinks, and a blink must not repeat the alert.
        QTest::qWait(700); // two blinks: nothing more is said
        QCOMPARE(told.ValuesOf(form.FinishLabel(), QAccessible::Alert).size(), 1);
    }
};

int main(int argc, char** argv) {
    // The application object is made before any widget exists, as Qt requires; ExecWindowTests
    // then runs the test's slots.
    VorlekApplication app(argc, argv);
    TestWindowAccess test;
    return ExecWindowTests(test, argc, argv);
}
#include "test_window_access.moc"
