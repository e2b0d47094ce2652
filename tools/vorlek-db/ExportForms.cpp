/*
 * Renders a table in export's forms: CSV, plain or Excel's, and a spreadsheet model. The CSV
 * functions write a header, then CRLF-ended rows. WriteCsv passes the header, then each scanned
 * batch, to the caller's write function, reusing one buffer. SpreadsheetOf takes a channel table's
 * field rules as the columns' checks. For polarisation fields it reads T_PolType once and shows
 * names in cells only when ShownPolarisations accepts all of them; otherwise the IDs stay numbers.
 */
#include "ExportForms.h"

#include "ChannelFields.h"
#include "ChannelRows.h"
#include "Utf.h"
#include "ValueText.h"

#include <charconv>
#include <cmath>
#include <map>
#include <set>

namespace vorlek::db {
namespace {

bool IsText(const jet::Column& c) {
    return c.type == jet::ColumnType::Text || c.type == jet::ColumnType::Memo;
}

bool IsNumber(const jet::Column& c) {
    using T = jet::ColumnType;
    return c.type == T::Byte || c.type == T::Integer || c.type == T::Long || c.type == T::Single ||
           c.type == T::Double;
}

// Joins with ", ": {"H", "V"} gives "H, V".
std::string Listed(const std::vector<std::string>& items) {
    std::string list;
    for (const std::string& item : items)
        list += (list.empty() ? "" : ", ") + item;
    return list;
}

// A spreadsheet's list holds at most 255 characters, commas between the items.
bool FitsAList(const std::vector<std::string>& items) {
    // Each item adds its length plus one. n items need only n-1 commas, so a total up to 256 means
    // at most 255 characters. An empty item, or one with a comma or quote, cannot stand in such a
    // list.
    std::size_t length = 0;
    for (const std::string& item : items) {
        if (item.empty() || item.find_first_of(",\"") != std::string::npos)
            return false;
        length += item.size() + 1;
    }
    return length <= 256;
}

// The polarisation's cells show names when each name is one row's and cannot be read as an ID.
std::map<std::int64_t, std::string>
ShownPolarisations(const std::map<std::int64_t, std::u16string>& names) {
    // A single empty, numeric or repeated name empties the whole map, so every cell falls back to
    // its ID. {1:"H", 2:"V"} is kept, but {1:"H", 2:"H"} or {1:"13"} gives {}.
    std::map<std::int64_t, std::string> shown;
    std::set<std::string> seen;
    for (const auto& [id, name] : names) {
        const std::string utf8 = Utf16ToUtf8(name);
        std::int64_t number = 0;
        const auto [end, ec] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), number);
        const bool numeric = ec == std::errc() && end == utf8.data() + utf8.size();
        if (utf8.empty() || numeric || !seen.insert(utf8).second)
            return {};
        shown[id] = utf8;
    }
    return shown;
}

void ApplyRule(store::SheetColumn& column, const store::FieldRule& rule,
               const std::map<std::int64_t, std::string>& polarisations,
               const std::map<std::int64_t, std::u16string>& names) {
    // Only one check applies. A length limit comes first, then a whole-number range where max
    // exceeds min, then the polarisation choices.
    if (rule.maxLength > 0) {
        column.check = store::SheetCheck::LengthAtMost;
        column.max = static_cast<std::int64_t>(rule.maxLength);
        column.rule = "At most " + std::to_string(rule.maxLength) + " characters.";
    } else if (rule.max > rule.min) {
        column.check = store::SheetCheck::WholeBetween;
        column.min = rule.min;
        column.max = rule.max;
        column.rule = "A whole number from " + std::to_string(rule.min) + " to " +
                      std::to_string(rule.max) + ".";
    } else if (rule.polarisation) {
        for (const auto& [id, name] : polarisations)
            column.choices.push_back(name);
        // Without usable names, the choices are the T_PolType IDs written as numbers, and the
        // column stays a number column.
        if (polarisations.empty()) {
            for (const auto& [id, name] : names)
                column.choices.push_back(std::to_string(id));
        }
        column.text = !polarisations.empty();
        // A list too long, or with an item a list cannot hold, leaves the column without a check.
        // Its choices are still kept.
        if (FitsAList(column.choices)) {
            column.check = store::SheetCheck::OneOf;
            column.rule = "One of " + Listed(column.choices) + ".";
        }
    }
}

