/*
 * Lets Qt item views show and edit the channel list of a ChannelDocument. GridModel does the
 * shared work: reading a cell's value by its column's ListField, formatting it by editor kind,
 * styling it, and passing edits to the document. Each subclass keeps records_, the slots it shows,
 * and maps model rows to those slots. MasterModel lists present satellite slots, each with one
 * child detail row whose internal id is its parent's row plus one. DetailModel lists one
 * satellite's present transponder slots as a flat table. Document and note signals repaint single
 * rows, and a document reset calls Refresh, which rebuilds records_.
 */
#include "GridModels.h"

#include "ChannelDocument.h"
#include "ErrorBox.h"
#include "MeterNotes.h"

#include <QSize>
#include <algorithm>

namespace vorlek::ui {
namespace {

using channels::TransponderField;

// A cell's value: a name, a number, or nothing (NULL).
struct CellValue {
    // Both empty stands for a NULL cell.
    std::optional<std::u16string> text;
    std::optional<std::int64_t> number;
};

// The key fields are computed from the slot by SatKey, TPSatKey and TPKey; the others are read
// from the satellite or transponder stored at that slot.
CellValue ValueOf(const channels::ChannelList& list, int slot, ListField field) {
    switch (field) {
    case ListField::SatelliteNumber:
        return {{}, SatKey(slot)};
    case ListField::SatelliteName:
        return {list.SatelliteAt(slot).name, {}};
    case ListField::TransponderSatellite:
        return {{}, TPSatKey(slot)};
    case ListField::TransponderNumber:
        return {{}, TPKey(slot)};
    case ListField::TransponderName:
        return {list.TransponderAt(slot).name, {}};
    case ListField::Frequency:
        return {{}, list.TransponderAt(slot).frequency};
    case ListField::Polarisation:
        return {{}, list.TransponderAt(slot).polarisation};
    case ListField::SymbolRate:
        return {{}, list.TransponderAt(slot).symbolRate};
    }
    return {};
}

// Text wins over number; a NULL value gives an empty string.
QString TextOf(const CellValue& v) {
    if (v.text)
        return QString::fromStdU16String(*v.text);
    if (v.number)
        return QString::number(*v.number);
    return {};
}

// A NULL id, or one that no polarisation in the list has, shows as an empty cell.
QString PolarisationName(const channels::ChannelList& list, std::optional<std::int64_t> id) {
    if (!id)
        return {};
    for (const channels::Polarisation& p : list.Polarisations()) {
        if (p.id == *id)
            return QString::fromStdU16String(p.name);
    }
    return {};
}

// A null variant means the field becomes NULL. Anything else goes through toInt, which gives 0 for
// content that is not a number.
std::optional<std::int32_t> NumberOf(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<std::int32_t>(value.toInt());
}

} // namespace

NumberSymbols SymbolsOf(const QLocale& locale) {
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    NumberSymbols s;
    // Only symbols one UTF-16 unit long are taken; a longer symbol leaves the NumberSymbols
    // default in place.
    if (decimal.size() == 1)
        s.decimal = decimal.at(0).unicode();
    if (group.size() == 1)
        s.group = group.at(0).unicode();
    return s;
}

// --- GridModel ---

GridModel::GridModel(GridTableView& view, QObject* parent)
    : QAbstractItemModel(parent), view_(view) {
    // A changed row repaints only when it is of this model's level: transponder rows for
    // transponder views, satellite rows otherwise.
    connect(&Document(), &ChannelDocument::RowChanged, this, [this](channels::RowKey row) {
        if (row.transponder == view_.Transponders)
            RecordChangedAt(row.slot);
    });
    connect(&Document(), &ChannelDocument::Reset, this, [this] { Refresh(); });
    // Notes are optional; when they are set, a change to a row's notes repaints that row's
    // tooltips.
    if (view_.Notes)
        connect(view_.Notes, &MeterNotes::RecordNotesChanged, this, [this](channels::RowKey row) {
            if (row.transponder == view_.Transponders)
                RecordChangedAt(row.slot);
        });
}

GridModel::~GridModel() = default;

const GridColumn* GridModel::ColumnAt(const QModelIndex& index) const {
    if (!index.isValid() || index.column() < 0 ||
        index.column() >= static_cast<int>(view_.Columns.size()))
        return nullptr;
    return view_.Columns[static_cast<std::size_t>(index.column())];
}

int GridModel::columnCount(const QModelIndex&) const {
    return static_cast<int>(view_.Columns.size());
}

// Record parity picks the even or odd row style, and the column's own style, if any, is laid over
// it. A detail row or an out-of-range cell gets a default GridStyle.
GridStyle GridModel::CellStyle(const QModelIndex& index) const {
    const int record = RecordOf(index);
    const GridColumn* column = ColumnAt(index);
    if (record < 0 || !column)
        return {};
    const GridStyle& row = view_.RowStyle(record);
    return column->Style ? column->Style->Over(row) : row;
}

void GridModel::BeginEdit(const QModelIndex& index) {
    const int record = RecordOf(index);
    if (record < 0)
        return;
    // Example: transponder 5 is being edited and an edit of transponder 7 starts. Row 5 is written
    // first, then 7 begins. The row itself is skipped, and rows of the other level are left alone.
    std::vector<channels::RowKey> others;
    for (const channels::RowKey row : Document().List().EditingRows()) {
        if (row.transponder == view_.Transponders && row.slot != record)
            others.push_back(row);
    }
    Document().Write(others);
    Document().BeginEdit(view_.RowOf(record));
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    const GridColumn* column = ColumnAt(index);
    const int record = RecordOf(index);
    // With no document open, every role is empty.
    if (!column || record < 0 || !Document().IsOpen())
        return {};
    const channels::ChannelList& list = Document().List();
    switch (role) {
    case Qt::DisplayRole: {
        const CellValue v = ValueOf(list, record, column->Field);
        // Number cells are formatted by the column's rules with the current locale's symbols, and
        // lookup cells show the polarisation name for the stored id.
        switch (column->Editor) {
        case ColumnEditor::Number:
            return QString::fromStdU16String(
                FormatDisplay(v.number, column->Number, SymbolsOf(QLocale())));
        case ColumnEditor::Lookup:
            return PolarisationName(list, v.number);
        case ColumnEditor::Label:
        case ColumnEditor::Text:
            return TextOf(v);
        }
        return {};
    }
    case Qt::EditRole: {
        const CellValue v = ValueOf(list, record, column->Field);
        // Number and lookup editors get the raw value, or a null variant for NULL, so an empty
        // cell stays distinct from 0.
        if (column->Editor == ColumnEditor::Number || column->Editor == ColumnEditor::Lookup)
            return v.number ? QVariant(static_cast<qlonglong>(*v.number)) : QVariant();
        return TextOf(v);
    }
    case Qt::ToolTipRole: {
        const QString note =
            view_.Notes ? view_.Notes->NoteAt(view_.RowOf(record), column->Field) : QString();
        // An empty note means no tooltip.
        return note.isEmpty() ? QVariant() : QVariant(note);
    }
    case Qt::TextAlignmentRole:
        return static_cast<int>(column->Alignment);
    case Qt::BackgroundRole: {
        const GridStyle style = CellStyle(index);
        // Style parts that are unset return null so the view falls back to its defaults.
        return style.Color ? QVariant(*style.Color) : QVariant();
    }
    case Qt::ForegroundRole: {
        const GridStyle style = CellStyle(index);
        return style.TextColor ? QVariant(*style.TextColor) : QVariant();
    }
    case Qt::FontRole: {
        const GridStyle style = CellStyle(index);
        return style.Font ? QVariant(*style.Font) : QVariant();
    }
    default:
        return {};
    }
}

void GridModel::AbandonEdit() {
    // Abandons every editing row of this level, not only the one behind a given cell.
    for (const channels::RowKey row : Document().List().EditingRows()) {
        if (row.transponder == view_.Transponders)
            Document().Abandon(row);
    }
}

// Called by Qt's item views, so the error is shown here; the value is then
// not taken.
bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    bool taken = false;
    if (role == Qt::EditRole)
        RunShowingErrors([&] { taken = SetField(index, value); });
    return taken;
}

