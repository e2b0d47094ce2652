/*
 * Shows the document's satellites in a tree (MasterView over MasterModel). Each opened satellite's
 * transponders appear in a DetailView set as the index widget of its detail row and kept in
 * details_. Rows in editing are written to the document when the user focuses another row, when
 * the focus leaves the grid, and before a fill or reordering. WritingRows shows a failure once per
 * user action and returns the focus to the row in editing. An application-wide event filter
 * catches the leave-grid keys, focus changes and clicks. Menu items, keys and drops all reorder
 * through Reordering, which writes pending edits, moves the row, restores opened satellites and
 * focus, and announces the result.
 */
#include "ChannelGrid.h"

#include "Announce.h"
#include "DetailView.h"
#include "ErrorBox.h"
#include "FillDialog.h"
#include "GridDelegate.h"
#include "GridModels.h"
#include "GridWidgets.h"
#include "MasterView.h"
#include "MeterNotes.h"
#include "RecordFrames.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

namespace vorlek::ui {
namespace {

enum class MoveKeyKind { None, Up, Down, Undo };

MoveKeyKind MoveKeyOf(const QKeyEvent* event) {
    // The keypad flag is masked so that keypad arrows count. Other modifiers must match exactly,
    // so Alt+Shift+Up is no move key.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::AltModifier && event->key() == Qt::Key_Up)
        return MoveKeyKind::Up;
    if (modifiers == Qt::AltModifier && event->key() == Qt::Key_Down)
        return MoveKeyKind::Down;
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_Z)
        return MoveKeyKind::Undo;
    return MoveKeyKind::None;
}

// The record one row up (-1) or down (1) from `record` on its level: a satellite among the 32, a
// transponder among the eight of its satellite. None past the level's first or last slot.
std::optional<int> Neighbour(bool transponder, int record, int step) {
    // Example: record 0 with step -1 gives -1, so there is none. A negative record (no row
    // focused) also gives none.
    const int to = record + step;
    if (record < 0 || to < 0 || to >= (transponder ? kTPSlots : kSatSlots))
        return std::nullopt;
    // For a transponder, the neighbour slot must belong to the same satellite, so a move never
    // crosses into the next satellite's slots.
    if (transponder && TPSatKey(to) != TPSatKey(record))
        return std::nullopt;
    return to;
}

} // namespace

ChannelGrid::ChannelGrid(ChannelDocument& document, QWidget* parent)
    : QWidget(parent), document_(document),
      style_(QStyleFactory::create(QStringLiteral("Fusion"))) {
    setObjectName(QStringLiteral("channelGrid"));
    SetUpStyles();
    SetUpColumns();
    // Before the models: it follows the document first, so a row's notes are new when drawn.
    const auto* notes = new MeterNotes(document_, transponders, this);
    satellites.Notes = notes;
    transponders.Notes = notes;
    satelliteLevel = {QStringLiteral("satelliteLevel"), QStringLiteral("Uydu Listesi"), &satellites,
                      nullptr};
    transponderLevel = {QStringLiteral("transponderLevel"), QStringLiteral("TP Listesi"),
                        &transponders, &satelliteLevel};

    master_ = new MasterModel(satellites, this);
    // The master model sizes each detail row through this callback, from the transponder count.
    master_->DetailHeight = [this](int record) { return DetailHeight(record); };
    tree_ = new MasterView(*this, master_, NewDelegate(), style_.get(), this);
    tree_->setObjectName(QStringLiteral("satellites"));
    tree_->setAccessibleName(tr("Channel list"));
    tree_->setAccessibleDescription(
        tr("Satellites: + opens a satellite's transponders, - closes them; F2 edits a cell."));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    // Focus given to the grid goes to the satellite tree.
    setFocusProxy(tree_);
    // Not seen: it holds what a screen reader is told of a move.
    moveAnnouncement_ = new QLabel(this);
    moveAnnouncement_->setObjectName(QStringLiteral("moveAnnouncement"));
    // With zero size and lowered, the label takes no space and is not seen. It still exists as the
    // accessible object that AnnounceMove's alert names.
    moveAnnouncement_->setGeometry(0, 0, 0, 0);
    moveAnnouncement_->lower();

    // The map is emptied as the master rows reset, so later lookups never return a view made for
    // the old rows. EnsureDetail makes a new one when the satellite is next opened.
    connect(master_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { details_.clear(); });
    connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // Tables are made only when a satellite is first opened. An error is shown, not thrown
        // through Qt.
        RunShowingErrors([&] { EnsureDetail(master_->RecordOf(index)); });
    });
    // A table closed with an editor open in it: the edit is finished, not left hidden.
    connect(tree_, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        QTableView* view = TransponderView(master_->RecordOf(index));
        GridDelegate* d = OpenEditorDelegate();
        // Only an editor lying inside the table being closed is finished; an editor open elsewhere
        // is left alone.
        if (view && d && view->isAncestorOf(d->OpenEditor()))
            d->FinishEditing();
    });
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { RunShowingErrors([&] { ShowSatelliteMenu(pos); }); });
    connect(&document_, &ChannelDocument::Reset, this, &ChannelGrid::ListReset);
    // Every object's events in the application pass through eventFilter. This lets the grid see
    // keys, focus and clicks before its views and editors do.
    qApp->installEventFilter(this);
    FollowSatellite(currentSat_);
}

