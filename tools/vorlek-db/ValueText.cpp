/*
 * Turns Jet values into the text that export writes and turns set arguments back into values.
 * FormatValue picks a form from the value's variant alternative and, for numbers and bytes, from
 * the column type. AppendCsvField and AppendCsvText each add one CSV field and quote it when
 * needed; AppendCsvText works from UTF-16 and can put an apostrophe before text that looks like a
 * formula. ParseValue handles only text, boolean, integer and floating columns and throws JetError
 * for the rest.
 */
#include "ValueText.h"

#include "Csv.h"
#include "Text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vorlek::db {

using jet::ColumnType;

namespace {

std::string Hex(const std::vector<std::uint8_t>& b) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (auto x : b) {
        // The high nibble comes first, so byte 0x0A gives "0A".
        s.push_back(digits[x >> 4]);
        s.push_back(digits[x & 15]);
    }
    return s;
}

// to_chars with no format gives the shortest text that reads back to the same double, so 0.1 stays
// "0.1"; nan and inf get fixed words instead.
std::string Shortest(double v) {
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The raw value is the amount times 10000, so -125000 prints as -12.5000. The magnitude is taken
// in unsigned arithmetic so that the most negative int64 does not overflow.
std::string Money(std::int64_t raw) {
    const bool neg = raw < 0;
    const std::uint64_t mag = neg ? 0 - static_cast<std::uint64_t>(raw) : raw;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%llu.%04llu", neg ? "-" : "",
                  static_cast<unsigned long long>(mag / 10000),
                  static_cast<unsigned long long>(mag % 10000));
    return buf;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    // The era is rounded down for negative day counts because C++ integer division truncates
    // toward zero.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // The count of months starts at March, so mp 10 and 11 become January and February, and for
    // those the year is raised by one below.
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

std::string DateTime(double v) {
    // Values far outside any date are printed as plain numbers instead.
    if (!std::isfinite(v) || std::fabs(v) > 3.0e6)
        return Shortest(v);
    // Jet keeps the time of day as the unsigned fraction, also before 1899-12-30.
    double whole = std::trunc(v);
    // The fraction is taken as a magnitude, so -1.25 gives day -1 at 21600 seconds, which is
    // 1899-12-29 06:00:00, and 0.5 gives 12:00:00 on 1899-12-30.
    std::int64_t seconds = std::llround(std::fabs(v - whole) * 86400.0);
    auto days = static_cast<std::int64_t>(whole);
    // Rounding can reach a full 86400 seconds when the fraction is just under one; that carries
    // one day in the direction of v's sign.
    if (seconds >= 86400) {
        seconds -= 86400;
        days += v < 0 ? -1 : 1;
    }
    std::int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    // 25569 is the number of days from Jet's 1899-12-30 to 1970-01-01, where CivilFromDays counts
    // from; v = 25569.0 gives 1970-01-01 00:00:00.
    CivilFromDays(days - 25569, y, m, d);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02lld:%02lld:%02lld",
                  static_cast<long long>(y), m, d, static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return buf;
}

std::string Guid(const std::vector<std::uint8_t>& b) {
    if (b.size() != 16)
        return Hex(b);
    char buf[40];
    // The first three groups are stored little-endian and printed with their bytes reversed; the
    // last eight bytes are printed in stored order.
    std::snprintf(buf, sizeof buf,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3],
                  b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return buf;
}

// 17 bytes: a sign byte (0x80 = negative), then a 128-bit magnitude as four little-endian
// 32-bit words, the most significant word first.
std::string Decimal(const std::vector<std::uint8_t>& b, unsigned scale) {
    if (b.size() != 17)
        return Hex(b);
    std::uint32_t words[4]; // most significant first
    for (int w = 0; w < 4; ++w)
        words[w] = static_cast<std::uint32_t>(b[1 + 4 * w]) |
                   (static_cast<std::uint32_t>(b[2 + 4 * w]) << 8) |
                   (static_cast<std::uint32_t>(b[3 + 4 * w]) << 16) |
                   (static_cast<std::uint32_t>(b[4 + 4 * w]) << 24);
    std::string digits;
    // Each pass divides the 128-bit magnitude by ten, word by word from the most significant word,
    // and puts the remainder in front as the next digit. It stops once the quotient is zero, so a
    // zero magnitude gives "0".
    for (;;) {
        bool zero = true;
        std::uint64_t rem = 0;
        for (auto& w : words) {
            const std::uint64_t cur = (rem << 32) | w;
            w = static_cast<std::uint32_t>(cur / 10);
            rem = cur % 10;
            zero = zero && w == 0;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + rem));
        if (zero)
            break;
    }
    // Pads with zeros to one more digit than the scale so that a 0 stays before the point; digits
    // 314 with scale 5 become 000314 and then 0.00314.
    while (digits.size() <= scale)
        digits.insert(digits.begin(), '0');
    if (scale > 0)
        digits.insert(digits.end() - scale, '.');
    // Only the top bit of the sign byte decides the minus.
    if (b[0] & 0x80)
        digits.insert(digits.begin(), '-');
    return digits;
}

} // namespace