bool GridModel::SetField(const QModelIndex& index, const QVariant& value) {
    const GridColumn* column = ColumnAt(index);
    // Label columns and detail rows refuse edits.
    if (!column || !column->Editable() || RecordOf(index) < 0)
        return false;
    BeginEdit(index);
    const int slot = RecordOf(index);
    ChannelDocument& document = Document();
    switch (column->Field) {
    case ListField::SatelliteName:
        document.SetSatelliteName(slot, value.toString().toStdU16String());
        return true;
    case ListField::TransponderName:
        document.SetTransponderName(slot, value.toString().toStdU16String());
        return true;
    case ListField::Frequency:
        // Numeric fields go through NumberOf, so a cleared editor stores NULL.
        document.SetTransponderNumber(slot, TransponderField::Frequency, NumberOf(value));
        return true;
    case ListField::Polarisation:
        document.SetTransponderNumber(slot, TransponderField::Polarisation, NumberOf(value));
        return true;
    case ListField::SymbolRate:
        document.SetTransponderNumber(slot, TransponderField::SymbolRate, NumberOf(value));
        return true;
    // The key fields are derived from the slot and are never written.
    case ListField::SatelliteNumber:
    case ListField::TransponderSatellite:
    case ListField::TransponderNumber:
        break;
    }
    return false;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    const GridColumn* column = ColumnAt(index);
    if (!column || RecordOf(index) < 0)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (column->Editable())
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return QAbstractItemModel::headerData(section, orientation, role);
    const GridColumn& column = *view_.Columns[static_cast<std::size_t>(section)];
    // The accessible name is preferred over the caption; other roles, orientations and sections
    // get the base class answer.
    return column.AccessibleName.isEmpty() ? column.Caption : column.AccessibleName;
}

