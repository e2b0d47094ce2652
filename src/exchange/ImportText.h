// The first stage of an import: the bytes of a file as UTF-8 text. Spreadsheets save text in
// several encodings, and the file does not say which, except by a byte-order mark.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlek::store {

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Windows1254 };

// "utf-8", "utf-16", "utf-16le", "utf-16be", "windows-1254" (also "cp1254"), in any case;
// nothing for another name. "utf-16" means little-endian unless a byte-order mark says otherwise.
std::optional<TextEncoding> EncodingNamed(std::string_view name);
inline constexpr std::string_view kEncodingNames =
    "utf-8, utf-16, utf-16le, utf-16be, windows-1254";

struct DecodedText {
    std::string utf8;
    std::string readAs;  // how the bytes were read, for messages: "UTF-8", "Windows-1254", ...
    std::string problem; // why the bytes are not text in that encoding, or empty
};

// Without `forced`: a byte-order mark decides (UTF-8, UTF-16 either way); otherwise UTF-8 when
// the bytes are valid UTF-8, else Windows-1254, the meter's code page, in which Excel in a
// Turkish locale saves "CSV". A byte-order mark is never part of the text. Forced UTF-8 passes
// broken sequences on, for the field that holds them to be named.
DecodedText DecodeText(std::string_view bytes, std::optional<TextEncoding> forced = std::nullopt);

} // namespace vorlek::store
