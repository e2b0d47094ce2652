#include "DetailView.h"

#include "GridDelegate.h"
#include "GridModels.h"
#include "GridViewHost.h"
#include "GridWidgets.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace vorlek::ui {

DetailView::DetailView(GridViewHost& host, DetailModel* model, GridDelegate* delegate,
                       QStyle* style, int satRecord)
    : host_(host), table_(model->View()), satRecord_(satRecord) {
    delegate->setParent(this);
    setModel(model);
    model->setParent(this);
    SetUpGridView(this, delegate, style);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionsMovable(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(GridDelegate::RowHeight(*table_.EvenRowStyle->Font));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSortingEnabled(false);
    setTabKeyNavigation(true);
    // Entered from its satellite with the arrow keys or the mouse; the window's Tab order
    // goes through the satellite list only.
    setFocusPolicy(Qt::ClickFocus);
    setEditTriggers(SelectedClicked | DoubleClicked | EditKeyPressed | AnyKeyPressed);
    const auto& columns = table_.Columns;
    for (std::size_t i = 0; i < columns.size(); ++i)
        setColumnHidden(static_cast<int>(i), !columns[i]->Visible);
}

DetailModel* DetailView::Model() const {
    return static_cast<DetailModel*>(model());
}

QSize DetailView::sizeHint() const {
    return QSize(QTableView::sizeHint().width(), host_.DetailHeight(satRecord_));
}

void DetailView::FitColumns() {
    const auto& columns = table_.Columns;
    std::vector<int> widths, minimums, which;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i]->Visible)
            continue;
        widths.push_back(columns[i]->Width);
        minimums.push_back(columns[i]->MinWidth);
        which.push_back(static_cast<int>(i));
    }
    const std::vector<int> shares = ShareWidths(widths, minimums, viewport()->width());
    for (std::size_t i = 0; i < shares.size(); ++i) {
        if (columnWidth(which[i]) != shares[i])
            setColumnWidth(which[i], shares[i]);
    }
}

// The model goes before the view does (it is the view's child), and Qt
// moves the current index while it goes: that is no row of the user's.
int DetailView::RecordAt(const QModelIndex& index) const {
    return Model() ? Model()->RecordOf(index) : -1;
}

void DetailView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    host_.DetailRowFocused(satRecord_, RecordAt(current));
}

void DetailView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (!IsFocusReturning(event->reason()))
        host_.DetailRowFocused(satRecord_, RecordAt(currentIndex()));
}

bool DetailView::AtEnd(bool forward) const {
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return true;
    const int lastRow = forward ? model()->rowCount() - 1 : 0;
    int endColumn = forward ? model()->columnCount() - 1 : 0;
    const int step = forward ? -1 : 1;
    while (isColumnHidden(endColumn))
        endColumn += step;
    return current.row() == lastRow && current.column() == endColumn;
}

void DetailView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    if (host_.MoveKey(event, true, RecordAt(current))) {
        event->accept();
        return;
    }
    const bool plain = event->modifiers() == Qt::NoModifier && current.isValid();
    const bool tab = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
    const bool backtab = event->key() == Qt::Key_Backtab ||
                         (event->key() == Qt::Key_Tab && event->modifiers() & Qt::ShiftModifier);
    const OpenCloseKey openClose = OpenCloseKeyOf(event);
    if ((tab || backtab) && AtEnd(tab))
        host_.LeaveGrid(tab); // on to the next control rather than round again
    else if (openClose == OpenCloseKey::Close)
        host_.CloseSatellite(satRecord_);
    else if (openClose == OpenCloseKey::Open) {
        // Open already; it starts no edit either.
    } else if (plain && event->key() == Qt::Key_Up && current.row() == 0)
        host_.LeaveDetail(satRecord_); // back to its satellite
    else if (plain && event->key() == Qt::Key_Down && current.row() == model()->rowCount() - 1)
        host_.LeaveDetail(satRecord_ + 1); // on to the next one
    else if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        Model()->AbandonEdit(); // no editor open: the row's pending change goes
    else if (!IsRowKey(event))
        QTableView::keyPressEvent(event);
    // An item view lets a key that opened an editor go on to its parent,
    // which here is the satellite list: it must stop here.
    event->accept();
}

// Tab in the editor of the last cell: the value is taken, and the focus leaves the grid.
void DetailView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool forward = hint == QAbstractItemDelegate::EditNextItem;
    const bool leaving =
        (forward || hint == QAbstractItemDelegate::EditPreviousItem) && AtEnd(forward);
    QTableView::closeEditor(editor, leaving ? QAbstractItemDelegate::NoHint : hint);
    if (leaving)
        host_.LeaveGrid(forward);
}

void DetailView::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void DetailView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    FitColumns();
}

void DetailView::updateGeometries() {
    FitColumns();
    QTableView::updateGeometries();
}

} // namespace vorlek::ui
