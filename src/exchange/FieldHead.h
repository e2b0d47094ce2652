// The head of a line about one field of one row, shared by the lines that show an import's
// changes and the findings of a check: "T_TPList SatID=3 ID=2 Frequency: ".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorlek::store {

struct KeyPart {
    std::string_view field;
    std::optional<std::int64_t> value; // NULL when the key field has none
};

std::string FieldHead(std::string_view table, std::span<const KeyPart> key, std::string_view field);

} // namespace vorlek::store
