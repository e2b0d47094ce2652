/*
 * Converts between Jet 4 text bytes and UTF-16 strings, and upper-cases names for comparison.
 * Decoding picks the form by the two-byte mark at the start; encoding always builds the plain form
 * and, when asked, also a compressed one, keeping whichever is shorter.
 */
#include "Text.h"

#include <cctype>

namespace vorlek::jet {

namespace {

constexpr std::size_t kMarkSize = sizeof kCompressedTextMark;

} // namespace

std::u16string DecodeText(ByteSpan b) {
    std::u16string out;
    // Compressed text starts in one-byte mode; each switch byte toggles between one-byte and
    // two-byte characters, and a two-byte character cut off by the end is dropped.
    if (b.size() >= kMarkSize && b[0] == kCompressedTextMark[0] && b[1] == kCompressedTextMark[1]) {
        out.reserve(b.size() - kMarkSize); // a character takes a byte at least
        bool compressed = true;
        std::size_t i = kMarkSize;
        while (i < b.size()) {
            if (b[i] == kCompressionSwitch) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                out.push_back(b[i++]);
            } else {
                if (i + 1 >= b.size())
                    break;
                out.push_back(static_cast<char16_t>(b[i] | (b[i + 1] << 8)));
                i += kBytesPerChar;
            }
        }
        return out;
    }
    // Plain text is read as little-endian pairs; an odd trailing byte is ignored.
    out.reserve(b.size() / kBytesPerChar);
    for (std::size_t i = 0; i + 1 < b.size(); i += kBytesPerChar)
        out.push_back(static_cast<char16_t>(b[i] | (b[i + 1] << 8)));
    return out;
}

Bytes EncodeText(const std::u16string& text, bool compress) {
    Bytes plain;
    for (char16_t c : text)
        Append16(plain, static_cast<std::uint16_t>(c));
    if (!compress)
        return plain;
    Bytes packed(std::begin(kCompressedTextMark), std::end(kCompressedTextMark));
    bool compressed = true;
    for (char16_t c : text) {
        if (static_cast<std::uint8_t>(c) == kCompressionSwitch)
            return plain; // its low byte would read as a mode switch
        const bool narrow = c <= kMaxNarrowChar;
        if (narrow != compressed) {
            packed.push_back(kCompressionSwitch);
            compressed = narrow;
        }
        if (narrow)
            packed.push_back(static_cast<std::uint8_t>(c));
        else
            Append16(packed, static_cast<std::uint16_t>(c));
    }
    // Packed wins only when strictly shorter: "AB" takes 4 bytes either way (2 mark bytes plus 2)
    // and stays plain, while "ABC" packs to 5 bytes against 6.
    return packed.size() < plain.size() ? packed : plain;
}

std::string UpperName(std::string_view name) {
    std::string upper(name);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

} // namespace vorlek::jet
