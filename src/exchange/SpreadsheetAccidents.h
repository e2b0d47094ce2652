// Changes of a name that a spreadsheet makes on its own when it saves a file, told apart from
// the user's edits so that an import can refuse them: a letter its code page lacked saved as
// "?", a name that looked like a number saved as that number, and a file read in the wrong
// encoding, which turns letters into ones the meter cannot show.
#pragma once

#include "ImportChanges.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorlek::store {

enum class AccidentKind {
    None,
    LetterBecameQuestionMark, // more "?" than before
    NumberRewritten,          // 0042 -> 42, 1E3 -> 1.00E+03: the same number to 15 digits
    LetterMeterCannotShow,    // a letter Windows-1254 lacks, which the old name did not have
};

struct Accident {
    AccidentKind kind = AccidentKind::None;
    char32_t letter = 0; // for LetterMeterCannotShow
};

// The number a text writes: an optional sign, digits with "." or "," before the decimals, an
// optional exponent; nothing for any other text.
std::optional<double> NumberWritten(std::u16string_view text);

Accident AccidentOf(std::u16string_view before, std::u16string_view after);

struct ChangeAccident {
    const FieldChange* change = nullptr;
    Accident accident;
};

// The changes of names that look like accidents, in the changes' order.
std::vector<ChangeAccident> AccidentsIn(const std::vector<FieldChange>& changes);

} // namespace vorlek::store
