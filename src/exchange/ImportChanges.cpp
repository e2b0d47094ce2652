/*
 * Lists and shows, field by field, what an import plan would change. ChangesOf compares each
 * update's before and after values through the table's column map and heads each change with the
 * row's stored key. ValueShown and ChangeLine render the values, escaping text through Quoted so
 * that control characters stay visible on one line.
 */
#include "ImportChanges.h"

#include "ChannelRows.h"
#include "FieldHead.h"
#include "Utf.h"

#include <cstdio>

namespace vorlek::store {
namespace {

std::string Quoted(std::string_view utf8) {
    std::string shown = "\"";
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash and the quote are escaped so the closing quote stays unambiguous; other
        // control bytes become \xNN, so byte 0x1B shows as \x1B.
        if (c == '"' || c == '\\') {
            shown += '\\';
            shown += c;
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
            shown += c;
        }
    }
    return shown + "\"";
}

} // namespace

std::vector<FieldChange> ChangesOf(const ImportPlan& plan) {
    std::vector<FieldChange> changes;
    // A plan refused at its header has no table and shows no changes.
    if (!plan.rules || !plan.table)
        return changes;
    const ChannelTable& rules = *plan.rules;
    const std::vector<std::size_t> columns = ColumnsOf(*plan.table, rules);
    for (const RowUpdate& update : plan.updates) {
        std::vector<KeyPart> key;
        for (std::size_t f = 0; f < rules.fields.size(); ++f) {
            if (!rules.fields[f].key)
                continue;
            // The key comes from the stored row, the one the line was matched to.
            const auto* n = std::get_if<std::int64_t>(&update.before.values[columns[f]]);
            key.push_back({rules.fields[f].name, n ? std::optional(*n) : std::nullopt});
        }
        for (std::size_t f = 0; f < rules.fields.size(); ++f) {
            const jet::Value& before = update.before.values[columns[f]];
            const jet::Value& after = update.after[columns[f]];
            if (before != after)
                changes.push_back({update.line, FieldHead(rules.name, key, rules.fields[f].name),
                                   &rules.fields[f], before, after});
        }
    }
    return changes;
}

std::string ValueShown(const FieldRule& field, const jet::Value& value) {
    if (const auto* text = std::get_if<std::u16string>(&value))
        return Quoted(Utf16ToUtf8(*text));
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return std::to_string(*number);
    // A null shows as "" in a text field and as NULL in a number field.
    return field.maxLength > 0 ? "\"\"" : "NULL";
}

std::string ChangeLine(const FieldChange& change) {
    return change.head + ValueShown(*change.field, change.before) + " -> " +
           ValueShown(*change.field, change.after);
}

} // namespace vorlek::store
