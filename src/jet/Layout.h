// The Jet 4 file layout: every offset, flag and page type the engine reads or writes, named
// once. Offsets count bytes from the start of the structure their namespace names; numbers are
// little-endian. mdbtools' HACKING.md describes the same structures field by field.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlek::jet {

// Every page of a Jet 4 file.
inline constexpr std::size_t kPageSize = 4096;

// The first byte of a page: its type (page 0, the header, starts with 0).
inline constexpr std::size_t kPageTypeAt = 0;
inline constexpr std::uint8_t kDataPageType = 0x01;     // rows of a table, or long values
inline constexpr std::uint8_t kTdefPageType = 0x02;     // a table definition
inline constexpr std::uint8_t kUsageMapPageType = 0x05; // the bitmap of a reference usage map
inline constexpr std::size_t kPageMarkerAt = 1;         // the byte after the type:
inline constexpr std::uint8_t kPageTypeMarker = 0x01;   // always 1
// The fewest pages a database has: the header, the global usage map, the catalog's definition.
inline constexpr std::uint32_t kMinPages = 3;

// Page 0, the database definition page.
namespace header {
inline constexpr std::size_t kMagicAt = 0x04; // "Standard Jet DB" and its NUL
inline constexpr char kMagic[] = "Standard Jet DB";
inline constexpr char kAceMagic[] = "Standard ACE DB"; // in its place: Access 2007 and later
inline constexpr std::size_t kVersion = 0x14;          // the Jet version
inline constexpr std::uint8_t kJet3 = 0x00;            // Access 97
inline constexpr std::uint8_t kJet4 = 0x01;            // Access 2000-2003
inline constexpr std::size_t kHiddenStart = 0x18;      // bytes RC4-hidden with kHiddenKey
inline constexpr std::size_t kHiddenLength = 0x80;     // bytes of the hidden block
inline constexpr std::uint8_t kHiddenKey[4] = {0xC7, 0xDA, 0x39, 0x6B}; // the same in every file
// What Access keeps at the start of the hidden block.
inline constexpr std::uint8_t kHiddenLeading[] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
                                                  0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                                                  0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
inline constexpr std::size_t kCodePage = 0x3C;           // 2 bytes: the text code page
inline constexpr std::uint16_t kWindows1252 = 0x04E4;    // what Access writes
inline constexpr std::size_t kDatabaseKey = 0x3E;        // 4 bytes: non-zero, pages encrypted
inline constexpr std::size_t kPassword = 0x42;           // 40 bytes, masked by the creation date
inline constexpr std::size_t kPasswordLength = 40;       // bytes of the password
inline constexpr std::size_t kUnknown6A = 0x6A;          // 4 bytes Access sets to kUnknown6AValue
inline constexpr std::uint32_t kUnknown6AValue = 0x2341; // what Access writes at kUnknown6A
inline constexpr std::size_t kSortOrder = 0x6E;          // 4 bytes: the text collating order
inline constexpr std::size_t kCreated = 0x72;            // 8 bytes: a double, days since 1899
inline constexpr std::size_t kUnknown98 = 0x98;          // 4 bytes Access sets to kUnknown98Value
inline constexpr std::uint32_t kUnknown98Value = 0x0654; // what Access writes at kUnknown98
inline constexpr std::size_t kEngineVersion = 0x9C;      // "4.0" and its NUL
inline constexpr char kEngineVersionText[] = "4.0";      // the engine that made the file
// What Access writes towards the end of page 0: two bytes, then a fill in every second byte.
inline constexpr std::size_t kTrailer = 0xE00;                  // the two bytes' place
inline constexpr std::uint8_t kTrailerLeading[] = {0x15, 0x01}; // the two bytes
inline constexpr std::size_t kTrailerOnes = 0xE03;              // the first filled byte
inline constexpr std::uint8_t kTrailerFill = 0x01;              // the fill
} // namespace header

// A data page (and a long-value page, which shares its layout): a header, a table of row
// offsets growing down from kRowTable, and the rows packed from the end of the page upwards.
namespace datapage {
inline constexpr std::size_t kFreeSpace = 0x02; // 2 bytes: free bytes between table and rows
inline constexpr std::size_t kOwner = 0x04;     // 4 bytes: the table definition's page, or "LVAL"
inline constexpr std::size_t kRowCount = 0x0C;  // 2 bytes
inline constexpr std::size_t kRowTable = 0x0E;  // per row its offset and flags:
inline constexpr std::size_t kRowEntry = 2;     // 2 bytes each
inline constexpr std::size_t kMaxRows = 255;    // a row pointer has one byte for the row
} // namespace datapage

