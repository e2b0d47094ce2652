/*
 * Builds a table's CSV into one string buffer and writes it to the stream in pieces. The field
 * names come first, then the rows as each batch comes from the scan. Text values take
 * AppendCsvText straight from UTF-16; other values are formatted by FormatValue first.
 */
#include "CsvExport.h"

#include "ValueText.h"

#include <ostream>

namespace vorlek::db {

namespace {

constexpr const char* kLineEnd = "\r\n";

void Flush(std::string& csv, std::ostream& out) {
    out.write(csv.data(), static_cast<std::streamsize>(csv.size()));
    // Clearing the buffer after each write keeps it to the header, or one batch, at a time.
    csv.clear();
}

} // namespace

void AppendCsvHeader(const jet::TableDef& table, std::string& csv) {
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (i)
            csv += ',';
        AppendCsvField(csv, table.columns[i].name, false);
    }
    csv += kLineEnd;
}

void AppendCsvRows(const jet::TableDef& table, std::span<const jet::Row> rows, std::string& csv) {
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (i)
                csv += ',';
            // Text goes from UTF-16 to the line directly: most of an export is text.
            if (const auto* text = std::get_if<std::u16string>(&row.values[i]))
                AppendCsvText(csv, *text);
            else
                AppendCsvField(csv, FormatValue(table.columns[i], row.values[i]), false);
        }
        csv += kLineEnd;
    }
}

void ExportCsv(const jet::Database& db, const jet::TableDef& table, std::ostream& out) {
    std::string csv;
    AppendCsvHeader(table, csv);
    Flush(csv, out);
    // Each batch is appended and written before the scan hands over the next.
    db.ScanRows(table, [&](std::span<jet::Row> rows) {
        AppendCsvRows(table, rows, csv);
        Flush(csv, out);
    });
}

} // namespace vorlek::db