ChannelGrid::~ChannelGrid() = default;

void ChannelGrid::ListReset() {
    // The open tables are refreshed before the master model. The current satellite and transponder
    // are then set again, as their indexes may have changed.
    for (const auto& [satRecord, view] : details_) {
        if (view && view->Model())
            view->Model()->Refresh();
    }
    master_->Refresh();
    FollowSatellite(currentSat_);
    FollowTransponder(currentTp_);
}

void ChannelGrid::SetUpStyles() {
    const QFont bold = GridFont(11, true);
    oddSatelliteRow.Color = QColor(255, 255, 215);
    oddSatelliteRow.Font = bold;
    evenSatelliteRow.Color = QColor(223, 255, 223);
    evenSatelliteRow.Font = bold;
    numberColumn.TextColor = QColor(Qt::red);
    // Both even and odd transponder rows use this one style (see the transponders level below).
    transponderRow.Color = QColor(236, 236, 255);
    transponderRow.Font = GridFont(11, false);
    transponderName.Color = QColor(Qt::white);
    styles.Styles = {&oddSatelliteRow, &evenSatelliteRow, &numberColumn, &transponderRow,
                     &transponderName};
}

void ChannelGrid::SetUpColumns() {
    auto& c = satelliteNumber;
    c.Name = QStringLiteral("satelliteNumber");
    c.Caption = tr("No", "the satellite's number");
    c.Field = ListField::SatelliteNumber;
    c.Width = 24;
    c.MinWidth = 24;
    c.Alignment = Qt::AlignCenter;
    c.Style = &numberColumn;

    auto& d = satelliteName;
    d.Name = QStringLiteral("satelliteName");
    d.Caption = QStringLiteral("Uydu");
    d.AccessibleName = tr("Satellite");
    d.Field = ListField::SatelliteName;
    d.Editor = ColumnEditor::Text;
    d.Width = 303;
    d.MaxLength = static_cast<int>(kSatNameSize);

    satellites.Name = QStringLiteral("satellites");
    satellites.Document = &document_;
    satellites.Columns = {&satelliteNumber, &satelliteName};
    satellites.EvenRowStyle = &evenSatelliteRow;
    satellites.OddRowStyle = &oddSatelliteRow;

    auto& satId = transponderSatellite;
    satId.Name = QStringLiteral("transponderSatellite");
    satId.Caption = tr("SatID");
    satId.Field = ListField::TransponderSatellite;
    // The hidden zero-width satellite column still counts as column 0. The transponder number is
    // therefore column 1 and the name column 2, the default column used in EnterDetail and
    // FollowTransponder.
    satId.Visible = false;
    satId.Width = 0;

    auto& id = transponderNumber;
    id.Name = QStringLiteral("transponderNumber");
    id.Caption = tr("No", "the transponder's number");
    id.Field = ListField::TransponderNumber;
    id.Width = 20;
    id.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    id.Style = &numberColumn;

    auto& name = transponderNameColumn;
    name.Name = QStringLiteral("transponderName");
    name.Caption = tr("Name");
    name.Field = ListField::TransponderName;
    name.Editor = ColumnEditor::Text;
    name.Width = 109;
    name.MaxLength = static_cast<int>(kTPNameSize);
    name.Style = &transponderName;

    frequency.Name = QStringLiteral("frequency");
    frequency.Caption = tr("Frequency");
    frequency.Field = ListField::Frequency;
    frequency.Editor = ColumnEditor::Number;
    frequency.Width = 90;
    frequency.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    frequency.Number = NumberRules{kMinFrequency, kMaxFrequency, u" MHz", true};

    polarisation.Name = QStringLiteral("polarisation");
    polarisation.Caption = tr("Polarisation");
    polarisation.Field = ListField::Polarisation;
    polarisation.Editor = ColumnEditor::Lookup;
    polarisation.Width = 80;
    polarisation.Alignment = Qt::AlignCenter;

    symbolRate.Name = QStringLiteral("symbolRate");
    symbolRate.Caption = tr("Symbol rate");
    symbolRate.Field = ListField::SymbolRate;
    symbolRate.Editor = ColumnEditor::Number;
    symbolRate.Width = 80;
    symbolRate.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    symbolRate.Number = NumberRules{kMinSymbolRate, kMaxSymbolRate, u" KB", false};

    transponders.Name = QStringLiteral("transponders");
    transponders.Document = &document_;
    transponders.Transponders = true;
    transponders.Columns = {&satId, &id, &name, &frequency, &polarisation, &symbolRate};
    transponders.EvenRowStyle = &transponderRow;
    transponders.OddRowStyle = &transponderRow;
}

