// A table as CSV, in the forms of ValueText.h: a header line of field names, then one line per
// row, CRLF-ended. The rows go out as the scan hands them over, a page at a time, so a table
// of any size is written in the memory of one page.
#pragma once

#include "Database.h"

#include <iosfwd>
#include <span>
#include <string>

namespace vorlek::db {

// Appends to `csv`.
void AppendCsvHeader(const jet::TableDef& table, std::string& csv);
void AppendCsvRows(const jet::TableDef& table, std::span<const jet::Row> rows, std::string& csv);

// Writes the whole table to `out`. Damage stops it with JetError naming the page; the lines
// written before it stay written.
void ExportCsv(const jet::Database& db, const jet::TableDef& table, std::ostream& out);

} // namespace vorlek::db
