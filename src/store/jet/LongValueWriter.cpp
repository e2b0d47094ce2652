/*
 * Writes long values to new pages inside a page transaction and frees them again. WriteLongValue
 * splits a body into rows of at most one page each, puts each row alone on a fresh page owned by
 * the long-value marker, chains them through their 4-byte next pointers and returns the 12-byte
 * reference that ReadLongValue understands. ClaimNewPage records each new page in the column's own
 * page map, when it has one, and in the file's free-page map. ReleaseLongValue walks the same
 * chain and marks each row deleted.
 */
#include "LongValueWriter.h"

#include "DataPage.h"
#include "PageLayout.h"
#include "UsageMap.h"

#include <set>

namespace vorlek::jet {

namespace {

constexpr std::uint32_t kSingleRowFlag = 0x40000000u;
// A single-row value has no next pointer, so it can use the whole room; a chained row loses 4
// bytes to its pointer.
constexpr std::size_t kRowRoom = kPageSize - kRowTableStart - 2; // one row alone on a page
constexpr std::size_t kChunk = kRowRoom - 4;                     // after the next-row pointer

// Clears the page's bit in the free-page map (page 1, row 0), where that map covers it.
void ClaimInGlobalMap(PageTransaction& tx, std::uint32_t page) {
    Bytes p1 = tx.Read(1);
    // Leaves the map alone unless page 1 is a data page whose row 0 is an inline map (first byte
    // 0).
    if (p1[0] != kDataPageType || RowCount(p1) == 0)
        return;
    const RowSlot s = RowAt(p1, 0);
    if (s.size() < 5 || p1[s.start] != 0)
        return;
    const std::uint32_t start = Get32(p1, s.start + 1);
    // The map holds a start page at byte 1 and one bit per page from byte 5, so it covers (size -
    // 5) * 8 pages.
    if (page < start || page - start >= (s.size() - 5) * 8)
        return;
    const std::size_t bit = page - start;
    // Example: start 0 and page 20 clear bit 4 of map byte 2, at row offset 7.
    p1[s.start + 5 + bit / 8] &= static_cast<std::uint8_t>(~(1u << (bit % 8)));
    tx.Stage(1, std::move(p1));
}

void DeleteRow(PageTransaction& tx, std::uint32_t pointer) {
    PageRows rows = SplitPage(tx.Read(PointerPage(pointer)));
    Need(PointerRow(pointer) < rows.rows.size());
    // The slot stays in the list, so the numbers of the other rows on the page do not change.
    rows.rows[PointerRow(pointer)] = {kRowDeleted, {}};
    tx.Stage(PointerPage(pointer), PackShrunkPage(rows), PageTransaction::kCleanUp);
}

} // namespace

void ClaimNewPage(PageTransaction& tx, std::uint32_t mapPointer, std::uint32_t page,
                  const std::string& what) {
    // A zero pointer means the column has no page map of its own; only the global map is updated.
    if (mapPointer != 0) {
        auto image = MapWithPage([&](std::uint32_t p) { return tx.Read(p); }, mapPointer, page);
        if (!image)
            throw JetError("Cannot add a page for " + what + ": its page map is full.");
        tx.Stage(image->page, std::move(image->bytes));
    }
    ClaimInGlobalMap(tx, page);
}

Bytes WriteLongValue(PageTransaction& tx, const Column& column, const Bytes& body) {
    // The length must fit in the reference's 30-bit length field.
    if (body.size() > 0x3FFFFFFF)
        throw JetError("Record is too large.");
    // Example: a body of 2 * kChunk + 1 bytes takes three pages; a body up to kRowRoom bytes, even
    // an empty one, takes one.
    const std::size_t pages = body.size() <= kRowRoom ? 1 : (body.size() + kChunk - 1) / kChunk;
    std::vector<std::uint32_t> numbers;
    // Every page number is taken first, because each row must point at the next page.
    for (std::size_t i = 0; i < pages; ++i)
        numbers.push_back(tx.NewPage());
    for (std::size_t i = 0; i < pages; ++i) {
        Bytes row;
        if (pages == 1) {
            row = body;
        } else {
            // The last row's pointer is 0, which ends the chain.
            Append32(row, i + 1 < pages ? DataPointer(numbers[i + 1], 0) : 0);
            const std::size_t from = i * kChunk;
            const std::size_t to = std::min(body.size(), from + kChunk);
            row.insert(row.end(), body.begin() + from, body.begin() + to);
        }
        PageRows page = NewDataPage(kLongValueOwner);
        page.rows.push_back({0, std::move(row)});
        tx.Stage(numbers[i], PackOrRefuse(page));
        ClaimNewPage(tx, column.longValuePagesPointer, numbers[i], "field '" + column.name + "'");
    }
    Bytes ref;
    // The third word of the reference is left 0.
    Append32(ref, static_cast<std::uint32_t>(body.size()) | (pages == 1 ? kSingleRowFlag : 0));
    Append32(ref, DataPointer(numbers[0], 0));
    Append32(ref, 0);
    return ref;
}

void ReleaseLongValue(PageTransaction& tx, ByteSpan ref) {
    // A reference too short to hold a pointer owns no pages and is ignored.
    if (ref.size() < 12)
        return;
    const std::uint32_t head = Get32(ref, 0);
    if (head & 0x80000000u)
        return; // inside the row
    std::uint32_t pointer = Get32(ref, 4);
    if (head & kSingleRowFlag) {
        DeleteRow(tx, pointer);
        return;
    }
    std::set<std::uint32_t> seen;
    while (pointer != 0 && seen.insert(pointer).second) {
        const Bytes page = tx.Read(PointerPage(pointer));
        const RowSlot s = RowAt(page, PointerRow(pointer));
        // The next pointer is read before the row is deleted, since deletion empties the row.
        const std::uint32_t next = s.size() >= 4 ? Get32(page, s.start) : 0;
        DeleteRow(tx, pointer);
        pointer = next;
    }
}

} // namespace vorlek::jet
