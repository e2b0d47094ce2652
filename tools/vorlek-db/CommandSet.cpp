#include "ChannelFields.h"
#include "ChannelRows.h"
#include "Commands.h"
#include "Database.h"
#include "ValueText.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>
#include <set>
#include <span>

namespace vorlek::db {

namespace {

struct Assignment {
    std::string field;
    std::size_t column = 0;
    jet::Value value;
};

std::size_t ColumnOf(const jet::TableDef& t, const std::string& name) {
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].name == name)
            return i;
    throw jet::JetError("Unknown field '" + name + "' in table '" + t.name + "'.");
}

Assignment ParseAssignment(const jet::TableDef& t, const std::string& s) {
    const auto eq = s.find('=');
    if (eq == std::string::npos || eq == 0)
        throw jet::JetError("Expected FIELD=VALUE, got '" + s + "'.");
    Assignment a{s.substr(0, eq), 0, {}};
    a.column = ColumnOf(t, a.field);
    a.value = ParseValue(t.columns[a.column], s.substr(eq + 1));
    return a;
}

std::vector<Assignment> ParseKey(const jet::TableDef& t, const std::string& key) {
    std::vector<Assignment> fields;
    for (std::size_t from = 0; from <= key.size();) {
        auto comma = key.find(',', from);
        if (comma == std::string::npos)
            comma = key.size();
        fields.push_back(ParseAssignment(t, key.substr(from, comma - from)));
        from = comma + 1;
    }
    return fields;
}

// A channel table's row is named by all its key fields, each given once.
void RequireWholeKey(const store::ChannelTable& rules, const std::vector<Assignment>& key) {
    std::size_t keyFields = 0;
    bool whole = true;
    for (const store::FieldRule& f : rules.fields) {
        const auto given = std::count_if(key.begin(), key.end(),
                                         [&](const Assignment& a) { return a.field == f.name; });
        keyFields += f.key;
        whole = whole && given == (f.key ? 1 : 0);
    }
    if (!whole || key.size() != keyFields)
        throw jet::JetError("A row of " + std::string(rules.name) + " is named by " +
                            store::KeyNames(rules) + ", each given once, and nothing else.");
}

bool IsSystemTable(std::string_view name) {
    return name.size() >= 4 &&
           std::equal(name.begin(), name.begin() + 4, "msys", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

bool Matches(const jet::Row& row, const std::vector<Assignment>& key) {
    return std::all_of(key.begin(), key.end(),
                       [&](const Assignment& a) { return row.values[a.column] == a.value; });
}

// The row the key names, read as `export` reads: a page at a time, so a table of any size
// costs the memory of one page. A channel table's key must name one row only, so its scan
// goes on to the end; elsewhere the first match is the row, and the scan stops there.
jet::Row FindRow(const jet::Database& db, const jet::TableDef& table,
                 const std::vector<Assignment>& key, bool unique, const std::string& keyText) {
    struct Found {};
    std::optional<jet::Row> match;
    try {
        db.ScanRows(table, [&](std::span<jet::Row> rows) {
            for (jet::Row& row : rows) {
                if (!Matches(row, key))
                    continue;
                if (match)
                    throw jet::JetError("More than one row of '" + table.name + "' has the key " +
                                        keyText + "; set changes one row only.");
                match = std::move(row);
                if (!unique)
                    throw Found{};
            }
        });
    } catch (const Found&) {
    }
    if (!match)
        throw jet::JetError("No row of '" + table.name + "' has the key " + keyText + ".");
    return std::move(*match);
}

} // namespace

int RunSet(const Args& args, std::ostream&, std::ostream& err, os::FileSystem& fs) {
    if (args.size() < 4) {
        err << "usage: vorlek-db set FILE TABLE KEY=VALUE[,KEY=VALUE] FIELD=VALUE...\n";
        return 1;
    }
    auto db = OpenDatabase(fs, args[0], err);
    const jet::TableDef& table = db->Table(args[1]);
    // Access keeps its catalog in these; a value changed by hand leaves a file no one can open.
    if (IsSystemTable(table.name)) {
        err << "vorlek-db: " << table.name
            << " is one of Access's system tables; set changes the user's tables only\n";
        return 1;
    }
    // Other tables than the editor's keep the plain behaviour: the first row matching any fields.
    const store::ChannelTable* rules = store::FindChannelTable(table.name);

    const std::vector<Assignment> key = ParseKey(table, args[2]);
    if (rules)
        RequireWholeKey(*rules, key);
    const jet::Row match = FindRow(*db, table, key, rules != nullptr, args[2]);
    const std::set<std::int64_t> polarisations = rules && store::HasPolarisation(*rules)
                                                     ? store::PolarisationIds(*db)
                                                     : std::set<std::int64_t>{};
    std::vector<jet::Value> after = match.values;
    std::vector<std::string> refusals;
    std::set<std::size_t> named;
    for (std::size_t i = 3; i < args.size(); ++i) {
        Assignment a = ParseAssignment(table, args[i]);
        // Which of two values was meant is the user's to say, not the order's.
        if (!named.insert(a.column).second) {
            refusals.push_back(a.field + " is named twice; give each field once");
            continue;
        }
        const store::FieldRule* rule = rules ? store::FindField(*rules, a.field) : nullptr;
        // As in the editor, only a change is judged; a key never changes.
        if (rule && (rule->key || a.value != match.values[a.column])) {
            if (auto why = store::RefusalOf(*rule, a.value, polarisations))
                refusals.push_back(std::move(*why));
        }
        after[a.column] = std::move(a.value);
    }
    if (!refusals.empty()) {
        for (const std::string& why : refusals)
            err << "vorlek-db: " << why << "\n";
        err << "vorlek-db: nothing was written\n";
        return 1;
    }
    db->UpdateRow(table, match, after);
    return 0;
}

} // namespace vorlek::db
