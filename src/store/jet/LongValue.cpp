/*
 * Reads a memo or OLE value from its 12-byte reference, whose first word holds a 30-bit length and
 * two flags. An inline value follows the reference directly; a single-row value is one data-page
 * row, cut to the length; otherwise the rows form a chain, each starting with a 4-byte pointer to
 * the next. LoadRow fetches one row through RowAt, checks the page type and returns a copy of its
 * bytes.
 */
#include "LongValue.h"

#include "DataPage.h"

#include <algorithm>
#include <set>

namespace vorlek::jet {

namespace {

constexpr std::uint32_t kInline = 0x80000000u;
constexpr std::uint32_t kSingleRow = 0x40000000u;
constexpr std::uint32_t kLengthMask = 0x3FFFFFFFu;

Bytes LoadRow(const PageSource& file, std::uint32_t pointer) {
    const Bytes page = file.Read(PointerPage(pointer));
    Need(page[0] == kDataPageType);
    const RowSlot s = RowAt(page, PointerRow(pointer));
    return Bytes(page.begin() + s.start, page.begin() + s.end);
}

} // namespace

Bytes ReadLongValue(const PageSource& file, ByteSpan ref) {
    Need(ref.size() >= 12);
    const std::uint32_t head = Get32(ref, 0);
    const std::uint32_t length = head & kLengthMask;
    if (head & kInline) {
        // The inline bytes must fit in what follows the 12-byte header.
        Need(length <= ref.size() - 12);
        return Bytes(ref.begin() + 12, ref.begin() + 12 + length);
    }
    // Never more than the file could hold.
    Need(length <= std::uint64_t{file.PageCount()} * kPageSize);
    std::uint32_t pointer = Get32(ref, 4);
    if (head & kSingleRow) {
        Bytes row = LoadRow(file, pointer);
        // The row may be longer than the value; only the first length bytes are kept.
        Need(row.size() >= length);
        row.resize(length);
        return row;
    }
    Bytes out;
    std::set<std::uint32_t> visited; // a chain that comes back on itself is damage
    while (out.size() < length) {
        // A zero pointer before the length is reached, or a pointer already seen, counts as
        // damage.
        Need(pointer != 0 && visited.insert(pointer).second);
        const Bytes row = LoadRow(file, pointer);
        Need(row.size() >= 4);
        pointer = Get32(row, 0);
        // Example: a length of 5000 over rows of 4004 bytes takes 4000 bytes, then 1000.
        const std::size_t take = std::min<std::size_t>(row.size() - 4, length - out.size());
        // A row holding only its pointer would add nothing, so it is refused rather than followed.
        Need(take > 0);
        out.insert(out.end(), row.begin() + 4, row.begin() + 4 + take);
    }
    return out;
}

} // namespace vorlek::jet
