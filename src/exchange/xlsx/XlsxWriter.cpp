/*
 * Writes a SpreadsheetTable as a one-sheet .xlsx through libxlsxwriter: a bold, frozen header row
 * of column names, then one row per table row. Text columns get the Text format so that typed
 * values stay text, and each column's check becomes a data-validation rule over its data rows.
 * Every library error becomes an XlsxError naming what was being written.
 */
#include "Xlsx.h"

#include <memory>
#include <xlsxwriter.h>

namespace vorlek::xlsx {
namespace {

// A sheet's name: at most 31 characters, none of []:*?/\ .
std::string SheetName(const std::string& name) {
    std::string safe;
    std::size_t characters = 0;
    for (char c : name) {
        // UTF-8 continuation bytes (10xxxxxx) start no character, so the 31 are counted in
        // characters, not bytes, and the 32nd character ends the copy.
        const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        if (!continuation && ++characters > 31)
            break;
        // Each forbidden character becomes '_', so "A/B" gives "A_B".
        safe += std::string_view("[]:*?/\\").find(c) == std::string_view::npos ? c : '_';
    }
    // An empty name, or one starting with an apostrophe, falls back to Sheet1.
    return safe.empty() || safe.front() == '\'' ? "Sheet1" : safe;
}

void Check(lxw_error error, const char* doing) {
    if (error != LXW_NO_ERROR)
        throw XlsxError(std::string(doing) + ": " + lxw_strerror(error));
}

// The spreadsheet refuses what the editor refuses, naming the rule.
void AddCheck(lxw_worksheet* sheet, const store::SheetColumn& column, lxw_col_t at,
              lxw_row_t lastRow) {
    if (column.check == store::SheetCheck::None)
        return;
    // Zeroed, so fields the chosen check does not set stay zero or null.
    lxw_data_validation validation{};
    std::vector<char*> choices;
    switch (column.check) {
    case store::SheetCheck::WholeBetween:
        validation.validate = LXW_VALIDATION_TYPE_INTEGER;
        validation.criteria = LXW_VALIDATION_CRITERIA_BETWEEN;
        validation.minimum_number = static_cast<double>(column.min);
        validation.maximum_number = static_cast<double>(column.max);
        break;
    case store::SheetCheck::LengthAtMost:
        validation.validate = LXW_VALIDATION_TYPE_LENGTH;
        validation.criteria = LXW_VALIDATION_CRITERIA_LESS_THAN_OR_EQUAL_TO;
        validation.value_number = static_cast<double>(column.max);
        break;
    case store::SheetCheck::OneOf:
        // libxlsxwriter takes the list as a null-terminated array of char*; the pointers point
        // into column.choices, and choices lives until the validation call below.
        for (const std::string& choice : column.choices)
            choices.push_back(const_cast<char*>(choice.c_str()));
        choices.push_back(nullptr);
        validation.validate = LXW_VALIDATION_TYPE_LIST;
        validation.value_list = choices.data();
        break;
    case store::SheetCheck::None:
        break;
    }
    validation.error_title = const_cast<char*>(column.name.c_str());
    validation.error_message = const_cast<char*>(column.rule.c_str());
    // Covers zero-based rows 1 to lastRow, which are the data rows below the header in row 0.
    Check(worksheet_data_validation_range(sheet, 1, at, lastRow, at, &validation),
          "the spreadsheet's check of a column");
}

} // namespace

void WriteWorkbook(const std::string& path, const store::SpreadsheetTable& table) {
    // Closing writes the file and frees the workbook; a failure before that only frees it.
    std::unique_ptr<lxw_workbook, void (*)(lxw_workbook*)> open(workbook_new(path.c_str()),
                                                                lxw_workbook_free);
    if (!open)
        throw XlsxError("cannot start a workbook");
    lxw_workbook* book = open.get();
    const std::string name = SheetName(table.name);
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    worksheet_freeze_panes(sheet, 1, 0);

    const auto rows = static_cast<lxw_row_t>(table.rows.size());
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const store::SheetColumn& column = table.columns[c];
        const auto at = static_cast<lxw_col_t>(c);
        worksheet_set_column(sheet, at, at, column.text ? 18 : 12, column.text ? text : nullptr);
        Check(worksheet_write_string(sheet, 0, at, column.name.c_str(), header), "a column's name");
        // With no rows, the range would run from row 1 to row 0, so no check is added.
        if (rows > 0)
            AddCheck(sheet, column, at, rows);
    }
    for (lxw_row_t r = 0; r < rows; ++r) {
        const auto& cells = table.rows[r];
        // Cells past the last column are not written, and a cell holding neither a double nor a
        // string is left empty.
        for (std::size_t c = 0; c < cells.size() && c < table.columns.size(); ++c) {
            lxw_format* format = table.columns[c].text ? text : nullptr;
            const auto at = static_cast<lxw_col_t>(c);
            if (const auto* number = std::get_if<double>(&cells[c]))
                Check(worksheet_write_number(sheet, r + 1, at, *number, format), "a number");
            else if (const auto* s = std::get_if<std::string>(&cells[c]))
                Check(worksheet_write_string(sheet, r + 1, at, s->c_str(), format), "a text");
        }
    }
    // release hands the workbook to workbook_close, which frees it, so the unique_ptr does not
    // free it again; a failed close still throws.
    Check(workbook_close(open.release()), ("writing " + path).c_str());
}

} // namespace vorlek::xlsx
