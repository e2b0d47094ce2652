/*
 * Drives the channel grid through a Fixture with real keyboard and mouse events and checks the
 * satellite tree, the transponder tables under opened satellites, and keyboard travel between
 * them. It also checks the fixed shape of the list, column widths, colours and fonts. Each test
 * builds a fresh Fixture and waits for its window to be active. It then acts through FocusCell,
 * Press, Type and Settle and checks the views, App()->errors and the fixture file's write counter.
 * Tests that must leave the file alone call PostPendingEdits before counting writes, so an edit
 * held back by the grid would still show up.
 */
#include "ListFrames.h"
#include "support/GridFixture.h"

#include <QFontDatabase>
#include <QFontInfo>

using namespace vorlek;
using namespace vorlek::store;
using namespace vorlek::ui;
using namespace grid_test;

// The satellite list, its embedded transponder tables, their shape and their look.
class TestGridViews : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test, so text read back from cells does not depend on the locale of the
    // machine running the tests.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // --- Expanding and the embedded table ---

    void expandButtonAndDoubleClickToggleTheTransponderTable() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        // The fixture's list always shows 32 satellite rows.
        QCOMPARE(f.tree()->model()->rowCount(), 32);
        QVERIFY(f.tree()->isHeaderHidden());
        QCOMPARE(f.tree()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        // Row 1 is the second satellite, so its transponders are named TP2.1 to TP2.8 while their
        // rows run 0 to 7.
        ClickExpandButton(f.tree(), 1);
        QVERIFY(f.grid->IsExpanded(1));
        QTableView* table = f.tps(1);
        QVERIFY(table);
        QVERIFY(table->isVisible());
        QCOMPARE(table->model()->rowCount(), 8);
        for (int r = 0; r < 8; ++r) {
            QCOMPARE(table->model()->index(r, kTPDescr).data().toString(),
                     QStringLiteral("TP2.%1").arg(r + 1));
        }
        QVERIFY(table->horizontalHeader()->isHidden());
        QVERIFY(table->verticalHeader()->isHidden());
        // Column 0 of the transponder table is hidden; the first visible column is 1.
        QVERIFY(table->isColumnHidden(0));
        QCOMPARE(table->frameWidth(), 1);
        // The table sits under its satellite row and is all visible.
        const QRect satRow = f.tree()->visualRect(f.sat(1));
        QCOMPARE(table->geometry().top(), satRow.bottom() + 1);
        // Eight rows plus 2 pixels for the 1-pixel frame at top and bottom; a smaller table would
        // need to scroll.
        QVERIFY(table->height() >= 8 * table->rowHeight(0) + 2);

        ClickExpandButton(f.tree(), 1);
        QVERIFY(!f.grid->IsExpanded(1));
        QVERIFY(!table->isVisible());

        // A double-click on a satellite row opens it and a second one closes it again, like the
        // expand button.
        QTest::mouseDClick(f.tree()->viewport(), Qt::LeftButton, {},
                           f.tree()->visualRect(f.sat(3)).center());
        QVERIFY(f.grid->IsExpanded(3));
        QTest::mouseDClick(f.tree()->viewport(), Qt::LeftButton, {},
                           f.tree()->visualRect(f.sat(3)).center());
        QVERIFY(!f.grid->IsExpanded(3));
        QVERIFY(App()->errors.isEmpty());
    }

    void arrowKeysMoveBetweenSatellitesAndTheirTransponders() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(1, true);
        Settle();
        QTableView* table = f.tps(1);
        FocusCell(f.tree(), f.sat(0));
        Press(Qt::Key_Down);
        QCOMPARE(f.tree()->currentIndex(), f.sat(1));
        Press(Qt::Key_Down); // into the opened satellite's transponders
        QCOMPARE(Focus(), table);
        QCOMPARE(table->currentIndex().row(), 0);
        // Seven more presses walk rows 1 to 7 and stop on the table's last row.
        for (int i = 0; i < 7; ++i)
            Press(Qt::Key_Down);
        QCOMPARE(table->currentIndex().row(), 7);
        Press(Qt::Key_Down); // out, on to the next satellite
        QCOMPARE(Focus(), f.tree());
        QCOMPARE(f.tree()->currentIndex(), f.sat(2));
        Press(Qt::Key_Up); // back into the last transponder above
        QCOMPARE(Focus(), table);
        QCOMPARE(table->currentIndex().row(), 7);
        // Seven presses climb from row 7 to row 0 and the eighth leaves the table for its
        // satellite row 1.
        for (int i = 0; i < 8; ++i)
            Press(Qt::Key_Up);
        QCOMPARE(Focus(), f.tree());
        QCOMPARE(f.tree()->currentIndex(), f.sat(1));
        QVERIFY(App()->errors.isEmpty());
        // Moving the focus around writes nothing to the file.
        QCOMPARE(f.file->writes, 0);
    }

    // With no editor open, "+" and "-" open and close a satellite, from the main keyboard (where
    // "+" may need Shift) and the keypad alike; they change no name.
    void plusAndMinusOpenAndCloseASatellite_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("open");    // before the key
        QTest::addColumn<bool>("inTable"); // pressed in the opened satellite's table
        QTest::addColumn<bool>("openAfter");
        // Modifiers are stored as int in the data table and turned back into Qt::KeyboardModifiers
        // when pressed.
        const int shift = Qt::ShiftModifier, keypad = Qt::KeypadModifier;
        QTest::newRow("+") << int(Qt::Key_Plus) << 0 << false << false << true;
        QTest::newRow("Shift and +") << int(Qt::Key_Plus) << shift << false << false << true;
        QTest::newRow("keypad +") << int(Qt::Key_Plus) << keypad << false << false << true;
        QTest::newRow("-") << int(Qt::Key_Minus) << 0 << true << false << false;
        QTest::newRow("keypad -") << int(Qt::Key_Minus) << keypad << true << false << false;
        QTest::newRow("+ on an open one") << int(Qt::Key_Plus) << 0 << true << false << true;
        QTest::newRow("- in its table") << int(Qt::Key_Minus) << 0 << true << true << false;
        QTest::newRow("+ in its table") << int(Qt::Key_Plus) << 0 << true << true << true;
    }
    void plusAndMinusOpenAndCloseASatellite() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, open);
        QFETCH(bool, inTable);
        QFETCH(bool, openAfter);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        // The satellite starts open or closed as the data row says; "+" on an open one must keep
        // it open.
        f.grid->SetExpanded(1, open);
        Settle();
        if (inTable)
            FocusCell(f.tps(1), f.tps(1)->model()->index(2, kTPFrequency));
        else
            FocusCell(f.tree(), f.sat(1));
        Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.grid->IsExpanded(1), openAfter);
        QVERIFY(!OpenLineEdit());
        if (inTable && !openAfter) { // closed from inside: the focus is on its satellite
            QCOMPARE(Focus(), f.tree());
            QCOMPARE(f.tree()->currentIndex().row(), 1);
        }
        // Flushing pending edits here means that, had a key started an edit, it would count as a
        // write below.
        f.grid->PostPendingEdits();
        QCOMPARE(f.file->writes, 0);
        // The name still reads Sat2, so the key was not typed into the name.
        QCOMPARE(f.sat(1).data().toString(), QStringLiteral("Sat2"));
        QVERIFY(App()->errors.isEmpty());
    }

    // In an editor "+" is a character; other printable keys still start an edit; Right and Left
    // still move between a table's columns.
    void otherKeysStillEdit() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        FocusCell(f.tree(), f.sat(1));
        Press(Qt::Key_F2);
        QVERIFY(OpenLineEdit());
        // End moves the cursor after "Sat2", so the "+" is appended as a character and the
        // satellite stays closed.
        Press(Qt::Key_End);
        Press(Qt::Key_Plus, Qt::ShiftModifier);
        QCOMPARE(OpenLineEdit()->text(), QStringLiteral("Sat2+"));
        Press(Qt::Key_Escape);
        // With no editor open, a printable key opens one that starts from the typed character
        // instead of the old name.
        Type("x");
        QVERIFY(OpenLineEdit());
        QCOMPARE(OpenLineEdit()->text(), QStringLiteral("x"));
        Press(Qt::Key_Escape);
        f.grid->SetExpanded(1, true);
        Settle();
        QTableView* table = f.tps(1);
        FocusCell(table, table->model()->index(2, kTPFrequency));
        // Left and Right move one column between frequency and description and do not close the
        // satellite.
        Press(Qt::Key_Left);
        QCOMPARE(table->currentIndex(), table->model()->index(2, kTPDescr));
        Press(Qt::Key_Right);
        QCOMPARE(table->currentIndex(), table->model()->index(2, kTPFrequency));
        QVERIFY(f.grid->IsExpanded(1));
        QVERIFY(App()->errors.isEmpty());
    }

    void satelliteWithoutTranspondersStillExpands() {
        MemoryTableFile contents = MemoryTableFile::Channels(3, 8);
        // Drops every transponder row whose first value is 3, which leaves the satellite in tree
        // row 2 with none.
        std::erase_if(contents.tables["T_TPList"].rows,
                      [](const jet::Row& r) { return std::get<std::int64_t>(r.values[0]) == 3; });
        Fixture f(std::move(contents));
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        // The tree still gives that satellite one child row, so it keeps its expand button even
        // though its table will be empty.
        QCOMPARE(f.tree()->model()->rowCount(f.tree()->model()->index(2, 0)), 1);
        ClickExpandButton(f.tree(), 2);
        QVERIFY(f.grid->IsExpanded(2));
        QCOMPARE(f.tps(2)->model()->rowCount(), 0);
    }

    void columnsShareTheWidthAndKeepTheirAlignment() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTreeView* tree = f.tree();
        // The tree's first column width includes its indentation, so the indentation is taken off
        // to get the ID column's own width.
        const int id = tree->columnWidth(0) - tree->indentation();
        const int name = tree->columnWidth(1);
        QCOMPARE(id + name + tree->indentation(), tree->viewport()->width());
        // The ID and name columns share the width about as 24 to 303; the check is
        // cross-multiplied, and the tolerance allows one pixel of rounding in each. For example,
        // id 25 and name 302 give |7575 - 7248| = 327, which is exactly the limit.
        QVERIFY2(qAbs(id * 303 - name * 24) <= 303 + 24,
                 qPrintable(QStringLiteral("%1 %2").arg(id).arg(name)));
        f.grid->SetExpanded(0, true);
        Settle();
        QTableView* table = f.tps(0);
        int sum = 0;
        // Columns 1 to 5 are the visible ones, since column 0 is hidden, and together they must
        // fill the viewport with no gap.
        for (int c = 1; c < 6; ++c)
            sum += table->columnWidth(c);
        QCOMPARE(sum, table->viewport()->width());
        // The description column takes the spare width and is more than four times as wide as the
        // ID column.
        QVERIFY(table->columnWidth(kTPDescr) > table->columnWidth(1) * 4);
        const QAbstractItemModel* m = table->model();
        QCOMPARE(m->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignRight));
        QCOMPARE(m->index(0, kTPFrequency).data(Qt::TextAlignmentRole).toInt() &
                     Qt::AlignHorizontal_Mask,
                 int(Qt::AlignRight));
        QCOMPARE(m->index(0, kTPPolarisation).data(Qt::TextAlignmentRole).toInt() &
                     Qt::AlignHorizontal_Mask,
                 int(Qt::AlignHCenter));
        QCOMPARE(tree->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt() &
                     Qt::AlignHorizontal_Mask,
                 int(Qt::AlignHCenter));
    }

    // The upload reads every slot of the list; the user's row, the opened satellites and a
    // row being typed stay as they are, and nothing is written behind the user's back.
    void anUploadLeavesTheUserWhereTheyAre() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(0, true);
        Settle();
        f.grid->SetExpanded(6, true);
        Settle();
        QTableView* table = f.tps(6);
        FocusCell(table, table->model()->index(2, kTPDescr));
        Type("Yeni");
        // Return takes the typed row without writing it, so the row must still be in editing when
        // the reads are done.
        Press(Qt::Key_Return);
        // Each slot is read as an upload would read it; the checks after Settle show that these
        // reads neither moved the focus nor closed anything.
        for (int slot = 0; slot < kSatSlots; ++slot)
            QVERIFY(SatelliteFrame(f.db->List(), slot));
        for (int slot = 0; slot < kTPSlots; ++slot)
            QVERIFY(TransponderFrame(f.db->List(), slot));
        Settle();
        QCOMPARE(Focus(), table);
        QCOMPARE(table->currentIndex().row(), 2);
        QVERIFY(f.grid->IsExpanded(0));
        QVERIFY(f.grid->IsExpanded(6));
        // The transponder slot is the satellite's row times 8 plus the table row: 6 * 8 + 2 = 50.
        QVERIFY(f.editing(true, 6 * 8 + 2));
        QCOMPARE(f.file->writes, 0);
        QVERIFY(App()->errors.isEmpty());
    }

    // --- The shape of the list ---

    void noKeyAddsOrRemovesRows_data() {
        QTest::addColumn<bool>("inTable");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        for (bool inTable : {false, true}) {
            // Each key runs once with the focus in the satellite tree and once in an opened
            // satellite's table, giving ten rows.
            const char* where = inTable ? "transponders: " : "satellites: ";
            QTest::newRow(QByteArray(where).append("Insert"))
                << inTable << int(Qt::Key_Insert) << 0;
            QTest::newRow(QByteArray(where).append("Delete"))
                << inTable << int(Qt::Key_Delete) << 0;
            QTest::newRow(QByteArray(where).append("Ctrl+Delete"))
                << inTable << int(Qt::Key_Delete) << int(Qt::ControlModifier);
            QTest::newRow(QByteArray(where).append("Down at the last row"))
                << inTable << int(Qt::Key_Down) << 0;
            QTest::newRow(QByteArray(where).append("Ctrl+Down at the last row"))
                << inTable << int(Qt::Key_Down) << int(Qt::ControlModifier);
        }
    }
    void noKeyAddsOrRemovesRows() {
        QFETCH(bool, inTable);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        if (inTable) {
            // Satellite 31 and its transponder row 7 are the last rows, so Down there would be the
            // place to append a row.
            f.grid->SetExpanded(31, true);
            Settle();
            FocusCell(f.tps(31), f.tps(31)->model()->index(7, kTPDescr));
        } else {
            FocusCell(f.tree(), f.sat(31));
        }
        // Three presses, so a key that works only on a repeat would also be caught.
        for (int i = 0; i < 3; ++i)
            Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.tree()->model()->rowCount(), 32);
        if (inTable)
            QCOMPARE(f.tps(31)->model()->rowCount(), 8);
        f.grid->PostPendingEdits();
        QCOMPARE(f.file->writes, 0);
        QCOMPARE(f.storedText("T_SatList", 31, 1), QStringLiteral("Sat32"));
        // Slot 255 is the last transponder slot, 31 * 8 + 7, so the last satellite's last
        // transponder must keep its name.
        QCOMPARE(f.storedText("T_TPList", 255, kTPDescr), QStringLiteral("TP32.8"));
    }

    void idColumnsCannotBeEdited() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(0, true);
        Settle();
        for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(f.tree()),
                                        static_cast<QAbstractItemView*>(f.tps(0))}) {
            // The ID is column 0 in the tree and column 1 in the transponder table.
            const QModelIndex id = view->model()->index(0, view == f.tree() ? 0 : 1);
            QVERIFY(!(view->model()->flags(id) & Qt::ItemIsEditable));
            FocusCell(view, id);
            // A digit must neither open an editor nor jump to a row by keyboard search, and F2
            // must not open one either.
            Type("9");
            Press(Qt::Key_F2);
            QCOMPARE(Focus(), view);
            QCOMPARE(view->currentIndex(), id); // no search for a row starting with 9
        }
        f.grid->PostPendingEdits();
        QCOMPARE(f.file->writes, 0);
    }

    void missingDatabaseLeavesTheGridEmpty() {
        // The store factory throws, so opening the document fails the way a missing file would.
        ChannelDocument db(
            [](const std::string&,
               const jet::WarningHandler&) -> std::unique_ptr<channels::ChannelStore> {
                throw jet::JetError("Could not find file '/opt/vorlek/VorlekII.mdb'.");
            });
        QWidget window;
        auto* grid = new ChannelGrid(db, &window);
        grid->setGeometry(8, 40, 481, 585);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The failure reaches the caller of Open, and the grid shows no rows at all.
        QVERIFY_THROWS_EXCEPTION(jet::JetError, db.Open("/opt/vorlek/VorlekII.mdb"));
        QCOMPARE(grid->SatelliteView()->model()->rowCount(), 0);
        // Keys pressed on the empty view with no current cell must not raise an error.
        FocusCell(grid->SatelliteView(), {});
        Type("a");
        Press(Qt::Key_Down);
        grid->PostPendingEdits();
        QVERIFY(App()->errors.isEmpty());
    }

    // --- Colours ---

    void rowsAreDrawnInTheirStyles() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(1, true);
        Settle();
        QTableView* table = f.tps(1);
        // The grid is grabbed once and every check samples that one image.
        const QImage image = f.grid->grab().toImage();
        // Samples a pixel `fromRight` pixels left of the cell's right edge, on its middle line,
        // where background and not text is expected; the point is scaled by the device pixel ratio
        // because the image may have more pixels than logical coordinates.
        auto at = [&](QAbstractItemView* view, const QModelIndex& index, int fromRight) {
            const QRect r = view->visualRect(index);
            const QPoint p =
                view->viewport()->mapTo(f.grid, QPoint(r.right() - fromRight, r.center().y()));
            return QColor(image.pixel(p * image.devicePixelRatio()));
        };
        // Rows 0 and 2 share one background and row 1 another, so satellite rows alternate.
        QCOMPARE(at(f.tree(), f.sat(0), 10), QColor(223, 255, 223));
        QCOMPARE(at(f.tree(), f.sat(1), 10), QColor(255, 255, 215));
        QCOMPARE(at(f.tree(), f.sat(2), 10), QColor(223, 255, 223));
        // Frequency and symbol rate cells share a tinted background, while the description cell is
        // white.
        QCOMPARE(at(table, table->model()->index(0, kTPFrequency), 100), QColor(236, 236, 255));
        QCOMPARE(at(table, table->model()->index(5, kTPSymbolRate), 90), QColor(236, 236, 255));
        QCOMPARE(at(table, table->model()->index(2, kTPDescr), 5), QColor(Qt::white));
        // The ID cells hold red text.
        const QRect id = f.tree()->visualRect(f.sat(5, 0));
        bool red = false;
        for (int x = id.left(); x <= id.right(); ++x) {
            for (int y = id.top(); y <= id.bottom(); ++y) {
                const QColor c(image.pixel(f.tree()->viewport()->mapTo(f.grid, QPoint(x, y))));
                // Counts a pixel as red when it is strongly red with little green and blue, so the
                // antialiased edges of the text also count.
                red = red || (c.red() > 200 && c.green() < 80 && c.blue() < 80);
            }
        }
        QVERIFY(red);
        // The embedded table's 1-pixel frame.
        const QPoint left = table->mapTo(f.grid, QPoint(0, table->height() / 2));
        QCOMPARE(QColor(image.pixel(left)), QColor(127, 157, 185));
        QCOMPARE(QColor(image.pixel(left + QPoint(1, 0))), QColor(236, 236, 255));
    }

    void fontsAreVerdanaOrTheClosestSans() {
        Fixture f;
        // Satellite rows are drawn bold at 11 pixels.
        const QFont satFont = f.sat(0).data(Qt::FontRole).value<QFont>();
        QVERIFY(satFont.bold());
        QCOMPARE(satFont.pixelSize(), 11);
        const QString family = QFontInfo(satFont).family();
        // Where Verdana is installed the font must resolve to it or DejaVu Sans; without Verdana,
        // any family passes.
        QVERIFY2(family == "Verdana" || family == "DejaVu Sans" ||
                     !QFontDatabase::families().contains("Verdana"),
                 qPrintable(family));
        QVERIFY(!f.grid->transponderRow.Font->bold());
        QCOMPARE(f.grid->satelliteLevel.Caption, QStringLiteral("Uydu Listesi"));
        QCOMPARE(f.grid->transponderLevel.Caption, QStringLiteral("TP Listesi"));
        QCOMPARE(f.grid->transponderLevel.Parent, &f.grid->satelliteLevel);
    }

    void screenshot() {
        // Skipped unless the environment variable names the file to save the picture to.
        if (qEnvironmentVariableIsEmpty("VORLEK_GRID_SHOT"))
            QSKIP("set VORLEK_GRID_SHOT to a file name to save a picture of the grid");
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(1, true);
        Settle();
        FocusCell(f.tps(1), f.tps(1)->model()->index(2, kTPDescr));
        Settle();
        QVERIFY(f.grid->grab().save(qEnvironmentVariable("VORLEK_GRID_SHOT")));
    }
};

VORLEK_GRID_TEST_MAIN(TestGridViews)
#include "test_grid_views.moc"
