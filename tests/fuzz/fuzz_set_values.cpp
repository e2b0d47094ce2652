// The value text of `vorlek-db set`, through the tool as it runs, on a created channel
// database in memory with one more table of every type: a value accepted reads back exactly as
// written - text as its UTF-8, numbers as the decimal says - in one row of the table named,
// the rest of the file as it was; in the channel tables only values the editor takes, keys
// never changed. A refusal says why and leaves the file byte for byte as it was.
#include "ChannelFields.h"
#include "ChannelRows.h"
#include "DefaultChannels.h"
#include "FuzzInput.h"
#include "ToolInMemory.h"
#include "Utf.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

using namespace vorlek;
using namespace fuzzing;

namespace {

const char* const kTables[] = {"T_SatList", "T_TPList", "T_PolType", "Kinds"};

// A column of each type; set refuses Money and Date/Time.
jet::NewTable Kinds() {
    using jet::ColumnType;
    jet::NewTable t{"Kinds",
                    {{.name = "ID", .type = ColumnType::Integer},
                     {.name = "Flag", .type = ColumnType::Boolean},
                     {.name = "Small", .type = ColumnType::Byte},
                     {.name = "Count", .type = ColumnType::Long},
                     {.name = "Ratio", .type = ColumnType::Single},
                     {.name = "Amount", .type = ColumnType::Double},
                     {.name = "Note", .type = ColumnType::Text, .length = 40, .compressed = true},
                     {.name = "Memo", .type = ColumnType::Memo},
                     {.name = "Price", .type = ColumnType::Money},
                     {.name = "When", .type = ColumnType::DateTime}},
                    {}};
    for (std::int64_t id = 1; id <= 3; ++id)
        t.rows.push_back({id, id == 2, id, id * 1000, 0.5, 1e10, std::u16string(u"note"),
                          std::u16string(u"memo"), id * 10000, 40000.0});
    return t;
}

std::optional<std::size_t> ColumnNamed(const jet::TableDef& t, const std::string& name) {
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].name == name)
            return i;
    return std::nullopt;
}

template <typename T> std::optional<T> Whole(const std::string& text) {
    T x{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return x;
}

// What `text` means for a column, as the user reads it: empty is NULL, text its UTF-8, a
// number in decimal within what the field holds. Nothing where the value must be refused.
std::optional<jet::Value> Meant(const jet::Column& c, const std::string& text) {
    using jet::ColumnType;
    if (text.empty())
        return jet::Value{};
    switch (c.type) {
    case ColumnType::Text:
    case ColumnType::Memo: {
        auto u16 = Utf8ToUtf16(text);
        if (!u16 || (c.type == ColumnType::Text && u16->size() * 2 > c.length))
            return std::nullopt;
        return jet::Value(std::move(*u16));
    }
    case ColumnType::Boolean:
        if (text == "1" || text == "-1" || text == "true" || text == "TRUE")
            return jet::Value(true);
        if (text == "0" || text == "false" || text == "FALSE")
            return jet::Value(false);
        return std::nullopt;
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long: {
        const auto n = Whole<std::int64_t>(text);
        const std::int64_t lo = c.type == ColumnType::Byte      ? 0
                                : c.type == ColumnType::Integer ? INT16_MIN
                                                                : INT32_MIN;
        const std::int64_t hi = c.type == ColumnType::Byte      ? UINT8_MAX
                                : c.type == ColumnType::Integer ? INT16_MAX
                                                                : INT32_MAX;
        if (!n || *n < lo || *n > hi)
            return std::nullopt;
        return jet::Value(*n);
    }
    case ColumnType::Single: {
        const auto x = Whole<double>(text);
        if (!x || (std::isfinite(*x) && std::fabs(*x) > 3.4028234663852886e38))
            return std::nullopt;
        return jet::Value(static_cast<double>(static_cast<float>(*x)));
    }
    case ColumnType::Double: {
        const auto x = Whole<double>(text);
        return x ? std::optional(jet::Value(*x)) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// NaN is one value, whatever its bits.
bool SameValue(const jet::Value& a, const jet::Value& b) {
    const double* x = std::get_if<double>(&a);
    const double* y = std::get_if<double>(&b);
    if (x && y && std::isnan(*x) && std::isnan(*y))
        return true;
    return a == b;
}

bool SameRow(const std::vector<jet::Value>& a, const std::vector<jet::Value>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameValue);
}

const FileBytes& Created() {
    static const FileBytes bytes = [] {
        auto tables = store::ChannelTables(true);
        tables.push_back(Kinds());
        return CreatedFile(tables);
    }();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::string table = kTables[in.Choose(std::size(kTables))];
    std::vector<std::string> args{"set", kDatabase, table, in.Text(64)};
    while (!in.AtEnd() && args.size() < 10)
        args.push_back(in.Text(1024));

    MemoryFileSystem fs;
    fs.Put(kDatabase, Created());
    const TableContents before = Reopened(fs);
    const ToolResult r = RunTool(fs, args);
    CheckLeftAsItSays(fs, r, Created());
    if (r.status != 0)
        return 0;

    // Done: each FIELD=VALUE, the last of a field, holds in the one row that may have changed.
    const TableContents after = Reopened(fs);
    for (const auto& [name, rows] : before)
        Check(name == table || after.at(name) == rows);
    const auto& was = before.at(table);
    const auto& now = after.at(table);
    Check(was.size() == now.size());
    std::optional<std::size_t> changed;
    for (std::size_t i = 0; i < was.size(); ++i) {
        if (!SameRow(was[i], now[i])) {
            Check(!changed);
            changed = i;
        }
    }
    auto db = jet::Database::Open(kDatabase, fs);
    const jet::TableDef& def = db->Table(table);
    std::map<std::size_t, jet::Value> assigned;
    for (std::size_t i = 4; i < args.size(); ++i) {
        const std::size_t eq = args[i].find('=');
        Check(eq != std::string::npos);
        const auto column = ColumnNamed(def, args[i].substr(0, eq));
        Check(column.has_value());
        const auto meant = Meant(def.columns[*column], args[i].substr(eq + 1));
        Check(meant.has_value());
        assigned[*column] = *meant;
    }
    const auto holdsAll = [&](const std::vector<jet::Value>& row) {
        for (const auto& [column, value] : assigned)
            if (!SameValue(row[column], value))
                return false;
        return true;
    };
    Check(changed ? holdsAll(now[*changed]) : std::any_of(now.begin(), now.end(), holdsAll));

    // In the editor's tables a changed value is one the editor takes, and never a key.
    const store::ChannelTable* rules = store::FindChannelTable(table);
    if (!rules || !changed)
        return 0;
    const auto columns = store::ColumnsOf(def, *rules);
    const auto polarisations = store::PolarisationIds(*db);
    for (std::size_t f = 0; f < rules->fields.size(); ++f) {
        const jet::Value& value = now[*changed][columns[f]];
        if (value != was[*changed][columns[f]])
            Check(!store::RefusalOf(rules->fields[f], value, polarisations));
    }
    return 0;
}