store::SheetCell CellOf(const jet::Column& column, const jet::Value& value,
                        const std::map<std::int64_t, std::string>* polarisations) {
    // The order matters. A null becomes an empty cell, and text stays text. A polarisation ID with
    // an accepted name becomes the name. Integers and finite doubles in number columns become
    // numbers. Everything else, such as a non-finite double, is written as FormatValue's text.
    if (std::holds_alternative<std::monostate>(value))
        return {};
    if (const auto* text = std::get_if<std::u16string>(&value))
        return Utf16ToUtf8(*text);
    if (polarisations) {
        const auto* id = std::get_if<std::int64_t>(&value);
        const auto named = id ? polarisations->find(*id) : polarisations->end();
        if (named != polarisations->end())
            return named->second;
    }
    if (const auto* n = std::get_if<std::int64_t>(&value); n && IsNumber(column))
        return static_cast<double>(*n);
    if (const auto* d = std::get_if<double>(&value); d && IsNumber(column) && std::isfinite(*d))
        return *d;
    return FormatValue(column, value);
}

} // namespace

void AppendCsvHeader(const jet::TableDef& table, bool excel, std::string& csv) {
    // Excel's form puts a UTF-8 byte-order mark before the names and uses ';' between fields. The
    // separator is handed to AppendCsvField as well.
    const char separator = excel ? ';' : ',';
    if (excel)
        csv += "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (i)
            csv += separator;
        AppendCsvField(csv, table.columns[i].name, false, separator);
    }
    csv += "\r\n";
}

void AppendCsvRows(const jet::TableDef& table, std::span<const jet::Row> rows, bool excel,
                   std::string& csv) {
    const char separator = excel ? ';' : ',';
    // Only the channel list's names are guarded; any other table goes out as mdb-export writes it.
    const bool guarded = store::FindChannelTable(table.name) != nullptr;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (i)
                csv += separator;
            // Text goes from UTF-16 to the line directly: most of an export is text.
            if (const auto* text = std::get_if<std::u16string>(&row.values[i]))
                AppendCsvText(csv, *text, separator, guarded);
            else
                AppendCsvField(csv, FormatValue(table.columns[i], row.values[i]), false, separator);
        }
        csv += "\r\n";
    }
}

// The string_view given to `write` points into `csv`, which is cleared and refilled for the next
// batch. So `write` must use or copy the text before it returns.
void WriteCsv(const jet::Database& db, const jet::TableDef& table, bool excel,
              const std::function<void(std::string_view lines)>& write) {
    std::string csv;
    AppendCsvHeader(table, excel, csv);
    write(csv);
    db.ScanRows(table, [&](std::span<jet::Row> rows) {
        csv.clear();
        AppendCsvRows(table, rows, excel, csv);
        write(csv);
    });
}

store::SpreadsheetTable SpreadsheetOf(const jet::Database& db, const jet::TableDef& table,
                                      const std::vector<jet::Row>& rows) {
    const store::ChannelTable* rules = store::FindChannelTable(table.name);
    const bool polarised = rules && store::HasPolarisation(*rules);
    // T_PolType is read once: its IDs and, where they tell the rows apart, its names.
    const auto names =
        polarised ? store::PolarisationNames(db) : std::map<std::int64_t, std::u16string>{};
    // For tables without a polarisation field, `names` is empty, so `polarisations` is too.
    const auto polarisations = ShownPolarisations(names);

    store::SpreadsheetTable sheet{table.name, {}, {}};
    std::vector<const std::map<std::int64_t, std::string>*> named;
    for (const jet::Column& c : table.columns) {
        store::SheetColumn column;
        column.name = c.name;
        column.text = IsText(c) || !IsNumber(c);
        const store::FieldRule* rule = rules ? store::FindField(*rules, c.name) : nullptr;
        if (rule)
            ApplyRule(column, *rule, polarisations, names);
        // `named` follows the columns' order and is indexed by column in the row loop. A null
        // entry makes CellOf skip the name lookup.
        named.push_back(rule && rule->polarisation && !polarisations.empty() ? &polarisations
                                                                             : nullptr);
        sheet.columns.push_back(std::move(column));
    }
    for (const jet::Row& row : rows) {
        std::vector<store::SheetCell> cells;
        for (std::size_t i = 0; i < table.columns.size(); ++i)
            cells.push_back(CellOf(table.columns[i], row.values[i], named[i]));
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

} // namespace vorlek::db
