/*
 * Drives a real grid window through its own Fixture per test, typing and clicking as a user would,
 * and checks when an edited satellite or transponder row reaches the database file. Return only
 * commits the editor's text to the model. The write, counted on f.file->writes, happens when the
 * focused row changes, when focus leaves the grid, or when PostPendingEdits is called. A failed
 * write leaves the row in editing and current, with the typed text kept, and its message lands in
 * App()->errors.
 */
#include "support/GridFixture.h"

using namespace vorlek;
using namespace vorlek::store;
using namespace vorlek::ui;
using namespace grid_test;

// When an edited row is written to the database file, and what a failed write leaves.
class TestGridWriteBack : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function; a fixed default locale keeps typed and compared numbers,
    // such as the symbol rates below, from depending on the machine's settings.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // --- Writing back ---

    void editedRowIsWrittenWhenTheFocusedRowChanges() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        FocusCell(f.tree(), f.sat(0));
        Type("A");
        QVERIFY(f.editing(false, 0)); // the first keystroke
        Type("stra 19.2E");
        Press(Qt::Key_Return);
        QCOMPARE(f.sat(0).data().toString(), QStringLiteral("Astra 19.2E"));
        // Return has put the text into the model, yet nothing is written while the row stays
        // focused.
        QCOMPARE(f.file->writes, 0);
        Click(f.tree(), f.sat(2));
        QVERIFY(App()->errors.isEmpty());
        // Moving to another satellite row writes the edited one exactly once, and the click still
        // moves the current row, as the last check shows.
        QCOMPARE(f.file->writes, 1);
        QCOMPARE(f.storedText("T_SatList", 0, 1), QStringLiteral("Astra 19.2E"));
        QCOMPARE(f.tree()->currentIndex().row(), 2);

        // A transponder row moving to another one is written the same way.
        f.grid->SetExpanded(2, true);
        // Lets the expansion take effect before the transponder table of satellite 2 is fetched.
        Settle();
        QTableView* table = f.tps(2);
        FocusCell(table, table->model()->index(1, kTPDescr));
        Type("Mux 1234567890"); // longer than the field
        Press(Qt::Key_Return);
        QCOMPARE(f.file->writes, 1);
        Click(table, table->model()->index(4, kTPDescr));
        QCOMPARE(f.file->writes, 2);
        // The 14 characters typed are stored as their first 12, and no error is raised for the
        // cut.
        QCOMPARE(f.storedText("T_TPList", 17, kTPDescr), QStringLiteral("Mux 12345678"));
        QVERIFY(App()->errors.isEmpty());
    }

    void unchangedEditWritesNothing() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        FocusCell(f.tree(), f.sat(0));
        Press(Qt::Key_F2);
        Press(Qt::Key_Return);
        Type("Sat1"); // the same text again
        Press(Qt::Key_Return);
        Click(f.tree(), f.sat(3));
        QVERIFY(App()->errors.isEmpty());
        // F2 then Return leaves the text as it was, and retyping the stored name gives equal
        // values, so leaving the row writes nothing.
        QCOMPARE(f.file->writes, 0);
    }

    void leavingTheGridWritesTheOpenEditBeforeTheClickIsHandled() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        // Set from inside the button's clicked handler, these record the file's state at the
        // moment the click is handled.
        int writesSeenByClick = -1;
        QString nameSeenByClick;
        QObject::connect(f.upload, &QPushButton::clicked, [&] {
            writesSeenByClick = f.file->writes;
            nameSeenByClick = f.storedText("T_SatList", 1, 1);
        });
        FocusCell(f.tree(), f.sat(1));
        Type("Hotbird"); // the editor is still open
        QTest::mouseClick(f.upload, Qt::LeftButton);
        QVERIFY(App()->errors.isEmpty());
        // One write already counted inside the handler shows the open edit was written when focus
        // left the grid, before the button acted.
        QCOMPARE(writesSeenByClick, 1);
        QCOMPARE(nameSeenByClick, QStringLiteral("Hotbird"));
    }

    void closingWithAnOpenEditorWritesIt() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(0, true);
        Settle();
        QTableView* table = f.tps(0);
        FocusCell(table, table->model()->index(3, kTPSymbolRate));
        Type("30000");
        // Commits the open editor and writes its row with no change of focus or row.
        f.grid->PostPendingEdits();
        QCOMPARE(f.file->writes, 1);
        QCOMPARE(f.storedNumber(3, kTPSymbolRate), 30000);

        // A refused text is abandoned, not written.
        FocusCell(table, table->model()->index(4, kTPSymbolRate));
        Type("99999");
        f.grid->PostPendingEdits();
        QCOMPARE(f.file->writes, 1);
        // Row 4 keeps its stored 27500 and the write count stays at one, with no error shown.
        QCOMPARE(f.storedNumber(4, kTPSymbolRate), 27500);
        QVERIFY(App()->errors.isEmpty());
    }

    void databaseErrorKeepsTheRowInEditing() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        FocusCell(f.tree(), f.sat(0));
        Type("Eutelsat");
        Press(Qt::Key_Return);
        // Only the next write fails, with this message; it reaches App()->errors with a full stop
        // added.
        f.file->failNextWrite = "Disk or network error";
        Click(f.tree(), f.sat(2));
        QCOMPARE(App()->errors, QStringList{QStringLiteral("Disk or network error.")});
        // After the failure the row is still in editing, the current row has not moved to 2, the
        // model keeps the typed name and no write is counted.
        QVERIFY(f.editing(false, 0));
        QCOMPARE(f.tree()->currentIndex().row(), 0);
        QCOMPARE(f.sat(0).data().toString(), QStringLiteral("Eutelsat"));
        QCOMPARE(f.file->writes, 0);
        App()->errors.clear();
        Settle(); // the user's next action
        // The same click, repeated once the error is cleared, now writes the row once with the
        // kept name.
        Click(f.tree(), f.sat(2));
        QVERIFY(App()->errors.isEmpty());
        QCOMPARE(f.file->writes, 1);
        QCOMPARE(f.storedText("T_SatList", 0, 1), QStringLiteral("Eutelsat"));
    }

    // Each way of leaving a row that cannot be written: one box (a real one,
    // which takes the focus away and gives it back), the row still in
    // editing with the typed name and focused again, nothing else done; then
    // Escape abandons the edit and the grid is as before.
    void rowThatCannotBeWrittenIsOneBoxPerAction_data() {
        // Two kinds of row times five actions give ten rows, named such as "transponder, Tab to
        // UPLOAD".
        QTest::addColumn<bool>("transponder"); // else the satellite's name is edited
        QTest::addColumn<QString>("action");
        for (const bool tp : {false, true}) {
            const char* what = tp ? "transponder" : "satellite";
            for (const char* action : {"Down", "click on a satellite", "click on a transponder",
                                       "click on UPLOAD", "Tab to UPLOAD"})
                QTest::addRow("%s, %s", what, action) << tp << QString(action);
        }
    }
    void rowThatCannotBeWrittenIsOneBoxPerAction() {
        QFETCH(bool, transponder);
        QFETCH(QString, action);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(0, true);
        Settle();
        QTableView* table = f.tps(0);
        int clicks = 0;
        QObject::connect(f.upload, &QPushButton::clicked, [&] { ++clicks; });
        // Every write now fails with the read-only message, and the message box is shown modally
        // so it takes the focus as a real one does.
        f.file->readOnly = true;
        App()->shown.modal = true;

        // The cast gives both branches of the conditional one pointer type.
        QAbstractItemView* view = transponder ? static_cast<QAbstractItemView*>(table) : f.tree();
        const QModelIndex cell = transponder ? table->model()->index(1, kTPDescr) : f.sat(0);
        const QString stored = cell.data().toString();
        FocusCell(view, cell);
        Type("Yeni");
        Press(Qt::Key_Return);
        if (action == "Down") {
            Press(Qt::Key_Down);
        } else if (action == "click on a satellite") {
            Click(f.tree(), f.sat(3));
        } else if (action == "click on a transponder") {
            Click(table, table->model()->index(5, kTPDescr));
        } else if (action == "click on UPLOAD") {
            QTest::mouseClick(f.upload, Qt::LeftButton);
        } else {
            // Moves focus to the button as a Tab would, without any click.
            f.upload->setFocus(Qt::TabFocusReason);
        }
        Settle();

        // Exactly one message, even for actions that both leave the row and press the button.
        QCOMPARE(App()->errors, QStringList{"Cannot update.  Database or object is read-only."});
        const auto editing = [&] {
            // True when the first row in editing is of the kind this data row edits, satellite or
            // transponder.
            return !f.db->List().EditingRows().empty() &&
                   f.db->List().EditingRows().front().transponder == transponder;
        };
        QVERIFY(editing());
        QCOMPARE(cell.data().toString(), QStringLiteral("Yeni"));
        QCOMPARE(Focus(), view);
        QCOMPARE(view->currentIndex().row(), cell.row());
        QCOMPARE(clicks, 0); // an upload would have failed on the same row

        Settle();
        Press(Qt::Key_Escape);
        QVERIFY(!editing());
        QCOMPARE(cell.data().toString(), stored);
        // With the edit abandoned, changing rows and uploading work: the click is handled, the
        // earlier message stays the only one, and nothing was written.
        Click(f.tree(), f.sat(4));
        QTest::mouseClick(f.upload, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QCOMPARE(App()->errors.size(), 1);
        QCOMPARE(f.file->writes, 0);
    }
};

VORLEK_GRID_TEST_MAIN(TestGridWriteBack)
#include "test_grid_writeback.moc"
