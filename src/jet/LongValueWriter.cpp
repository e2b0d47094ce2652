/*
 * Stores a long value on freshly allocated pages, one row per page at row 0, and returns the
 * 12-byte reference for its row. It also releases the rows a reference names. WriteLongValue
 * allocates every page number first, so that each chained row can point to the next page before
 * that page is staged. Every new page is claimed through ClaimNewPage, in the column's own usage
 * map and in the database's global map. ReleaseLongValue walks the same layouts the writer builds
 * and deletes each row in the clean-up phase.
 */
#include "LongValueWriter.h"

#include "DataPage.h"
#include "Messages.h"
#include "PageLayout.h"
#include "UsageMap.h"

#include <set>

namespace vorlek::jet {

namespace {

using namespace longvalue;

// This is the number of value bytes a chained row carries after its next-row pointer.
constexpr std::size_t kChunk = kMaxRowSize - kChainData; // a chain's part of the bytes per row

// Stages each page image the usage map holds into the transaction.
void Stage(PageTransaction& tx, const UsageMap& map) {
    for (PageImage& image : map.Images())
        tx.Stage(image.page, std::move(image.bytes));
}

// Marks the page as no longer free in the database's own map, where that map covers it.
void ClaimInGlobalMap(PageTransaction& tx, std::uint32_t page) {
    const Bytes mapPage = tx.Read(kGlobalMapPage);
    // If the global map page is not a data page, or lacks the map row, nothing is claimed and no
    // error is raised.
    if (PageType(mapPage) != kDataPageType || RowCount(mapPage) == 0 ||
        RowAt(mapPage, kGlobalMapRow).size() == 0)
        return;
    UsageMap global(tx, DataPointer(kGlobalMapPage, kGlobalMapRow));
    // The map's pages are staged only when SetPage reports success.
    if (global.SetPage(page, false))
        Stage(tx, global);
}

// Replaces the row with a deleted marker and repacks the page smaller. The page is staged for the
// clean-up phase.
void DeleteRow(PageTransaction& tx, std::uint32_t pointer) {
    const std::uint32_t page = PointerPage(pointer);
    OnPage(page, [&] {
        PageRows rows = SplitPage(tx.Read(page));
        if (PointerRow(pointer) >= rows.rows.size())
            Damaged("a long value names row " + std::to_string(PointerRow(pointer)) +
                    ", but the page has " + std::to_string(rows.rows.size()) + " rows");
        rows.rows[PointerRow(pointer)] = {kRowDeleted, {}};
        tx.Stage(page, PackShrunkPage(rows), PageTransaction::kCleanUp);
    });
}

} // namespace

void ClaimNewPage(PageTransaction& tx, std::uint32_t mapPointer, std::uint32_t page,
                  const std::string& what) {
    // A mapPointer of 0 means there is no column map, so only the global map is updated.
    if (mapPointer != 0) {
        UsageMap map(tx, mapPointer);
        // A false result from SetPage is reported as the page map being full.
        if (!map.SetPage(page, true))
            throw JetError(msg::PageMapFull(what));
        Stage(tx, map);
    }
    ClaimInGlobalMap(tx, page);
}

Bytes WriteLongValue(PageTransaction& tx, const Column& column, const Bytes& body) {
    // The length must fit the head word's length bits, because the flags share that word.
    if (body.size() > kLengthMask)
        throw JetError(msg::kRecordTooLarge);
    // A body up to kMaxRowSize fits in one row with no chain header. A longer one needs ceil(size
    // / kChunk) rows; for example, 2·kChunk + 1 bytes takes 3 pages.
    const std::size_t pages = body.size() <= kMaxRowSize ? 1 : (body.size() + kChunk - 1) / kChunk;
    std::vector<std::uint32_t> numbers;
    for (std::size_t i = 0; i < pages; ++i)
        numbers.push_back(tx.NewPage());
    for (std::size_t i = 0; i < pages; ++i) {
        Bytes row;
        if (pages == 1) {
            row = body;
        } else {
            // The last row's next pointer is 0, which is where the reader's chain walk stops.
            // Every other row points to row 0 of the following page.
            Append32(row, i + 1 < pages ? DataPointer(numbers[i + 1], 0) : 0);
            const std::size_t from = i * kChunk;
            const std::size_t to = std::min(body.size(), from + kChunk);
            row.insert(row.end(), body.begin() + from, body.begin() + to);
        }
        PageRows page = NewDataPage(kLongValueOwner);
        page.rows.push_back({0, std::move(row)});
        tx.Stage(numbers[i], PackOrRefuse(page));
        ClaimNewPage(tx, column.longValuePagesPointer, numbers[i], msg::FieldPages(column.name));
    }
    Bytes ref;
    // kInline is never set here. kSingleRow is set only when there is one page, and the reader
    // then skips the chain header.
    Append32(ref, static_cast<std::uint32_t>(body.size()) | (pages == 1 ? kSingleRow : 0));
    Append32(ref, DataPointer(numbers[0], 0));
    // The reference's third word is written as zero.
    Append32(ref, 0);
    return ref;
}

void ReleaseLongValue(PageTransaction& tx, ByteSpan ref) {
    // A reference too short to read names no rows, so nothing is released.
    if (ref.size() < kReferenceSize)
        return;
    const std::uint32_t head = Get32(ref, kHead);
    if (head & kInline)
        return; // inside the row
    std::uint32_t pointer = Get32(ref, kPointer);
    if (head & kSingleRow) {
        DeleteRow(tx, pointer);
        return;
    }
    std::set<std::uint32_t> seen;
    // Stopping at a pointer already seen means a chain that loops back deletes each row only once.
    while (pointer != 0 && seen.insert(pointer).second) {
        const Bytes page = tx.Read(PointerPage(pointer));
        const std::uint32_t next = OnPage(PointerPage(pointer), [&] {
            const RowSlot s = RowAt(page, PointerRow(pointer));
            // The next pointer is read before DeleteRow blanks the row. A row shorter than
            // kChainData ends the walk with 0.
            return s.size() >= kChainData ? Get32(page, s.start + kNextRow) : 0;
        });
        DeleteRow(tx, pointer);
        pointer = next;
    }
}

} // namespace vorlek::jet
