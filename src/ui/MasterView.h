#pragma once

#include <QTreeView>

class QStyle;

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
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // Tab leaves the grid: the satellites are a list, not a row of fields.
    bool focusNextPrevChild(bool next) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;
    // No incremental search: a key typed where nothing can be edited does nothing.
    void keyboardSearch(const QString&) override {}

private:
    void FitColumns();

    GridViewHost& host_;
    // Its columns, kept apart from the model, which Qt may reset or delete first.
    const GridTableView& table_;
};

} // namespace vorlek::ui
