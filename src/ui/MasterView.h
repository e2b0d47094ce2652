#pragma once

#include <QTreeView>

class QStyle;
class QTimer;

namespace vorlek::ui {

class GridDelegate;
class GridViewHost;
struct GridTableView;
class MasterModel;

// The satellite list of cxGrid1: a tree whose every satellite has one child
// row holding its transponder table. It hands the user's row changes to the
// grid, which writes the rows, and keeps the shape of the list fixed.
class MasterView : public QTreeView {
public:
    MasterView(GridViewHost& host, MasterModel* model, GridDelegate* delegate, QStyle* style,
               QWidget* parent);

    MasterModel* Model() const;

    QRect visualRect(const QModelIndex& index) const override;

protected:
    void drawBranches(QPainter* p, const QRect& rect, const QModelIndex& index) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A satellite row is dragged by its cells onto another satellite's row: the grid moves it
    // there. A line shows where it goes.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // Tab leaves the grid: the satellites are a list, not a row of fields.
    bool focusNextPrevChild(bool next) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;
    // No incremental search: a key typed where nothing can be edited does nothing.
    void keyboardSearch(const QString&) override {}

private:
    void FitColumns();
    // The satellite record a drag at `y` goes to: the row there, or the one whose table it is;
    // above or below the list, the first or the last.
    int DropRecordAt(int y) const;
    void DragTo(const QPoint& pos);
    void EndDrag();

    GridViewHost& host_;
    // Its columns, kept apart from the model, which Qt may reset or delete first.
    const GridTableView& table_;
    // The satellite record pressed on (a drag may begin), -1 none; where the drag is.
    int dragFrom_ = -1;
    bool dragging_ = false;
    QPoint dragStart_;
    QPoint dragAt_;
    int dropOn_ = -1;
    // Scrolls the list while a drag is held near its top or bottom edge.
    QTimer* dragScroll_ = nullptr;
};

} // namespace vorlek::ui
