// The first sheet of a workbook as rows: its cells hold numbers, texts of their own, or point
// at the workbook's shared strings.
#include "ImportLimits.h"
#include "Xlsx.h"
#include "XlsxPackage.h"
#include "XmlPull.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace vorlek::xlsx {
namespace {

// A 256-row list takes about 100 KiB of sheet; this leaves room for the most rows an import
// reads, written verbosely.
constexpr std::size_t kMaxSheetBytes = 16u << 20;
// The most rows a sheet holds; a row numbered above it is refused.
constexpr int kMaxSheetRows = 1048576;

// A zero-based column in bijective base 26: 0 gives "A", 25 gives "Z", and 26 gives "AA" (n=27
// gives 'A', then n=1 gives 'A').
std::string ColumnName(std::size_t column) {
    std::string name;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

// "C12" -> 2; nothing for a reference without letters or with more than a sheet's columns.
std::optional<std::size_t> ColumnOf(const std::string& reference) {
    std::size_t column = 0;
    std::size_t letters = 0;
    // At most three uppercase letters are read, and the row digits after them are ignored. "AA1"
    // gives 1*26+1=27, returned as 26.
    while (letters < reference.size() && reference[letters] >= 'A' && reference[letters] <= 'Z' &&
           letters < 3)
        column = column * 26 + static_cast<std::size_t>(reference[letters++] - 'A' + 1);
    // Lowercase or digit-first references yield nothing, and ReadCell falls back to the running
    // column.
    if (letters == 0)
        return std::nullopt;
    return column - 1;
}

// What a number cell shows in the General format: whole numbers in full, others in the
// shortest form that reads back as the same number.
std::string GeneralText(double value) {
    char text[64];
    // Also catches -0, which %.0f would print as "-0".
    if (value == 0)
        return "0";
    // Whole numbers below 1e15 print without exponent or decimals, so 42.0 gives "42". Others,
    // such as 0.1 or 1e15, go to to_chars, whose shortest round-trip form gives "0.1" and "1e+15".
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// A cell without hasValue adds nothing to its row; text marks a field that becomes quoted.
struct Cell {
    std::size_t column = 0;
    bool hasValue = false;
    bool text = false;
    std::string value;
};

// At the start of a <c>: the cell's value, read to its end.
Cell ReadCell(XmlPull& x, const std::vector<std::string>& strings, std::size_t column, int row,
              std::vector<store::CsvError>& errors) {
    Cell cell;
    const std::string reference = x.Attribute("r");
    // Without r, or with an r that ColumnOf cannot read, the cell takes the column after the
    // previous cell's.
    cell.column = reference.empty() ? column : ColumnOf(reference).value_or(column);
    const std::string type = x.Attribute("t");
    // The depth at the cell's start, so the loop stops at this cell's own end and not at a nested
    // one.
    const int depth = x.Depth();
    std::optional<std::string> v, inline_;
    while (x.Next() && !(x.IsEnd("c") && x.Depth() == depth)) {
        if (x.IsStart("v"))
            v = x.Text(false, kMaxCellChars);
        else if (x.IsStart("is"))
            inline_ = x.Text(true, kMaxCellChars);
    }
    const std::string name = ColumnName(cell.column) + std::to_string(row);
    // A faulty cell is recorded in errors with its row and name, for example "cell B7 holds the
    // error #DIV/0!". It returns without a value, and the row goes on without it.
    const auto fail = [&](const std::string& why) {
        errors.push_back({row, "cell " + name + " " + why});
        cell.hasValue = false;
        return cell;
    };
    // An inline string counts only if it has an is element; its text is kept even when empty, as a
    // quoted empty field.
    if (type == "inlineStr") {
        cell.hasValue = cell.text = inline_.has_value();
        cell.value = inline_.value_or("");
        return cell;
    }
    // A cell with no v element, such as one with only a style, has no value.
    if (!v)
        return cell;
    cell.hasValue = true;
    // v is an index into the shared strings; a non-numeric, negative or out-of-range index is a
    // cell fault, not a failed read.
    if (type == "s") {
        std::size_t index = 0;
        const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), index);
        if (ec != std::errc() || end != v->data() + v->size() || index >= strings.size())
            return fail("refers to a shared text the workbook does not hold");
        cell.text = true;
        cell.value = strings[index];
    } else if (type == "str" || type == "d") {
        cell.text = true;
        cell.value = *v;
    } else if (type == "b") {
        // Booleans become the unquoted words TRUE and FALSE; any v other than "1" reads as FALSE.
        cell.value = *v == "1" ? "TRUE" : "FALSE";
    } else if (type == "e") {
        return fail("holds the error " + *v);
    } else {
        // Any other t, or none, is a number cell, and from_chars must consume all of v.
        double number = 0;
        const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), number);
        if (ec != std::errc() || end != v->data() + v->size())
            return fail("holds '" + *v + "', which is not a number");
        cell.value = GeneralText(number);
    }
    return cell;
}

