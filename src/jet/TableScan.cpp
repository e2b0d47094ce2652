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

// Where a row's bytes lie: in its slot, or where its pointer led.
struct RowBytes {
    std::uint32_t page = 0;
    std::uint16_t row = 0;
    ByteSpan bytes; // on the slot's page, or in `moved`
};

// The row in slot `id.row` of `page` (page `id.page`), followed to where it was moved, whose
// page is then read into `moved`; nullopt for a deleted slot.
std::optional<RowBytes> LocateRow(const PageSource& file, const TableDef& table, RowId id,
                                  const Bytes& page, Bytes& moved) {
    RowSlot slot = RowAt(page, id.row);
    if (slot.flags & kRowDeleted)
        return std::nullopt;
    const Bytes* current = &page;
    RowBytes at{id.page, id.row, {}};
    for (int hop = 0; slot.flags & kRowLookup; ++hop) {
        if (hop >= kMaxOverflowHops || slot.size() < kDataPointerSize) {
            FormatError e(hop >= kMaxOverflowHops ? "a row moved more than " +
                                                        std::to_string(kMaxOverflowHops) + " times"
                                                  : "a moved row's pointer is cut short");
            e.AtRow(at.row);
            e.AtPage(at.page);
            throw e;
        }
        const std::uint32_t dp = Get32(*current, slot.start);
        at.page = PointerPage(dp);
        at.row = PointerRow(dp);
        moved = OnPage(at.page, [&] { return file.Read(at.page); });
        current = &moved;
        OnPage(at.page, [&] {
            CheckTablePage(moved, table);
            slot = RowAt(moved, at.row);
        });
        slot.flags &= static_cast<std::uint16_t>(~kRowDeleted); // moved rows are hidden from scans
    }
    at.bytes = ByteSpan(*current).subspan(slot.start, slot.size());
    return at;
}

// Damage in the row's bytes is damage of that row of its page.
template <typename F> auto InRow(const RowBytes& at, F&& f) -> decltype(f()) {
    return OnPage(at.page, [&] { return OnRow(at.row, f); });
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

// The values of the rows of one page, one Row per row taken, the rows' buffers kept from one
// page to the next.
class PageOfRows {
public:
    void Clear() { used_ = 0; }
    Row& Next(const RowId& id) {
        if (used_ == rows_.size())
            rows_.emplace_back();
        Row& row = rows_[used_++];
        row.id = id;
        row.values.clear();
        return row;
    }
    std::span<Row> Taken() { return std::span(rows_).first(used_); }

private:
    std::vector<Row> rows_;
    std::size_t used_ = 0;
};

} // namespace

Value LoadValue(const PageSource& file, const Column& column, const Cell& cell) {
    return CellValue(column, cell, [&](ByteSpan r) { return ReadLongValue(file, r); });
}

std::optional<StoredRowRef> ReadStoredRow(const PageSource& file, const TableDef& table, RowId id) {
    const Bytes page = OnPage(id.page, [&] {
        Bytes read = file.Read(id.page);
        CheckTablePage(read, table);
        return read;
    });
    return ReadStoredRow(file, table, id, page);
}

std::optional<StoredRowRef> ReadStoredRow(const PageSource& file, const TableDef& table, RowId id,
                                          const Bytes& page) {
    return OnPage(id.page, [&]() -> std::optional<StoredRowRef> {
        Bytes moved;
        const auto at = LocateRow(file, table, id, page, moved);
        if (!at)
            return std::nullopt;
        StoredRowRef ref;
        ref.id = id;
        ref.dataPage = at->page;
        ref.dataRow = at->row;
        ref.cells = InRow(*at, [&] { return DecodeCells(at->bytes, table); });
        return ref;
    });
}

void ScanRows(const PageSource& file, const TableDef& table, const RowPageSink& take) {
    const UsageMap map(file, table.usedPagesPointer);
    const auto loadLong = [&](ByteSpan r) { return ReadLongValue(file, r); };
    PageOfRows rows;
    std::vector<CellView> cells;
    Bytes moved;
    map.ForEachPage([&](std::uint32_t p) {
        rows.Clear();
        OnPage(p, [&] {
            const Bytes page = file.Read(p);
            if (AnotherOwnersPage(file, table, page))
                return;
            const std::uint16_t n = RowCount(page);
            for (std::uint16_t i = 0; i < n; ++i)
                OnRow(i, [&] {
                    const auto at = LocateRow(file, table, RowId{p, i}, page, moved);
                    if (!at)
                        return;
                    InRow(*at, [&] { DecodeCellViews(at->bytes, table, cells); });
                    Row& row = rows.Next(RowId{p, i});
                    for (std::size_t k = 0; k < table.columns.size(); ++k)
                        row.values.push_back(CellValue(table.columns[k], cells[k], loadLong));
                });
        });
        if (!rows.Taken().empty())
            take(rows.Taken());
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
