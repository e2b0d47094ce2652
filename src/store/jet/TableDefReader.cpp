/*
 * Reads a table definition that may span a chain of pages into a TableDef. LoadChain joins the
 * pages into one buffer. ReadTableDef then walks that buffer in a fixed order: header fields,
 * column entries, column names, real index definitions, skipped logical index entries and names,
 * then long-value page maps. Each section starts where the previous one ended, and its size comes
 * from counts read earlier, so `at` must advance through the sections strictly in sequence.
 * FixedSize gives a column's width in the fixed part of a row, by type.
 */
#include "TableDefReader.h"

#include "DataPage.h"
#include "Text.h"

#include <algorithm>
#include <set>

namespace vorlek::jet {

namespace {

// Together with the `seen` set, this caps a chain at 64 pages, so Need fails on the 65th page
// instead of reading on without end.
constexpr std::size_t kMaxTdefPages = 64;
constexpr std::size_t kColumnEntry = 25;
constexpr std::size_t kRealIndexEntry = 12;
constexpr std::size_t kRealIndexDef = 52;

Bytes LoadChain(const PageSource& file, std::uint32_t first) {
    Bytes all;
    std::set<std::uint32_t> seen;
    std::uint32_t page = first;
    while (page != 0) {
        // insert().second is false for a page already visited, so a chain that points back into
        // itself fails here rather than looping.
        Need(seen.insert(page).second && seen.size() <= kMaxTdefPages);
        const Bytes p = file.Read(page);
        Need(p[0] == kTdefPageType);
        // The first page is kept whole, so header offsets count from its start. Later pages drop
        // their first 8 bytes, so a section that crosses a page boundary reads as one run; two
        // pages of N bytes give 2N - 8.
        if (all.empty())
            all.insert(all.end(), p.begin(), p.end());
        else
            all.insert(all.end(), p.begin() + 8, p.end());
        // The next page's number sits at offset 4 of each page, and zero ends the chain.
        page = Get32(p, 4);
    }
    return all;
}

} // namespace

// Boolean takes no bytes in the fixed area. Every type not listed falls back to the column's own
// declared length.
std::size_t FixedSize(const Column& c) {
    switch (c.type) {
    case ColumnType::Boolean:
        return 0;
    case ColumnType::Byte:
        return 1;
    case ColumnType::Integer:
        return 2;
    case ColumnType::Long:
    case ColumnType::Single:
        return 4;
    case ColumnType::Money:
    case ColumnType::Double:
    case ColumnType::DateTime:
        return 8;
    case ColumnType::GUID:
        return 16;
    case ColumnType::Numeric:
        return 17;
    default:
        return c.length;
    }
}

TableDef ReadTableDef(const PageSource& file, std::uint32_t page, const std::string& name) {
    const Bytes d = LoadChain(file, page);
    TableDef t;
    t.name = name;
    t.tdefPage = page;
    t.rowCount = Get32(d, 0x10);
    t.system = Get8(d, 0x28) == 0x53;
    t.maxColumns = Get16(d, 0x29);
    t.varColumns = Get16(d, 0x2B);
    const std::uint16_t numCols = Get16(d, 0x2D);
    const std::uint32_t numRealIdx = Get32(d, 0x33);
    t.usedPagesPointer = Get32(d, 0x37);
    t.freePagesPointer = Get32(d, 0x3B);
    // Bounding the count before it is multiplied keeps the offset below from growing out of range.
    Need(numRealIdx <= 1000);

    // Column entries follow the header and one 12-byte entry per real index; with 2 real indexes
    // they start at 0x3F + 24 = 0x57.
    std::size_t at = 0x3F + kRealIndexEntry * numRealIdx;
    for (unsigned i = 0; i < numCols; ++i, at += kColumnEntry) {
        ByteSpan e = Slice(d, at, kColumnEntry);
        Column c;
        const std::uint8_t type = e[0];
        Need(type >= 1 && type <= 0x12); // types this engine does not know read as raw bytes
        c.type = static_cast<ColumnType>(type);
        c.number = Get16(e, 5);
        c.varIndex = Get16(e, 7);
        c.precision = e[11];
        c.scale = e[12];
        c.flags = e[15];
        c.compressed = (e[16] & 0x01) != 0;
        c.fixedOffset = Get16(e, 21);
        c.length = Get16(e, 23);
        t.columns.push_back(std::move(c));
    }
    // Names follow all the column entries, in the same order. Each is a 16-bit byte length and
    // then that many bytes, so a length of 8 advances `at` by 10.
    for (auto& c : t.columns) {
        const std::uint16_t len = Get16(d, at);
        c.name = Utf16ToUtf8(DecodeText(Slice(d, at + 2, len)));
        at += 2 + len;
    }
    // Each definition has 10 column slots of 3 bytes each, starting at byte 4; 0xFFFF marks an
    // empty slot. Matching columns are flagged indexed, which StageRowUpdate uses to refuse
    // changes to them.
    for (std::uint32_t i = 0; i < numRealIdx; ++i, at += kRealIndexDef) {
        ByteSpan e = Slice(d, at, kRealIndexDef);
        for (int k = 0; k < 10; ++k) {
            const std::uint16_t col = Get16(e, 4 + 3 * k);
            for (auto& c : t.columns)
                if (col != 0xFFFF && c.number == col)
                    c.indexed = true;
        }
    }
    // Logical indexes and their names, then each long-value column's page maps.
    const std::uint32_t numIdx = Get32(d, 0x2F);
    Need(numIdx <= 1000);
    // Logical index entries are skipped at 28 bytes each, followed by their length-prefixed names.
    at += 28 * std::size_t{numIdx};
    for (std::uint32_t i = 0; i < numIdx; ++i)
        at += 2 + std::size_t{Get16(d, at)};
    // Older or foreign definitions may end early; the maps are only needed for writing.
    for (std::size_t k = 0; k < t.columns.size() && at + 2 <= d.size(); ++k, at += 10) {
        // Each map entry is 10 bytes: a column number, then a 32-bit pointer at +2. Reading stops
        // at 0xFFFF, at a truncated entry, or after one entry per column.
        const std::uint16_t col = Get16(d, at);
        if (col == 0xFFFF || at + 10 > d.size())
            break;
        for (auto& c : t.columns)
            if (c.number == col)
                c.longValuePagesPointer = Get32(d, at + 2);
    }
    // Columns are pushed in definition order, and row values elsewhere follow this sorted order.
    // Sorting comes last, so every match by number above has already run.
    std::stable_sort(t.columns.begin(), t.columns.end(),
                     [](const Column& a, const Column& b) { return a.number < b.number; });
    return t;
}

} // namespace vorlek::jet