// The flags and offset of an entry of a data page's row table.
inline constexpr std::uint16_t kRowDeleted = 0x8000; // a deleted row, or a moved row's new copy
inline constexpr std::uint16_t kRowLookup = 0x4000;  // the row holds a pointer to where it moved
inline constexpr std::uint16_t kRowFlags = kRowDeleted | kRowLookup; // both flags
inline constexpr std::uint16_t kRowOffsetMask = 0x1FFF;              // the row's offset in its page
inline constexpr std::size_t kRowTableStart = datapage::kRowTable;   // where the row table starts
// The largest row: alone on a page, beside its one entry in the row table.
inline constexpr std::size_t kMaxRowSize = kPageSize - kRowTableStart - datapage::kRowEntry;
inline constexpr std::uint32_t kLongValueOwner = 0x4C41564C; // "LVAL", owner of long-value pages

// A pointer to a row (a data pointer): the row's number in the low byte, the page above it.
inline constexpr unsigned kPointerRowBits = 8;       // bits of the row's number
inline constexpr std::size_t kDataPointerSize = 4;   // bytes of a pointer
inline constexpr std::uint32_t kLastPage = 0xFFFFFF; // the highest page a pointer can name

// A row: its column count, the fixed-length columns, the variable-length data; then, from the
// end backwards, the null mask, the count of variable columns, their offsets and the offset of
// the end of the variable data. A set bit in the null mask is a value present, or a true Boolean.
namespace row {
inline constexpr std::size_t kColumnCount = 0; // 2 bytes: columns stored in this row
inline constexpr std::size_t kFixedData = 2;   // the fixed-length columns start here
inline constexpr std::size_t kOffsetSize = 2;  // each variable offset, the count and the end
} // namespace row

// A table definition: a chain of TDEF pages, each after the first adding its bytes from
// kContinuation on. Offsets below count in the chain's bytes joined that way.
namespace tdef {
inline constexpr std::size_t kFreeSpace = 0x02;       // 2 bytes: free bytes less kFreeReserve
inline constexpr std::size_t kFreeReserve = 8;        // bytes kFreeSpace leaves uncounted
inline constexpr std::size_t kNextPage = 0x04;        // 4 bytes: the chain's next page, or 0
inline constexpr std::size_t kContinuation = 0x08;    // a following page's header ends here
inline constexpr std::size_t kLength = 0x08;          // 4 bytes: the definition's length
inline constexpr std::size_t kTag = 0x0C;             // 4 bytes Access repeats in every column
inline constexpr std::uint32_t kTagValue = 0x0659;    // what Access writes there
inline constexpr std::size_t kRowCount = 0x10;        // 4 bytes: the table's rows
inline constexpr std::size_t kAutoNumberFlag = 0x18;  // 1 byte: kAutoNumbersOn lets Access
inline constexpr std::uint8_t kAutoNumbersOn = 0x01;  // hand out AutoNumbers
inline constexpr std::size_t kTableType = 0x28;       // 1 byte: one of the two below
inline constexpr std::uint8_t kUserTable = 0x4E;      // 'N'
inline constexpr std::uint8_t kSystemTable = 0x53;    // 'S'
inline constexpr std::size_t kMaxColumns = 0x29;      // 2 bytes: columns a row may have
inline constexpr std::size_t kVarColumns = 0x2B;      // 2 bytes: variable-length columns
inline constexpr std::size_t kColumnCount = 0x2D;     // 2 bytes: the table's columns
inline constexpr std::size_t kIndexCount = 0x2F;      // 4 bytes: logical indexes
inline constexpr std::size_t kRealIndexCount = 0x33;  // 4 bytes: index structures
inline constexpr std::size_t kUsedPages = 0x37;       // 4 bytes: pointer to the table's page map
inline constexpr std::size_t kFreePages = 0x3B;       // 4 bytes: ... of its pages with room
inline constexpr std::size_t kEntries = 0x3F;         // the real index entries start here
inline constexpr std::size_t kRealIndexEntry = 12;    // then the column entries (namespace column)
inline constexpr std::size_t kNameLength = 2;         // then each column's name: its length, UCS-2
inline constexpr std::size_t kRealIndexDef = 52;      // then per real index its definition:
inline constexpr std::size_t kIndexColumns = 4;       //   from here, 10 x (column, order)
inline constexpr std::size_t kIndexColumnSlots = 10;  //   the 10 slots
inline constexpr std::size_t kIndexColumnEntry = 3;   //   of 3 bytes each
inline constexpr std::uint16_t kNoColumn = 0xFFFF;    //   an unused slot
inline constexpr std::size_t kLogicalIndexEntry = 28; // then per logical index an entry,
                                                      // then their names (length, UCS-2)
inline constexpr std::size_t kLongValueMapEntry = 10; // then per long-value column:
inline constexpr std::size_t kMapColumn = 0;          //   2 bytes, kNoColumn ends the list
inline constexpr std::size_t kMapUsedPages = 2;       //   4 bytes: pointer to its pages' map
inline constexpr std::size_t kMapFreePages = 6;       //   4 bytes: ... of its pages with room
inline constexpr std::size_t kMaxChainPages = 64;     // longer chains are taken for damage
inline constexpr std::uint32_t kMaxIndexes = 1000;    // more indexes are taken for damage
} // namespace tdef

