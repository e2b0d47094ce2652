#pragma once

#include "GridView.h"

#include <QAbstractItemModel>
#include <QLocale>
#include <functional>

// Item models over the grid's table views. A record is a slot of the channel list: the models
// show the slots whose rows the file holds, read their values from the list and hand edits to
// it; they never add or remove rows of their own accord.
namespace vorlek::ui {

NumberSymbols SymbolsOf(const QLocale& locale);

// What the delegate needs of either model.
class GridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit GridModel(GridTableView& view, QObject* parent = nullptr);
    ~GridModel() override;

    GridTableView& View() const { return view_; }
    ChannelDocument& Document() const { return *view_.Document; }

    // The column, and the record (the slot), behind a cell; nullptr / -1
    // for the detail rows of the satellite model.
    virtual const GridColumn* ColumnAt(const QModelIndex& index) const;
    virtual int RecordOf(const QModelIndex& index) const = 0;
    // The model index of a record and column, invalid when not shown here.
    virtual QModelIndex IndexOf(int record, int column) const = 0;

    // The cell's row style with its column's style laid over it.
    GridStyle CellStyle(const QModelIndex& index) const;

    // Before the cell's row is edited: another row of this level still being edited is written
    // first. Throws what the writing raises.
    void BeginEdit(const QModelIndex& index);
    // Abandons the edits of this level's rows: their stored values come back.
    void AbandonEdit();

    // Shows the list as it is now: the rows whose slots are present, their values.
    virtual void Refresh() = 0;

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // The columns' names, for screen readers: the grid shows no headers.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    void RecordChangedAt(int record);

private:
    // setData's work; throws what the list raises.
    bool SetField(const QModelIndex& index, const QVariant& value);

    GridTableView& view_;
};

// The satellites, each with one detail row under it that holds its
// transponder table, so every satellite row has an expand button.
class MasterModel : public GridModel {
    Q_OBJECT
public:
    explicit MasterModel(GridTableView& view, QObject* parent = nullptr);

    static bool IsDetail(const QModelIndex& index) { return index.isValid() && index.internalId(); }
    // The detail row under a satellite row.
    QModelIndex DetailIndex(int record) const;
    int RecordOf(const QModelIndex& index) const override;
    QModelIndex IndexOf(int record, int column) const override;
    const GridColumn* ColumnAt(const QModelIndex& index) const override;

    // The height of a detail row, given by the grid.
    std::function<int(int record)> DetailHeight;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void Refresh() override;

private:
    std::vector<int> Present() const;

    std::vector<int> records_; // the satellite slots shown, in order
};

// The transponders of one satellite slot, in their order.
class DetailModel : public GridModel {
    Q_OBJECT
public:
    DetailModel(GridTableView& view, int satRecord, QObject* parent = nullptr);

    int SatelliteRecord() const { return satRecord_; }
    int RecordOf(const QModelIndex& index) const override;
    QModelIndex IndexOf(int record, int column) const override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;

    void Refresh() override;

private:
    std::vector<int> Present() const;

    int satRecord_;
    std::vector<int> records_; // the transponder slots shown, in order
};

} // namespace vorlek::ui
