/*
 * Finds where each of the rules' fields sits in a table's definition, matching names without
 * regard to case, and reads T_PolType into a map from ID to name. The set of polarisation IDs is
 * drawn from that map, so the two always agree.
 */
#include "ChannelRows.h"

#include <algorithm>
#include <cctype>

namespace vorlek::store {
namespace {

// std::equal with four iterators is false when the lengths differ, so "Name" and "Names" never
// match; each byte is compared after std::tolower.
bool SameFieldName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

// The result follows the order of rules.fields, not the file's order: with fields {ID, Name} in a
// table laid out Name, ID, the result is {1, 0}. The first field not found throws, and no partial
// result is returned.
std::vector<std::size_t> ColumnsOf(const jet::TableDef& def, const ChannelTable& rules) {
    std::vector<std::size_t> columns;
    for (const FieldRule& field : rules.fields) {
        std::size_t c = 0;
        // Jet names fields without regard to case, and so does every other program on the file.
        while (c < def.columns.size() && !SameFieldName(def.columns[c].name, field.name))
            ++c;
        if (c == def.columns.size())
            throw jet::JetError(def.name + " has no field " + std::string(field.name));
        columns.push_back(c);
    }
    return columns;
}

std::set<std::int64_t> PolarisationIds(const jet::Database& db) {
    std::set<std::int64_t> ids;
    for (const auto& [id, name] : PolarisationNames(db))
        ids.insert(id);
    return ids;
}

// columns[0] and columns[1] are the first and second of kPolTypeRules' fields, taken here as the
// ID and the name. A row whose ID is NULL or not an integer is skipped, and for a repeated ID
// emplace keeps the first row's name.
std::map<std::int64_t, std::u16string> PolarisationNames(const jet::Database& db) {
    const jet::TableDef& pol = db.Table(kPolTypeRules.name);
    const std::vector<std::size_t> columns = ColumnsOf(pol, kPolTypeRules);
    std::map<std::int64_t, std::u16string> names;
    for (const jet::Row& row : db.ReadRows(pol)) {
        const auto* id = std::get_if<std::int64_t>(&row.values[columns[0]]);
        const auto* name = std::get_if<std::u16string>(&row.values[columns[1]]);
        if (id)
            names.emplace(*id, name ? *name : std::u16string());
    }
    return names;
}

} // namespace vorlek::store
