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

void DetailView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    const bool plain = event->modifiers() == Qt::NoModifier && current.isValid();
    if (plain && event->key() == Qt::Key_Up && current.row() == 0)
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