// A row's fields from its first column to the header's last: a spreadsheet leaves out empty
// cells and may keep empty ones beyond the table.
void FitToHeader(store::CsvRecord& row, std::size_t headerWidth) {
    // Trailing empty fields past the header's width are dropped, then short rows are padded with
    // unquoted empties. With a header of 5, a row of 3 fields gains two, a row of 7 whose last two
    // are empty is cut to 5, and a row with a value in the seventh field keeps 7.
    while (row.fields.size() > headerWidth && row.fields.back().empty()) {
        row.fields.pop_back();
        row.quoted.pop_back();
    }
    if (row.fields.size() < headerWidth) {
        row.fields.resize(headerWidth);
        row.quoted.resize(headerWidth, false);
    }
}

void ReadRows(XmlPull& x, const std::vector<std::string>& strings, store::ImportSheet& sheet) {
    int lastRow = 0;
    while (x.Next()) {
        if (!x.IsStart("row"))
            continue;
        const std::string r = x.Attribute("r");
        // A row without r follows the previous one, so lastRow carries from row to row.
        int number = lastRow + 1;
        if (!r.empty()) {
            const auto [end, ec] = std::from_chars(r.data(), r.data() + r.size(), number);
            // A bad row number ends the whole read, unlike a bad cell.
            if (ec != std::errc() || end != r.data() + r.size() || number < 1 ||
                number > kMaxSheetRows)
                throw XlsxError(x.Entry() + " numbers a row '" + r + "'");
        }
        lastRow = number;
        store::CsvRecord row{number, {}, {}};
        bool any = false;
        // beyond makes the column-limit error appear once per row, however many cells lie past the
        // limit.
        bool beyond = false;
        std::size_t column = 0;
        const int depth = x.Depth();
        while (x.Next() && !(x.IsEnd("row") && x.Depth() == depth)) {
            if (!x.IsStart("c"))
                continue;
            const Cell cell = ReadCell(x, strings, column, number, sheet.errors);
            // The next cell without r goes one past this one, even when this one had no value.
            column = cell.column + 1;
            if (!cell.hasValue)
                continue;
            if (cell.column >= store::kMaxImportColumns) {
                if (!beyond)
                    sheet.errors.push_back({number, "a value in column " + ColumnName(cell.column) +
                                                        ", beyond the " +
                                                        std::to_string(store::kMaxImportColumns) +
                                                        " columns an import reads"});
                beyond = true;
                continue;
            }
            if (row.fields.size() <= cell.column) {
                row.fields.resize(cell.column + 1);
                row.quoted.resize(cell.column + 1, false);
            }
            row.fields[cell.column] = cell.value;
            row.quoted[cell.column] = cell.text;
            any = true;
        }
        // A row with no value is left out, so it neither reaches sheet.rows nor counts toward the
        // limit.
        if (!any)
            continue;
        // Checked before adding, so exactly kMaxImportRows rows are allowed.
        if (sheet.rows.size() == store::kMaxImportRows)
            throw XlsxError("the sheet has more than " + std::to_string(store::kMaxImportRows) +
                            " rows; a channel table has a few hundred");
        // The first kept row is the header, wherever it lies on the sheet; it only loses trailing
        // empties, and every later row is fitted to its width.
        FitToHeader(row, sheet.rows.empty() ? 0 : sheet.rows[0].fields.size());
        sheet.rows.push_back(std::move(row));
    }
}

} // namespace

bool Available() {
    return true;
}

store::ImportSheet ReadFirstSheet(std::string_view bytes) {
    ZipArchive zip(bytes);
    const FirstSheet first = FindFirstSheet(zip);
    store::ImportSheet sheet;
    sheet.readAs = "read from the first sheet (\"" + first.name + "\") of the workbook";
    sheet.separator = " | ";
    sheet.lineWord = "row";
    XmlPull x(zip, first.part, kMaxSheetBytes);
    ReadRows(x, first.sharedStrings, sheet);
    return sheet;
}

} // namespace vorlek::xlsx
