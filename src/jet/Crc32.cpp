/*
 * Computes CRC-32 with a 256-entry lookup table built at compile time.
 */
#include "Crc32.h"

#include <array>

namespace vorlek::jet {

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr auto kTable = MakeTable();

} // namespace

std::uint32_t Crc32(ByteSpan bytes, std::uint32_t seed) {
    // Inverting the seed at entry and the result at exit lets a CRC be continued: Crc32(b,
    // Crc32(a)) equals the CRC of a followed by b.
    std::uint32_t c = ~seed;
    for (std::uint8_t b : bytes)
        c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return ~c;
}

} // namespace vorlek::jet
