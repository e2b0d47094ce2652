/*
 * Drives the grid's number and polarisation cell editors with simulated keys and clicks, then
 * checks the shown text, the model's edit-role value, the errors gathered by App(), the beep count
 * and what the in-memory table file recorded. Each test builds a Fixture, sometimes from a changed
 * MemoryTableFile::Channels, waits for its window and expands satellite 0 so that its transponder
 * table f.tps(0) exists. It calls Settle before touching any cell. An accepted edit is held in the
 * list's editing rows and written only when the focus leaves the row, so the tests count
 * f.file->writes after pressing Down or clicking elsewhere.
 */
#include "support/GridFixture.h"

using namespace vorlek;
using namespace vorlek::store;
using namespace vorlek::ui;
using namespace grid_test;

// The number and polarisation editors: what they show, accept, refuse and store.
class TestGridEditors : public QObject {
    Q_OBJECT
private slots:
    // The default locale is reset before every test because some tests switch to Turkish, and both
    // display and type-ahead follow the default locale.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // --- Number editors ---

    void numberCellsShowGroupedValuesWithTheirUnit() {
        MemoryTableFile contents = MemoryTableFile::Channels(2, 8);
        // A null value in row 1's frequency; the check below shows that it is displayed as "0
        // MHz", not as an empty cell.
        contents.tables["T_TPList"].rows[1].values[kTPFrequency] = jet::Value();
        Fixture f(std::move(contents));
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(0, true);
        Settle();
        const QAbstractItemModel* m = f.tps(0)->model();
        QCOMPARE(m->index(0, kTPFrequency).data().toString(), QStringLiteral("10,711 MHz"));
        QCOMPARE(m->index(1, kTPFrequency).data().toString(), QStringLiteral("0 MHz"));
        QCOMPARE(m->index(0, kTPSymbolRate).data().toString(), QStringLiteral("27,500 KB"));
        // The locale is switched after the model already exists, and the same index then shows "."
        // grouping, so the formatting is applied each time the cell is read.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        QCOMPARE(m->index(0, kTPFrequency).data().toString(), QStringLiteral("10.711 MHz"));

        // While editing: the frequency keeps its separators, the symbol rate does not.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QTableView* table = f.tps(0);
        // F2 opens the editor on the focused cell. The frequency editor keeps its grouping and is
        // left-aligned, while the symbol rate editor below shows the bare digits.
        FocusCell(table, m->index(0, kTPFrequency));
        Press(Qt::Key_F2);
        QVERIFY(OpenLineEdit());
        QCOMPARE(OpenLineEdit()->text(), QStringLiteral("10,711"));
        QCOMPARE(OpenLineEdit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        Press(Qt::Key_Escape);
        FocusCell(table, m->index(0, kTPSymbolRate));
        Press(Qt::Key_F2);
        QCOMPARE(OpenLineEdit()->text(), QStringLiteral("27500"));
        Press(Qt::Key_Escape);
        // The locale is back to English here, so later tests in this object start from the same
        // state as init gives them.
        QVERIFY(App()->errors.isEmpty());
    }

    // The pairs of rows mark the accepted bounds: frequency 10700 to 12750 and symbol rate 2000 to
    // 45000, with each end accepted and one past it refused. A stored value of -1 means the text
    // is refused.
    void numberEditorChecksTheBoundsOfChangedText_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed"); // empty: the text is cleared
        QTest::addColumn<int>("stored");    // -1: refused
        QTest::newRow("frequency 10699") << kTPFrequency << "10699" << -1;
        QTest::newRow("frequency 12751") << kTPFrequency << "12751" << -1;
        QTest::newRow("frequency 10700") << kTPFrequency << "10700" << 10700;
        QTest::newRow("frequency 12750") << kTPFrequency << "12750" << 12750;
        QTest::newRow("frequency with separator") << kTPFrequency << "11,250" << 11250;
        // "11e3" is read as an exponent and stored as 11000, which lies within the frequency
        // bounds.
        QTest::newRow("frequency exponent") << kTPFrequency << "11e3" << 11000;
        QTest::newRow("frequency cleared") << kTPFrequency << "" << -1;
        QTest::newRow("frequency only a sign") << kTPFrequency << "-" << -1;
        QTest::newRow("symbol rate 1999") << kTPSymbolRate << "1999" << -1;
        QTest::newRow("symbol rate 45001") << kTPSymbolRate << "45001" << -1;
        QTest::newRow("symbol rate 2000") << kTPSymbolRate << "2000" << 2000;
        QTest::newRow("symbol rate 45000") << kTPSymbolRate << "45000" << 45000;
        QTest::newRow("symbol rate comma is decimal") << kTPSymbolRate << "2,5" << -1;
        QTest::newRow("symbol rate cleared") << kTPSymbolRate << "" << -1;
    }
    void numberEditorChecksTheBoundsOfChangedText() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(0, true);
        Settle();
        QTableView* table = f.tps(0);
        const QModelIndex cell = table->model()->index(0, column);
        // The file's value is taken before editing, so that a refused edit can be shown to leave
        // both the model and the file unchanged.
        const qint64 before = f.storedNumber(0, column);
        FocusCell(table, cell);
        // An empty row means the text is cleared: F2 opens the editor and Backspace removes its
        // text, which is then refused like any out-of-bounds value.
        if (typed.isEmpty()) {
            Press(Qt::Key_F2);
            Press(Qt::Key_Backspace);
        } else if (typed.startsWith('-')) {
            // Without an editor "-" closes the satellite; after F2 it is typed.
            Press(Qt::Key_F2);
            // Ctrl+A selects the existing text, so the typed sign replaces it instead of being
            // appended to the digits.
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(typed);
        } else {
            // Typing a digit on a focused cell opens the editor with that digit, which is why no
            // F2 is pressed here.
            Type(typed);
        }
        QLineEdit* editor = OpenLineEdit();
        QVERIFY(editor);
        // Return commits the text. A refused value raises "Value out of bounds." and leaves the
        // same editor open with all of its text selected.
        Press(Qt::Key_Return);
        if (stored < 0) {
            QCOMPARE(App()->errors, QStringList{QStringLiteral("Value out of bounds.")});
            QCOMPARE(OpenLineEdit(), editor); // still open, text selected
            QCOMPARE(editor->selectedText(), editor->text());
            // Moving to another row is refused the same way.
            App()->errors.clear();
            // Down, with refused text still in the editor, is refused with the same error, and the
            // current row stays 0.
            Press(Qt::Key_Down);
            QCOMPARE(App()->errors, QStringList{QStringLiteral("Value out of bounds.")});
            QCOMPARE(table->currentIndex().row(), 0);
            App()->errors.clear();
            // Escape drops the refused text, returns the focus to the table and leaves the value
            // that was there before.
            Press(Qt::Key_Escape);
            QCOMPARE(Focus(), table);
            QCOMPARE(table->model()->index(0, column).data(Qt::EditRole).toLongLong(), before);
        } else {
            QVERIFY2(App()->errors.isEmpty(), qPrintable(App()->errors.join(';')));
            QCOMPARE(Focus(), table); // Enter leaves the focus on the cell
            QCOMPARE(table->currentIndex(), cell);
            // An accepted value is only held among the list's editing rows at this point; nothing
            // has been written yet.
            QVERIFY(!f.db->List().EditingRows().empty());
            QCOMPARE(table->model()->index(0, column).data(Qt::EditRole).toInt(), stored);
        }
        // Leaving the row is what writes it. A refused edit therefore ends with no write, and an
        // accepted one with exactly one.
        Press(Qt::Key_Down); // the row is written when the focus leaves it
        QVERIFY(App()->errors.isEmpty());
        QCOMPARE(f.file->writes, stored < 0 ? 0 : 1);
        QCOMPARE(f.storedNumber(0, column), stored < 0 ? before : stored);
    }

    // Each row gives the keys typed at the end of the text, the beeps expected and what the text
    // gains. For example, ".5" in the symbol rate takes "." and beeps once at "5", and "--" beeps
    // twice.
    void rejectedKeysBeepAndChangeNothing_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("appended");
        QTest::newRow("letter in frequency") << kTPFrequency << "x" << 1 << "";
        QTest::newRow("letter in symbol rate") << kTPSymbolRate << "k" << 1 << "";
        QTest::newRow("digit after the decimal separator") << kTPSymbolRate << ".5" << 1 << ".";
        QTest::newRow("sign after the digits") << kTPFrequency << "--" << 2 << "";
        QTest::newRow("exponent letter") << kTPFrequency << "e" << 0 << "e";
    }
    void rejectedKeysBeepAndChangeNothing() {
        QFETCH(int, column);
        QFETCH(QString, keys);
        QFETCH(int, beeps);
        QFETCH(QString, appended);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(0, true);
        Settle();
        QTableView* table = f.tps(0);
        FocusCell(table, table->model()->index(0, column));
        Press(Qt::Key_F2);
        // End moves the cursor past the existing text, so the keys are appended and do not replace
        // a selection.
        Press(Qt::Key_End);
        const QString before = OpenLineEdit()->text();
        const int beepsBefore = GridBeepCount();
        Type(keys);
        QCOMPARE(GridBeepCount() - beepsBefore, beeps);
        QCOMPARE(OpenLineEdit()->text(), before + appended);
        Press(Qt::Key_Escape);
        // Escape abandons the edit before the row is left, so no write follows even where a
        // character was accepted.
        Press(Qt::Key_Down);
        QCOMPARE(f.file->writes, 0);
        QVERIFY(App()->errors.isEmpty());
    }

    void untouchedOutOfRangeValueStaysAsStored() {
        MemoryTableFile contents = MemoryTableFile::Channels(2, 8);
        // 9750 lies below the editor's frequency bounds, but it is stored this way in the file.
        contents.tables["T_TPList"].rows[0].values[kTPFrequency] = jet::Value(std::int64_t{9750});
        Fixture f(std::move(contents));
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(0, true);
        Settle();
        QTableView* table = f.tps(0);
        QCOMPARE(table->model()->index(0, kTPFrequency).data().toString(),
                 QStringLiteral("9,750 MHz"));
        FocusCell(table, table->model()->index(0, kTPFrequency));
        // F2 followed by Return, with nothing changed, raises no bounds error: only text that has
        // been changed is checked, so the value stays 9750 and nothing is written.
        Press(Qt::Key_F2);
        Press(Qt::Key_Return);
        Press(Qt::Key_Down);
        QVERIFY(App()->errors.isEmpty());
        QCOMPARE(f.file->writes, 0);
        QCOMPARE(f.storedNumber(0, kTPFrequency), 9750);
        QCOMPARE(f.db->List().TransponderAt(0).frequency, std::optional<std::int32_t>(9750));
    }

    void refusedTextStaysWhenTheFocusLeaves() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(0, true);
        Settle();
        QTableView* table = f.tps(0);
        FocusCell(table, table->model()->index(0, kTPFrequency));
        // 999 is below the frequency bound, so this text is refused as soon as the focus tries to
        // leave.
        Type("999");
        QLineEdit* editor = OpenLineEdit();
        QVERIFY(editor);
        int clicks = 0;
        // The click counter shows that the upload button's click still fires once, while the
        // refusal keeps the editor open with its text.
        QObject::connect(f.upload, &QPushButton::clicked, [&] { ++clicks; });
        QTest::mouseClick(f.upload, Qt::LeftButton);
        QCOMPARE(App()->errors, QStringList{QStringLiteral("Value out of bounds.")});
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("999"));
        // QTRY_COMPARE is used because the focus comes back to the editor only after further
        // events have been processed.
        QTRY_COMPARE(Focus(), editor); // back, ready to be typed over
        QCOMPARE(editor->selectedText(), QStringLiteral("999"));
        QCOMPARE(clicks, 1);
        QCOMPARE(f.file->writes, 0);

        // A click on another row is refused the same way; the row keeps the focus.
        App()->errors.clear();
        // A click on another row is refused in the same way as Down was in the earlier test, and
        // row 0 stays current.
        Click(table, table->model()->index(3, kTPDescr));
        QCOMPARE(App()->errors, QStringList{QStringLiteral("Value out of bounds.")});
        QCOMPARE(table->currentIndex().row(), 0);
        Settle();
        QCOMPARE(Focus(), editor);
        App()->errors.clear();
        // After Escape drops the refused text, the same click moves to row 3 without any error or
        // write.
        Press(Qt::Key_Escape);
        Click(table, table->model()->index(3, kTPDescr));
        QVERIFY(App()->errors.isEmpty());
        QCOMPARE(table->currentIndex().row(), 3);
        QCOMPARE(f.file->writes, 0);
        QCOMPARE(f.storedNumber(0, kTPFrequency), 10711);
    }

    void closingTheTableFinishesItsEditor() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(0, true);
        Settle();
        QTableView* table = f.tps(0);
        FocusCell(table, table->model()->index(1, kTPSymbolRate));
        // 30000 typed into row 1; collapsing satellite 0 commits the open editor, so the model
        // already holds the value.
        Type("30000");
        f.grid->SetExpanded(0, false);
        QCOMPARE(table->model()->index(1, kTPSymbolRate).data(Qt::EditRole).toInt(), 30000);
        FocusCell(table, table->model()->index(2, kTPSymbolRate));
        f.grid->SetExpanded(0, true);
        Settle();
        FocusCell(table, table->model()->index(2, kTPSymbolRate));
        // 1 is below the symbol rate bound of 2000. Collapsing the satellite abandons this text
        // silently instead of raising an error.
        Type("1");
        f.grid->SetExpanded(0, false); // a refused text is abandoned
        // Clicking another satellite leaves the edited row, so only row 1 is written: one write,
        // and row 2 keeps 27500.
        Click(f.tree(), f.sat(4));
        QVERIFY(App()->errors.isEmpty());
        QCOMPARE(f.storedNumber(1, kTPSymbolRate), 30000);
        QCOMPARE(f.storedNumber(2, kTPSymbolRate), 27500);
        QCOMPARE(f.file->writes, 1);
    }

    // --- Polarisation list ---

    void polarisationShowsTheListNameOrNothing() {
        MemoryTableFile contents = MemoryTableFile::Channels(1, 8);
        // Code 7 has no entry in the polarisation list, so the cell is shown empty, not as a
        // number.
        contents.tables["T_TPList"].rows[2].values[kTPPolarisation] = jet::Value(std::int64_t{7});
        Fixture f(std::move(contents));
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(0, true);
        Settle();
        const QAbstractItemModel* m = f.tps(0)->model();
        QCOMPARE(m->index(0, kTPPolarisation).data().toString(), QStringLiteral("Vertical"));
        QCOMPARE(m->index(1, kTPPolarisation).data().toString(), QStringLiteral("Horizontal"));
        QCOMPARE(m->index(2, kTPPolarisation).data().toString(), QString());
    }

    // Each row gives the typed keys, the entry shown, the selected rest that completes it and the
    // code stored. Keys match entry prefixes without regard to case, and a key that extends no
    // prefix is dropped. In Turkish "I" pairs with "ı", so after "HOR" the "I" stops the match and
    // "izontal" stays selected.
    void polarisationTypeAheadChoosesOnlyListEntries_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("completed"); // the selected rest
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("locale"); // English where not given
        QTest::newRow("first letter") << "h"
                                      << "Horizontal"
                                      << "orizontal" << 0 << QString();
        QTest::newRow("upper case") << "V"
                                    << "Vertical"
                                    << "ertical" << 1 << QString();
        QTest::newRow("longer prefix picks the later entry") << "vert-"
                                                             << "Vert-Left"
                                                             << "Left" << 2 << QString();
        QTest::newRow("unmatched key dropped") << "vx"
                                               << "Vertical"
                                               << "ertical" << 1 << QString();
        QTest::newRow("nothing matches") << "q"
                                         << "Vertical"
                                         << "" << 1 << QString();
        // Letters as the user's language has them: in Turkish "İ" goes with "i", "I" with "ı".
        QTest::newRow("Turkish dotted capital I") << QStringLiteral("HORİ") << "Horizontal"
                                                  << "zontal" << 0 << "tr_TR";
        QTest::newRow("Turkish dotless capital I stops") << "HORI"
                                                         << "Horizontal"
                                                         << "izontal" << 0 << "tr_TR";
        QTest::newRow("Turkish dotless i") << QStringLiteral("ış") << QStringLiteral("Işık")
                                           << QStringLiteral("ık") << 3 << "tr_TR";
        QTest::newRow("English I and i alike") << "HORI"
                                               << "Horizontal"
                                               << "zontal" << 0 << "en_US";
        QTest::newRow("English dotless I as I") << QStringLiteral("iş") << QStringLiteral("Işık")
                                                << QStringLiteral("ık") << 3 << "en_US";
    }
    void polarisationTypeAheadChoosesOnlyListEntries() {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QString, completed);
        QFETCH(int, stored);
        QFETCH(QString, locale);
        if (!locale.isEmpty())
            QLocale::setDefault(QLocale(locale));
        MemoryTableFile contents = MemoryTableFile::Channels(1, 8);
        // Two more entries, codes 2 and 3, are added to the list, which gives the four items
        // checked below.
        contents.tables["T_PolType"].rows.push_back(
            jet::Row{jet::RowId{99, 0}, {jet::Value(std::int64_t{2}), jet::Value(u"Vert-Left")}});
        contents.tables["T_PolType"].rows.push_back(
            jet::Row{jet::RowId{99, 1}, {jet::Value(std::int64_t{3}), jet::Value(u"Işık")}});
        Fixture f(std::move(contents));
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(0, true);
        Settle();
        QTableView* table = f.tps(0);
        // Row 0 starts at code 1, "Vertical", which is why "nothing matches" still ends at 1.
        FocusCell(table, table->model()->index(0, kTPPolarisation)); // stores 1, "Vertical"
        Press(Qt::Key_F2);
        QComboBox* box = nullptr;
        // The focus may sit on the combo box's line edit, so the loop walks up through the parents
        // until it finds the box.
        for (QWidget* w = Focus(); w && !box; w = w->parentWidget())
            box = qobject_cast<QComboBox*>(w);
        QVERIFY(box);
        QCOMPARE(box->count(), 4);
        QCOMPARE(box->itemText(0), QStringLiteral("Horizontal"));
        QCOMPARE(box->maxVisibleItems(), 8);
        TypeChars(box->lineEdit(), keys);
        QCOMPARE(box->currentText(), shown);
        QCOMPARE(box->lineEdit()->text(), shown);
        QCOMPARE(box->lineEdit()->selectedText(), completed);
        if (!completed.isEmpty())
            QVERIFY(box->view()->isVisible()); // a typed key opens the list
        // Return goes to the popup list when it is open, and otherwise to the box itself.
        QTest::keyClick(box->view()->isVisible() ? static_cast<QWidget*>(box->view()) : box,
                        Qt::Key_Return);
        // If the editor is still in the viewport and the table has not taken the focus back, a
        // second Return finishes the edit.
        if (table->viewport()->findChild<QComboBox*>() && Focus() != table)
            Press(Qt::Key_Return);
        QVERIFY(App()->errors.isEmpty());
        QCOMPARE(table->model()->index(0, kTPPolarisation).data(Qt::EditRole).toInt(), stored);
        QCOMPARE(table->model()->index(0, kTPPolarisation).data().toString(), shown);
    }

    void polarisationButtonOpensTheListInEveryRow() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(0, true);
        Settle();
        QTableView* table = f.tps(0);
        const QModelIndex cell = table->model()->index(3, kTPPolarisation); // "Horizontal"
        const QRect r = table->visualRect(cell);
        // A click inside the button area at the cell's right edge makes row 3 current and opens
        // the list at once, without F2.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          QPoint(r.right() - GridDelegate::kButtonWidth / 2, r.center().y()));
        QCOMPARE(table->currentIndex().row(), 3);
        auto* box = table->viewport()->findChild<QComboBox*>();
        QVERIFY(box);
        QVERIFY(box->view()->isVisible());
        QCOMPARE(box->currentText(), QStringLiteral("Horizontal"));
        // Clicking item 1, "Vertical", stores code 1 at once. The file is written only when row 0
        // is clicked and row 3 is left.
        const QRect item = box->view()->visualRect(box->model()->index(1, 0));
        QTest::mouseClick(box->view()->viewport(), Qt::LeftButton, {}, item.center());
        QVERIFY(App()->errors.isEmpty());
        QCOMPARE(cell.data().toString(), QStringLiteral("Vertical"));
        QCOMPARE(cell.data(Qt::EditRole).toInt(), 1);
        Click(table, table->model()->index(0, kTPDescr));
        QCOMPARE(f.file->writes, 1);
        QCOMPARE(f.storedNumber(3, kTPPolarisation), 1);
    }
};

VORLEK_GRID_TEST_MAIN(TestGridEditors)
#include "test_grid_editors.moc"
