/*
 * Decodes the bytes of an import to UTF-8. A forced encoding or a byte-order mark decides the
 * encoding; otherwise valid UTF-8 is kept as it is, and any other bytes are read as Windows-1254.
 * Each result carries its own readAs wording and, for UTF-16 with an odd byte count, a problem.
 * The file also maps encoding names given by a user to TextEncoding.
 */
#include "ImportText.h"

#include "Utf.h"
#include "codepage.h"

#include <algorithm>
#include <cctype>

namespace vorlek::store {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEBom = "\xFF\xFE";
constexpr std::string_view kUtf16BEBom = "\xFE\xFF";

DecodedText FromUtf16(std::string_view bytes, bool bigEndian) {
    DecodedText text{{}, bigEndian ? "UTF-16 (big-endian)" : "UTF-16 (little-endian)", {}};
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Bytes are paired into 16-bit units in the chosen order, so 0x41 0x00 read little-endian
    // gives 0x0041. A last odd byte is left out of the units and reported in problem instead.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a)));
    }
    if (bytes.size() % 2 != 0)
        text.problem = "the file ends in the middle of a UTF-16 character";
    // A lone surrogate becomes U+FFFD, which no name may hold unnoticed: the meter cannot show it.
    text.utf8 = Utf16ToUtf8(units);
    return text;
}

} // namespace

std::optional<TextEncoding> EncodingNamed(std::string_view name) {
    std::string lower(name);
    // The name is lowercased first, so that "UTF-8", "Utf8" and "utf8" all match.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "utf-8" || lower == "utf8")
        return TextEncoding::Utf8;
    // Plain "utf-16" is little-endian here; DecodeText switches it to big-endian when a big-endian
    // mark is present.
    if (lower == "utf-16" || lower == "utf-16le")
        return TextEncoding::Utf16LE;
    if (lower == "utf-16be")
        return TextEncoding::Utf16BE;
    if (lower == "windows-1254" || lower == "cp1254")
        return TextEncoding::Windows1254;
    return std::nullopt;
}

DecodedText DecodeText(std::string_view bytes, std::optional<TextEncoding> forced) {
    const bool utf8Bom = bytes.starts_with(kUtf8Bom);
    const bool leBom = bytes.starts_with(kUtf16LEBom);
    const bool beBom = bytes.starts_with(kUtf16BEBom);
    TextEncoding encoding = TextEncoding::Utf8;
    if (forced)
        encoding = *forced == TextEncoding::Utf16LE && beBom ? TextEncoding::Utf16BE : *forced;
    else if (leBom)
        encoding = TextEncoding::Utf16LE;
    else if (beBom)
        encoding = TextEncoding::Utf16BE;
    else if (!utf8Bom && !IsValidUtf8(bytes))
        encoding = TextEncoding::Windows1254;

    switch (encoding) {
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool big = encoding == TextEncoding::Utf16BE;
        // The two mark bytes are removed only when the mark matches the order being read. A forced
        // big-endian read of a little-endian file therefore keeps them as a first unit.
        if (big ? beBom : leBom)
            bytes.remove_prefix(2);
        return FromUtf16(bytes, big);
    }
    case TextEncoding::Windows1254:
        return {Windows1254ToUtf8(bytes), "Windows-1254", {}};
    case TextEncoding::Utf8:
        break;
    }
    // The UTF-8 mark is stripped here even when UTF-8 was forced, and readAs then mentions the
    // mark.
    if (utf8Bom)
        bytes.remove_prefix(kUtf8Bom.size());
    return {std::string(bytes), utf8Bom ? "UTF-8 with a byte-order mark" : "UTF-8", {}};
}

} // namespace vorlek::store
