/*
 * Finds where a channel table's rule fields sit among a table's columns, and collects the
 * polarisation ids present in the database.
 */
#include "ChannelRows.h"

namespace vorlek::store {

// The indexes follow the order of rules.fields, not the table's order. A field the table lacks
// throws rather than shortening the list.
std::vector<std::size_t> ColumnsOf(const jet::TableDef& def, const ChannelTable& rules) {
    std::vector<std::size_t> columns;
    for (const FieldRule& field : rules.fields) {
        std::size_t c = 0;
        while (c < def.columns.size() && def.columns[c].name != field.name)
            ++c;
        if (c == def.columns.size())
            throw jet::JetError(def.name + " has no field " + std::string(field.name));
        columns.push_back(c);
    }
    return columns;
}

std::set<std::int64_t> PolarisationIds(const jet::Database& db) {
    const jet::TableDef& pol = db.Table(kPolTypeRules.name);
    // The id is the column of kPolTypeRules' first rule field. Rows whose value there is not an
    // integer are skipped.
    const std::size_t id = ColumnsOf(pol, kPolTypeRules)[0];
    std::set<std::int64_t> ids;
    for (const jet::Row& row : db.ReadRows(pol)) {
        if (const auto* n = std::get_if<std::int64_t>(&row.values[id]))
            ids.insert(*n);
    }
    return ids;
}

} // namespace vorlek::store