void GridModel::RecordChangedAt(int record) {
    const QModelIndex first = IndexOf(record, 0);
    const QModelIndex last = IndexOf(record, columnCount() - 1);
    // Nothing is emitted when the record is not shown here. Example: a transponder slot of
    // satellite 0 changing while this DetailModel shows satellite 2.
    if (first.isValid() && last.isValid())
        emit dataChanged(first, last);
}

// --- MasterModel ---

MasterModel::MasterModel(GridTableView& view, QObject* parent)
    : GridModel(view, parent), records_(Present()) {}

std::vector<int> MasterModel::Present() const {
    std::vector<int> out;
    // Present satellite slots, in ascending slot order.
    for (int slot = 0; slot < kSatSlots; ++slot) {
        if (Document().List().SatelliteAt(slot).present)
            out.push_back(slot);
    }
    return out;
}

QModelIndex MasterModel::DetailIndex(int record) const {
    const QModelIndex row = IndexOf(record, 0);
    if (!row.isValid())
        return {};
    // Example: the satellite at model row 3 has a detail row with id 4. An id of 0 marks a
    // top-level row.
    return createIndex(0, 0, static_cast<quintptr>(row.row()) + 1);
}

int MasterModel::RecordOf(const QModelIndex& index) const {
    if (!index.isValid() || IsDetail(index) || index.row() >= static_cast<int>(records_.size()))
        return -1;
    return records_[static_cast<std::size_t>(index.row())];
}

QModelIndex MasterModel::IndexOf(int record, int column) const {
    const auto it = std::find(records_.begin(), records_.end(), record);
    // A linear search; the row is the slot's position in records_.
    if (it == records_.end() || column < 0 || column >= columnCount())
        return {};
    return createIndex(static_cast<int>(it - records_.begin()), column, quintptr{0});
}

