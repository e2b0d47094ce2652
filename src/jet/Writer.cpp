#include "Writer.h"

#include "DataPage.h"
#include "LongValueWriter.h"
#include "Messages.h"
#include "PageLayout.h"
#include "PageTransaction.h"
#include "RowCodec.h"
#include "TableScan.h"
#include "UsageMap.h"

#include <algorithm>

namespace vorlek::jet {

namespace {

// The page a row of the table was read from, still one of its pages, or the row has changed.
Bytes LoadTablePage(const PageTransaction& tx, const TableDef& table, std::uint32_t page) {
    if (page >= tx.PageCount())
        throw JetError(msg::kRowChanged,
                       "page " + std::to_string(page) + " is past the end of the file now");
    Bytes bytes = tx.Read(page);
    if (PageType(bytes) != kDataPageType || PageOwner(bytes) != table.tdefPage)
        throw JetError(msg::kRowChanged, "page " + std::to_string(page) +
                                             " is no longer a data page of table '" + table.name +
                                             "'");
    return bytes;
}

// Where a new page of the table is marked: in its page map (which must take it) and its map of
// pages with room (where that covers it).
void ClaimTablePage(PageTransaction& tx, const TableDef& table, std::uint32_t page) {
    ClaimNewPage(tx, table.usedPagesPointer, page, msg::TablePages(table.name));
    if (table.freePagesPointer == 0)
        return;
    UsageMap free(tx, table.freePagesPointer);
    if (free.SetPage(page, true))
        for (PageImage& image : free.Images())
            tx.Stage(image.page, std::move(image.bytes));
}

struct Placement {
    std::uint32_t page = 0;
    std::uint16_t row = 0;
};

// Puts `row` on a page of the table other than `avoid`, or on a new page at the end of the
// file. The row is flagged deleted there, as Access flags moved rows, so scans see it only
// through the pointer left in its slot.
Placement PlaceElsewhere(PageTransaction& tx, const TableDef& table, const Bytes& row,
                         std::uint32_t avoid, std::uint32_t avoidToo) {
    for (std::uint32_t p : UsageMap(tx, table.usedPagesPointer).Pages()) {
        if (p == avoid || p == avoidToo)
            continue;
        const Bytes page = tx.Read(p);
        if (PageType(page) != kDataPageType || PageOwner(page) != table.tdefPage)
            continue;
        if (FreeSpace(page) < row.size() + 2)
            continue;
        PageRows rows = SplitPage(page);
        rows.rows.push_back({kRowDeleted, row});
        if (auto packed = PackPage(rows)) {
            tx.Stage(p, std::move(*packed));
            return {p, static_cast<std::uint16_t>(rows.rows.size() - 1)};
        }
    }
    const std::uint32_t fresh = tx.NewPage();
    PageRows rows = NewDataPage(table.tdefPage);
    rows.rows.push_back({kRowDeleted, row});
    tx.Stage(fresh, PackOrRefuse(rows));
    ClaimTablePage(tx, table, fresh);
    return {fresh, 0};
}

void RefuseUnsuitedChange(const TableDef& table, const Row& before,
                          const std::vector<Value>& after) {
    const std::size_t n = table.columns.size();
    if (after.size() != n || before.values.size() != n)
        throw JetError(msg::RowWidth(after.size(), table.name, n));
    for (std::size_t i = 0; i < n; ++i)
        if (table.columns[i].indexed && !SameValue(after[i], before.values[i]))
            throw JetError(msg::IndexedColumn(table.columns[i].name));
}

// The row as the file holds it now, which must still be the row as it was read.
StoredRowRef RowAsRead(const PageTransaction& tx, const TableDef& table, const Row& before,
                       const Bytes& slotPage) {
    if (before.id.row >= RowCount(slotPage))
        throw JetError(msg::kRowChanged, "page " + std::to_string(before.id.page) + " has no row " +
                                             std::to_string(before.id.row) + " now");
    auto stored = ReadStoredRow(tx, table, before.id, slotPage);
    if (!stored)
        throw JetError(msg::kRowChanged, "row " + std::to_string(before.id.row) + " of page " +
                                             std::to_string(before.id.page) + " has been deleted");
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (!SameValue(LoadValue(tx, table.columns[i], stored->cells[i]), before.values[i]))
            throw JetError(msg::kRowChanged,
                           "field '" + table.columns[i].name + "' holds another value now");
    return std::move(*stored);
}

// The row's bytes with the changed fields' new values; a long value too long for its row goes
// to pages of its own, and the pages of the one it replaces are released.
Bytes EncodeChangedRow(PageTransaction& tx, const TableDef& table, std::vector<Cell> cells,
                       const std::vector<std::size_t>& changed, const std::vector<Value>& after) {
    for (std::size_t i : changed) {
        const Column& c = table.columns[i];
        Cell cell = ValueCell(c, after[i]);
        const bool isLong = c.type == ColumnType::Memo || c.type == ColumnType::OLE;
        if (isLong && !cells[i].null)
            ReleaseLongValue(tx, cells[i].data);
        // A long value's cell is its reference and, kept inline, its bytes.
        if (isLong && !cell.null &&
            cell.data.size() > longvalue::kReferenceSize + kInlineLongValueLimit)
            cell.data = WriteLongValue(tx, c, LongValueBody(c, after[i]));
        cells[i] = std::move(cell);
    }
    return EncodeCells(cells, table);
}

// Puts the row's new bytes where it lies, or, where they no longer fit, on another page with
// the row's slot pointing at them.
void WriteRowBack(PageTransaction& tx, const TableDef& table, RowId slot, const Bytes& slotPage,
                  const StoredRowRef& stored, const Bytes& row) {
    const bool moved = stored.dataPage != slot.page || stored.dataRow != slot.row;
    const Bytes home = moved ? LoadTablePage(tx, table, stored.dataPage) : slotPage;
    PageRows homeRows = SplitPage(home);
    homeRows.rows.at(stored.dataRow).bytes = row;
    if (auto packed = PackPage(homeRows)) {
        tx.Stage(stored.dataPage, std::move(*packed), PageTransaction::kCommitPoint);
        return;
    }
    const Placement to = PlaceElsewhere(tx, table, row, stored.dataPage, slot.page);
    if (moved) {
        // The previous copy is left as an empty deleted row.
        PageRows old = SplitPage(home);
        old.rows.at(stored.dataRow) = {kRowDeleted, {}};
        tx.Stage(stored.dataPage, PackShrunkPage(old), PageTransaction::kCleanUp);
    }
    PageRows slotRows = SplitPage(slotPage);
    Bytes pointer;
    Append32(pointer, DataPointer(to.page, static_cast<std::uint8_t>(to.row)));
    slotRows.rows.at(slot.row) = {kRowLookup, pointer};
    tx.Stage(slot.page, PackOrRefuse(slotRows), PageTransaction::kCommitPoint);
}

} // namespace

void StageRowUpdate(PageTransaction& tx, const TableDef& table, const Row& before,
                    const std::vector<Value>& after) {
    RefuseUnsuitedChange(table, before, after);
    // The file as it is now, not as it was when the row was read.
    const Bytes slotPage = LoadTablePage(tx, table, before.id.page);
    const StoredRowRef stored = RowAsRead(tx, table, before, slotPage);
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (!SameValue(after[i], before.values[i]))
            changed.push_back(i);
    if (changed.empty())
        return;
    const Bytes row = EncodeChangedRow(tx, table, stored.cells, changed, after);
    WriteRowBack(tx, table, before.id, slotPage, stored, row);
}

} // namespace vorlek::jet
