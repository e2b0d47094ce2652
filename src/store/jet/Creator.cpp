/*
 * Builds a new database file from table descriptions, page by page. Page 1 holds the global map,
 * pages 2 to 5 hold the four system tables' definitions, page 6 holds every usage-map record, and
 * user tables' definitions follow from page 7, with all data pages after them. The catalog
 * (MSysObjects) and permission rows (MSysACEs) are generated as ordinary rows of the system
 * tables. Map records start as placeholders and are filled in once PlaceRows has chosen the data
 * pages. CreateDatabaseFile builds all this under a temporary name and renames it into place only
 * when complete.
 */
#include "Creator.h"

#include "Catalog.h"
#include "DataPage.h"
#include "FileErrors.h"
#include "Header.h"
#include "PageFile.h"
#include "PageLayout.h"
#include "RowCodec.h"
#include "TableDefWriter.h"
#include "Text.h"
#include "UsageMap.h"
#include "Warnings.h"

#include <cctype>
#include <chrono>
#include <map>
#include <set>

namespace vorlek::jet {

namespace {

// Object ids Jet gives its root containers and the database object.
constexpr std::int64_t kRootId = 0x0F000000;
// These are the three containers, each parented by kRootId. kMSysDbId is placed under the
// Databases container.
constexpr std::int64_t kTablesId = 0x0F000001;
constexpr std::int64_t kDatabasesId = 0x0F000002;
constexpr std::int64_t kRelationshipsId = 0x0F000003;
constexpr std::int64_t kMSysDbId = 0x10000000;
// 0x80000000 is taken as a signed 32-bit value, so the flag is the negative number that the Long
// column Flags holds.
constexpr std::int64_t kSystemObject = static_cast<std::int32_t>(0x80000000u);
constexpr std::int64_t kTypeContainer = 3;
constexpr std::int64_t kTypeDatabase = 2;

// The fixed page numbers are as follows: page 1 is the global map, page 6 holds all usage-map
// records, and system definitions start at page 2.
constexpr std::uint32_t kGlobalMapPage = 1;
constexpr std::uint32_t kMapPage = 6;
constexpr std::uint32_t kFirstSystemTdef = 2;
constexpr std::size_t kMapBytes = 64; // inline usage maps cover 512 pages

// Security ids of the built-in accounts of Jet's default workgroup.
const std::vector<std::uint8_t> kEngineSid{0xD2, 0xD4};
const std::vector<std::uint8_t> kAdminSid{0xD3, 0xD6};
const std::vector<std::uint8_t> kUsersSid{0xD2, 0xD6};
const std::vector<std::uint8_t> kCreatorSid{0xD2, 0xD3};

// Used to compare table and field names regardless of case. Each byte goes through unsigned char,
// because toupper is undefined for negative values.
std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

Column Col(const char* name, ColumnType type, std::uint16_t length = 0) {
    Column c;
    c.name = name;
    c.type = type;
    c.length = length;
    return c;
}

// Gathers everything about one table while it is built. The layout is filled first, def is derived
// from it, and PlaceRows fills dataPages and pagesWithRoom for that table's usage maps.
struct Plan {
    std::string name;
    NewTableDef layout;
    TableDef def;
    std::vector<std::vector<Value>> rows;
    std::uint32_t tdefPage = 0;
    std::vector<std::uint32_t> dataPages;
    std::vector<std::uint32_t> pagesWithRoom;
};

// Returns each system table's columns by name. Any name other than the first three gets
// MSysRelationships' columns.
std::vector<Column> SystemColumns(const std::string& table) {
    using T = ColumnType;
    if (table == "MSysObjects")
        return {Col("Id", T::Long),
                Col("ParentId", T::Long),
                Col("Name", T::Text),
                Col("Type", T::Integer),
                Col("DateCreate", T::DateTime),
                Col("DateUpdate", T::DateTime),
                Col("Owner", T::Binary),
                Col("Flags", T::Long),
                Col("Database", T::Memo),
                Col("Connect", T::Memo),
                Col("ForeignName", T::Text),
                Col("RmtInfoShort", T::Binary),
                Col("RmtInfoLong", T::OLE),
                Col("Lv", T::OLE),
                Col("LvProp", T::OLE),
                Col("LvModule", T::OLE),
                Col("LvExtra", T::OLE)};
    if (table == "MSysACEs")
        return {Col("ObjectId", T::Long), Col("SID", T::Binary), Col("ACM", T::Long),
                Col("FInheritable", T::Boolean)};
    if (table == "MSysQueries")
        return {Col("ObjectId", T::Long), Col("Attribute", T::Byte), Col("Order", T::Binary),
                Col("Name1", T::Text),    Col("Name2", T::Text),     Col("Expression", T::Memo),
                Col("Flag", T::Integer),  Col("LvExtra", T::Long)};
    return {Col("szRelationship", T::Text),
            Col("grbit", T::Long),
            Col("ccolumn", T::Long),
            Col("icolumn", T::Long),
            Col("szObject", T::Text),
            Col("szColumn", T::Text),
            Col("szReferencedObject", T::Text),
            Col("szReferencedColumn", T::Text)};
}

// Converts whole seconds since the clock's epoch to days plus 25569. For example, s = 43200 gives
// 25569.5.
double NowAsJetDate() {
    using namespace std::chrono;
    const auto s = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    return 25569.0 + static_cast<double>(s) / 86400.0;
}

// Sets only the first eight of the 17 MSysObjects columns; the remaining values stay
// default-constructed.
std::vector<Value> CatalogRow(std::int64_t id, std::int64_t parent, const std::string& name,
                              std::int64_t type, std::int64_t flags, double now,
                              const std::vector<std::uint8_t>& owner) {
    std::vector<Value> v(17);
    v[0] = id;
    v[1] = parent;
    v[2] = Utf8ToUtf16OrReplace(name);
    v[3] = type;
    v[4] = now;
    v[5] = now;
    v[6] = owner;
    v[7] = flags;
    return v;
}

std::vector<Value> Ace(std::int64_t object, const std::vector<std::uint8_t>& sid, std::int64_t acm,
                       bool inheritable) {
    return {object, sid, acm, inheritable};
}

// Throws before any page is built. The system names are seeded so that a user table cannot take
// one, and names compare case-insensitively, so "msysobjects" is refused.
void CheckTables(const std::vector<NewTable>& tables) {
    std::set<std::string> names{"MSYSOBJECTS", "MSYSACES", "MSYSQUERIES", "MSYSRELATIONSHIPS"};
    for (const auto& t : tables) {
        if (t.name.empty() || t.name.size() > 64 || t.columns.empty() || t.columns.size() > 255)
            throw JetError("A table needs a name of at most 64 characters and 1 to 255 fields.");
        if (!names.insert(Upper(t.name)).second)
            throw JetError("Table '" + t.name + "' already exists.");
        std::set<std::string> fields;
        for (const auto& c : t.columns) {
            if (c.name.empty() || c.name.size() > 64 || !fields.insert(Upper(c.name)).second)
                throw JetError("Field '" + c.name + "' of table '" + t.name +
                               "' needs a unique name of at most 64 characters.");
            // Only Text and Binary fields have a length bound, of 510.
            if ((c.type == ColumnType::Text || c.type == ColumnType::Binary) && c.length > 510)
                throw JetError("Size of field '" + c.name + "' is too long.");
        }
        // Every user row must have exactly one value per column, which PlaceRows relies on when
        // pairing values with columns.
        for (const auto& row : t.rows)
            if (row.size() != t.columns.size())
                throw JetError("A row of table '" + t.name + "' does not have " +
                               std::to_string(t.columns.size()) + " values.");
    }
}

// Packs the encoded rows onto consecutive new pages from `next`.
void PlaceRows(Plan& plan, std::uint32_t& next, std::map<std::uint32_t, Bytes>& pages) {
    // Rows are added to the page one at a time, and the page is repacked after each. When packing
    // fails, the row is taken back, the page is written out, and the row starts a fresh page.
    PageRows page = NewDataPage(plan.tdefPage);
    const auto flush = [&] {
        if (page.rows.empty())
            return;
        auto packed = PackPage(page);
        // A page with more than 64 bytes free is also listed as having room. Each flushed page
        // takes the current next and advances it.
        if (FreeSpace(*packed) > 64)
            plan.pagesWithRoom.push_back(next);
        plan.dataPages.push_back(next);
        pages[next++] = std::move(*packed);
        page = NewDataPage(plan.tdefPage);
    };
    for (const auto& values : plan.rows) {
        std::vector<Cell> cells;
        for (std::size_t i = 0; i < values.size(); ++i)
            cells.push_back(ValueCell(plan.def.columns[i], values[i]));
        Bytes row = EncodeCells(cells, plan.def);
        page.rows.push_back({0, row});
        if (!PackPage(page)) {
            page.rows.pop_back();
            flush();
            page.rows.push_back({0, std::move(row)});
        }
    }
    flush();
}

// Runs in this order: check, plan the tables, allocate map records, generate catalog and
// permission rows, place all rows, fill maps and definitions, then write the header and pages.
void Build(PageFile& file, const std::vector<NewTable>& tables, std::uint32_t key) {
    CheckTables(tables);
    const double now = NowAsJetDate();
    const char* systemNames[] = {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"};

    std::vector<Plan> plans;
    // The four system tables take the fixed definition pages 2 to 5. User tables take theirs from
    // page 7 in order, so no data page lies between two definitions.
    for (int i = 0; i < 4; ++i) {
        Plan p;
        p.name = systemNames[i];
        p.layout.system = true;
        p.layout.columns = SystemColumns(p.name);
        AssignLayout(p.layout.columns, true);
        p.tdefPage = kFirstSystemTdef + i;
        plans.push_back(std::move(p));
    }
    std::uint32_t next = kMapPage + 1;
    for (const auto& t : tables) {
        Plan p;
        p.name = t.name;
        p.layout.columns = t.columns;
        AssignLayout(p.layout.columns, false);
        p.rows = t.rows;
        p.tdefPage = next++;
        plans.push_back(std::move(p));
    }

    // Usage maps, all on one page: each table's pages and pages with room, then per long-value
    // column the same pair for its long-value pages (none yet).
    std::vector<Bytes> mapRows;
    // A record's pointer is page 6 with its index as the row number. The index is read after the
    // push, so the first record is row 0.
    const auto mapRow = [&](Bytes rec) {
        mapRows.push_back(std::move(rec));
        return DataPointer(kMapPage, static_cast<std::uint8_t>(mapRows.size() - 1));
    };
    for (auto& p : plans) {
        // These are placeholders, because the table maps need the page numbers that PlaceRows
        // picks later. They are replaced at the same index.
        p.layout.usedPagesPointer = mapRow({});
        p.layout.freePagesPointer = mapRow({});
    }
    for (auto& p : plans)
        for (const auto& c : p.layout.columns)
            if (c.type == ColumnType::Memo || c.type == ColumnType::OLE) {
                // Long-value maps stay empty, since a new database has no long-value pages.
                const auto used = mapRow(InlineMap(0, {}, kMapBytes));
                const auto free = mapRow(InlineMap(0, {}, kMapBytes));
                p.layout.longValueMaps.push_back({c.number, used, free});
            }
    // Each table needs two records, plus two per Memo or OLE column. The system tables alone use
    // 24 (16 for MSysObjects), which leaves room for 13 user tables without such columns.
    if (mapRows.size() > 50)
        throw JetError("Too many tables for a new database.");

    // The catalog and its permissions, as Jet writes them for a new database.
    auto& objects = plans[0].rows;
    auto& aces = plans[1].rows;
    // The three root containers and MSysDb come first, then one catalog row per table.
    objects.push_back(
        CatalogRow(kTablesId, kRootId, "Tables", kTypeContainer, kSystemObject, now, kEngineSid));
    objects.push_back(CatalogRow(kDatabasesId, kRootId, "Databases", kTypeContainer, kSystemObject,
                                 now, kEngineSid));
    objects.push_back(CatalogRow(kRelationshipsId, kRootId, "Relationships", kTypeContainer,
                                 kSystemObject, now, kEngineSid));
    objects.push_back(CatalogRow(kMSysDbId, kDatabasesId, "MSysDb", kTypeDatabase, kSystemObject,
                                 now, kAdminSid));
    // A table's object id is its definition page number. System tables are flagged and owned by
    // kEngineSid, and user tables by kAdminSid.
    for (const auto& p : plans)
        objects.push_back(CatalogRow(p.tdefPage, kTablesId, p.name, kObjectTable,
                                     p.layout.system ? kSystemObject : 0, now,
                                     p.layout.system ? kEngineSid : kAdminSid));
    // Each system table gets an admin entry, and all but MSysACEs (i == 1) also get a users entry.
    // MSysRelationships (i == 3) gets its own admin mask.
    for (int i = 0; i < 4; ++i) {
        aces.push_back(Ace(plans[i].tdefPage, kAdminSid, i == 3 ? 917504 : 393216, false));
        if (i != 1)
            aces.push_back(Ace(plans[i].tdefPage, kUsersSid, 20, false));
    }
    // These are fixed entries on the containers and MSysDb. On Relationships, only the creator and
    // users entries are marked inheritable.
    aces.push_back(Ace(kTablesId, kCreatorSid, 983294, true));
    aces.push_back(Ace(kTablesId, kAdminSid, 1048319, true));
    aces.push_back(Ace(kTablesId, kUsersSid, 1048319, true));
    aces.push_back(Ace(kRelationshipsId, kCreatorSid, 983294, true));
    aces.push_back(Ace(kRelationshipsId, kAdminSid, 393217, false));
    aces.push_back(Ace(kRelationshipsId, kUsersSid, 1048575, true));
    aces.push_back(Ace(kDatabasesId, kAdminSid, 393216, false));
    aces.push_back(Ace(kMSysDbId, kAdminSid, 393230, false));
    aces.push_back(Ace(kMSysDbId, kUsersSid, 14, false));
    // Each user table gets admin and users entries with the same mask, neither of them
    // inheritable.
    for (std::size_t i = 4; i < plans.size(); ++i) {
        aces.push_back(Ace(plans[i].tdefPage, kAdminSid, 1048319, false));
        aces.push_back(Ace(plans[i].tdefPage, kUsersSid, 1048319, false));
    }

    std::map<std::uint32_t, Bytes> pages;
    // By now the catalog and permission rows are complete, so they are packed with everything
    // else. rowCount must be set before ToTableDef, and all tables' data pages run on
    // consecutively from next.
    for (auto& p : plans) {
        p.layout.rowCount = static_cast<std::uint32_t>(p.rows.size());
        p.def = ToTableDef(p.layout, p.name, p.tdefPage);
        PlaceRows(p, next, pages);
    }
    // The file must fit within the 512 pages that one inline map covers. For example, next = 513
    // is refused.
    if (next > kMapBytes * 8)
        throw JetError("The new database would be too large.");
    // With page numbers known, the placeholder records are replaced, and each definition is
    // encoded with the pointers assigned earlier.
    for (auto& p : plans) {
        mapRows[PointerRow(p.layout.usedPagesPointer)] = InlineMap(0, p.dataPages, kMapBytes);
        mapRows[PointerRow(p.layout.freePagesPointer)] = InlineMap(0, p.pagesWithRoom, kMapBytes);
        pages[p.tdefPage] = EncodeTableDef(p.layout);
    }
    PageRows maps = NewDataPage(0);
    for (auto& r : mapRows)
        maps.rows.push_back({0, std::move(r)});
    pages[kMapPage] = *PackPage(maps);

    // The database's own map: a set bit is a page not yet in use.
    std::vector<std::uint32_t> unused;
    // The pages from next up to 511 are marked unused. For example, next = 9 gives 503 entries.
    for (std::uint32_t p = next; p < kMapBytes * 8; ++p)
        unused.push_back(p);
    PageRows global = NewDataPage(1);
    global.rows.push_back({0, InlineMap(0, unused, kMapBytes)});
    global.rows.push_back({0, InlineMap(0, {}, kMapBytes)});
    pages[kGlobalMapPage] = *PackPage(global);

    // The header is written raw at offset 0, and the key is given to the file before any page goes
    // through Write.
    Header h;
    h.databaseKey = key;
    h.created = now;
    file.WriteRaw(0, BuildHeaderPage(h));
    file.SetDatabaseKey(key);
    // Pages 1 to next-1 are written in order. Any number without a built page is written as zeros.
    for (std::uint32_t p = 1; p < next; ++p) {
        auto it = pages.find(p);
        file.Write(p, it != pages.end() ? it->second : Bytes(kPageSize, 0));
    }
    file.Sync();
}

// Turns failures to create the temporary file into JetErrors: a missing location becomes NotFound,
// and anything else becomes CannotOpen with the original text kept.
std::pair<std::unique_ptr<os::File>, std::string> CreateBeside(os::FileSystem& fs,
                                                               const std::string& target) {
    try {
        return fs.CreateBeside(target);
    } catch (const os::FileError& e) {
        if (e.Problem() == os::FileProblem::NotFound)
            throw JetError(msg::NotFound(target));
        throw JetError(msg::CannotOpen(target), e.what());
    }
}

// It runs while another error is already propagating, so it must not throw.
void RemoveQuietly(os::FileSystem& fs, const std::string& path) noexcept {
    try {
        fs.Remove(path);
    } catch (...) {
        // Only a file of our own making, under a name nobody uses, stays behind.
    }
}

} // namespace

void CreateDatabaseFile(const std::string& path, const std::vector<NewTable>& tables,
                        std::uint32_t key, os::FileSystem& fs, const WarningHandler& warn) {
    const std::string target = fs.Absolute(path);
    // Any existing path of any kind is refused before anything is written.
    if (fs.Kind(target) != os::PathKind::Missing)
        throw JetError(msg::FileExists(target));
    // Built under a name of its own, so that an interruption never leaves a partial file under
    // the name, where the next create would find it "already existing".
    auto created = CreateBeside(fs, target);
    const std::string temporary = created.second;
    try {
        {
            // The inner scope ends the PageFile before the rename, after Build has synced it.
            PageFile file(std::move(created.first), temporary, fs);
            Build(file, tables, key);
        }
        try {
            // RenameNoReplace keeps a file that appeared under the target meanwhile and reports it
            // as existing.
            fs.RenameNoReplace(temporary, target);
        } catch (const os::FileError& e) {
            if (e.Problem() == os::FileProblem::AlreadyExists) // made meanwhile by another
                throw JetError(msg::FileExists(target));
            throw;
        }
    } catch (const os::FileError& e) {
        // FileErrors are converted to JetErrors and other exceptions pass on unchanged. Both
        // remove the temporary file first.
        RemoveQuietly(fs, temporary);
        throw AsJetError(e);
    } catch (...) {
        RemoveQuietly(fs, temporary);
        throw;
    }
    // A failed folder sync only warns, because the complete file is already under its name.
    try {
        fs.SyncFolderOf(target);
    } catch (const os::FileError& e) {
        Warn(warn, "The database was created, but its folder could not be synced (" +
                       std::string(e.what()) + "); a power loss now could lose it.");
    }
}

void CreateDatabase(const std::string& path, const std::vector<NewTable>& tables,
                    os::FileSystem& fs, const WarningHandler& warn) {
    // A plain create uses database key 0.
    CreateDatabaseFile(path, tables, 0, fs, warn);
}

} // namespace vorlek::jet
