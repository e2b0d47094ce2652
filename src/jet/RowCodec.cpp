/*
 * Converts between a table's rows and its cells. A row holds a 16-bit count of stored columns,
 * fixed-length data at offsets from the table definition, then variable-length data; behind that,
 * read from the row's end backwards, come a null mask with a bit per column number, the count of
 * variable offsets, the offsets, and the end of the data. Decoding yields views into the row, each
 * checked against its bounds, which CellValue turns into Values; ValueCell goes the other way,
 * checking type and range per column type, and EncodeCells lays the cells out. A Boolean has no
 * data: its mask bit is its value.
 */
#include "RowCodec.h"

#include "DataPage.h"
#include "Messages.h"
#include "TableDefReader.h"
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vorlek::jet {

namespace {

using row::kFixedData;
using row::kOffsetSize;

// Bits past the mask read as clear, not as damage; column 10 is bit 2 of byte 1.
bool MaskBit(ByteSpan mask, std::size_t n) {
    return n / 8 < mask.size() && ((mask[n / 8] >> (n % 8)) & 1) != 0;
}

// Rounded up: 9 columns take 2 bytes.
std::size_t MaskSize(std::size_t columns) {
    return (columns + 7) / 8;
}

// The end of the furthest fixed column, not a sum of sizes, so each column keeps its defined
// offset; Booleans take no room here.
std::size_t FixedAreaSize(const TableDef& t) {
    std::size_t size = 0;
    for (const auto& c : t.columns)
        if (c.IsFixed() && c.type != ColumnType::Boolean)
            size = std::max(size, std::size_t{c.fixedOffset} + FixedSize(c));
    return size;
}

// The larger of the declared count and the highest varIndex plus one, so every variable column has
// a slot.
std::size_t VarSlots(const TableDef& t) {
    std::size_t n = t.varColumns;
    for (const auto& c : t.columns)
        if (!c.IsFixed())
            n = std::max<std::size_t>(n, std::size_t{c.varIndex} + 1);
    return n;
}

// Likewise for column numbers, so every column's bit fits in the mask.
std::size_t StoredColumns(const TableDef& t) {
    std::size_t n = t.maxColumns;
    for (const auto& c : t.columns)
        n = std::max<std::size_t>(n, std::size_t{c.number} + 1);
    return n;
}

template <typename T> T Load(ByteSpan d) {
    T v{};
    if (!d.empty()) // an empty cell may have no storage at all: memcpy's null is undefined
        std::memcpy(&v, d.data(), std::min(sizeof v, d.size()));
    return v;
}

[[noreturn]] void RowDamaged(const char* what, std::size_t size) {
    Damaged(std::string(what) + " (a row of " + std::to_string(size) + " bytes)");
}

// Where a row's variable-length data lies: its offsets, read from the end of the row backwards.
struct VarTable {
    std::size_t count = 0;    // entries
    std::size_t tableEnd = 0; // the count ends here
    std::size_t dataEnd = 0;  // one past the last byte of variable data
    std::size_t Offset(ByteSpan row, std::size_t i) const {
        // Entry 0 sits just before the count: with tableEnd 40, the count is at 38, entry 0 at 36
        // and entry 1 at 34.
        return Get16(row, tableEnd - kOffsetSize * (i + 2));
    }
};

// Without variable columns the trailer is not read: count 0 and the data running up to the mask.
VarTable ReadVarTable(ByteSpan row, std::size_t maskSize, bool hasVarColumns) {
    VarTable v;
    v.tableEnd = row.size() - maskSize;
    v.dataEnd = v.tableEnd;
    if (!hasVarColumns)
        return v;
    // The count and the end of the data, each an offset's size, at least.
    if (v.tableEnd < 2 * kOffsetSize)
        RowDamaged("no room for the count of variable-length columns", row.size());
    v.count = Get16(row, v.tableEnd - kOffsetSize);
    if (v.tableEnd < kOffsetSize * (2 + v.count))
        RowDamaged("no room for the offsets of its variable-length columns", row.size());
    v.dataEnd = Get16(row, v.tableEnd - kOffsetSize * (2 + v.count));
    // The data end must lie between the fixed data's start and the offsets themselves; a 30-byte
    // row with a 1-byte mask and a count of 3 reads its end at 19 and accepts no more than 19.
    if (v.dataEnd < kFixedData || v.dataEnd > v.tableEnd - kOffsetSize * (2 + v.count))
        RowDamaged("its variable-length data ends outside the row", row.size());
    return v;
}

[[noreturn]] void BadValue(const Column& c) {
    throw JetError(msg::TypeMismatch(c.name));
}

Cell Present(Bytes data) {
    Cell cell;
    cell.null = false;
    cell.data = std::move(data);
    return cell;
}

template <typename T> Cell StoredAs(T x) {
    Bytes data(sizeof x);
    std::memcpy(data.data(), &x, sizeof x);
    return Present(std::move(data));
}

// Accepts an integer or a bool, true being -1, so true fits Integer and Long but overflows a Byte.
std::int64_t IntegerIn(const Column& c, const Value& v, std::int64_t lo, std::int64_t hi) {
    std::int64_t x = 0;
    if (const auto* i = std::get_if<std::int64_t>(&v))
        x = *i;
    else if (const bool* b = std::get_if<bool>(&v))
        x = *b ? -1 : 0;
    else
        BadValue(c);
    if (x < lo || x > hi)
        throw JetError(msg::Overflow(c.name));
    return x;
}

template <typename T> Cell IntegerCell(const Column& c, const Value& v) {
    using Limits = std::numeric_limits<T>;
    // Money takes the full 64-bit range, so it is never out of range.
    return StoredAs(static_cast<T>(IntegerIn(c, v, Limits::min(), Limits::max())));
}

double RealOf(const Column& c, const Value& v) {
    if (const double* x = std::get_if<double>(&v))
        return *x;
    // Integers past 2^53 lose precision here.
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    BadValue(c);
}

Cell SingleCell(const Column& c, const Value& v) {
    const double x = RealOf(c, v);
    // Only finite values past the float range overflow: 1e39 is refused, while infinity and NaN
    // are stored as they are.
    if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<float>::max())
        throw JetError(msg::Overflow(c.name));
    return StoredAs(static_cast<float>(x));
}

Cell BooleanCell(const Column& c, const Value& v) {
    Cell cell;
    cell.null = false; // a Boolean is never NULL: its bit in the null mask is its value
    // A null Value leaves the flag false.
    if (const bool* b = std::get_if<bool>(&v))
        cell.flag = *b;
    else if (const auto* i = std::get_if<std::int64_t>(&v))
        cell.flag = *i != 0;
    else if (!std::holds_alternative<std::monostate>(v))
        BadValue(c);
    return cell;
}

Cell TextCell(const Column& c, const Value& v) {
    const auto* s = std::get_if<std::u16string>(&v);
    if (!s)
        BadValue(c);
    // The length is in bytes, so a string may hold at most length / kBytesPerChar characters.
    if (s->size() * kBytesPerChar > c.length)
        throw JetError(msg::FieldTooSmall(c.name));
    if (!c.IsFixed())
        return Present(EncodeText(*s, c.compressed));
    // Fixed-length text is padded with blanks to its length, never compressed.
    const std::size_t pad = (c.length - s->size() * kBytesPerChar) / kBytesPerChar;
    return Present(EncodeText(*s + std::u16string(pad, u' '), false));
}

// Kept inside the row: the reference flagged "inline", then the bytes.
Cell InlineLongValueCell(const Column& c, const Value& v) {
    const Bytes body = LongValueBody(c, v);
    Bytes data;
    // The inline flag is ORed into the length word, followed by two zero words in place of a row
    // pointer.
    Append32(data, static_cast<std::uint32_t>(body.size()) | longvalue::kInline);
    Append32(data, 0); // no row pointer
    Append32(data, 0);
    data.insert(data.end(), body.begin(), body.end());
    return Present(std::move(data));
}

// Binary, GUID, Numeric and types this engine does not know: the bytes as they are.
Cell RawCell(const Column& c, const Value& v) {
    const auto* b = std::get_if<std::vector<std::uint8_t>>(&v);
    if (!b)
        BadValue(c);
    // Fixed columns need exactly their size, variable ones at most their length.
    if ((c.IsFixed() && b->size() != FixedSize(c)) || (!c.IsFixed() && b->size() > c.length))
        BadValue(c);
    return Present(*b);
}

} // namespace