// An entry of a table definition's column table.
namespace column {
inline constexpr std::size_t kEntrySize = 25;  // bytes of an entry
inline constexpr std::size_t kType = 0;        // 1 byte: ColumnType
inline constexpr std::size_t kTag = 1;         // 4 bytes: the definition's tdef::kTag
inline constexpr std::size_t kNumber = 5;      // 2 bytes: counting deleted columns
inline constexpr std::size_t kVarIndex = 7;    // 2 bytes: slot among the variable offsets
inline constexpr std::size_t kNumberAgain = 9; // 2 bytes: the number once more
inline constexpr std::size_t kPrecision = 11;  // 1 byte (Numeric)
inline constexpr std::size_t kScale = 12;      // 1 byte (Numeric)
inline constexpr std::size_t kSortOrder = 11;  // 2 bytes (other types)
inline constexpr std::uint16_t kGeneralSortOrder = 0x0409; // "General", what Access writes
inline constexpr std::size_t kFlags = 15;                  // 1 byte, the flags below
inline constexpr std::size_t kMiscFlags = 16;              // 1 byte: kCompressed
inline constexpr std::size_t kFixedOffset = 21; // 2 bytes: offset among the fixed columns
inline constexpr std::size_t kLength = 23;      // 2 bytes: bytes in the row, 0 for long values

inline constexpr std::uint8_t kFixed = 0x01;        // fixed length
inline constexpr std::uint8_t kNullable = 0x02;     // may be NULL
inline constexpr std::uint8_t kAutoNumber = 0x04;   // an AutoNumber
inline constexpr std::uint8_t kSystemColumn = 0x10; // a system table's (or replication) column
inline constexpr std::uint8_t kCompressed = 0x01;   // in kMiscFlags: Unicode compression

inline constexpr std::uint8_t kFirstType = 0x01;     // type bytes outside these are damage
inline constexpr std::uint8_t kLastType = 0x12;      // (an unknown type is read as raw bytes)
inline constexpr std::uint16_t kMaxTextLength = 510; // Text and Binary: 255 characters
inline constexpr std::uint16_t kBooleanLength = 1;   // a Boolean's kLength (its value is kept
                                                     // in the row's null mask)
} // namespace column

// The stored size of the fixed-length column types.
namespace fixedsize {
inline constexpr std::size_t kByte = 1;       // Byte
inline constexpr std::size_t kInteger = 2;    // Integer
inline constexpr std::size_t kLong = 4;       // Long Integer
inline constexpr std::size_t kSingle = 4;     // Single
inline constexpr std::size_t kEightBytes = 8; // Money, Double, Date/Time
inline constexpr std::size_t kGuid = 16;      // Replication ID
inline constexpr std::size_t kNumeric = 17;   // a sign byte and a 128-bit magnitude
} // namespace fixedsize

