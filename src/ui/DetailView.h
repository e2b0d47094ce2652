#pragma once

#include <QTableView>

class QStyle;

namespace vorlek::ui {

class DetailModel;
class GridDelegate;
class GridViewHost;
struct GridTableView;

// The transponders of one satellite, embedded under its row in the
// satellite list. It owns its model and its delegate.
class DetailView : public QTableView {
public:
    DetailView(GridViewHost& host, DetailModel* model, GridDelegate* delegate, QStyle* style,
               int satRecord);

    DetailModel* Model() const;
    int SatRecord() const { return satRecord_; }

    // The satellite list sizes the detail row by this: all rows, no more.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // The satellite list scrolls, not the embedded table.
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void keyboardSearch(const QString&) override {}

private:
    void FitColumns();
    int RecordAt(const QModelIndex& index) const;
    // Whether Tab (forward) or Shift+Tab from the current cell would go round to the other end.
    bool AtEnd(bool forward) const;

    GridViewHost& host_;
    // Its columns, kept apart from the model, which Qt may reset or delete first.
    const GridTableView& table_;
    int satRecord_;
};

} // namespace vorlek::ui
