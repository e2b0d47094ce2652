// Little-endian access to page bytes. Every read is bounds-checked: numbers come from the file.
#pragma once

#include "FormatError.h"
#include "Layout.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace vorlek::jet {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

// Cold and out of line, so building the message stays outside every inlined getter's fast path.
[[noreturn, gnu::cold, gnu::noinline]] inline void OutOfRange(std::size_t size, std::size_t off,
                                                              std::size_t len) {
    Damaged(std::to_string(len) + " bytes at offset " + std::to_string(off) +
            " run past the end of " + std::to_string(size) + " bytes");
}

inline void CheckRange(ByteSpan b, std::size_t off, std::size_t len) {
    // Testing len against size - off, after off <= size, cannot wrap as off + len could; with size
    // 10, off 8 and len 4, 4 > 2 fails.
    if (off > b.size() || len > b.size() - off)
        OutOfRange(b.size(), off, len);
}

inline std::uint8_t Get8(ByteSpan b, std::size_t off) {
    CheckRange(b, off, 1);
    return b[off];
}
inline std::uint16_t Get16(ByteSpan b, std::size_t off) {
    CheckRange(b, off, 2);
    // Each byte promotes to int before the shift, and the result fits in 16 bits.
    return static_cast<std::uint16_t>(b[off] | (b[off + 1] << 8));
}
inline std::uint32_t Get24(ByteSpan b, std::size_t off) {
    CheckRange(b, off, 3);
    return static_cast<std::uint32_t>(b[off]) | (static_cast<std::uint32_t>(b[off + 1]) << 8) |
           (static_cast<std::uint32_t>(b[off + 2]) << 16);
}
inline std::uint32_t Get32(ByteSpan b, std::size_t off) {
    CheckRange(b, off, 4);
    // Each byte is cast before shifting: a promoted int shifted by 24 would overflow for bytes
    // from 0x80 up.
    return static_cast<std::uint32_t>(b[off]) | (static_cast<std::uint32_t>(b[off + 1]) << 8) |
           (static_cast<std::uint32_t>(b[off + 2]) << 16) |
           (static_cast<std::uint32_t>(b[off + 3]) << 24);
}
inline std::uint64_t Get64(ByteSpan b, std::size_t off) {
    // Low word at off, high word at off + 4, each range checked by its own Get32.
    return Get32(b, off) | (static_cast<std::uint64_t>(Get32(b, off + 4)) << 32);
}
inline ByteSpan Slice(ByteSpan b, std::size_t off, std::size_t len) {
    // The slice views b's bytes and lives only as long as they do.
    CheckRange(b, off, len);
    return b.subspan(off, len);
}

inline void Put8(Bytes& b, std::size_t off, std::uint8_t v) {
    // Puts write inside the vector's current size and never grow it; the Append functions grow it.
    CheckRange(b, off, 1);
    b[off] = v;
}
inline void Put16(Bytes& b, std::size_t off, std::uint16_t v) {
    CheckRange(b, off, 2);
    b[off] = static_cast<std::uint8_t>(v);
    b[off + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, std::size_t off, std::uint32_t v) {
    CheckRange(b, off, 4);
    for (int i = 0; i < 4; ++i)
        b[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void Put64(Bytes& b, std::size_t off, std::uint64_t v) {
    Put32(b, off, static_cast<std::uint32_t>(v));
    Put32(b, off + 4, static_cast<std::uint32_t>(v >> 32));
}
inline void Append16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Append32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A pointer to a row: the row number in the low byte, the page in the three above it.
inline std::uint32_t DataPointer(std::uint32_t page, std::uint8_t row) {
    // The page must fit above kPointerRowBits; higher bits are shifted out of the 32-bit result.
    return (page << kPointerRowBits) | row;
}
inline std::uint32_t PointerPage(std::uint32_t dp) {
    return dp >> kPointerRowBits;
}
inline std::uint8_t PointerRow(std::uint32_t dp) {
    // The cast keeps the low eight bits.
    return static_cast<std::uint8_t>(dp);
}

} // namespace vorlek::jet
