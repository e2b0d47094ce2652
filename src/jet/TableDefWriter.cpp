/*
 * Builds the single definition page for a new table without indexes, and the TableDef that matches
 * it. AssignLayout runs first, numbering the columns and giving each a fixed offset or a variable
 * slot. EncodeTableDef then lays out the header, one entry per column, the names and the
 * long-value page maps. It throws when the result would not fit on one page with its reserve left
 * free. ToTableDef copies the same fields into a definition in memory.
 */
#include "TableDefWriter.h"

#include "DataPage.h"
#include "Messages.h"
#include "TableDefReader.h"
#include "Text.h"

namespace vorlek::jet {

namespace {

// A Text column's length when none is given: Access's 255 characters.
constexpr std::uint16_t kDefaultTextLength = column::kMaxTextLength;

bool IsVariable(ColumnType t) {
    return t == ColumnType::Text || t == ColumnType::Memo || t == ColumnType::OLE ||
           t == ColumnType::Binary;
}

bool IsLong(ColumnType t) {
    return t == ColumnType::Memo || t == ColumnType::OLE;
}

// The entry is zero-filled first, so any field not set here stays zero; the column number is
// written at two places.
void AppendColumnEntry(Bytes& d, const Column& c) {
    const std::size_t at = d.size();
    d.resize(at + column::kEntrySize, 0);
    d[at + column::kType] = static_cast<std::uint8_t>(c.type);
    Put32(d, at + column::kTag, tdef::kTagValue);
    Put16(d, at + column::kNumber, c.number);
    Put16(d, at + column::kVarIndex, c.varIndex);
    Put16(d, at + column::kNumberAgain, c.number);
    // Numeric columns carry precision and scale; every other type gets the general sort order
    // instead.
    if (c.type == ColumnType::Numeric) {
        d[at + column::kPrecision] = c.precision;
        d[at + column::kScale] = c.scale;
    } else {
        Put16(d, at + column::kSortOrder, column::kGeneralSortOrder);
    }
    d[at + column::kFlags] = c.flags;
    d[at + column::kMiscFlags] = c.compressed ? column::kCompressed : 0;
    Put16(d, at + column::kFixedOffset, c.fixedOffset);
    Put16(d, at + column::kLength, c.length);
}

} // namespace

void AssignLayout(std::vector<Column>& columns, bool system) {
    std::uint16_t fixedOffset = 0;
    std::uint16_t varIndex = 0;
    // Example: [Long, Boolean, Text, Double] gives Long offset 0, Boolean offset 0 without
    // advancing the running offset, Text variable slot 0, and Double an offset equal to the Long's
    // length.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Column& c = columns[i];
        c.number = static_cast<std::uint16_t>(i);
        c.flags = column::kNullable | (system ? column::kSystemColumn : 0);
        if (IsVariable(c.type)) {
            c.varIndex = varIndex++;
            c.fixedOffset = 0;
            // Memo and OLE keep length 0; a Text column given no length gets the default.
            if (IsLong(c.type))
                c.length = 0;
            else if (c.length == 0)
                c.length = kDefaultTextLength;
        } else {
            c.flags |= column::kFixed;
            c.varIndex = 0;
            c.compressed = false;
            // A Boolean takes no fixed bytes, so it neither gets an offset nor moves the running
            // one.
            c.length = c.type == ColumnType::Boolean ? column::kBooleanLength
                                                     : static_cast<std::uint16_t>(FixedSize(c));
            c.fixedOffset = c.type == ColumnType::Boolean ? 0 : fixedOffset;
            if (c.type != ColumnType::Boolean)
                fixedOffset = static_cast<std::uint16_t>(fixedOffset + c.length);
        }
    }
}

Bytes EncodeTableDef(const NewTableDef& s) {
    Bytes d(tdef::kEntries, 0);
    d[kPageTypeAt] = kTdefPageType;
    d[kPageMarkerAt] = kPageTypeMarker;
    Put32(d, tdef::kTag, tdef::kTagValue);
    Put32(d, tdef::kRowCount, s.rowCount);
    d[tdef::kAutoNumberFlag] = tdef::kAutoNumbersOn;
    d[tdef::kTableType] = s.system ? tdef::kSystemTable : tdef::kUserTable;
    std::uint16_t vars = 0;
    for (const auto& c : s.columns)
        vars = static_cast<std::uint16_t>(vars + (c.IsFixed() ? 0 : 1));
    Put16(d, tdef::kMaxColumns, static_cast<std::uint16_t>(s.columns.size()));
    Put16(d, tdef::kVarColumns, vars);
    Put16(d, tdef::kColumnCount, static_cast<std::uint16_t>(s.columns.size()));
    Put32(d, tdef::kUsedPages, s.usedPagesPointer);
    Put32(d, tdef::kFreePages, s.freePagesPointer);
    for (const auto& c : s.columns)
        AppendColumnEntry(d, c);
    // Names are written uncompressed, a 16-bit byte count and then the UTF-16 bytes, the form
    // DecodeTableDef reads back.
    for (const auto& c : s.columns) {
        const Bytes name = EncodeText(Utf8ToUtf16OrReplace(c.name), false);
        Append16(d, static_cast<std::uint16_t>(name.size()));
        d.insert(d.end(), name.begin(), name.end());
    }
    for (const auto& m : s.longValueMaps) {
        Append16(d, m.column);
        Append32(d, m.usedPagesPointer);
        Append32(d, m.freePagesPointer);
    }
    Append16(d, tdef::kNoColumn);
    // The size is checked before padding, so kFreeReserve bytes must remain after the used part.
    if (d.size() + tdef::kFreeReserve > kPageSize)
        throw JetError(msg::kTooManyFields);
    // The recorded length and free space describe the content before it is padded with zeros to a
    // whole page.
    Put32(d, tdef::kLength, static_cast<std::uint32_t>(d.size()));
    Put16(d, tdef::kFreeSpace,
          static_cast<std::uint16_t>(kPageSize - d.size() - tdef::kFreeReserve));
    d.resize(kPageSize, 0);
    return d;
}

TableDef ToTableDef(const NewTableDef& s, const std::string& name, std::uint32_t page) {
    TableDef t;
    t.name = name;
    t.columns = s.columns;
    t.tdefPage = page;
    t.rowCount = s.rowCount;
    t.maxColumns = static_cast<std::uint16_t>(s.columns.size());
    // Counted as in EncodeTableDef, so the two agree on the variable-column count.
    for (const auto& c : s.columns)
        t.varColumns = static_cast<std::uint16_t>(t.varColumns + (c.IsFixed() ? 0 : 1));
    t.usedPagesPointer = s.usedPagesPointer;
    t.freePagesPointer = s.freePagesPointer;
    t.system = s.system;
    return t;
}

} // namespace vorlek::jet