const GridColumn* MasterModel::ColumnAt(const QModelIndex& index) const {
    return IsDetail(index) ? nullptr : GridModel::ColumnAt(index);
}

QModelIndex MasterModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= columnCount())
        return {};
    const int rows = static_cast<int>(records_.size());
    if (!parent.isValid())
        return row >= 0 && row < rows ? createIndex(row, column, quintptr{0}) : QModelIndex();
    // A top-level parent has exactly one child, at row 0; any column in range is accepted.
    if (IsDetail(parent) || row != 0 || parent.row() >= rows)
        return {};
    return createIndex(0, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex MasterModel::parent(const QModelIndex& child) const {
    if (!IsDetail(child))
        return {};
    // A detail row's parent is the top-level row id - 1, in column 0.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr{0});
}

int MasterModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return static_cast<int>(records_.size());
    if (IsDetail(parent) || parent.column() != 0)
        return 0;
    // Each top-level row has one child in column 0, which gives every satellite its expand button.
    return 1;
}

QVariant MasterModel::data(const QModelIndex& index, int role) const {
    if (IsDetail(index)) {
        // The detail row's height comes from the DetailHeight callback, and only when one is set;
        // the satellite is found through id - 1.
        if (role == Qt::SizeHintRole && DetailHeight && index.column() == 0)
            return QSize(1,
                         DetailHeight(records_[static_cast<std::size_t>(index.internalId() - 1)]));
        if (role == Qt::AccessibleTextRole && index.column() == 0)
            return tr("Transponders");
        return {};
    }
    return GridModel::data(index, role);
}

Qt::ItemFlags MasterModel::flags(const QModelIndex& index) const {
    if (IsDetail(index))
        return Qt::ItemIsEnabled;
    return GridModel::flags(index);
}

void MasterModel::Refresh() {
    std::vector<int> now = Present();
    // The model is reset only when the set of present slots changed, which invalidates persistent
    // indexes. Otherwise every cell is repainted in place, and an empty model emits nothing.
    if (now != records_) {
        beginResetModel();
        records_ = std::move(now);
        endResetModel();
    } else if (!records_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

// --- DetailModel ---

DetailModel::DetailModel(GridTableView& view, int satRecord, QObject* parent)
    : GridModel(view, parent), satRecord_(satRecord), records_(Present()) {}

std::vector<int> DetailModel::Present() const {
    std::vector<int> out;
    // A satellite record out of range has no transponders.
    if (satRecord_ < 0 || satRecord_ >= kSatSlots)
        return out;
    // Satellite record n owns slots n*kTPsPerSat up to, but not including, (n+1)*kTPsPerSat.
    for (int t = satRecord_ * kTPsPerSat; t < (satRecord_ + 1) * kTPsPerSat; ++t) {
        if (Document().List().TransponderAt(t).present)
            out.push_back(t);
    }
    return out;
}

int DetailModel::RecordOf(const QModelIndex& index) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(records_.size()))
        return -1;
    return records_[static_cast<std::size_t>(index.row())];
}

QModelIndex DetailModel::IndexOf(int record, int column) const {
    const auto it = std::find(records_.begin(), records_.end(), record);
    if (it == records_.end() || column < 0 || column >= columnCount())
        return {};
    // A flat table, so every index has internal id 0 and no parent.
    return createIndex(static_cast<int>(it - records_.begin()), column);
}

QModelIndex DetailModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= static_cast<int>(records_.size()) || column < 0 ||
        column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex DetailModel::parent(const QModelIndex&) const {
    return {};
}

int DetailModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

void DetailModel::Refresh() {
    std::vector<int> now = Present();
    // Same as MasterModel::Refresh: reset on a changed slot set, else repaint every cell.
    if (now != records_) {
        beginResetModel();
        records_ = std::move(now);
        endResetModel();
    } else if (!records_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

} // namespace vorlek::ui
