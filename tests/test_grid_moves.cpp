// Satellites in the order the user wants: rows moved in the grid with Alt+Up and Alt+Down, the
// row's menu and a drag, each written at once as one transaction and read back from the file;
// what goes first (a row being typed), what the keys leave alone (an open editor), what is
// refused, the undo, and where the opened satellites and the focus go.
#include "Announce.h"
#include "jet/Messages.h"
#include "support/GridFixture.h"

#include <QContextMenuEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTimer>

using namespace vorlek;
using namespace vorlek::store;
using namespace vorlek::ui;
using namespace grid_test;

namespace {

// The list's values by slot, as the file holds them.
struct Values {
    std::vector<channels::Satellite> sats;
    std::vector<channels::Transponder> tps;
    bool operator==(const Values&) const = default;
};

Values Stored(const Fixture& f) {
    const channels::ChannelList list = channels::ChannelList::Read(*f.file);
    Values v;
    for (int s = 0; s < kSatSlots; ++s)
        v.sats.push_back(list.SatelliteAt(s));
    for (int t = 0; t < kTPSlots; ++t)
        v.tps.push_back(list.TransponderAt(t));
    return v;
}

// What a move leaves, worked out here on its own: rotations and swaps of the values.
Values Moved(Values v, bool transponder, bool swap, int from, int to) {
    if (from == to)
        return v;
    const auto apply = [&](auto& rows, int a, int b, int width) {
        auto at = [&](int slot) { return rows.begin() + slot * width; };
        if (swap) {
            std::swap_ranges(at(a), at(a) + width, at(b));
        } else if (a < b) {
            std::rotate(at(a), at(a) + width, at(b) + width);
        } else {
            std::rotate(at(b), at(a), at(a) + width);
        }
    };
    if (transponder) {
        apply(v.tps, from, to, 1);
    } else {
        apply(v.sats, from, to, 1);
        apply(v.tps, from, to, kTPsPerSat);
    }
    return v;
}

// Runs `step` on the first T that becomes the active popup or modal window, unless `scope`
// goes first.
template <class T> void WhenShown(QObject* scope, std::function<void(T*)> step) {
    auto* poll = new QTimer(scope);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        T* w = qobject_cast<T*>(QApplication::activePopupWidget());
        if (!w)
            w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!w)
            return;
        poll->stop();
        poll->deleteLater();
        step(w);
    });
    poll->start();
}

// The user opens the row's context menu over `cell` of `view`, picks `entry`, and where a
// dialog asks for a slot, types `slot` (1-based) and Enter. Returns the menu's entries.
QStringList ChooseFromMenu(QAbstractItemView* view, const QModelIndex& cell, const QString& entry,
                           int slot = 0) {
    QObject scope;
    QStringList entries;
    WhenShown<QMenu>(&scope, [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator())
                entries << a->text();
        }
        if (slot > 0)
            WhenShown<QInputDialog>(&scope, [slot](QInputDialog* d) {
                QCOMPARE(d->intMinimum(), 1);
                auto* spin = d->findChild<QSpinBox*>();
                QVERIFY(spin);
                spin->selectAll();
                QTest::keyClicks(spin, QString::number(slot));
                QTest::keyClick(spin, Qt::Key_Return);
            });
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator() && a->text() == entry && a->isEnabled()) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
    QWidget* viewport = view->viewport();
    const QPoint at = view->visualRect(cell).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    return entries;
}

void Drag(QTreeView* tree, const QModelIndex& from, const QModelIndex& to) {
    QWidget* viewport = tree->viewport();
    const QPoint start = tree->visualRect(from).center();
    const QPoint end = tree->visualRect(to).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport, start + QPoint(0, (end.y() > start.y() ? 1 : -1) * 12));
    QTest::mouseMove(viewport, end);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
}

// Every move told to a screen reader while it lives.
struct Told {
    QStringList texts;
    Told() {
        SetAnnouncementObserver([this](const QAccessibleEvent& e) {
            if (auto* label = qobject_cast<QLabel*>(e.object()))
                texts << label->text();
        });
    }
    ~Told() { SetAnnouncementObserver({}); }
};