QTreeView* ChannelGrid::SatelliteView() const {
    return tree_;
}

QTableView* ChannelGrid::TransponderView(int satRecord) const {
    const auto it = details_.find(satRecord);
    // Null when the satellite was never opened or its table has since been deleted; data() of a
    // cleared pointer is null.
    return it == details_.end() ? nullptr : it->second.data();
}

void ChannelGrid::SetExpanded(int satRecord, bool expanded) {
    // A satellite is opened through its column-0 index.
    tree_->setExpanded(master_->IndexOf(satRecord, 0), expanded);
}

bool ChannelGrid::IsExpanded(int satRecord) const {
    return tree_->isExpanded(master_->IndexOf(satRecord, 0));
}

DetailView* ChannelGrid::EnsureDetail(int satRecord) {
    if (satRecord < 0)
        return nullptr;
    // A map entry whose view was deleted is null and is replaced by a new table.
    if (const auto it = details_.find(satRecord); it != details_.end() && it->second)
        return it->second;
    auto* view = new DetailView(*this, new DetailModel(transponders, satRecord), NewDelegate(),
                                style_.get(), satRecord);
    view->setObjectName(QStringLiteral("transponders"));
    view->setAccessibleName(tr("Transponders of satellite %1").arg(SatKey(satRecord)));
    details_[satRecord] = view;
    // The table is placed on the satellite's detail row, inside the tree.
    tree_->setIndexWidget(master_->DetailIndex(satRecord), view);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
        RunShowingErrors([&] { ShowTransponderMenu(view, pos); });
    });
    return view;
}

int ChannelGrid::DetailHeight(int satRecord) const {
    int rows = 0;
    // An existing table gives its model's row count. Otherwise the present transponders in the
    // satellite's slots are counted straight from the list.
    if (const auto it = details_.find(satRecord);
        it != details_.end() && it->second && it->second->Model()) {
        rows = it->second->Model()->rowCount();
    } else if (IsSatSlot(satRecord)) {
        for (int t = satRecord * kTPsPerSat; t < (satRecord + 1) * kTPsPerSat; ++t)
            rows += document_.List().TransponderAt(t).present;
    }
    const int frame = 2;
    // At least one row is kept, plus a 2-pixel frame. Example: three transponders with row height
    // h give 3h + 2, and none gives h + 2.
    return std::max(rows, 1) * GridDelegate::RowHeight(*transponderRow.Font) + frame;
}

// Moving onto a row writes every other row being edited, as leaving it would.
void ChannelGrid::MasterRowFocused(const QModelIndex& index) {
    // following_ is set while the grid moves the current index itself, so those moves write
    // nothing.
    const int record = master_->RecordOf(index);
    if (following_ || record < 0 || !document_.IsOpen())
        return;
    // The focused satellite row stays in editing; all others are written, transponders first.
    // currentSat_ follows only when every write succeeded.
    if (WritingRows([&] { WriteRowsBut(channels::SatelliteRow(record), true); }))
        currentSat_ = record;
}

