// What the editor lets into the three channel tables, for the writers that
// bypass it (vorlek-db set and import): the longest names, the frequency and
// symbol-rate bounds, a polarisation that T_PolType holds, and which fields
// are keys (never changed; they only find the row).
#pragma once

#include "jet/Database.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace vorlek::store {

struct FieldRule {
    std::string_view name;
    bool key = false;
    std::size_t maxLength = 0;     // a name: at most this many characters
    bool emptyAllowed = false;     // a name that may be left empty
    std::int64_t min = 0, max = 0; // a number with bounds (max > min)
    bool polarisation = false;     // the ID of a T_PolType row
};

struct ChannelTable {
    std::string_view name;
    std::span<const FieldRule> fields; // the table's columns, in their order
};

extern const ChannelTable kSatListRules;
extern const ChannelTable kTPListRules;
extern const ChannelTable kPolTypeRules;
inline constexpr const ChannelTable* kChannelTables[] = {&kSatListRules, &kTPListRules,
                                                         &kPolTypeRules};

// Null for a table the editor does not know (it keeps no rules for it).
const ChannelTable* FindChannelTable(std::string_view tableName);
const FieldRule* FindField(const ChannelTable& table, std::string_view fieldName);
// Whether checking the table's values needs T_PolType's IDs.
bool HasPolarisation(const ChannelTable& table);
// "SatID and ID", "ID": the fields that name one row.
std::string KeyNames(const ChannelTable& table);
// "ID,Descr": the header of the table's CSV export.
std::string HeaderOf(const ChannelTable& table);

// A control character (C0, DEL or C1), which no name may hold.
constexpr bool IsControlCharacter(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Whether `a` and `b` are one value of `field`: an empty name and a null one are the same name.
bool IsSameValue(const FieldRule& field, const jet::Value& a, const jet::Value& b);

// Why the editor would refuse `value` as the new value of `field`, naming the
// field and the rule (a name with a control character, where it lies); nothing
// when it would take it. `polarisations` holds the
// IDs of T_PolType's rows. A value equal to the stored one is never judged
// (the editor does not test a cell the user left alone): callers ask only
// about changes.
std::optional<std::string> RefusalOf(const FieldRule& field, const jet::Value& value,
                                     const std::set<std::int64_t>& polarisations);

} // namespace vorlek::store
