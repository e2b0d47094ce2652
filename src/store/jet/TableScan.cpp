#include "TableScan.h"

#include "DataPage.h"
#include "LongValue.h"
#include "UsageMap.h"

#include <iterator>
#include <optional>
#include <string>

namespace vorlek::jet {

namespace {

constexpr int kMaxOverflowHops = 4;

void CheckTablePage(ByteSpan page, const TableDef& table) {
    if (PageType(page) != kDataPageType || PageOwner(page) != table.tdefPage)
        Damaged("a row of table '" + table.name + "' is named here, but the page is of type " +
                std::to_string(PageType(page)) + ", owner " + std::to_string(PageOwner(page)));
}

// The row in slot `id.row` of `page` (page `id.page`), followed to where it was moved.
std::optional<StoredRowRef> RowOnPage(const PageSource& file, const TableDef& table, RowId id,
                                      const Bytes& page) {
    RowSlot slot = RowAt(page, id.row);
    if (slot.flags & kRowDeleted)
        return std::nullopt;
    const Bytes* current = &page;
    Bytes moved;
    std::uint32_t where = id.page;
    std::uint16_t row = id.row;
    for (int hop = 0; slot.flags & kRowLookup; ++hop) {
        if (hop >= kMaxOverflowHops || slot.size() < kDataPointerSize) {
            FormatError e(hop >= kMaxOverflowHops ? "a row moved more than " +
                                                        std::to_string(kMaxOverflowHops) + " times"
                                                  : "a moved row's pointer is cut short");
            e.AtRow(row);
            e.AtPage(where);
            throw e;
        }
        const std::uint32_t dp = Get32(*current, slot.start);
        where = PointerPage(dp);
        row = PointerRow(dp);
        moved = OnPage(where, [&] { return file.Read(where); });
        current = &moved;
        OnPage(where, [&] {
            CheckTablePage(moved, table);
            slot = RowAt(moved, row);
        });
        slot.flags &= static_cast<std::uint16_t>(~kRowDeleted); // moved rows are hidden from scans
    }
    StoredRowRef ref;
    ref.id = id;
    ref.dataPage = where;
    ref.dataRow = row;
    ref.cells = OnPage(where, [&] {
        return OnRow(row, [&] {
            return DecodeCells(ByteSpan(*current).subspan(slot.start, slot.size()), table);
        });
    });
    return ref;
}

// A page in the table's map that is not one of its data pages is passed over when it plainly
// serves something else now (a page freed and taken again, as Access leaves them): empty, a
// definition, index or map page, a long-value page, another table's data page. A data page
// whose owner is no table at all is damage, and reading on would return part of the table.
bool AnotherOwnersPage(const PageSource& file, const TableDef& table, const Bytes& page) {
    const std::uint8_t type = PageType(page);
    const std::uint32_t owner = PageOwner(page);
    if (type == kDataPageType && owner == table.tdefPage)
        return false;
    if (type != kDataPageType) {
        if (type <= kUsageMapPageType)
            return true;
    } else {
        if (owner == kLongValueOwner)
            return true;
        if (owner > 0 && owner < file.PageCount() && PageType(file.Read(owner)) == kTdefPageType)
            return true;
    }
    Damaged("in the page map of table '" + table.name + "', but its owner " +
            std::to_string(owner) + " is not a table definition (page type " +
            std::to_string(type) + ")");
}

Row LoadRow(const PageSource& file, const TableDef& table, const StoredRowRef& ref) {
    Row row;
    row.id = ref.id;
    row.values.reserve(table.columns.size());
    for (std::size_t k = 0; k < table.columns.size(); ++k)
        row.values.push_back(LoadValue(file, table.columns[k], ref.cells[k]));
    return row;
}

} // namespace

Value LoadValue(const PageSource& file, const Column& column, const Cell& cell) {
    return CellValue(column, cell, [&](ByteSpan r) { return ReadLongValue(file, r); });
}

std::optional<StoredRowRef> ReadStoredRow(const PageSource& file, const TableDef& table, RowId id) {
    return OnPage(id.page, [&] {
        const Bytes page = file.Read(id.page);
        CheckTablePage(page, table);
        return RowOnPage(file, table, id, page);
    });
}

void ScanRows(const PageSource& file, const TableDef& table, const RowPageSink& take) {
    const UsageMap map(file, table.usedPagesPointer);
    std::vector<Row> rows;
    map.ForEachPage([&](std::uint32_t p) {
        rows.clear();
        OnPage(p, [&] {
            const Bytes page = file.Read(p);
            if (AnotherOwnersPage(file, table, page))
                return;
            const std::uint16_t n = RowCount(page);
            for (std::uint16_t i = 0; i < n; ++i)
                OnRow(i, [&] {
                    if (const auto ref = RowOnPage(file, table, RowId{p, i}, page))
                        rows.push_back(LoadRow(file, table, *ref));
                });
        });
        if (!rows.empty())
            take(rows);
    });
}

std::vector<Row> ScanRows(const PageSource& file, const TableDef& table) {
    std::vector<Row> all;
    ScanRows(file, table, [&](std::span<Row> rows) {
        all.insert(all.end(), std::make_move_iterator(rows.begin()),
                   std::make_move_iterator(rows.end()));
    });
    return all;
}

} // namespace vorlek::jet