void ChannelGrid::DetailRowFocused(int satRecord, int tpRecord) {
    if (following_ || tpRecord < 0 || !document_.IsOpen())
        return;
    // Here satellite rows are written before transponder rows.
    if (WritingRows([&] { WriteRowsBut(channels::TransponderRow(tpRecord), false); })) {
        currentSat_ = satRecord;
        currentTp_ = tpRecord;
    }
}

void ChannelGrid::WriteRowsBut(std::optional<channels::RowKey> keep, bool tpFirst) {
    std::vector<channels::RowKey> sats, tps;
    for (const channels::RowKey row : document_.List().EditingRows()) {
        // Example: with satellite 3, transponder 25 and satellite 4 in editing, keeping satellite
        // 3 with tpFirst gives [transponder 25, satellite 4]. document_.Write stops at the first
        // row that fails.
        if (keep && row == *keep)
            continue;
        (row.transponder ? tps : sats).push_back(row);
    }
    std::vector<channels::RowKey>& first = tpFirst ? tps : sats;
    std::vector<channels::RowKey>& second = tpFirst ? sats : tps;
    first.insert(first.end(), second.begin(), second.end());
    document_.Write(first);
}

// One user action may ask for the rows more than once (a table taking the
// focus moves to its first row too); once a row has failed to be written,
// the rest of that action leaves it alone: one action, one box.
bool ChannelGrid::WritingRows(const std::function<void()>& step) {
    // While a failure of this action stands, further write requests fail at once without a second
    // error box.
    if (writeFailed_)
        return false;
    // On failure ReturnToPendingRow runs before the error box is shown.
    if (RunShowingErrors(step, [this] { ReturnToPendingRow(); }))
        return true;
    writeFailed_ = true;
    // The zero-delay timer clears the flag when control returns to the event loop, so it lasts
    // only for the current action.
    QTimer::singleShot(0, this, [this] { writeFailed_ = false; });
    return false;
}

// The box comes next, and when it closes the focus returns to where it was:
// that must be the row in editing, so that nothing moves off it (and tries
// to write it again) until the user does, and Escape can abandon it.
void ChannelGrid::ReturnToPendingRow() {
    // Guarded so that moving the current index onto the pending row does not try to write it
    // again.
    QScopedValueRollback<bool> guard(following_, true);
    // A later row in editing overrides an earlier one. A transponder row sets both its satellite
    // (TPSatKey(slot) - 1) and itself.
    for (const channels::RowKey row : document_.List().EditingRows()) {
        if (row.transponder) {
            currentSat_ = TPSatKey(row.slot) - 1;
            currentTp_ = row.slot;
        } else {
            currentSat_ = row.slot;
        }
    }
    FollowSatellite(currentSat_);
    FollowTransponder(currentTp_);
    QAbstractItemView* view = PendingRowView();
    // The focus moves only when the focused widget's innermost view is not already this view. An
    // editor open in the view therefore keeps the focus.
    if (view && ViewOf(QApplication::focusWidget()) != view)
        view->setFocus(Qt::OtherFocusReason);
}

// The transponder tables lie inside the satellite list: a widget belongs to
// the innermost view it lies in.
QAbstractItemView* ChannelGrid::ViewOf(QWidget* w) {
    // Walking up from the widget, the first item view met is the innermost one. A transponder
    // table is found before the tree that holds it.
    for (; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            return view;
    }
    return nullptr;
}

QAbstractItemView* ChannelGrid::PendingRowView() const {
    bool satellite = false;
    // A transponder row wins: its table is the open one whose model holds the slot. With only
    // satellite rows, the tree is returned. Transponder rows whose satellite is closed, with no
    // satellite row in editing, give null.
    for (const channels::RowKey row : document_.List().EditingRows()) {
        if (!row.transponder) {
            satellite = true;
            continue;
        }
        for (const auto& [satRecord, view] : details_) {
            if (view && view->Model()->IndexOf(row.slot, 0).isValid())
                return view;
        }
    }
    return satellite ? tree_ : nullptr;
}

