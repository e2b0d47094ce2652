/*
 * Shows satellites as top-level rows of a tree, each with a detail child row that stretches over
 * the full width. The view paints its own expand boxes, fits its columns to the viewport, and
 * steps over detail rows on keyboard moves. Focus and row changes, movement keys, entering a
 * detail and leaving the grid all go to the GridViewHost. A left-button press on the current
 * satellite arms a drag; moving past the drag distance starts it, and releasing on another
 * satellite asks the host to move the row there.
 */
#include "MasterView.h"

#include "GridDelegate.h"
#include "GridModels.h"
#include "GridViewHost.h"
#include "GridWidgets.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace vorlek::ui {
namespace {

const QColor kExpandBox(120, 120, 120);
// The line that shows where a dragged satellite goes.
const QColor kDropLine(49, 106, 197);
// How near the list's edge a drag scrolls it, and by how much at each tick.
constexpr int kDragScrollMargin = 16;
constexpr int kDragScrollStep = 12;

} // namespace

MasterView::MasterView(GridViewHost& host, MasterModel* model, GridDelegate* delegate,
                       QStyle* style, QWidget* parent)
    : QTreeView(parent), host_(host), table_(model->View()) {
    // The model is set before SetUpGridView, so the delegate and style reach a view that already
    // has rows.
    setModel(model);
    SetUpGridView(this, delegate, style);
    setHeaderHidden(true);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setMinimumSectionSize(1);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    setRootIsDecorated(true);
    setIndentation(16);
    setUniformRowHeights(false);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(false); // done here, on every satellite row
    setAnimated(false);
    setSortingEnabled(false);
    setAllColumnsShowFocus(false);
    setVerticalScrollMode(ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(SelectedClicked | EditKeyPressed | AnyKeyPressed);
    // While a drag is held near the top or bottom edge, each 50 ms tick scrolls 12 pixels. With a
    // viewport 400 high, y = 390 is past 384 and scrolls down; the timer stops itself once the
    // pointer leaves the margin or the drag ends.
    dragScroll_ = new QTimer(this);
    dragScroll_->setInterval(50);
    connect(dragScroll_, &QTimer::timeout, this, [this] {
        const int y = dragAt_.y();
        const int step = y < kDragScrollMargin                          ? -kDragScrollStep
                         : y > viewport()->height() - kDragScrollMargin ? kDragScrollStep
                                                                        : 0;
        if (step == 0 || !dragging_) {
            dragScroll_->stop();
            return;
        }
        verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
        // The rows have moved under a pointer that stayed still, so the drop target is worked out
        // again.
        DragTo(dragAt_);
    });
}

MasterModel* MasterView::Model() const {
    return static_cast<MasterModel*>(model());
}

QRect MasterView::visualRect(const QModelIndex& index) const {
    QRect r = QTreeView::visualRect(index);
    // A detail row spans from the indentation to the right edge, so its contents cover every
    // column rather than only the first.
    if (MasterModel::IsDetail(index) && r.isValid()) {
        r.setLeft(indentation());
        r.setRight(viewport()->width() - 1);
    }
    return r;
}

void MasterView::FitColumns() {
    std::vector<int> widths, minimums;
    for (const GridColumn* c : table_.Columns) {
        widths.push_back(c->Width);
        minimums.push_back(c->MinWidth);
    }
    // The viewport width minus the indentation is shared among the columns. Column 0 then gets the
    // indentation back, since the tree draws the branch area inside that section.
    std::vector<int> shares = ShareWidths(widths, minimums, viewport()->width() - indentation());
    if (shares.empty())
        return;
    shares[0] += indentation();
    for (std::size_t i = 0; i < shares.size(); ++i) {
        // Only sections whose width differs are resized, so the call from updateGeometries settles
        // instead of resizing again each time.
        if (header()->sectionSize(static_cast<int>(i)) != shares[i])
            header()->resizeSection(static_cast<int>(i), shares[i]);
    }
}

void MasterView::drawBranches(QPainter* p, const QRect& rect, const QModelIndex& index) const {
    // A detail row gets a plain base fill and no box.
    if (MasterModel::IsDetail(index)) {
        p->fillRect(rect, palette().color(QPalette::Base));
        return;
    }
    const QVariant background = index.data(Qt::BackgroundRole);
    p->fillRect(rect, background.isValid() ? background.value<QColor>() : Qt::white);
    const QPoint c = rect.center();
    // The box is 9 by 9 around the centre, from c − 4 to c + 4. It always shows a minus, and the
    // vertical bar is added only when the row is collapsed, making a plus.
    const QRect box(c.x() - 4, c.y() - 4, 9, 9);
    p->save();
    p->setPen(kExpandBox);
    p->setBrush(Qt::white);
    p->drawRect(box.adjusted(0, 0, -1, -1));
    p->setPen(Qt::black);
    p->drawLine(box.left() + 2, c.y(), box.right() - 2, c.y());
    if (!isExpanded(index))
        p->drawLine(c.x(), box.top() + 2, c.x(), box.bottom() - 2);
    p->restore();
}

void MasterView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    host_.MasterRowFocused(current);
}

