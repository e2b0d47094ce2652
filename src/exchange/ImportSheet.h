// The rows of a file to import, header first, as read from a CSV file or an .xlsx sheet: the
// stage between the bytes and the typed values.
#pragma once

#include "Csv.h"
#include "ImportText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlek::store {

struct ImportSheet {
    std::vector<CsvRecord> rows;
    std::vector<CsvError> errors;  // what could not be read; an import with errors writes nothing
    std::string readAs;            // for messages: `read as UTF-8 with separator ";"`
    std::string separator = ",";   // between the header's fields when it is shown
    std::string lineWord = "line"; // what `line` of a row counts: lines of text, or rows
    bool formulaGuarded = false;   // a CSV: names may carry the export's apostrophe (Csv.h)
};

// Bytes to text (DecodeText) to rows, the separator taken from the header line.
ImportSheet ReadCsvSheet(std::string_view bytes, std::optional<TextEncoding> forced);

// The first row as it was read, for a header that is not the table's.
std::string HeaderShown(const ImportSheet& sheet);

} // namespace vorlek::store
