/*
 * Holds the rules of the three channel tables and the checks built on them. Each table is a span
 * over a constexpr array of FieldRule in column order. The helpers Key, Name and Bounded fill only
 * the members that matter and leave the rest at their defaults, so a rule's kind shows in which
 * members are set: key; maxLength above zero for text; max above min for a bounded number; or
 * polarisation. RefusalOf tests these in a fixed order and returns the first rule broken. The
 * lookups walk the arrays linearly.
 */
#include "ChannelFields.h"

#include "ChannelLimits.h"

#include <algorithm>
#include <cstdio>

namespace vorlek::store {
namespace {

// A key leaves maxLength at 0, so IsSameValue and RefusalOf treat it as a number field.
constexpr FieldRule Key(std::string_view name) {
    return {.name = name, .key = true};
}
// Every table's name column is called Descr.
constexpr FieldRule Name(std::size_t maxLength, bool emptyAllowed) {
    return {.name = "Descr", .maxLength = maxLength, .emptyAllowed = emptyAllowed};
}
// The bounds are applied only when max > min (see RefusalOf).
constexpr FieldRule Bounded(std::string_view name, std::int64_t min, std::int64_t max) {
    return {.name = name, .min = min, .max = max};
}

constexpr FieldRule kSatListFields[] = {Key("ID"), Name(kSatNameSize, true)};
// Polarisation has no bounds: its check is membership in the IDs that T_PolType holds.
constexpr FieldRule kTPListFields[] = {Key("SatID"),
                                       Key("ID"),
                                       Name(kTPNameSize, true),
                                       Bounded("Frequency", kMinFrequency, kMaxFrequency),
                                       {.name = "Polarisation", .polarisation = true},
                                       Bounded("SymbolRate", kMinSymbolRate, kMaxSymbolRate)};
// A polarisation without a name would be a blank entry in the editor's list.
constexpr FieldRule kPolTypeFields[] = {Key("ID"), Name(kPolTypeNameSize, false)};

// Null or empty text. A number 0 is not empty.
bool IsEmpty(const jet::Value& v) {
    const auto* text = std::get_if<std::u16string>(&v);
    return std::holds_alternative<std::monostate>(v) || (text && text->empty());
}

void AppendListed(std::string& list, std::string_view separator, std::string_view item) {
    if (!list.empty())
        list += separator;
    list += item;
}

// The std::set gives ascending order: {3, 1} becomes "1, 3", and an empty set becomes "none".
std::string Join(const std::set<std::int64_t>& ids) {
    std::string s;
    for (std::int64_t id : ids)
        AppendListed(s, ", ", std::to_string(id));
    return s.empty() ? "none" : s;
}

} // namespace

const ChannelTable kSatListRules{"T_SatList", kSatListFields};
const ChannelTable kTPListRules{"T_TPList", kTPListFields};
const ChannelTable kPolTypeRules{"T_PolType", kPolTypeFields};

// The comparison is exact, so "t_tplist" finds nothing.
const ChannelTable* FindChannelTable(std::string_view tableName) {
    for (const ChannelTable* t : kChannelTables) {
        if (t->name == tableName)
            return t;
    }
    return nullptr;
}

const FieldRule* FindField(const ChannelTable& table, std::string_view fieldName) {
    for (const FieldRule& f : table.fields) {
        if (f.name == fieldName)
            return &f;
    }
    return nullptr;
}

bool HasPolarisation(const ChannelTable& table) {
    for (const FieldRule& f : table.fields) {
        if (f.polarisation)
            return true;
    }
    return false;
}

// For T_TPList this gives "SatID and ID"; for T_SatList, "ID".
std::string KeyNames(const ChannelTable& table) {
    std::string names;
    for (const FieldRule& f : table.fields) {
        if (f.key)
            AppendListed(names, " and ", f.name);
    }
    return names;
}

// For T_TPList this gives "SatID,ID,Descr,Frequency,Polarisation,SymbolRate".
std::string HeaderOf(const ChannelTable& table) {
    std::string header;
    for (const FieldRule& f : table.fields)
        AppendListed(header, ",", f.name);
    return header;
}

bool IsSameValue(const FieldRule& field, const jet::Value& a, const jet::Value& b) {
    // Null and empty count as one value only for text fields. For a number, null and 0 stay
    // different.
    return a == b || (field.maxLength > 0 && IsEmpty(a) && IsEmpty(b));
}

std::optional<std::string> RefusalOf(const FieldRule& field, const jet::Value& value,
                                     const std::set<std::int64_t>& polarisations) {
    const std::string name(field.name);
    // The key test comes first, so any value for a key is refused, even one that would pass the
    // other rules.
    if (field.key)
        return name + " is a key: it names the row and is never changed";
    // An empty number is always refused. An empty name passes only where emptyAllowed is set, so
    // an empty T_PolType Descr is refused.
    if (IsEmpty(value)) {
        if (field.maxLength > 0 && field.emptyAllowed)
            return std::nullopt;
        return name + ": empty value not allowed";
    }
    if (field.maxLength > 0) {
        const auto* text = std::get_if<std::u16string>(&value);
        if (!text)
            return name + " must be text";
        // size() counts UTF-16 code units, so a character outside the BMP counts as two. A 13-unit
        // transponder name gives "Descr holds at most 12 characters, not 13".
        if (text->size() > field.maxLength)
            return name + " holds at most " + std::to_string(field.maxLength) +
                   " characters, not " + std::to_string(text->size());
        // Other programs cut a name at a NUL, and the meter has no letter for any control.
        const auto control = std::find_if(text->begin(), text->end(),
                                          [](char16_t c) { return IsControlCharacter(c); });
        if (control != text->end()) {
            char code[16];
            // The position is 1-based: a tab (U+0009) at index 2 is reported as character 3.
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*control));
            return name + " holds a control character (" + code + ") at character " +
                   std::to_string(control - text->begin() + 1) + "; a name holds none";
        }
        return std::nullopt;
    }
    // A bool value is not an int64, so it is refused here as well.
    const auto* number = std::get_if<std::int64_t>(&value);
    if (!number)
        return name + " must be a whole number";
    if (field.polarisation) {
        if (!polarisations.count(*number))
            return name + " must be the ID of a T_PolType row (" + Join(polarisations) + "), not " +
                   std::to_string(*number);
        return std::nullopt;
    }
    // A frequency of 13000 gives "Frequency must lie between 10700 and 12750, not 13000".
    if (field.max > field.min && (*number < field.min || *number > field.max))
        return name + " must lie between " + std::to_string(field.min) + " and " +
               std::to_string(field.max) + ", not " + std::to_string(*number);
    return std::nullopt;
}

} // namespace vorlek::store