void MasterView::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    // Focus that only returns, from a closed popup or a reactivated window, is not passed on as a
    // move to the current row.
    if (!IsFocusReturning(event->reason()))
        host_.MasterRowFocused(currentIndex());
}

void MasterView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // On the expand button the two clicks have toggled already.
    if (!index.isValid() || MasterModel::IsDetail(index) || pos.x() < indentation())
        return;
    edit(index, DoubleClicked, event); // cancels the edit the first click may have begun
    const QModelIndex first = index.siblingAtColumn(0);
    // Expansion belongs to the column-0 index, so a double click in any cell toggles the satellite
    // through its first sibling.
    setExpanded(first, !isExpanded(first));
}

void MasterView::keyPressEvent(QKeyEvent* event) {
    // During a drag every key is swallowed; Escape alone also ends the drag.
    if (dragging_) {
        if (event->key() == Qt::Key_Escape)
            EndDrag(); // the drag is given up
        return;
    }
    if (IsRowKey(event))
        return;
    const QModelIndex current = currentIndex();
    if (host_.MoveKey(event, false, Model()->RecordOf(current)))
        return;
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Model()->AbandonEdit(); // no editor open: the row's pending change goes
        return;
    }
    const int record = Model()->RecordOf(current);
    // No editor is open (it would have the key): "+" and "-" open and close the satellite. A
    // name that starts with one is typed after F2.
    if (const OpenCloseKey key = OpenCloseKeyOf(event); key != OpenCloseKey::None) {
        // Only a current satellite with a record of zero or more opens or closes; otherwise the
        // key is swallowed.
        if (record >= 0)
            setExpanded(current.siblingAtColumn(0), key == OpenCloseKey::Open);
        return;
    }
    const bool typing = current.isValid() && (model()->flags(current) & Qt::ItemIsEditable);
    if (typing && event->key() == Qt::Key_Asterisk) {
        // In a name, a character, not "open all".
        QAbstractItemView::keyPressEvent(event);
        return;
    }
    if (event->modifiers() == Qt::NoModifier && record >= 0) {
        // Down from an opened satellite enters its transponders; Up from
        // below an opened one enters its last transponder.
        if (event->key() == Qt::Key_Down && host_.EnterDetail(record, true))
            return;
        // The satellite above, record − 1, is asked for its last transponder when it is opened.
        if (event->key() == Qt::Key_Up && host_.EnterDetail(record - 1, false))
            return;
    }
    QTreeView::keyPressEvent(event);
}

void MasterView::mousePressEvent(QMouseEvent* event) {
    // Any drag left over from an earlier press is ended before the new press is handled.
    EndDrag();
    QTreeView::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // Taken by a cell (not the expand button) and made current: the row may be dragged.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
        index.isValid() && !MasterModel::IsDetail(index) && pos.x() >= indentation() &&
        Model()->RecordOf(currentIndex()) == Model()->RecordOf(index)) {
        dragFrom_ = Model()->RecordOf(index);
        dragStart_ = pos;
    }
}

