#pragma once

#include "Database.h"

#include <string>

// A channel list as a large receiver keeps one: names, providers, tuning, a note with Turkish
// letters (kept uncompressed), dates and prices. A dozen fields, some 200 bytes a row: the
// table the export and set benchmarks read.
namespace bench {

inline constexpr const char* kLargeTable = "Channels";

inline vorlek::jet::Column Field(const char* name, vorlek::jet::ColumnType type,
                                 std::uint16_t length = 0) {
    vorlek::jet::Column c;
    c.name = name;
    c.type = type;
    c.length = length;
    c.compressed = type == vorlek::jet::ColumnType::Text;
    return c;
}

inline std::u16string Text(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

inline vorlek::jet::NewTable LargeTable(int rows) {
    using T = vorlek::jet::ColumnType;
    vorlek::jet::NewTable t{kLargeTable,
                            {Field("ID", T::Long), Field("SatID", T::Integer),
                             Field("Name", T::Text, 120), Field("Provider", T::Text, 160),
                             Field("Frequency", T::Long), Field("Polarisation", T::Long),
                             Field("SymbolRate", T::Long), Field("Modulation", T::Text, 40),
                             Field("Added", T::DateTime), Field("Price", T::Money),
                             Field("Note", T::Text, 510), Field("Active", T::Boolean)},
                            {}};
    const char* modulations[] = {"DVB-S QPSK", "DVB-S2 8PSK", "DVB-S2 16APSK"};
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        t.rows.push_back(
            {std::int64_t{i}, std::int64_t{i % 32 + 1}, Text("Channel " + n + " HD International"),
             Text("Provider of channel " + n + " Ltd."), std::int64_t{10700 + i % 2050},
             std::int64_t{i % 2}, std::int64_t{2000 + i % 43000}, Text(modulations[i % 3]),
             40000.0 + i / 1000.0, std::int64_t{i} * 125,
             u"Uydu kanalı " + Text(n) + u": Türkçe yayın, şifresiz, ağ ölçümü", i % 5 != 0});
    }
    return t;
}

} // namespace bench