std::set<int> Opened(const Fixture& f) {
    std::set<int> open;
    for (int s = 0; s < kSatSlots; ++s) {
        if (f.grid->IsExpanded(s))
            open.insert(s);
    }
    return open;
}

} // namespace

class TestGridMoves : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Each way of moving a row, read back from the file: the values moved, one transaction,
    // the focus on the moved row, the move told.
    void movesAreWrittenAsOneTransaction_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("transponder");
        QTest::addColumn<int>("record"); // satellite record, or row in satellite 3's table
        QTest::addColumn<int>("target"); // the slot or row typed (1-based), or dragged onto
        QTest::addColumn<bool>("swap");
        QTest::addColumn<int>("movedTo"); // -1: nothing moves
        QTest::addColumn<QString>("told");
        QTest::newRow("satellite Alt+Up")
            << "Alt+Up" << false << 4 << 0 << false << 3 << "Sat5 moved to slot 4";
        QTest::newRow("satellite Alt+Down")
            << "Alt+Down" << false << 4 << 0 << false << 5 << "Sat5 moved to slot 6";
        QTest::newRow("Alt+Up on slot 1") << "Alt+Up" << false << 0 << 0 << false << -1 << "";
        QTest::newRow("Alt+Down on slot 32") << "Alt+Down" << false << 31 << 0 << false << -1 << "";
        QTest::newRow("transponder Alt+Up")
            << "Alt+Up" << true << 2 << 0 << false << 1 << "TP3.3 moved to row 2";
        QTest::newRow("transponder Alt+Down")
            << "Alt+Down" << true << 2 << 0 << false << 3 << "TP3.3 moved to row 4";
        QTest::newRow("Alt+Up on row 1") << "Alt+Up" << true << 0 << 0 << false << -1 << "";
        QTest::newRow("Alt+Down on row 8") << "Alt+Down" << true << 7 << 0 << false << -1 << "";
        QTest::newRow("menu: satellite to slot 1")
            << "Move to slot…" << false << 9 << 1 << false << 0 << "Sat10 moved to slot 1";
        QTest::newRow("menu: satellite to slot 32")
            << "Move to slot…" << false << 9 << 32 << false << 31 << "Sat10 moved to slot 32";
        QTest::newRow("menu: swap satellites") << "Swap with slot…" << false << 2 << 30 << true
                                               << 29 << "Sat3 moved to slot 30, Sat30 to slot 3";
        QTest::newRow("menu: Move up")
            << "Move up" << false << 6 << 0 << false << 5 << "Sat7 moved to slot 6";
        QTest::newRow("menu: transponder to row 8")
            << "Move to slot…" << true << 1 << 8 << false << 7 << "TP3.2 moved to row 8";
        QTest::newRow("menu: swap transponders") << "Swap with slot…" << true << 0 << 5 << true << 4
                                                 << "TP3.1 moved to row 5, TP3.5 to row 1";
        QTest::newRow("menu: Move down on row 8")
            << "Move down" << true << 7 << 0 << false << -1 << "";
        QTest::newRow("drag down")
            << "drag" << false << 1 << 5 << false << 5 << "Sat2 moved to slot 6";
        QTest::newRow("drag up") << "drag" << false << 6 << 0 << false << 0
                                 << "Sat7 moved to slot 1";
    }
    void movesAreWrittenAsOneTransaction() {
        QFETCH(QString, action);
        QFETCH(bool, transponder);
        QFETCH(int, record);
        QFETCH(int, target);
        QFETCH(bool, swap);
        QFETCH(int, movedTo);
        QFETCH(QString, told);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        Told announced;
        const Values before = Stored(f);
        const int sat = 2; // the transponders' satellite
        f.grid->SetExpanded(sat, true);
        Settle();
        QTableView* table = f.tps(sat);
        QAbstractItemView* view = transponder ? static_cast<QAbstractItemView*>(table) : f.tree();
        const QModelIndex cell =
            transponder ? table->model()->index(record, kTPDescr) : f.sat(record);
        const int slot = transponder ? sat * kTPsPerSat + record : record;
        FocusCell(view, cell);
        if (action == "Alt+Up" || action == "Alt+Down") {
            Press(action == "Alt+Up" ? Qt::Key_Up : Qt::Key_Down, Qt::AltModifier);
        } else if (action == "drag") {
            Drag(f.tree(), cell, f.sat(target));
        } else {
            ChooseFromMenu(view, cell, action, target);
            // What a window manager does once the dialog has gone.
            f.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        }
        Settle();

        QVERIFY(App()->errors.isEmpty());
        QVERIFY(f.db->List().EditingRows().empty());
        if (movedTo < 0) {
            QCOMPARE(f.file->transactions, 0);
            QCOMPARE(Stored(f), before);
            QVERIFY(announced.texts.isEmpty());
            QCOMPARE(Focus(), view);
            QCOMPARE(view->currentIndex().row(), cell.row());
            return;
        }
        const int to = transponder ? sat * kTPsPerSat + movedTo : movedTo;
        QCOMPARE(f.file->transactions, 1);
        QVERIFY(Stored(f) == Moved(before, transponder, swap, slot, to));
        // The grid shows it, the focus is on the moved row.
        QCOMPARE(Focus(), view);
        QCOMPARE(view->currentIndex().row(), movedTo);
        QCOMPARE(announced.texts, QStringList{told});
        QCOMPARE(f.grid->MoveAnnouncement(), told);
        QCOMPARE(view->currentIndex().siblingAtColumn(transponder ? kTPDescr : 1).data().toString(),
                 told.section(' ', 0, 0));
        QCOMPARE(f.db->MovesToUndo(), std::size_t{1});
    }

    void theMenusOfferTheMoves() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QCOMPARE(
            ChooseFromMenu(f.tree(), f.sat(0), QString()),
            (QStringList{"Fill from transponder list…", "Refresh all from transponder list…",
                         "Move up", "Move down", "Move to slot…", "Swap with slot…", "Undo move"}));
        f.grid->SetExpanded(0, true);
        Settle();
        QCOMPARE(
            ChooseFromMenu(f.tps(0), f.tps(0)->model()->index(3, kTPDescr), QString()),
            (QStringList{"Move up", "Move down", "Move to slot…", "Swap with slot…", "Undo move"}));
        QCOMPARE(f.file->transactions, 0);
    }

    // A row being typed is written first, as UPLOAD writes it; then the move, on its own.
    void aPendingEditIsWrittenFirst() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        FocusCell(f.tree(), f.sat(3));
        Type("Astra 19.2E");
        Press(Qt::Key_Return); // taken, not yet written
        QVERIFY(f.editing(false, 3));
        QCOMPARE(f.file->transactions, 0);
        Press(Qt::Key_Up, Qt::AltModifier);
        QVERIFY(App()->errors.isEmpty());
        QCOMPARE(f.file->transactions, 2);
        QCOMPARE(f.storedText("T_SatList", 2, 1), QStringLiteral("Astra 19.2E"));
        QCOMPARE(f.storedText("T_SatList", 3, 1), QStringLiteral("Sat3"));
        QCOMPARE(f.tree()->currentIndex().row(), 2);
        QCOMPARE(f.grid->MoveAnnouncement(), QStringLiteral("Astra 19.2E moved to slot 3"));
    }

    // With an editor open the keys are the editor's: nothing moves, nothing is undone.
    void anOpenEditorKeepsTheKeys() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->MoveRow({false, false, 5, 4}); // something to undo
        const int transactions = f.file->transactions;
        const Values before = Stored(f);
        FocusCell(f.tree(), f.sat(3));
        Type("Yeni");
        QLineEdit* edit = OpenLineEdit();
        QVERIFY(edit);
        Press(Qt::Key_Up, Qt::AltModifier);
        Press(Qt::Key_Down, Qt::AltModifier);
        Press(Qt::Key_Z, Qt::ControlModifier); // the editor's own undo
        Settle();
        QCOMPARE(f.file->transactions, transactions);
        QCOMPARE(Stored(f), before);
        QCOMPARE(f.db->MovesToUndo(), std::size_t{1});
        QCOMPARE(OpenLineEdit(), edit);
        QCOMPARE(f.tree()->currentIndex().row(), 3);
        Press(Qt::Key_Escape); // the editor
        Press(Qt::Key_Escape); // the row
        QVERIFY(!f.editing(false, 3));

        // In an open polarisation list Alt+Down opens the list.
        f.grid->SetExpanded(0, true);
        Settle();
        QTableView* table = f.tps(0);
        FocusCell(table, table->model()->index(2, kTPPolarisation));
        Press(Qt::Key_F2);
        auto* box = qobject_cast<QComboBox*>(Focus()->parentWidget());
        if (!box)
            box = qobject_cast<QComboBox*>(Focus());
        QVERIFY(box);
        Press(Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(box->view()->isVisible());
        box->hidePopup();
        Settle();
        QCOMPARE(f.file->transactions, transactions);
        QCOMPARE(Stored(f), before);
        QCOMPARE(table->currentIndex().row(), 2);
        QVERIFY(App()->errors.isEmpty());
    }

    void aReadOnlyFileRefusesAMoveOnce() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.file->readOnly = true;
        App()->shown.modal = true;
        const Values before = Stored(f);
        FocusCell(f.tree(), f.sat(4));
        Press(Qt::Key_Up, Qt::AltModifier);
        Settle();
        QCOMPARE(App()->errors, QStringList{jet::msg::kReadOnly});
        QCOMPARE(Stored(f), before);
        QCOMPARE(f.sat(4).data().toString(), QStringLiteral("Sat5"));
        QCOMPARE(f.sat(3).data().toString(), QStringLiteral("Sat4"));
        QVERIFY(f.db->List().EditingRows().empty());
        QCOMPARE(f.db->MovesToUndo(), std::size_t{0});
        QCOMPARE(Focus(), f.tree());
        QCOMPARE(f.tree()->currentIndex().row(), 4);
        // Nothing to undo: Ctrl+Z says nothing.
        Press(Qt::Key_Z, Qt::ControlModifier);
        Settle();
        QCOMPARE(App()->errors.size(), 1);
    }

    // Another program changed a row meanwhile: refused as a write is, and the grid shows the
    // file as it is now.
    void aRowAnotherProgramChangedRefusesTheMove() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.file->tables["T_SatList"].rows[3].values[1] = std::u16string(u"Türksat 42E");
        f.file->failNextWrite = jet::msg::kRowChanged;
        const Values now = Stored(f);
        FocusCell(f.tree(), f.sat(4));
        Press(Qt::Key_Up, Qt::AltModifier);
        Settle();
        QCOMPARE(App()->errors, QStringList{jet::msg::kRowChanged});
        QCOMPARE(Stored(f), now);
        QVERIFY(f.db->List().EditingRows().empty());
        QCOMPARE(f.sat(3).data().toString(), QStringLiteral("Türksat 42E"));
        QCOMPARE(f.sat(4).data().toString(), QStringLiteral("Sat5"));
        QCOMPARE(f.db->MovesToUndo(), std::size_t{0});
        // The next try moves what the file holds.
        App()->errors.clear();
        Press(Qt::Key_Up, Qt::AltModifier);
        QVERIFY(App()->errors.isEmpty());
        QCOMPARE(f.storedText("T_SatList", 3, 1), QStringLiteral("Sat5"));
        QCOMPARE(f.storedText("T_SatList", 4, 1), QStringLiteral("Türksat 42E"));
    }

    // Ctrl+Z walks back this opening's moves, the last first, each one transaction, told.
    void undoRestoresTheFile() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        Told announced;
        const Values start = Stored(f);
        FocusCell(f.tree(), f.sat(7));
        for (int i = 0; i < 7; ++i)
            Press(Qt::Key_Up, Qt::AltModifier); // to slot 1
        f.grid->SetExpanded(0, true);
        Settle();
        QTableView* table = f.tps(0);
        FocusCell(table, table->model()->index(6, kTPDescr));
        Press(Qt::Key_Up, Qt::AltModifier);
        QVERIFY(f.grid->MoveRow({false, true, 3, 20})); // a swap
        QCOMPARE(f.file->transactions, 9);
        QCOMPARE(f.db->MovesToUndo(), std::size_t{9});
        QVERIFY(!(Stored(f) == start));

        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(announced.texts.last(),
                 QStringLiteral("Undone: Sat3 moved to slot 4, Sat21 to slot 21"));
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(announced.texts.last(), QStringLiteral("Undone: TP8.7 moved to row 7"));
        QCOMPARE(Focus(), static_cast<QWidget*>(f.tps(0)));
        QCOMPARE(f.tps(0)->currentIndex().row(), 6);
        for (int i = 0; i < 7; ++i)
            Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(announced.texts.last(), QStringLiteral("Undone: Sat8 moved to slot 8"));
        QCOMPARE(f.file->transactions, 18);
        QCOMPARE(Stored(f), start);
        QCOMPARE(f.tree()->currentIndex().row(), 7);
        // Nothing left: nothing happens.
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.file->transactions, 18);
        QVERIFY(App()->errors.isEmpty());
    }

    // The opened satellites are the rows that were opened, wherever they went; the focus and the
    // current transponder go with the moved rows.
    void openedSatellitesAndFocusFollow() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(1, true);
        f.grid->SetExpanded(5, true);
        f.grid->SetExpanded(9, true);
        Settle();
        FocusCell(f.tree(), f.sat(5));
        Press(Qt::Key_Up, Qt::AltModifier);
        Press(Qt::Key_Up, Qt::AltModifier);
        Press(Qt::Key_Up, Qt::AltModifier);
        Press(Qt::Key_Up, Qt::AltModifier); // Sat6 to slot 2, Sat2 to slot 3
        Settle();
        QCOMPARE(Opened(f), (std::set<int>{1, 2, 9}));
        QCOMPARE(Focus(), f.tree());
        QCOMPARE(f.tree()->currentIndex().row(), 1);
        QCOMPARE(f.sat(1).data().toString(), QStringLiteral("Sat6"));
        QCOMPARE(f.tps(1)->model()->index(0, kTPDescr).data().toString(), QStringLiteral("TP6.1"));
        QCOMPARE(f.tps(2)->model()->index(0, kTPDescr).data().toString(), QStringLiteral("TP2.1"));

        // A transponder: the focus stays in its table, on the moved row.
        QTableView* table = f.tps(2);
        FocusCell(table, table->model()->index(4, kTPFrequency));
        Press(Qt::Key_Down, Qt::AltModifier);
        Press(Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(Focus(), static_cast<QWidget*>(table));
        QCOMPARE(table->currentIndex().row(), 6);
        QCOMPARE(table->currentIndex().column(), kTPFrequency);
        QCOMPARE(table->model()->index(6, kTPDescr).data().toString(), QStringLiteral("TP2.5"));
        QCOMPARE(f.storedText("T_TPList", 2 * 8 + 6, kTPDescr), QStringLiteral("TP2.5"));

        // Undoing a satellite's move from another satellite's table: the rows go back, and so
        // do the opened satellites and the focus.
        for (int i = 0; i < 2; ++i)
            Press(Qt::Key_Z, Qt::ControlModifier);
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Opened(f), (std::set<int>{1, 2, 9}));
        QCOMPARE(Focus(), f.tree());
        QCOMPARE(f.tree()->currentIndex().row(), 2);
        QCOMPARE(f.sat(2).data().toString(), QStringLiteral("Sat6"));
        QVERIFY(App()->errors.isEmpty());
    }
};

VORLEK_GRID_TEST_MAIN(TestGridMoves)
#include "test_grid_moves.moc"
