// A table in the forms `export` writes: CSV as this tool reads it back, CSV as Excel opens it
// directly, and a sheet for an .xlsx that carries the editor's rules.
#pragma once

#include "Database.h"
#include "SpreadsheetTable.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlek::db {

// CSV, plain: UTF-8, commas, CRLF. Excel's: a byte-order mark and semicolons besides, which
// Excel in Turkish and most European locales splits into columns without asking. The header
// line, then the rows' lines, appended to `csv`.
void AppendCsvHeader(const jet::TableDef& table, bool excel, std::string& csv);
void AppendCsvRows(const jet::TableDef& table, std::span<const jet::Row> rows, bool excel,
                   std::string& csv);

// The whole table as CSV, handed to `write` a page of rows at a time as the table is read, so
// that a table of any size is written in the memory of one page. Damage stops it with JetError
// naming the page; what was handed over before it stands.
void WriteCsv(const jet::Database& db, const jet::TableDef& table, bool excel,
              const std::function<void(std::string_view lines)>& write);

// Names as text, numbers as numbers; for a channel table the editor's rules as the columns'
// checks, and a polarisation shown by its T_PolType name where the names tell the rows apart.
store::SpreadsheetTable SpreadsheetOf(const jet::Database& db, const jet::TableDef& table,
                                      const std::vector<jet::Row>& rows);

} // namespace vorlek::db
