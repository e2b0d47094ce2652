/*
 * Turns an import sheet into an ImportPlan for one channel table. PlanImport checks the header,
 * then reads the stored rows into a map by key, along with the polarisation IDs and names when the
 * table has a polarisation field. Each later record is typed field by field by ReadLine. PlanLine
 * then matches the record to its stored row and judges the changed values, adding either a
 * RowUpdate or every problem of the line. Rows are never added, and the `seen` set, shared across
 * lines, refuses a key used twice.
 */
#include "ChannelRows.h"
#include "CsvImport.h"
#include "Utf.h"

#include <charconv>
#include <climits>
#include <map>

namespace vorlek::store {
namespace {

using Key = std::vector<std::int64_t>;

// One CSV line read into the table's values, field by field.
struct TypedLine {
    int line = 0;
    std::vector<jet::Value> values;    // per field of the rules
    std::vector<std::string> problems; // per field: why it is refused, or empty
};

// A leading '+', as spreadsheets may write it, is skipped, since from_chars refuses it.
std::optional<std::int64_t> ParseInteger(const std::string& s) {
    std::int64_t n = 0;
    const char* begin = s.data();
    if (!s.empty() && s[0] == '+')
        ++begin;
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), n);
    // `begin` at the end means an empty text or a lone "+"; trailing text such as "12a" leaves
    // `end` short.
    if (ec != std::errc() || end != s.data() + s.size() || begin == s.data() + s.size())
        return std::nullopt;
    return n;
}

// A polarisation may be given by its name, as the editor and an .xlsx export show it; a name
// that two rows share names neither.
struct PolarisationLookup {
    std::set<std::int64_t> ids;
    // Each name maps to every ID that carries it, so a shared name can be told from a unique one.
    std::map<std::u16string, std::vector<std::int64_t>> byName;
};

// An unquoted empty field is null; a quoted one an empty text.
jet::Value ReadValue(const std::string& text, bool quoted, bool guarded, const jet::Column& column,
                     const FieldRule& rule, const PolarisationLookup& polarisations,
                     std::string& problem) {
    if (text.empty() && !quoted)
        return jet::Value{};
    if (column.type == jet::ColumnType::Text || column.type == jet::ColumnType::Memo) {
        // The apostrophe guard is stripped only from text fields of a sheet marked as written with
        // it.
        auto u16 = Utf8ToUtf16(guarded ? WithoutFormulaGuard(text) : text);
        if (!u16) {
            problem = column.name + " is not UTF-8 text";
            return jet::Value{};
        }
        return std::move(*u16);
    }
    const auto n = ParseInteger(text);
    // Only a polarisation field falls back to a name: a name held by exactly one row becomes that
    // ID, and a name held by two rows is refused.
    if (!n && rule.polarisation) {
        const auto named = polarisations.byName.find(Utf8ToUtf16OrReplace(text));
        if (named != polarisations.byName.end() && named->second.size() == 1)
            return named->second[0];
        problem = column.name + " '" + text + "' is " +
                  (named == polarisations.byName.end() ? "neither the ID nor the name"
                                                       : "the name of more than one") +
                  " of a T_PolType row";
        return jet::Value{};
    }
    // The range follows the column type: Byte 0..255, Integer -32768..32767, any other type the
    // 32-bit range; 40000 in an Integer column is refused.
    const std::int64_t lo = column.type == jet::ColumnType::Byte      ? 0
                            : column.type == jet::ColumnType::Integer ? -32768
                                                                      : INT32_MIN;
    const std::int64_t hi = column.type == jet::ColumnType::Byte      ? 255
                            : column.type == jet::ColumnType::Integer ? 32767
                                                                      : INT32_MAX;
    if (!n || *n < lo || *n > hi) {
        problem = column.name + " '" + text + "' is not a whole number the field can hold";
        return jet::Value{};
    }
    return *n;
}

// Records to typed values: every field is read, so that each bad one is named.
TypedLine ReadLine(const CsvRecord& record, bool guarded, const jet::TableDef& def,
                   const ChannelTable& rules, const std::vector<std::size_t>& columns,
                   const PolarisationLookup& polarisations) {
    // `problems` is sized first so that ReadValue can write each field's message in place.
    TypedLine typed{record.line, {}, std::vector<std::string>(columns.size())};
    for (std::size_t f = 0; f < columns.size(); ++f)
        typed.values.push_back(ReadValue(record.fields[f], record.quoted[f], guarded,
                                         def.columns[columns[f]], rules.fields[f], polarisations,
                                         typed.problems[f]));
    return typed;
}

// The key a lookup finds a row by; a null key field never equals a typed one.
Key KeyOf(const ChannelTable& rules, const std::vector<jet::Value>& byField) {
    Key key;
    for (std::size_t f = 0; f < rules.fields.size(); ++f) {
        if (rules.fields[f].key) {
            const auto* n = std::get_if<std::int64_t>(&byField[f]);
            // A key part with no whole number is keyed as INT64_MIN, outside every field's range,
            // so it meets only another such part.
            key.push_back(n ? *n : INT64_MIN);
        }
    }
    return key;
}

// The file's rows with the lookup by key an import needs.
struct StoredRows {
    std::vector<jet::Row> rows;
    std::map<Key, std::size_t> byKey; // the first row with a key, as a lookup finds it
    PolarisationLookup polarisations;
};