std::string FormatValue(const jet::Column& c, const jet::Value& v) {
    // NULL becomes empty text; AppendCsvText quotes empty text, and that quoting is what tells the
    // two apart in CSV.
    if (std::holds_alternative<std::monostate>(v))
        return {};
    if (const bool* b = std::get_if<bool>(&v))
        return *b ? "1" : "0";
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return c.type == ColumnType::Money ? Money(*i) : std::to_string(*i);
    if (const double* d = std::get_if<double>(&v))
        return c.type == ColumnType::DateTime ? DateTime(*d) : Shortest(*d);
    if (const auto* s = std::get_if<std::u16string>(&v))
        return Utf16ToUtf8(*s);
    // Any other alternative must be bytes, and std::get throws bad_variant_access if the value
    // holds something else.
    const auto& bytes = std::get<std::vector<std::uint8_t>>(v);
    if (c.type == ColumnType::GUID)
        return Guid(bytes);
    if (c.type == ColumnType::Numeric)
        return Decimal(bytes, c.scale);
    return Hex(bytes);
}

namespace {

template <typename Char>
bool NeedsQuotes(std::basic_string_view<Char> text, bool quoteEmpty, char separator) {
    // Empty text is quoted only when quoteEmpty asks for it.
    if (text.empty())
        return quoteEmpty;
    for (Char ch : text)
        if (ch == Char(separator) || ch == '"' || ch == '\r' || ch == '\n')
            return true;
    return false;
}

// The text between quotes, each quote doubled; `append` adds a run without quotes.
template <typename Char, typename Append>
void AppendQuoted(std::string& csv, std::basic_string_view<Char> text, Append append,
                  std::string_view before = {}) {
    // `before` goes inside the opening quote, which is where the formula guard puts its
    // apostrophe.
    csv.push_back('"');
    csv += before;
    for (std::size_t from = 0;;) {
        const std::size_t quote = text.find(Char('"'), from);
        // Each run ends with the quote it found, and a second quote is pushed after it, so a"b is
        // written as "a""b".
        append(text.substr(from, quote == text.npos ? text.npos : quote + 1 - from));
        if (quote == text.npos)
            break;
        csv.push_back('"');
        from = quote + 1;
    }
    csv.push_back('"');
}

} // namespace

void AppendCsvField(std::string& csv, std::string_view text, bool quoteEmpty, char separator) {
    if (!NeedsQuotes(text, quoteEmpty, separator)) {
        csv += text;
        return;
    }
    AppendQuoted(csv, text, [&](std::string_view run) { csv += run; });
}

void AppendCsvText(std::string& csv, std::u16string_view text, char separator, bool formulaGuard) {
    // A guarded field is always quoted, even when nothing else in it needs quotes, so =1+2 becomes
    // "'=1+2".
    if (formulaGuard && !text.empty() && store::SpreadsheetMayRun(text[0])) {
        AppendQuoted(
            csv, text, [&](std::u16string_view run) { AppendUtf16AsUtf8(csv, run); }, "'");
        return;
    }
    // Empty UTF-16 text is always quoted as "" so that it differs from NULL, which is an empty
    // field.
    if (!NeedsQuotes(text, true, separator)) {
        AppendUtf16AsUtf8(csv, text);
        return;
    }
    AppendQuoted(csv, text, [&](std::u16string_view run) { AppendUtf16AsUtf8(csv, run); });
}

jet::Value ParseValue(const jet::Column& c, const std::string& text) {
    // Empty text means NULL for every column type, so set cannot store an empty string.
    if (text.empty())
        return std::monostate{};
    const auto bad = [&] {
        return jet::JetError("Data type mismatch: '" + text + "' for field '" + c.name + "'.");
    };
    switch (c.type) {
    case ColumnType::Text:
    case ColumnType::Memo: {
        auto utf16 = Utf8ToUtf16(text);
        if (!utf16)
            throw jet::JetError("'" + text + "' for field '" + c.name + "' is not UTF-8 text.");
        return std::move(*utf16);
    }
    case ColumnType::Boolean:
        // -1 is accepted as true along with 1 and the words.
        if (text == "1" || text == "true" || text == "TRUE" || text == "-1")
            return true;
        if (text == "0" || text == "false" || text == "FALSE")
            return false;
        throw bad();
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long: {
        std::int64_t x = 0;
        // from_chars must consume the whole text, so "12x" and " 12" are refused; the range
        // checked is int64's, not the column's.
        auto r = std::from_chars(text.data(), text.data() + text.size(), x);
        if (r.ec != std::errc{} || r.ptr != text.data() + text.size())
            throw bad();
        return x;
    }
    case ColumnType::Single:
    case ColumnType::Double: {
        double x = 0;
        // Takes what from_chars reads in general format, such as 1e+20, as well as inf and nan.
        auto r = std::from_chars(text.data(), text.data() + text.size(), x);
        if (r.ec != std::errc{} || r.ptr != text.data() + text.size())
            throw bad();
        return x;
    }
    default:
        // Dates, money, bytes, GUIDs and decimals cannot be set from text here.
        throw jet::JetError("Setting a field of this type is not supported: '" + c.name + "'.");
    }
}

} // namespace vorlek::db
