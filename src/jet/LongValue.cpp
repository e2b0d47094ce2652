/*
 * Reads a long value's bytes from the reference kept in its row. The head word's low bits give the
 * length and its flags choose the layout: bytes right after the reference, one row the pointer
 * names, or a chain of rows. Each chained row begins with the pointer to the next row, and its
 * data follows at kChainData. LoadRow copies one row after checking that its page is a data page,
 * and OnPage ties any damage raised to that page. Lengths are checked against the file's size, and
 * chains are checked for ending early or looping.
 */
#include "LongValue.h"

#include "DataPage.h"

#include <algorithm>
#include <set>
#include <string>

namespace vorlek::jet {

namespace {

using namespace longvalue;

// Copies the bytes of the row slot that the pointer's row number picks out of the page it names.
Bytes LoadRow(const PageSource& file, std::uint32_t pointer) {
    const std::uint32_t number = PointerPage(pointer);
    return OnPage(number, [&] {
        const Bytes page = file.Read(number);
        if (PageType(page) != kDataPageType)
            Damaged("a long value's row is named here, but the page's type is " +
                    std::to_string(PageType(page)));
        const RowSlot s = RowAt(page, PointerRow(pointer));
        return Bytes(page.begin() + static_cast<std::ptrdiff_t>(s.start),
                     page.begin() + static_cast<std::ptrdiff_t>(s.end));
    });
}

} // namespace

Bytes ReadLongValue(const PageSource& file, ByteSpan ref) {
    Need(ref.size() >= kReferenceSize, "a long value's reference is cut short");
    const std::uint32_t head = Get32(ref, kHead);
    // The length shares the head word with the flags, so only the bits under kLengthMask count.
    const std::uint32_t length = head & kLengthMask;
    if (head & kInline) {
        // This cannot underflow, because ref.size() was checked to be at least kReferenceSize
        // above.
        if (length > ref.size() - kReferenceSize)
            Damaged("a long value of " + std::to_string(length) + " bytes kept in its row has " +
                    std::to_string(ref.size() - kReferenceSize));
        return Bytes(ref.begin() + kReferenceSize, ref.begin() + kReferenceSize + length);
    }
    // Never more than the file could hold.
    if (length > std::uint64_t{file.PageCount()} * kPageSize)
        Damaged("a long value of " + std::to_string(length) + " bytes is longer than the file");
    std::uint32_t pointer = Get32(ref, kPointer);
    if (head & kSingleRow) {
        Bytes row = LoadRow(file, pointer);
        if (row.size() < length)
            DamagedAt(PointerPage(pointer), "a long value of " + std::to_string(length) +
                                                " bytes has a row of " +
                                                std::to_string(row.size()));
        // A row may hold more than the length, so the copy is cut down to the length.
        row.resize(length);
        return row;
    }
    Bytes out;
    std::set<std::uint32_t> visited; // a chain that comes back on itself is damage
    while (out.size() < length) {
        // A pointer of 0 ends the chain. A pointer seen before makes the insert fail. Both stop
        // the walk before any row is read.
        if (pointer == 0 || !visited.insert(pointer).second)
            Damaged("a long value's chain of rows " +
                    std::string(pointer == 0 ? "ends early" : "comes back on itself") + " after " +
                    std::to_string(out.size()) + " of " + std::to_string(length) + " bytes");
        const Bytes row = LoadRow(file, pointer);
        const std::uint32_t page = PointerPage(pointer);
        // A row holding only its header would add no bytes.
        if (row.size() <= kChainData)
            DamagedAt(page, "a row of a long value's chain holds no bytes");
        // The next pointer is read before this row's data is copied, so the loop can go on to the
        // following row.
        pointer = Get32(row, kNextRow);
        // This clips the last row, for example: length 10000 with 8000 bytes gathered and 4000 in
        // the row gives take 2000.
        const std::size_t take =
            std::min<std::size_t>(row.size() - kChainData, length - out.size());
        out.insert(out.end(), row.begin() + kChainData, row.begin() + kChainData + take);
    }
    return out;
}

} // namespace vorlek::jet
