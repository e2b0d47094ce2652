// Data pages (and long-value pages, which share their layout): a header, a table of row
// offsets growing down from its start, and the rows packed from the end of the page upwards.
#pragma once

#include "Bytes.h"
#include "PageSource.h"

#include <cstdint>
#include <string>

namespace vorlek::jet {

struct RowSlot {
    std::size_t start = 0;
    std::size_t end = 0; // one past the last byte
    std::uint16_t flags = 0;
    std::size_t size() const { return end - start; }
};

// Where the row table of a page holding `rows` rows ends, and room for rows begins.
inline std::size_t RowTableEnd(std::size_t rows) {
    return kRowTableStart + datapage::kRowEntry * rows;
}

inline std::uint16_t RowCount(ByteSpan page) {
    const std::uint16_t n = Get16(page, datapage::kRowCount);
    if (RowTableEnd(n) > page.size())
        Damaged("a row table of " + std::to_string(n) + " rows runs past the end of the page");
    return n;
}

inline std::uint32_t PageOwner(ByteSpan page) {
    return Get32(page, datapage::kOwner);
}

inline std::uint16_t RowEntry(ByteSpan page, unsigned i) {
    return Get16(page, kRowTableStart + datapage::kRowEntry * i);
}

// Row `i` runs from its offset up to the offset of row i-1 (row 0 to the end of the page).
inline RowSlot RowAt(ByteSpan page, unsigned i) {
    const std::uint16_t n = RowCount(page);
    if (i >= n)
        Damaged("row " + std::to_string(i) + " is named, but the page has " + std::to_string(n) +
                " rows");
    RowSlot s;
    const std::uint16_t raw = RowEntry(page, i);
    s.flags = raw & kRowFlags;
    s.start = raw & kRowOffsetMask;
    s.end = i == 0 ? page.size() : (RowEntry(page, i - 1) & kRowOffsetMask);
    if (s.start < RowTableEnd(n) || s.start > s.end || s.end > page.size())
        Damaged("row " + std::to_string(i) + " runs from offset " + std::to_string(s.start) +
                " to " + std::to_string(s.end) + ", outside the room for rows");
    return s;
}

} // namespace vorlek::jet