StoredRows ReadStoredRows(const jet::Database& db, const jet::TableDef& def,
                          const ChannelTable& rules, const std::vector<std::size_t>& columns) {
    StoredRows stored;
    // Polarisation names are read only for a table that has a polarisation field.
    if (HasPolarisation(rules)) {
        for (const auto& [id, name] : PolarisationNames(db)) {
            stored.polarisations.ids.insert(id);
            // An empty name is not indexed, so no text can select it by name.
            if (!name.empty())
                stored.polarisations.byName[name].push_back(id);
        }
    }
    stored.rows = db.ReadRows(def);
    for (std::size_t r = 0; r < stored.rows.size(); ++r) {
        std::vector<jet::Value> byField;
        for (std::size_t c : columns)
            byField.push_back(stored.rows[r].values[c]);
        // emplace keeps the first row for a key; a later row with the same key is never reached.
        stored.byKey.emplace(KeyOf(rules, byField), r);
    }
    return stored;
}

// Typed values to changes: the line's row, judged as the editor would judge
// each changed value. Adds the update, or every problem of the line.
void PlanLine(TypedLine& line, const ChannelTable& rules, const std::vector<std::size_t>& columns,
              const StoredRows& stored, std::set<std::size_t>& seen, ImportPlan& plan) {
    // Only errors added after this count decide whether this line gives an update.
    const std::size_t errorsBefore = plan.errors.size();
    const auto fail = [&](std::string message) {
        plan.errors.push_back({line.line, std::move(message)});
    };
    bool keyRead = true;
    // The row is looked up only when every key field was read without a problem, since a key with
    // an unread part could find the wrong row.
    for (std::size_t f = 0; f < rules.fields.size(); ++f)
        keyRead = keyRead && !(rules.fields[f].key && !line.problems[f].empty());
    const jet::Row* row = nullptr;
    if (keyRead) {
        const auto found = stored.byKey.find(KeyOf(rules, line.values));
        if (found == stored.byKey.end())
            fail("no row has this key; rows are never added");
        else if (!seen.insert(found->second).second)
            fail("this key appears on an earlier line too");
        else
            row = &stored.rows[found->second];
    }
    // `after` starts as the stored row so that columns outside the rules keep their values.
    std::vector<jet::Value> after = row ? row->values : std::vector<jet::Value>{};
    for (std::size_t f = 0; row && f < rules.fields.size(); ++f) {
        const std::size_t c = columns[f];
        if (!line.problems[f].empty() ||
            IsSameValue(rules.fields[f], line.values[f], row->values[c]))
            continue; // an unchanged value is never judged, as in the editor
        // RefusalOf judges the new value, given the stored polarisation IDs; a refusal becomes
        // that field's problem instead of a change.
        if (auto why = RefusalOf(rules.fields[f], line.values[f], stored.polarisations.ids))
            line.problems[f] = std::move(*why);
        else
            after[c] = line.values[f];
    }
    for (std::string& problem : line.problems) {
        if (!problem.empty())
            fail(std::move(problem));
    }
    // A line with any error, or one whose values all equal the stored ones, adds no update.
    if (row && plan.errors.size() == errorsBefore && after != row->values)
        plan.updates.push_back({*row, std::move(after), line.line});
}

// Names must match the rules exactly, in order, with no extra field.
bool IsHeaderOf(const CsvRecord& header, const ChannelTable& rules) {
    if (header.fields.size() != rules.fields.size())
        return false;
    for (std::size_t i = 0; i < rules.fields.size(); ++i) {
        if (header.fields[i] != rules.fields[i].name)
            return false;
    }
    return true;
}

} // namespace

std::vector<const ChannelTable*> TablesWithHeader(const ImportSheet& sheet) {
    std::vector<const ChannelTable*> tables;
    for (const ChannelTable* t : kChannelTables) {
        // An empty sheet matches no table.
        if (!sheet.rows.empty() && IsHeaderOf(sheet.rows[0], *t))
            tables.push_back(t);
    }
    return tables;
}

ImportPlan PlanImport(const jet::Database& db, const ChannelTable& rules,
                      const ImportSheet& sheet) {
    ImportPlan plan;
    plan.rules = &rules;
    // The sheet's parse errors come first, so the plan is refused even if every record below reads
    // well.
    plan.errors = sheet.errors;
    const auto& records = sheet.rows;
    if (records.empty()) {
        plan.errors.push_back({1, "no header line"});
        return plan;
    }
    if (!IsHeaderOf(records[0], rules)) {
        plan.errors.push_back({records[0].line, "the header is \"" + HeaderShown(sheet) + "\", " +
                                                    sheet.readAs + "; " + std::string(rules.name) +
                                                    "'s is " + HeaderOf(rules)});
        return plan;
    }
    // plan.table stays null when the header fails, which both ApplyImport and ChangesOf refuse.
    const jet::TableDef& def = db.Table(rules.name);
    plan.table = &def;
    const std::vector<std::size_t> columns = ColumnsOf(def, rules);
    const StoredRows stored = ReadStoredRows(db, def, rules, columns);
    std::set<std::size_t> seen;
    // Record 0 is the header; errors use each record's own line, not this index.
    for (std::size_t i = 1; i < records.size(); ++i) {
        const CsvRecord& record = records[i];
        // A record of the wrong width is reported and not typed, since ReadLine indexes fields by
        // rule position.
        if (record.fields.size() != rules.fields.size()) {
            plan.errors.push_back({record.line, "expected " + std::to_string(rules.fields.size()) +
                                                    " fields, found " +
                                                    std::to_string(record.fields.size())});
            continue;
        }
        TypedLine line =
            ReadLine(record, sheet.formulaGuarded, def, rules, columns, stored.polarisations);
        PlanLine(line, rules, columns, stored, seen, plan);
    }
    return plan;
}

} // namespace vorlek::store