bool ChannelGrid::EnterDetail(int satRecord, bool firstRow) {
    // False when the satellite is closed or has no transponders, so the caller can treat the key
    // some other way.
    if (satRecord < 0 || !IsExpanded(satRecord))
        return false;
    DetailView* view = EnsureDetail(satRecord);
    const int rows = view->model()->rowCount();
    if (rows == 0)
        return false;
    const QModelIndex current = view->currentIndex();
    // The table's current column is kept; with none, column 2, the transponder name.
    const int column = current.isValid() ? current.column() : 2;
    view->setFocus(Qt::OtherFocusReason);
    view->setCurrentIndex(view->model()->index(firstRow ? 0 : rows - 1, column));
    return true;
}

void ChannelGrid::LeaveDetail(int toSatRecord) {
    // Column 1 is the satellite name, the second of the satellite columns.
    const QModelIndex target = master_->IndexOf(toSatRecord, 1);
    if (!target.isValid())
        return;
    tree_->setFocus(Qt::OtherFocusReason);
    tree_->setCurrentIndex(target);
    tree_->scrollTo(target);
}

void ChannelGrid::CloseSatellite(int satRecord) {
    // The focus moves to the satellite row before the table is hidden, so it is never left inside
    // a closed table.
    LeaveDetail(satRecord);
    SetExpanded(satRecord, false);
}

// The window's control after (or before) the grid in its Tab order. The grid's own widgets (an
// opened table, an open editor) lie anywhere in the focus chain and are passed over.
void ChannelGrid::LeaveGrid(bool forward) {
    // Walks the focus chain from the tree. It skips the grid's own widgets, widgets of other
    // windows, widgets without Tab focus, widgets with a focus proxy, and hidden or disabled ones.
    // After a full circle with no match, the focus stays where it is.
    QWidget* w = tree_;
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!IsWithin(w, this) && w->window() == window() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy() && w->isVisibleTo(window()) && w->isEnabled()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    } while (w != tree_);
}

void ChannelGrid::FollowSatellite(int record) {
    const QModelIndex current = tree_->currentIndex();
    // Nothing happens when the record is already current, so no selection signal is sent.
    if (current.isValid() && master_->RecordOf(current) == record)
        return;
    // The current column is kept unless the current index is a detail row; otherwise column 1, the
    // satellite name.
    const int column = current.isValid() && !MasterModel::IsDetail(current) ? current.column() : 1;
    const QModelIndex target = master_->IndexOf(record, column);
    if (!target.isValid())
        return;
    QScopedValueRollback<bool> guard(following_, true);
    tree_->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    tree_->scrollTo(target);
}

void ChannelGrid::FollowTransponder(int record) {
    // Each open table is tried. Only the one whose model holds the record yields a valid index and
    // moves.
    for (const auto& [satRecord, view] : details_) {
        if (!view)
            continue;
        const QModelIndex current = view->currentIndex();
        if (current.isValid() && view->Model()->RecordOf(current) == record)
            continue;
        const int column = current.isValid() ? current.column() : 2;
        const QModelIndex target = view->Model()->IndexOf(record, column);
        if (!target.isValid())
            continue;
        QScopedValueRollback<bool> guard(following_, true);
        view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    }
}

void ChannelGrid::PostRows() {
    // Writes every row in editing, satellites first. A closed document has nothing to write.
    if (document_.IsOpen())
        WriteRowsBut(std::nullopt, false);
}

