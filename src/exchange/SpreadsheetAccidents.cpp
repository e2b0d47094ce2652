/*
 * Classifies a change of a name as one a spreadsheet likely made on saving. The tests are, in
 * order: more question marks than before; the same number written differently; or a letter outside
 * Windows-1254 that the old name lacked. NumberWritten reads number text leniently for the second
 * test. AccidentsIn runs AccidentOf over the name fields of an import's changes and keeps each hit
 * with a pointer to its change.
 */
#include "SpreadsheetAccidents.h"

#include "Utf.h"
#include "codepage.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

namespace vorlek::store {
namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Spreadsheets keep 15 significant digits; what they print of a number differs beyond them.
bool SameTo15Digits(double a, double b) {
    // "%.14e" prints one digit before the point and 14 after it, 15 significant digits in all. For
    // example, 1000 and 1E3 both print as 1.00000000000000e+03.
    char x[32];
    char y[32];
    std::snprintf(x, sizeof x, "%.14e", a);
    std::snprintf(y, sizeof y, "%.14e", b);
    return std::string_view(x) == std::string_view(y);
}

bool Windows1254Holds(char32_t c) {
    // A letter counts as held when converting it to Windows-1254 and back gives the same code
    // point.
    return FromWindows1254(ToWindows1254(c)) == c;
}

std::u16string NameOf(const jet::Value& value) {
    const auto* text = std::get_if<std::u16string>(&value);
    // A null or numeric value counts as the empty name.
    return text ? *text : std::u16string();
}

} // namespace

std::optional<double> NumberWritten(std::u16string_view text) {
    std::string ascii; // in the form from_chars reads
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && IsDigit(text[i]))
            ascii += static_cast<char>(text[i++]);
        return i - from;
    };
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ascii += text[i++] == u'-' ? "-" : "";
    std::size_t mantissa = digits();
    if (i < text.size() && (text[i] == u'.' || text[i] == u',')) {
        // A comma is also taken as the decimal point, so "3,5" reads as 3.5. Thousands separators
        // make the text a non-number.
        ascii += '.';
        ++i;
        mantissa += digits();
    }
    // A digit is needed on at least one side of the point: "." and "-" give nothing, while ".5"
    // and "5." are numbers.
    if (mantissa == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ascii += static_cast<char>(text[i++]);
        if (digits() == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    double value = 0;
    // Text that passes the scan can still fail here: "1e999" is out of range for a double, so it
    // gives nothing.
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

Accident AccidentOf(std::u16string_view before, std::u16string_view after) {
    if (before == after)
        return {};
    // The tests run in order and the first match wins. A name with more "?" than before counts as
    // a lost letter even if other edits were made too; for example, "Şov" -> "?ov".
    if (std::count(after.begin(), after.end(), u'?') >
        std::count(before.begin(), before.end(), u'?'))
        return {AccidentKind::LetterBecameQuestionMark};
    const auto oldNumber = NumberWritten(before);
    const auto newNumber = NumberWritten(after);
    // Both sides must read as numbers that are equal to 15 digits: "0042" -> "42" matches this
    // test. "0042" -> "43" falls through to the letter test.
    if (oldNumber && newNumber && SameTo15Digits(*oldNumber, *newNumber))
        return {AccidentKind::NumberRewritten};
    std::u32string oldLetters;
    ForEachUtf16CodePoint(before, [&](char32_t c) { oldLetters += c; });
    Accident found;
    // Only the first such letter is kept. Letters the old name already held are excused, so a name
    // that always had them can still be edited.
    ForEachUtf16CodePoint(after, [&](char32_t c) {
        if (found.kind == AccidentKind::None && !Windows1254Holds(c) &&
            oldLetters.find(c) == std::u32string::npos)
            found = {AccidentKind::LetterMeterCannotShow, c};
    });
    return found;
}

std::vector<ChangeAccident> AccidentsIn(const std::vector<FieldChange>& changes) {
    std::vector<ChangeAccident> accidents;
    for (const FieldChange& change : changes) {
        if (change.field->maxLength == 0)
            continue; // only names: a number's text is read strictly
        // Each ChangeAccident points into `changes`, so that vector must outlive the result and
        // must not be resized while the result is in use.
        const Accident accident = AccidentOf(NameOf(change.before), NameOf(change.after));
        if (accident.kind != AccidentKind::None)
            accidents.push_back({&change, accident});
    }
    return accidents;
}

} // namespace vorlek::store