void DecodeCellViews(ByteSpan row, const TableDef& t, std::vector<CellView>& cells) {
    // The count stored in the row, not the table's, sizes the mask: columns numbered at or past it
    // read as absent, a Boolean as false.
    const std::size_t numCols = Get16(row, row::kColumnCount);
    const std::size_t maskSize = MaskSize(numCols);
    if (row.size() < kFixedData + maskSize)
        RowDamaged("no room for the null mask of its columns", row.size());
    const ByteSpan mask = row.subspan(row.size() - maskSize);
    const VarTable var = ReadVarTable(row, maskSize, t.varColumns > 0);
    // Fixed columns are bounded by the start of the mask, not by where variable data begins.
    const std::size_t fixedEnd = row.size() - maskSize;

    // Absent columns keep a default view; the views point into `row`, which must outlive them.
    cells.assign(t.columns.size(), CellView{});
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
        const Column& c = t.columns[k];
        CellView& cell = cells[k];
        const bool present = c.number < numCols && MaskBit(mask, c.number);
        if (c.type == ColumnType::Boolean) {
            cell.null = false;
            cell.flag = present;
            continue;
        }
        if (!present)
            continue;
        std::size_t start = 0;
        std::size_t end = 0;
        if (c.IsFixed()) {
            start = kFixedData + std::size_t{c.fixedOffset};
            const std::size_t size = FixedSize(c);
            if (start > fixedEnd || size > fixedEnd - start)
                RowDamaged("a fixed-length column lies outside the row", row.size());
            end = start + size;
        } else {
            // A slot past the row's count is absent, as in rows written before the column existed.
            if (c.varIndex >= var.count)
                continue;
            start = var.Offset(row, c.varIndex);
            // A column ends where the next slot starts, the last at the data end; an empty or null
            // slot has equal offsets.
            end = std::size_t{c.varIndex} + 1 < var.count ? var.Offset(row, c.varIndex + 1)
                                                          : var.dataEnd;
            if (start < kFixedData || start > end || end > var.dataEnd)
                RowDamaged("a variable-length column lies outside the row's data", row.size());
        }
        cell.data = row.subspan(start, end - start);
        cell.null = false;
    }
}