bool ChannelGrid::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Taken before any view or editor of the grid sees it: they would move from cell to cell.
        bool forward = true;
        // Only keys aimed at a widget within the grid are taken. The true return keeps them from
        // the view or editor.
        if (IsLeaveGridKey(static_cast<QKeyEvent*>(event), forward) && watched->isWidgetType() &&
            IsWithin(static_cast<QWidget*>(watched), this)) {
            LeaveGrid(forward);
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        if (watched->isWidgetType())
            FocusMoved(static_cast<QWidget*>(watched));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Swallows the one press (or double click) on the control whose focus triggered a failed
        // write, then forgets it.
        if (refusedClickOn_ && watched == refusedClickOn_.data()) {
            refusedClickOn_ = nullptr;
            return true;
        }
        // A click meant for another cell while the open editor holds a value
        // it refuses: the click goes nowhere and the editor takes the focus back.
        if (IsViewport(watched) && RefuseOpenEditor())
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ChannelGrid::FocusMoved(QWidget* w) {
    if (IsWithin(w, this)) {
        // hadFocus_ makes the write happen once, on the first focus change out of the grid.
        hadFocus_ = true;
        return;
    }
    // Focus moving into another window, such as the error box itself, writes nothing.
    if (!hadFocus_ || w->window() != window())
        return;
    // Another control of the window took the focus (UPLOAD, Connect): the
    // rows are written before it handles the click.
    hadFocus_ = false;
    if (WritingRows([this] { PostRows(); }))
        return;
    // The row could not be written and has the focus again. The click on the
    // control comes right after this; carried out, it would act on rows the
    // file does not hold (and UPLOAD would fail on the same row again).
    refusedClickOn_ = w;
    // The refusal lasts only until the event loop runs again; by then the click has come or not.
    QTimer::singleShot(0, this, [this] { refusedClickOn_ = nullptr; });
}

bool ChannelGrid::IsViewport(const QObject* watched) const {
    if (watched == tree_->viewport())
        return true;
    for (const auto& [satRecord, view] : details_) {
        if (view && watched == view->viewport())
            return true;
    }
    return false;
}

GridDelegate* ChannelGrid::NewDelegate() {
    auto* delegate = new GridDelegate(this, style_.get(), this);
    // Delegates already deleted are dropped from delegates_ each time a new one is made.
    std::erase_if(delegates_, [](const QPointer<GridDelegate>& d) { return d.isNull(); });
    delegates_.emplace_back(delegate);
    return delegate;
}

GridDelegate* ChannelGrid::OpenEditorDelegate() const {
    for (const auto& d : delegates_) {
        if (d && d->OpenEditor())
            return d;
    }
    return nullptr;
}

bool ChannelGrid::RefuseOpenEditor() {
    GridDelegate* d = OpenEditorDelegate();
    return d && d->RefuseOpenEditor();
}

void ChannelGrid::ShowSatelliteMenu(const QPoint& pos) {
    const QModelIndex at = tree_->indexAt(pos);
    // From the keyboard (the menu key) the menu is for the focused satellite.
    const int record = master_->RecordOf(at.isValid() ? at : tree_->currentIndex());
    if (record < 0)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("satelliteMenu"));
    QAction* fill = menu.addAction(tr("Fill from transponder list…"));
    QAction* refreshAll = menu.addAction(tr("Refresh all from transponder list…"));
    menu.addSeparator();
    const MoveActions moves = AddMoveActions(menu, false, record);
    QAction* chosen = menu.exec(tree_->viewport()->mapToGlobal(pos));
    // A move action runs here. A dismissed menu (null) and the two fill actions skip this.
    if (chosen && chosen != fill && chosen != refreshAll)
        RunMoveAction(moves, chosen, false, record);
    if (chosen != fill && chosen != refreshAll)
        return;
    // What the user has typed is written first: the fill starts from the rows as the file
    // holds them.
    if (!WritingRows([this] { PostPendingEdits(); }))
        return;
    if (chosen == fill)
        FillFromTransponderList(document_, record, window());
    else
        RefreshAllFromTransponderList(document_, window());
}

void ChannelGrid::ShowTransponderMenu(DetailView* view, const QPoint& pos) {
    const QModelIndex at = view->indexAt(pos);
    // From the keyboard (the menu key) the menu is for the focused transponder.
    const int record = view->Model()->RecordOf(at.isValid() ? at : view->currentIndex());
    if (record < 0)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("transponderMenu"));
    const MoveActions moves = AddMoveActions(menu, true, record);
    // exec returns null when the menu is dismissed.
    if (QAction* chosen = menu.exec(view->viewport()->mapToGlobal(pos)))
        RunMoveAction(moves, chosen, true, record);
}

