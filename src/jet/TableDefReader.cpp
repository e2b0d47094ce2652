/*
 * Reads a table's definition from its chain of definition pages into a TableDef. ReadTableDef
 * first joins the chain into one buffer so the decoder can use single-page offsets throughout. The
 * decoder walks the buffer in stored order: header fields, real-index entries, column entries,
 * column names, real index definitions, logical indexes with their names, then long-value page
 * maps. Each step takes or returns the offset where the next part begins. Columns are sorted by
 * number only at the end, after names and flags have been attached in stored order.
 */
#include "TableDefReader.h"

#include "DataPage.h"
#include "Text.h"

#include <algorithm>
#include <set>

namespace vorlek::jet {

namespace {

// The definition's bytes, its pages joined: each page after the first without its header.
Bytes LoadChain(const PageSource& file, std::uint32_t first) {
    Bytes all;
    std::set<std::uint32_t> seen;
    std::uint32_t page = first;
    while (page != 0) {
        // The set catches a chain that loops back on itself, and the page cap bounds one that
        // never loops but never ends; both are reported as damage.
        if (!seen.insert(page).second || seen.size() > tdef::kMaxChainPages)
            Damaged("the definition's chain of pages comes back to page " + std::to_string(page) +
                    " or runs past " + std::to_string(tdef::kMaxChainPages) + " pages");
        const Bytes p = OnPage(page, [&] { return file.Read(page); });
        if (PageType(p) != kTdefPageType)
            DamagedAt(page, "a table definition is named here, but the page's type is " +
                                std::to_string(PageType(p)));
        // The first page is kept whole, header included, so field offsets in the joined buffer
        // match those on the page; each later page loses its first kContinuation bytes so its data
        // follows on directly.
        const std::size_t from = all.empty() ? 0 : tdef::kContinuation;
        all.insert(all.end(), p.begin() + static_cast<std::ptrdiff_t>(from), p.end());
        // A next-page value of 0 ends the chain.
        page = Get32(p, tdef::kNextPage);
    }
    return all;
}

Column ReadColumnEntry(ByteSpan e) {
    Column c;
    const std::uint8_t type = e[column::kType];
    // Types this engine does not know read as raw bytes; a type byte beyond all types is damage.
    if (type < column::kFirstType || type > column::kLastType)
        Damaged("a column of unknown type " + std::to_string(type));
    c.type = static_cast<ColumnType>(type);
    c.number = Get16(e, column::kNumber);
    c.varIndex = Get16(e, column::kVarIndex);
    c.precision = e[column::kPrecision];
    c.scale = e[column::kScale];
    c.flags = e[column::kFlags];
    c.compressed = (e[column::kMiscFlags] & column::kCompressed) != 0;
    c.fixedOffset = Get16(e, column::kFixedOffset);
    c.length = Get16(e, column::kLength);
    return c;
}

// The count is capped before it is multiplied into offsets, so a damaged count cannot push later
// reads far past the buffer.
std::uint32_t IndexCount(ByteSpan d, std::size_t at) {
    const std::uint32_t n = Get32(d, at);
    if (n > tdef::kMaxIndexes)
        Damaged("a definition of " + std::to_string(n) + " indexes");
    return n;
}

// Marks the columns the index structures name, from `at`; returns where they end.
std::size_t ReadRealIndexes(ByteSpan d, std::size_t at, std::uint32_t count, TableDef& t) {
    for (std::uint32_t i = 0; i < count; ++i, at += tdef::kRealIndexDef) {
        const ByteSpan e = Slice(d, at, tdef::kRealIndexDef);
        // Unused column slots hold kNoColumn; a column named in any slot of any index is marked
        // indexed. With count 2 the returned offset is at + 2 * kRealIndexDef.
        for (std::size_t k = 0; k < tdef::kIndexColumnSlots; ++k) {
            const std::uint16_t col = Get16(e, tdef::kIndexColumns + tdef::kIndexColumnEntry * k);
            for (auto& c : t.columns)
                if (col != tdef::kNoColumn && c.number == col)
                    c.indexed = true;
        }
    }
    return at;
}

// The logical indexes and their names, from `at`; returns where they end.
std::size_t SkipLogicalIndexes(ByteSpan d, std::size_t at) {
    const std::uint32_t count = IndexCount(d, tdef::kIndexCount);
    at += tdef::kLogicalIndexEntry * std::size_t{count};
    for (std::uint32_t i = 0; i < count; ++i)
        at += tdef::kNameLength + std::size_t{Get16(d, at)};
    return at;
}

// Each long-value column's page maps, from `at`. Older or foreign definitions may end early;
// the maps are only needed for writing.
void ReadLongValueMaps(ByteSpan d, std::size_t at, TableDef& t) {
    // At most one entry is read per column, and only while its used-pages field still lies inside
    // the buffer; only that field is kept.
    for (std::size_t k = 0; k < t.columns.size() && at + tdef::kMapUsedPages <= d.size();
         ++k, at += tdef::kLongValueMapEntry) {
        const std::uint16_t col = Get16(d, at + tdef::kMapColumn);
        // A kNoColumn column number ends the list; EncodeTableDef writes one after its last map.
        if (col == tdef::kNoColumn || at + tdef::kLongValueMapEntry > d.size())
            break;
        for (auto& c : t.columns)
            if (c.number == col)
                c.longValuePagesPointer = Get32(d, at + tdef::kMapUsedPages);
    }
}

TableDef DecodeTableDef(ByteSpan d, std::uint32_t page, const std::string& name) {
    TableDef t;
    t.name = name;
    t.tdefPage = page;
    t.rowCount = Get32(d, tdef::kRowCount);
    t.system = Get8(d, tdef::kTableType) == tdef::kSystemTable;
    t.maxColumns = Get16(d, tdef::kMaxColumns);
    t.varColumns = Get16(d, tdef::kVarColumns);
    const std::uint16_t numCols = Get16(d, tdef::kColumnCount);
    const std::uint32_t numRealIdx = IndexCount(d, tdef::kRealIndexCount);
    t.usedPagesPointer = Get32(d, tdef::kUsedPages);
    t.freePagesPointer = Get32(d, tdef::kFreePages);

    // Column entries follow the header and one kRealIndexEntry per real index; with 2 real indexes
    // they start at kEntries + 2 * kRealIndexEntry.
    std::size_t at = tdef::kEntries + tdef::kRealIndexEntry * numRealIdx;
    for (unsigned i = 0; i < numCols; ++i, at += column::kEntrySize)
        t.columns.push_back(ReadColumnEntry(Slice(d, at, column::kEntrySize)));
    // Names are stored in entry order, so they are attached before the columns are sorted.
    for (auto& c : t.columns) {
        const std::uint16_t len = Get16(d, at);
        c.name = Utf16ToUtf8(DecodeText(Slice(d, at + tdef::kNameLength, len)));
        at += tdef::kNameLength + len;
    }
    at = ReadRealIndexes(d, at, numRealIdx, t);
    ReadLongValueMaps(d, SkipLogicalIndexes(d, at), t);
    // stable_sort keeps stored order among columns with equal numbers.
    std::stable_sort(t.columns.begin(), t.columns.end(),
                     [](const Column& a, const Column& b) { return a.number < b.number; });
    return t;
}

} // namespace

std::size_t FixedSize(const Column& c) {
    switch (c.type) {
    case ColumnType::Boolean:
        return 0; // kept in the null mask
    case ColumnType::Byte:
        return fixedsize::kByte;
    case ColumnType::Integer:
        return fixedsize::kInteger;
    case ColumnType::Long:
        return fixedsize::kLong;
    case ColumnType::Single:
        return fixedsize::kSingle;
    case ColumnType::Money:
    case ColumnType::Double:
    case ColumnType::DateTime:
        return fixedsize::kEightBytes;
    case ColumnType::GUID:
        return fixedsize::kGuid;
    case ColumnType::Numeric:
        return fixedsize::kNumeric;
    default:
        return c.length;
    }
}

TableDef ReadTableDef(const PageSource& file, std::uint32_t page, const std::string& name) {
    // The whole chain is loaded before any decoding, and each step runs under OnPage for the
    // definition's first page.
    const Bytes d = OnPage(page, [&] { return LoadChain(file, page); });
    return OnPage(page, [&] { return DecodeTableDef(d, page, name); });
}

} // namespace vorlek::jet