// Jet 4 text: UCS-2, or with Unicode compression: this mark, then runs of one-byte characters
// and of two-byte ones, each run ended by a 0 byte.
inline constexpr std::uint8_t kCompressedTextMark[2] = {0xFF, 0xFE}; // starts compressed text
inline constexpr std::uint8_t kCompressionSwitch = 0x00;             // ends a run
inline constexpr char16_t kMaxNarrowChar = 0xFF; // kept in one byte in a compressed run
inline constexpr std::size_t kBytesPerChar = 2;  // UCS-2, and a column's length counts bytes
// Longer memo texts are stored uncompressed.
inline constexpr std::size_t kMaxCompressedMemo = 1024;

// A Memo or OLE column's 12-byte reference in its row.
namespace longvalue {
inline constexpr std::size_t kReferenceSize = 12;         // bytes of the reference
inline constexpr std::size_t kHead = 0;                   // 4 bytes: length and flags
inline constexpr std::uint32_t kInline = 0x80000000u;     // the bytes follow the reference
inline constexpr std::uint32_t kSingleRow = 0x40000000u;  // in one row of a long-value page
inline constexpr std::uint32_t kLengthMask = 0x3FFFFFFFu; // the length; neither flag: a chain
inline constexpr std::size_t kPointer = 4;                // 4 bytes: the (first) row's pointer
inline constexpr std::size_t kUnused = 8;                 // 4 bytes, 0
inline constexpr std::size_t kNextRow = 0;   // a chain's row: 4 bytes, the next row's pointer
inline constexpr std::size_t kChainData = 4; // then its part of the bytes
} // namespace longvalue

// A usage map: the pages that belong to something (a table, its pages with room, a long-value
// column's pages, the database's free pages), kept in a row of a data page.
namespace usagemap {
inline constexpr std::size_t kKind = 0;               // 1 byte: one of the two kinds below
inline constexpr std::uint8_t kInlineMap = 0x00;      // a start page and the bitmap, in the row
inline constexpr std::size_t kStart = 1;              //   4 bytes: the page of the first bit
inline constexpr std::size_t kBitmap = 5;             //   a bit per page, lowest bit first
inline constexpr std::size_t kAccessBitmapBytes = 64; // Access's inline maps: 512 pages
inline constexpr std::uint8_t kReferenceMap = 0x01;   // a list of map pages, each a range of bits
inline constexpr std::size_t kMapPages = 1;           //   from here, a page pointer per range:
inline constexpr std::size_t kMapPageEntry = 4;       //   4 bytes each; 0 for a range not mapped
inline constexpr std::size_t kMapPageBitmap = 4;      // on a kUsageMapPageType page, the bits
inline constexpr std::size_t kBitsPerMapPage = (kPageSize - kMapPageBitmap) * 8; // its range
// A reference map's record as long as Access's inline one: 17 map pages, about 2 GiB of pages.
inline constexpr std::size_t kAccessMapPageEntries =
    (kBitmap + kAccessBitmapBytes - kMapPages) / kMapPageEntry;
} // namespace usagemap

// Page 1: the database's own usage map, in its row 0; a set bit is a page not in use.
inline constexpr std::uint32_t kGlobalMapPage = 1;
inline constexpr std::uint8_t kGlobalMapRow = 0; // (row 1 holds an empty map beside it)

// MSysObjects, the catalog: one row per object of the database.
namespace catalog {
inline constexpr std::uint32_t kTdefPage = 2;               // always here
inline constexpr std::uint32_t kIdPageMask = 0x00FFFFFF;    // a table's Id: its definition's page
inline constexpr std::int64_t kTypeTable = 1;               // Type: a table
inline constexpr std::int64_t kTypeDatabase = 2;            // the database object
inline constexpr std::int64_t kTypeContainer = 3;           // Tables, Databases, ...
inline constexpr std::uint32_t kSystemObject = 0x80000000u; // Flags: an object of the system
inline constexpr std::uint32_t kHiddenObject = 0x00000002u; // hidden from the user
inline constexpr std::uint32_t kSystemFlags = kSystemObject | kHiddenObject; // not a user table
// The Ids Jet gives its root and containers and the database object.
inline constexpr std::int64_t kRootId = 0x0F000000;
inline constexpr std::int64_t kTablesId = 0x0F000001;
inline constexpr std::int64_t kDatabasesId = 0x0F000002;
inline constexpr std::int64_t kRelationshipsId = 0x0F000003;
inline constexpr std::int64_t kMSysDbId = 0x10000000;
} // namespace catalog

