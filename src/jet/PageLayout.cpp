/*
 * Converts between a data page's bytes and a PageRows: the header up to the row table, and each
 * slot's flags and bytes. Packing places rows from the page's end downward in slot order, writes
 * each slot's entry as its start offset ORed with its flags, and recomputes the row count and free
 * space. The two wrappers differ only in whether rows that do not fit are damage or a record too
 * large.
 */
#include "PageLayout.h"

#include "EngineTypes.h"
#include "Messages.h"

namespace vorlek::jet {

// Each row is copied out between the start and end that RowAt gives for its slot.
PageRows SplitPage(ByteSpan page) {
    PageRows p;
    p.header.assign(page.begin(), page.begin() + kRowTableStart);
    const std::uint16_t n = RowCount(page);
    for (unsigned i = 0; i < n; ++i) {
        const RowSlot s = RowAt(page, i);
        p.rows.push_back({s.flags, Bytes(page.begin() + static_cast<std::ptrdiff_t>(s.start),
                                         page.begin() + static_cast<std::ptrdiff_t>(s.end))});
    }
    return p;
}

// Fails before writing anything when the row table plus all row bytes exceed the page, or there
// are too many slots.
std::optional<Bytes> PackPage(const PageRows& p) {
    const std::size_t n = p.rows.size();
    std::size_t total = RowTableEnd(n);
    for (const auto& r : p.rows)
        total += r.bytes.size();
    if (total > kPageSize || n > datapage::kMaxRows)
        return std::nullopt;
    Bytes page(kPageSize, 0);
    std::copy(p.header.begin(), p.header.end(), page.begin());
    std::size_t end = kPageSize;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& r = p.rows[i];
        // Two rows of 100 and 50 bytes land at 3996..4096 and 3946..3996, leaving 3946 minus
        // RowTableEnd(2) free.
        const std::size_t start = end - r.bytes.size();
        std::copy(r.bytes.begin(), r.bytes.end(),
                  page.begin() + static_cast<std::ptrdiff_t>(start));
        Put16(page, kRowTableStart + datapage::kRowEntry * i,
              static_cast<std::uint16_t>(start | r.flags));
        end = start;
    }
    Put16(page, datapage::kRowCount, static_cast<std::uint16_t>(n));
    Put16(page, datapage::kFreeSpace, static_cast<std::uint16_t>(end - (RowTableEnd(n))));
    return page;
}

Bytes PackShrunkPage(const PageRows& rows) {
    auto packed = PackPage(rows);
    if (!packed)
        Damaged("the rows of the page no longer fit on it");
    return std::move(*packed);
}

Bytes PackOrRefuse(const PageRows& rows) {
    auto packed = PackPage(rows);
    if (!packed)
        throw JetError(msg::kRecordTooLarge);
    return std::move(*packed);
}

// Computed from the slots, not read from the stored free-space field: the gap between the row
// table's end and the lowest row start, or the whole page past the table when there are no rows.
std::size_t FreeSpace(ByteSpan page) {
    const std::uint16_t n = RowCount(page);
    std::size_t lowest = kPageSize;
    for (unsigned i = 0; i < n; ++i)
        lowest = std::min(lowest, RowAt(page, i).start);
    return lowest - (RowTableEnd(n));
}

// The header is zero-filled apart from type, marker and owner; with no rows, packing writes a row
// count of 0.
PageRows NewDataPage(std::uint32_t owner) {
    PageRows p;
    p.header.assign(kRowTableStart, 0);
    p.header[kPageTypeAt] = kDataPageType;
    p.header[kPageMarkerAt] = kPageTypeMarker;
    Put32(p.header, datapage::kOwner, owner);
    return p;
}

} // namespace vorlek::jet
