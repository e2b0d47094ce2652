/*
 * Converts text between UTF-8 and UTF-16 on top of the header's two code-point walkers.
 * IsCharacter decides which decoded values count as characters: not the kBrokenUtf8 marker,
 * nothing above U+10FFFF, and no surrogate. Utf8ToUtf16 and IsValidUtf8 fail on any value it
 * rejects, and Utf8ToUtf16OrReplace puts U+FFFD in its place. Utf16ToUtf8 replaces lone surrogates
 * the same way.
 */
#include "Utf.h"

namespace vorlek {
namespace {

bool IsCharacter(char32_t c) {
    // The bound above U+10FFFF is needed besides the marker: a four-byte sequence can decode to
    // values up to 0x1FFFFF.
    return c != kBrokenUtf8 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

bool AppendUtf16(std::u16string& out, char32_t c) {
    if (!IsCharacter(c))
        return false;
    // Example: U+1F600 minus 0x10000 is 0xF600; its top ten bits (0x3D) give 0xD83D and its low
    // ten bits (0x200) give 0xDE00.
    if (c >= 0x10000) {
        out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
    return true;
}

} // namespace

void AppendUtf8(std::string& out, char32_t c) {
    // Example: U+00E9 takes two bytes: 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    bool ok = true;
    // AppendUtf16 comes first, so the && never skips it. Once ok is false it stays false, and the
    // partial output is dropped.
    ForEachUtf8CodePoint(text, [&](char32_t c) { ok = AppendUtf16(out, c) && ok; });
    if (!ok)
        return std::nullopt;
    return out;
}

bool IsValidUtf8(std::string_view text) {
    bool ok = true;
    ForEachUtf8CodePoint(text, [&](char32_t c) { ok = ok && IsCharacter(c); });
    return ok;
}

std::u16string Utf8ToUtf16OrReplace(std::string_view text) {
    std::u16string out;
    ForEachUtf8CodePoint(text, [&](char32_t c) {
        // The walker reports each byte of a broken sequence, so an overlong "C0 AF" gives two
        // U+FFFD, not one.
        if (!AppendUtf16(out, c))
            out.push_back(u'\xFFFD');
    });
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Each UTF-16 unit gives at least one byte, so this reserve is a lower bound.
    out.reserve(text.size());
    ForEachUtf16CodePoint(
        text, [&](char32_t c) { AppendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c); });
    return out;
}

} // namespace vorlek