// Rights in MSysACEs (its ACM field), named by DAO's constants where DAO names them; a bit's
// meaning depends on the kind of object. These are the rights Jet grants in a new database.
namespace rights {
inline constexpr std::int64_t kCreate = 0x00001;       // dbSecCreate: new objects in a container
inline constexpr std::int64_t kReadData = 0x00014;     // dbSecRetrieveData: definition and rows
inline constexpr std::int64_t kOpenDatabase = 0x0000E; // dbSecDBOpen | dbSecDBExclusive |
                                                       // dbSecDBAdmin
inline constexpr std::int64_t kPermissions = 0x60000;  // dbSecReadSec | dbSecWriteSec
inline constexpr std::int64_t kPermissionsAndOwner = 0xE0000; // kPermissions | dbSecWriteOwner
inline constexpr std::int64_t kFullAccess = 0xFFFFF;          // dbSecFullAccess
// What Access grants on the Tables container and on each user table: all but bit 0x100.
inline constexpr std::int64_t kAllOfATable = 0xFFEFF;
// What a container's creator is granted: dbSecDelete, kPermissionsAndOwner and the data and
// definition bits 0x02 to 0x80.
inline constexpr std::int64_t kCreatorOfAContainer = 0xF00FE;
} // namespace rights

// The rollback journal beside the database ("<database>-journal"), this engine's own format:
// a header, then per page a record of its number, its checksum and its bytes as stored.
namespace journal {
inline constexpr std::size_t kHeaderSize = 512; // bytes of the header
inline constexpr std::size_t kMagic = 0;        // 8 bytes: kMagicText
inline constexpr std::uint8_t kMagicText[8] = {'V', 'o', 'r', 'l', 'e', 'k', 'J', 'n'};
inline constexpr std::size_t kVersion = 8;        // 4 bytes: kVersionValue
inline constexpr std::uint32_t kVersionValue = 2; // this version of the format: it names its file
inline constexpr std::uint32_t kVersionWithoutIdentity = 1; // the previous one, applied as before
inline constexpr std::size_t kPageSizeAt = 12;              // 4 bytes: the database's page size
inline constexpr std::size_t kPreviousSize = 16; // 8 bytes: the database's size before the change
inline constexpr std::size_t kPageCount = 24;    // 4 bytes: records that follow
inline constexpr std::size_t kChecksum = 28;     // 4 bytes: CRC-32 of the bytes before it (version
                                                 // 2: of the whole header but these 4 bytes)
// Version 2: what the database it was written for is, by its content first (see Journal.h).
inline constexpr std::size_t kSizeAfter = 32;     // 8 bytes: the database's size after the change
inline constexpr std::size_t kDiskVolume = 40;    // 8 bytes: device / volume serial (a hint only)
inline constexpr std::size_t kDiskFile = 48;      // 8 bytes: inode / file index (a hint only)
inline constexpr std::size_t kSampleCount = 56;   // 4 bytes: untouched pages sampled, at most 8
inline constexpr std::size_t kSamples = 60;       // per sample 4 bytes page number, 4 bytes CRC-32
inline constexpr std::size_t kMaxSamples = 8;     //   of the page as stored
inline constexpr std::size_t kRecordPage = 0;     // 4 bytes: the page's number
inline constexpr std::size_t kRecordChecksum = 4; // 4 bytes: CRC-32 of number and bytes, seeded
                                                  // with the header's checksum (version 2: of
                                                  // number, sector checksums and bytes)
inline constexpr std::size_t kSectorSize = 512;   // version 2: the page after the change, per
inline constexpr std::size_t kRecordAfter = 8;    // sector 4 bytes CRC-32 (8 sectors)
inline constexpr std::size_t kSectorsPerPage = kPageSize / kSectorSize;
inline constexpr std::size_t kRecordBytes =
    kRecordAfter + 4 * kSectorsPerPage; // the page as
                                        // stored in the database, before the change
inline constexpr std::size_t kRecordSize = kRecordBytes + kPageSize; // bytes of a record
inline constexpr std::size_t kRecordBytesWithoutIdentity = 8;        // version 1's records
inline constexpr std::size_t kRecordSizeWithoutIdentity = kRecordBytesWithoutIdentity + kPageSize;
} // namespace journal

} // namespace vorlek::jet