// Owning copies, so the cells outlive the row's buffer.
std::vector<Cell> DecodeCells(ByteSpan row, const TableDef& t) {
    std::vector<CellView> views;
    DecodeCellViews(row, t, views);
    std::vector<Cell> cells(views.size());
    for (std::size_t k = 0; k < views.size(); ++k) {
        cells[k].null = views[k].null;
        cells[k].flag = views[k].flag;
        cells[k].data.assign(views[k].data.begin(), views[k].data.end());
    }
    return cells;
}

Bytes EncodeCells(const std::vector<Cell>& cells, const TableDef& t) {
    Need(cells.size() == t.columns.size(), "a row's cells do not match its table's columns");
    const std::size_t numCols = StoredColumns(t);
    Bytes mask(MaskSize(numCols), 0);
    Bytes row;
    Append16(row, static_cast<std::uint16_t>(numCols));
    // The fixed area is zero-filled, so null fixed columns leave zeros behind their clear mask
    // bits.
    row.resize(kFixedData + FixedAreaSize(t), 0);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const Column& c = t.columns[k];
        const Cell& cell = cells[k];
        // A Boolean sets its bit when true, any other column when not null.
        const bool set = c.type == ColumnType::Boolean ? cell.flag : !cell.null;
        if (set)
            mask[c.number / 8] |= static_cast<std::uint8_t>(1u << (c.number % 8));
        if (c.IsFixed() && c.type != ColumnType::Boolean && !cell.null) {
            Need(cell.data.size() == FixedSize(c), "a fixed-length value of the wrong size");
            std::copy(cell.data.begin(), cell.data.end(),
                      row.begin() + static_cast<std::ptrdiff_t>(kFixedData + c.fixedOffset));
        }
    }
    const std::size_t slots = VarSlots(t);
    if (slots > 0) {
        std::vector<std::uint16_t> offsets(slots, 0);
        std::vector<const Cell*> bySlot(slots, nullptr);
        for (std::size_t k = 0; k < cells.size(); ++k)
            if (!t.columns[k].IsFixed())
                bySlot[t.columns[k].varIndex] = &cells[k];
        // Every slot gets an offset, even a null one, so the next offset bounds each column: slots
        // of 5 and 0 bytes starting at 10 get offsets 10 and 15.
        for (std::size_t s = 0; s < slots; ++s) {
            offsets[s] = static_cast<std::uint16_t>(row.size());
            if (bySlot[s] && !bySlot[s]->null)
                row.insert(row.end(), bySlot[s]->data.begin(), bySlot[s]->data.end());
        }
        // Checked before the 16-bit data end is written, and again once offsets and mask are on.
        if (row.size() > kMaxRowSize)
            throw JetError(msg::kRecordTooLarge);
        Append16(row, static_cast<std::uint16_t>(row.size())); // end of data
        // Written backwards so slot 0 sits next to the count, where VarTable::Offset looks for it.
        for (std::size_t s = slots; s-- > 0;)
            Append16(row, offsets[s]);
        Append16(row, static_cast<std::uint16_t>(slots));
    }
    row.insert(row.end(), mask.begin(), mask.end());
    if (row.size() > kMaxRowSize)
        throw JetError(msg::kRecordTooLarge);
    return row;
}

