#include "MasterView.h"

#include "GridDelegate.h"
#include "GridModels.h"
#include "GridViewHost.h"
#include "GridWidgets.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace vorlek::ui {
namespace {

const QColor kExpandBox(120, 120, 120);

} // namespace

MasterView::MasterView(GridViewHost& host, MasterModel* model, GridDelegate* delegate,
                       QStyle* style, QWidget* parent)
    : QTreeView(parent), host_(host), table_(model->View()) {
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
}

MasterModel* MasterView::Model() const {
    return static_cast<MasterModel*>(model());
}

QRect MasterView::visualRect(const QModelIndex& index) const {
    QRect r = QTreeView::visualRect(index);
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
    std::vector<int> shares = ShareWidths(widths, minimums, viewport()->width() - indentation());
    if (shares.empty())
        return;
    shares[0] += indentation();
    for (std::size_t i = 0; i < shares.size(); ++i) {
        if (header()->sectionSize(static_cast<int>(i)) != shares[i])
            header()->resizeSection(static_cast<int>(i), shares[i]);
    }
}

void MasterView::drawBranches(QPainter* p, const QRect& rect, const QModelIndex& index) const {
    if (MasterModel::IsDetail(index)) {
        p->fillRect(rect, palette().color(QPalette::Base));
        return;
    }
    const QVariant background = index.data(Qt::BackgroundRole);
    p->fillRect(rect, background.isValid() ? background.value<QColor>() : Qt::white);
    const QPoint c = rect.center();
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
    setExpanded(first, !isExpanded(first));
}

void MasterView::keyPressEvent(QKeyEvent* event) {
    if (IsRowKey(event))
        return;
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Model()->AbandonEdit(); // no editor open: the row's pending change goes
        return;
    }
    const int record = Model()->RecordOf(current);
    // No editor is open (it would have the key): "+" and "-" open and close the satellite. A
    // name that starts with one is typed after F2.
    if (const OpenCloseKey key = OpenCloseKeyOf(event); key != OpenCloseKey::None) {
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
        if (event->key() == Qt::Key_Up && host_.EnterDetail(record - 1, false))
            return;
    }
    QTreeView::keyPressEvent(event);
}

QModelIndex MasterView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTreeView::moveCursor(action, modifiers);
    if (!MasterModel::IsDetail(next))
        return next;
    // Keyboard moves step over the detail rows, from satellite to satellite.
    const int record = static_cast<int>(next.internalId() - 1);
    const int column = currentIndex().isValid() ? currentIndex().column() : 1;
    const bool down =
        action == MoveDown || action == MoveNext || action == MovePageDown || action == MoveEnd;
    const QModelIndex target = Model()->IndexOf(down ? record + 1 : record, column);
    return target.isValid() ? target : currentIndex();
}

bool MasterView::focusNextPrevChild(bool next) {
    host_.LeaveGrid(next);
    return true;
}

// Tab in a name's editor: the name is taken, and the focus goes on as Tab takes it from the list.
void MasterView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool onward = hint == QAbstractItemDelegate::EditNextItem ||
                        hint == QAbstractItemDelegate::EditPreviousItem;
    QTreeView::closeEditor(editor, onward ? QAbstractItemDelegate::NoHint : hint);
    if (onward)
        host_.LeaveGrid(hint == QAbstractItemDelegate::EditNextItem);
}

void MasterView::updateGeometries() {
    FitColumns();
    QTreeView::updateGeometries();
}

} // namespace vorlek::ui
