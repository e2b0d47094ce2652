/*
 * Converts between a page's bytes and a PageRows, a copy of its 14-byte header and a list of rows
 * with their flags, so that writers can edit rows as a list and pack the page again. PackPage lays
 * the rows down from the end of the page in list order, so row 0 ends at the page's end as RowAt
 * expects, and then rewrites the row count and free space. The two wrappers differ only in how a
 * page that no longer fits is reported.
 */
#include "PageLayout.h"

#include "Database.h"

namespace vorlek::jet {

PageRows SplitPage(ByteSpan page) {
    PageRows p;
    // The old row count and free space are copied too; PackPage overwrites both.
    p.header.assign(page.begin(), page.begin() + kRowTableStart);
    const std::uint16_t n = RowCount(page);
    for (unsigned i = 0; i < n; ++i) {
        const RowSlot s = RowAt(page, i);
        p.rows.push_back({s.flags, Bytes(page.begin() + s.start, page.begin() + s.end)});
    }
    return p;
}

std::optional<Bytes> PackPage(const PageRows& p) {
    const std::size_t n = p.rows.size();
    std::size_t total = kRowTableStart + 2 * n;
    for (const auto& r : p.rows)
        total += r.bytes.size();
    // Fails when the rows and their 2-byte offsets exceed the page, or when there are more than
    // 255 rows.
    if (total > kPageSize || n > 255)
        return std::nullopt;
    Bytes page(kPageSize, 0);
    std::copy(p.header.begin(), p.header.end(), page.begin());
    std::size_t end = kPageSize;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& r = p.rows[i];
        const std::size_t start = end - r.bytes.size();
        std::copy(r.bytes.begin(), r.bytes.end(), page.begin() + start);
        // The flags share the offset's word, above the 13 bits the offset uses.
        Put16(page, kRowTableStart + 2 * i, static_cast<std::uint16_t>(start | r.flags));
        end = start;
    }
    Put16(page, 12, static_cast<std::uint16_t>(n));
    // Free space is the gap between the row table and the lowest row: rows of 100 and 50 bytes
    // leave kPageSize - 150 - 18.
    Put16(page, 2, static_cast<std::uint16_t>(end - (kRowTableStart + 2 * n)));
    return page;
}

Bytes PackShrunkPage(const PageRows& rows) {
    auto packed = PackPage(rows);
    // Used when rows were removed or shrunk, so a page that no longer fits counts as damage.
    if (!packed)
        Damaged("the rows of a page no longer fit on it");
    return std::move(*packed);
}

Bytes PackOrRefuse(const PageRows& rows) {
    auto packed = PackPage(rows);
    // Used when rows grow or are added, so a page that does not fit is the user's record being too
    // large.
    if (!packed)
        throw JetError("Record is too large.");
    return std::move(*packed);
}

std::size_t FreeSpace(ByteSpan page) {
    const std::uint16_t n = RowCount(page);
    std::size_t lowest = kPageSize;
    // Takes the minimum start, so the result holds whatever order the offsets are in.
    for (unsigned i = 0; i < n; ++i)
        lowest = std::min(lowest, RowAt(page, i).start);
    return lowest - (kRowTableStart + 2u * n);
}

PageRows NewDataPage(std::uint32_t tdefPage) {
    PageRows p;
    p.header.assign(kRowTableStart, 0);
    p.header[0] = kDataPageType;
    p.header[1] = 0x01;
    // The owner goes at byte 4, where PageOwner reads it; the row count starts at 0.
    Put32(p.header, 4, tdefPage);
    return p;
}

} // namespace vorlek::jet