ChannelGrid::MoveActions ChannelGrid::AddMoveActions(QMenu& menu, bool transponder, int record) {
    const auto add = [&menu](const QString& text, const QKeySequence& keys) {
        QAction* action = menu.addAction(text);
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            action->setShortcutVisibleInContextMenu(true);
        }
        return action;
    };
    MoveActions actions;
    actions.up = add(tr("Move up"), QKeySequence(Qt::ALT | Qt::Key_Up));
    // Move up and Move down are disabled at the first or last slot of the level, as Neighbour
    // gives none there.
    actions.up->setEnabled(Neighbour(transponder, record, -1).has_value());
    actions.down = add(tr("Move down"), QKeySequence(Qt::ALT | Qt::Key_Down));
    actions.down->setEnabled(Neighbour(transponder, record, 1).has_value());
    actions.toSlot = add(tr("Move to slot…"), {});
    actions.swap = add(tr("Swap with slot…"), {});
    menu.addSeparator();
    actions.undo = add(tr("Undo move"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Undo is enabled only while the document keeps a reordering to undo.
    actions.undo->setEnabled(document_.MovesToUndo() > 0);
    return actions;
}

void ChannelGrid::RunMoveAction(const MoveActions& actions, QAction* chosen, bool transponder,
                                int record) {
    if (chosen == actions.undo) {
        // Undoes the document's last reordering, whatever level or row the menu was opened on.
        UndoMove();
        return;
    }
    std::optional<int> to;
    if (chosen == actions.up || chosen == actions.down)
        to = Neighbour(transponder, record, chosen == actions.up ? -1 : 1);
    else if (chosen == actions.toSlot || chosen == actions.swap)
        to = AskSlot(transponder, record, chosen == actions.swap);
    // A dismissed dialog gives no slot, and choosing the row's own slot moves nothing.
    if (to && *to != record)
        MoveRow({transponder, chosen == actions.swap, record, *to});
}

std::optional<int> ChannelGrid::AskSlot(bool transponder, int record, bool swap) {
    // A transponder's slot is asked within its satellite, a satellite's slot among all satellites.
    const int last = transponder ? kTPsPerSat : kSatSlots;
    QInputDialog dialog(window());
    dialog.setObjectName(QStringLiteral("slotDialog"));
    dialog.setWindowTitle(swap ? tr("Swap with slot") : tr("Move to slot"));
    dialog.setLabelText((swap ? tr("Swap %1 with slot (1–%2):") : tr("Move %1 to slot (1–%2):"))
                            .arg(RowName(transponder, record), QString::number(last)));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(1, last);
    dialog.setIntValue(transponder ? TPKey(record) : SatKey(record));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const int number = dialog.intValue() - 1;
    // The entered number is 1-based. Example with eight per satellite: record 19 lies in the
    // satellite starting at slot 16, and an entered 2 gives 16 + 1 = 17.
    return transponder ? record / kTPsPerSat * kTPsPerSat + number : number;
}

bool ChannelGrid::MoveKey(const QKeyEvent* event, bool transponder, int record) {
    const MoveKeyKind key = MoveKeyOf(event);
    if (key == MoveKeyKind::None)
        return false;
    // The keys are an open editor's: what it leaves of them goes no further (Alt+Up would
    // move to the row above, as Up does).
    if (OpenEditorDelegate())
        return true;
    if (key == MoveKeyKind::Undo) {
        UndoMove();
        return true;
    }
    // Past the first or the last slot there is nowhere to go: nothing is said.
    if (const auto to = Neighbour(transponder, record, key == MoveKeyKind::Up ? -1 : 1))
        MoveRow({transponder, false, record, *to});
    return true;
}

void ChannelGrid::DropSatellite(int fromRecord, int toRecord) {
    MoveRow({false, false, fromRecord, toRecord});
}

bool ChannelGrid::MoveRow(const ListMove& move) {
    if (move.from == move.to)
        return false;
    return Reordering(
        [&]() -> std::optional<ListMove> {
            // Move either returns normally, after the file was written, or throws; so the move is
            // returned only on success.
            document_.Move(move);
            return move;
        },
        false);
}

bool ChannelGrid::UndoMove() {
    if (!document_.IsOpen() || document_.MovesToUndo() == 0)
        return false;
    return Reordering([this] { return document_.UndoMove(); }, true);
}

bool ChannelGrid::Reordering(const std::function<std::optional<ListMove>()>& reorder, bool undo) {
    if (!document_.IsOpen())
        return false;
    // What the user typed is written first, as UPLOAD writes it.
    if (!WritingRows([this] { PostPendingEdits(); }))
        return false;
    // The opened satellites are noted before the reordering, because the document's Reset
    // refreshes the tree rows.
    std::set<int> expanded;
    for (int s = 0; s < kSatSlots; ++s) {
        if (IsExpanded(s))
            expanded.insert(s);
    }
    std::optional<ListMove> done;
    // False either when the reordering threw (its error has been shown) or when an undo found
    // nothing to undo.
    if (!RunShowingErrors([&] { done = reorder(); }) || !done)
        return false;
    FollowMove(*done, expanded);
    AnnounceMove(*done, undo);
    return true;
}

void ChannelGrid::FollowMove(const ListMove& move, const std::set<int>& expandedBefore) {
    if (!move.transponder) {
        // The opened satellites are those whose rows were opened, wherever they went.
        std::set<int> expanded;
        for (const int s : expandedBefore)
            expanded.insert(move.SlotAfter(s));
        for (int s = 0; s < kSatSlots; ++s) {
            const bool open = expanded.count(s) != 0;
            if (IsExpanded(s) != open)
                SetExpanded(s, open);
        }
        currentSat_ = move.to;
        // The current transponder moves with its satellite and keeps its place within it. Example
        // with eight per satellite: transponder 18 (satellite 2, place 2) after a move from 2 to 5
        // becomes 5 × 8 + 2 = 42.
        currentTp_ = move.SlotAfter(currentTp_ / kTPsPerSat) * kTPsPerSat + currentTp_ % kTPsPerSat;
        FollowSatellite(currentSat_);
        FollowTransponder(currentTp_);
        tree_->setFocus(Qt::OtherFocusReason);
        tree_->scrollTo(master_->IndexOf(currentSat_, 1));
        return;
    }
    // For a transponder move, the satellite record is TPSatKey(to) - 1, and the moved row becomes
    // current.
    const int sat = TPSatKey(move.to) - 1;
    SetExpanded(sat, true); // an undo may find it closed
    currentSat_ = sat;
    currentTp_ = move.to;
    FollowSatellite(currentSat_);
    FollowTransponder(currentTp_);
    if (DetailView* view = EnsureDetail(sat)) {
        view->setFocus(Qt::OtherFocusReason);
        tree_->scrollTo(master_->DetailIndex(sat));
    }
}

QString ChannelGrid::RowName(bool transponder, int slot) const {
    const channels::ChannelList& list = document_.List();
    if (!transponder) {
        // A satellite with a null or empty name is given the placeholder text.
        const auto& name = list.SatelliteAt(slot).name;
        return name && !name->empty() ? QString::fromStdU16String(*name)
                                      : tr("Satellite without a name");
    }
    const channels::Transponder& tp = list.TransponderAt(slot);
    if (tp.name && !tp.name->empty())
        return QString::fromStdU16String(*tp.name);
    // A transponder without a name falls back to its frequency, shown as the frequency column
    // shows it. With neither, it is called empty.
    if (tp.frequency)
        return QString::fromStdU16String(
            FormatDisplay(tp.frequency, frequency.Number, SymbolsOf(QLocale())));
    return tr("Empty transponder");
}

void ChannelGrid::AnnounceMove(const ListMove& move, bool undone) {
    const auto number = [&](int slot) {
        return QString::number(move.transponder ? TPKey(slot) : SatKey(slot));
    };
    // Read after the move, so slot `to` holds the moved row. For a swap, slot `from` holds the
    // other row.
    const QString moved = RowName(move.transponder, move.to);
    QString text;
    if (move.swap)
        text = (move.transponder ? tr("%1 moved to row %2, %3 to row %4")
                                 : tr("%1 moved to slot %2, %3 to slot %4"))
                   .arg(moved, number(move.to), RowName(move.transponder, move.from),
                        number(move.from));
    else
        text = (move.transponder ? tr("%1 moved to row %2") : tr("%1 moved to slot %2"))
                   .arg(moved, number(move.to));
    if (undone)
        text = tr("Undone: %1").arg(text);
    moveAnnouncement_->setText(text);
    // The alert names the hidden label whose text was just set. Announce passes it to the observer
    // and to Qt.
    QAccessibleEvent event(moveAnnouncement_, QAccessible::Alert);
    Announce(event);
}

QString ChannelGrid::MoveAnnouncement() const {
    return moveAnnouncement_->text();
}

void ChannelGrid::PostPendingEdits() {
    // The open editor is finished first, so its value reaches the list before the rows are
    // written.
    if (GridDelegate* d = OpenEditorDelegate())
        d->FinishEditing();
    PostRows();
}

} // namespace vorlek::ui
