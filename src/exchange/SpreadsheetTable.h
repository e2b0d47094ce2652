// A table as an export lays it out in a spreadsheet: columns that carry the editor's rules as
// the spreadsheet's own checks, and cells that are text, numbers or empty. Plain values, so the
// writer of a file format needs to know nothing of the database.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vorlek::store {

enum class SheetCheck {
    None,
    WholeBetween, // a whole number from `min` to `max`
    LengthAtMost, // a text of at most `max` characters
    OneOf,        // one of `choices`
};

struct SheetColumn {
    std::string name;
    bool text = false; // typed entries stay text ("0042" is not the number 42)
    SheetCheck check = SheetCheck::None;
    std::int64_t min = 0, max = 0;
    std::vector<std::string> choices; // UTF-8
    std::string rule;                 // the rule in words, for the spreadsheet's refusal
};

using SheetCell = std::variant<std::monostate, double, std::string>;

struct SpreadsheetTable {
    std::string name; // of the sheet
    std::vector<SheetColumn> columns;
    std::vector<std::vector<SheetCell>> rows;
};

} // namespace vorlek::store