void MasterView::mouseMoveEvent(QMouseEvent* event) {
    if (dragFrom_ < 0 || !(event->buttons() & Qt::LeftButton)) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (!dragging_) {
        // Moves shorter than the system drag distance do nothing, and the base class does not see
        // them either.
        if ((pos - dragStart_).manhattanLength() < QApplication::startDragDistance())
            return;
        dragging_ = true;
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    DragTo(pos);
}

void MasterView::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) {
        dragFrom_ = -1;
        QTreeView::mouseReleaseEvent(event);
        return;
    }
    const int from = dragFrom_;
    const int to = dropOn_;
    EndDrag();
    // The view's state is reset because the base class never saw the release.
    setState(NoState);
    if (event->button() == Qt::LeftButton && from >= 0 && to >= 0 && to != from)
        host_.DropSatellite(from, to);
}

// A detail row counts as its satellite. A y above the first row maps to the first satellite, and a
// y below the last row maps to the last one. An empty list gives −1.
int MasterView::DropRecordAt(int y) const {
    const int rows = Model()->rowCount();
    if (rows == 0)
        return -1;
    QModelIndex at = indexAt(QPoint(viewport()->width() / 2, y));
    if (MasterModel::IsDetail(at))
        at = at.parent();
    if (!at.isValid()) {
        const QModelIndex first = Model()->index(0, 1);
        at = y < visualRect(first).top() ? first : Model()->index(rows - 1, 1);
    }
    return Model()->RecordOf(at);
}

void MasterView::DragTo(const QPoint& pos) {
    dragAt_ = pos;
    const int record = DropRecordAt(pos.y());
    if (record != dropOn_) {
        dropOn_ = record;
        viewport()->update();
    }
    // Near an edge the scroll timer is started once and then keeps ticking on its own.
    if ((pos.y() < kDragScrollMargin || pos.y() > viewport()->height() - kDragScrollMargin) &&
        !dragScroll_->isActive())
        dragScroll_->start();
}

void MasterView::EndDrag() {
    if (dragging_) {
        viewport()->unsetCursor();
        viewport()->update();
    }
    dragging_ = false;
    dragFrom_ = -1;
    dropOn_ = -1;
    dragScroll_->stop();
}

void MasterView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (!dragging_ || dropOn_ < 0 || dropOn_ == dragFrom_)
        return;
    // Above the satellite it takes the place of, or below it (and its table) going down.
    const bool below = dropOn_ > dragFrom_;
    QRect row = visualRect(Model()->IndexOf(dropOn_, 0));
    if (below && isExpanded(Model()->IndexOf(dropOn_, 0)))
        row = visualRect(Model()->DetailIndex(dropOn_));
    if (!row.isValid())
        return;
    QPainter p(viewport());
    const int y = below ? row.bottom() - 1 : row.top();
    p.fillRect(QRect(0, y, viewport()->width(), 3), kDropLine);
}

QModelIndex MasterView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTreeView::moveCursor(action, modifiers);
    if (!MasterModel::IsDetail(next))
        return next;
    // Keyboard moves step over the detail rows, from satellite to satellite.
    const int record = static_cast<int>(next.internalId() - 1);
    // The current column is kept, and column 1 is used when there is none.
    const int column = currentIndex().isValid() ? currentIndex().column() : 1;
    const bool down =
        action == MoveDown || action == MoveNext || action == MovePageDown || action == MoveEnd;
    const QModelIndex target = Model()->IndexOf(down ? record + 1 : record, column);
    return target.isValid() ? target : currentIndex();
}

bool MasterView::focusNextPrevChild(bool next) {
    // Tab and Backtab never move between cells here; the host moves the focus, and true marks the
    // key as handled.
    host_.LeaveGrid(next);
    return true;
}

// Tab in a name's editor: the name is taken, and the focus goes on as Tab takes it from the list.
void MasterView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool onward = hint == QAbstractItemDelegate::EditNextItem ||
                        hint == QAbstractItemDelegate::EditPreviousItem;
    // The hint is dropped so the tree does not open the next cell's editor.
    QTreeView::closeEditor(editor, onward ? QAbstractItemDelegate::NoHint : hint);
    if (onward)
        host_.LeaveGrid(hint == QAbstractItemDelegate::EditNextItem);
}

void MasterView::updateGeometries() {
    // The columns are fitted before the base class lays out the header and scroll bars, on every
    // geometry update.
    FitColumns();
    QTreeView::updateGeometries();
}

} // namespace vorlek::ui
