#pragma once

#include <string>
#include <string_view>
#include <vector>

// RFC 4180 text as spreadsheets write it: fields separated by a comma, a semicolon or a tab,
// records by CRLF, LF or CR; a field in double quotes may hold separators, line breaks and
// doubled quotes. An .xlsx sheet's rows take the same form.
namespace vorlek::store {

struct CsvRecord {
    int line = 0; // where the record starts, counting from 1 (an .xlsx sheet: the row number)
    std::vector<std::string> fields;
    std::vector<bool> quoted; // per field: written in quotes (so "" is an empty text, not a null)
};

struct CsvError {
    int line = 0;
    std::string message;
};

// A spreadsheet opening a CSV takes a cell that begins with one of these for a formula (or, with a
// tab or a carriage return before it, may still): the channel tables' names that begin so are
// written with one apostrophe before them, which the spreadsheet shows as text.
constexpr bool SpreadsheetMayRun(char32_t first) {
    return first == '=' || first == '+' || first == '-' || first == '@' || first == '\'' ||
           first == '\t' || first == '\r';
}

// A cell of an imported CSV without the apostrophe the export put before such a name. An
// apostrophe before anything else is the name's own: a spreadsheet that dropped ours on the way
// left the name's own first letter in its place.
std::string_view WithoutFormulaGuard(std::string_view cell);

// The separator of a file whose first line is a header of field names, which hold none of
// them: the first comma, semicolon or tab of that line; a comma when it has none.
char SeparatorOf(std::string_view text);

// Parses the whole text; a malformed record is reported and skipped. Beyond kMaxImportRows
// records the text is refused with one error.
std::vector<CsvRecord> ParseCsv(std::string_view text, char separator,
                                std::vector<CsvError>& errors);

} // namespace vorlek::store