Value CellValue(const Column& c, const CellView& cell, const LongValueLoader& loadLong) {
    // A Boolean comes from its flag whatever its null state.
    if (c.type == ColumnType::Boolean)
        return cell.flag;
    if (cell.null)
        return std::monostate{};
    const ByteSpan d = cell.data;
    switch (c.type) {
    case ColumnType::Byte:
        return std::int64_t{Load<std::uint8_t>(d)};
    case ColumnType::Integer:
        return std::int64_t{Load<std::int16_t>(d)};
    case ColumnType::Long:
        return std::int64_t{Load<std::int32_t>(d)};
    case ColumnType::Money:
        return Load<std::int64_t>(d);
    case ColumnType::Single:
        return double{Load<float>(d)};
    case ColumnType::Double:
    case ColumnType::DateTime:
        return Load<double>(d);
    case ColumnType::Text:
        return DecodeText(d);
    case ColumnType::Memo:
        // Memo and OLE cells hold a reference, inline or not, which the loader resolves into the
        // bytes.
        return DecodeText(loadLong(d));
    case ColumnType::OLE:
        return loadLong(d);
    default:
        return Bytes(d.begin(), d.end());
    }
}

Value CellValue(const Column& c, const Cell& cell, const LongValueLoader& loadLong) {
    return CellValue(c, CellView{cell.null, cell.flag, cell.data}, loadLong);
}

Bytes LongValueBody(const Column& c, const Value& v) {
    if (const auto* s = std::get_if<std::u16string>(&v); s && c.type == ColumnType::Memo)
        return EncodeText(*s, c.compressed && s->size() <= kMaxCompressedMemo); // as Jet does
    if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&v))
        return *b;
    BadValue(c);
}

bool SameValue(const Value& a, const Value& b) {
    const double* x = std::get_if<double>(&a);
    const double* y = std::get_if<double>(&b);
    // Doubles match when bitwise identical or numerically equal, so a NaN equals its own bits and
    // 0.0 equals -0.0.
    if (x && y)
        return std::memcmp(x, y, sizeof *x) == 0 || *x == *y;
    return a == b;
}

Cell ValueCell(const Column& c, const Value& v) {
    // Booleans come first, since a null Value makes them false rather than NULL.
    if (c.type == ColumnType::Boolean)
        return BooleanCell(c, v);
    if (std::holds_alternative<std::monostate>(v))
        return Cell{};
    switch (c.type) {
    case ColumnType::Byte:
        return IntegerCell<std::uint8_t>(c, v);
    case ColumnType::Integer:
        return IntegerCell<std::int16_t>(c, v);
    case ColumnType::Long:
        return IntegerCell<std::int32_t>(c, v);
    case ColumnType::Money:
        return IntegerCell<std::int64_t>(c, v);
    case ColumnType::Single:
        return SingleCell(c, v);
    case ColumnType::Double:
    case ColumnType::DateTime:
        return StoredAs(RealOf(c, v));
    case ColumnType::Text:
        return TextCell(c, v);
    case ColumnType::Memo:
    case ColumnType::OLE:
        // Long values built here are always kept inline in the row.
        return InlineLongValueCell(c, v);
    default:
        return RawCell(c, v);
    }
}

} // namespace vorlek::jet
