// A table in the forms `export` writes: CSV as this tool reads it back, CSV as Excel opens it
// directly, and a sheet for an .xlsx that carries the editor's rules.
#pragma once

#include "Database.h"
#include "SpreadsheetTable.h"

#include <string>
#include <vector>

namespace vorlek::db {

// Plain: UTF-8, commas, CRLF. Excel's: a byte-order mark and semicolons besides, which Excel
// in Turkish and most European locales splits into columns without asking.
std::string CsvText(const jet::TableDef& table, const std::vector<jet::Row>& rows, bool excel);

// Names as text, numbers as numbers; for a channel table the editor's rules as the columns'
// checks, and a polarisation shown by its T_PolType name where the names tell the rows apart.
store::SpreadsheetTable SpreadsheetOf(const jet::Database& db, const jet::TableDef& table,
                                      const std::vector<jet::Row>& rows);

} // namespace vorlek::db
