// Walking a table's rows: its data pages in the order of its usage map, rows in slot order,
// deleted rows skipped and moved rows fetched from where their pointer leads.
#pragma once

#include "EngineTypes.h"
#include "PageSource.h"
#include "RowCodec.h"

#include <functional>
#include <optional>
#include <span>

namespace vorlek::jet {

struct StoredRowRef {
    RowId id;                   // the slot the table's indexes point at
    std::uint32_t dataPage = 0; // where the bytes are (after following an overflow pointer)
    std::uint16_t dataRow = 0;
    std::vector<Cell> cells;
};

// Follows overflow pointers; nullopt for a deleted slot.
std::optional<StoredRowRef> ReadStoredRow(const PageSource& file, const TableDef& table, RowId id);
// The same from `page`, slot `id.row`'s page as already read and known to be the table's.
std::optional<StoredRowRef> ReadStoredRow(const PageSource& file, const TableDef& table, RowId id,
                                          const Bytes& page);

// Hands the rows to `take` a data page at a time (the span lasts for the call), so that a
// table of any size is read in the memory of one page. Damage stops the scan with FormatError,
// naming the page; the rows of the pages before it have been handed over.
void ScanRows(const PageSource& file, const TableDef& table, const RowPageSink& take);
std::vector<Row> ScanRows(const PageSource& file, const TableDef& table);

Value LoadValue(const PageSource& file, const Column& column, const Cell& cell);

} // namespace vorlek::jet
