#include "Creator.h"

#include "Catalog.h"
#include "DataPage.h"
#include "Database.h"
#include "FileErrors.h"
#include "Header.h"
#include "Messages.h"
#include "NewCatalog.h"
#include "PageFile.h"
#include "PageLayout.h"
#include "RowCodec.h"
#include "TableDefWriter.h"
#include "Text.h"
#include "UsageMap.h"
#include "Warnings.h"

#include <chrono>
#include <iterator>
#include <map>
#include <set>

namespace vorlek::jet {

namespace {

// Where a new database keeps what every file has: the system tables' definitions from the
// catalog's page on, then one page for all usage maps, then the user tables' definitions.
constexpr std::uint32_t kMapPage = catalog::kTdefPage + std::size(kSystemTables);
constexpr std::size_t kMapBytes = usagemap::kAccessBitmapBytes;
constexpr std::size_t kMaxMapRows = 50; // what the one map page holds
constexpr std::size_t kNameLimit = 64;  // characters of a table's or a field's name
constexpr std::size_t kMaxFields = 255;
constexpr std::size_t kRoomWorthNoting = 64; // free bytes that put a page in the map of room

using Pages = std::map<std::uint32_t, Bytes>;

// One table of the new file, from its definition to the pages it fills.
struct Plan {
    std::string name;
    NewTableDef layout;
    TableDef def;
    std::vector<std::vector<Value>> rows;
    std::uint32_t tdefPage = 0;
    std::vector<std::uint32_t> dataPages;
    std::vector<std::uint32_t> pagesWithRoom;
};

double NowAsJetDate() {
    using namespace std::chrono;
    constexpr double kUnixEpoch = 25569.0; // 1970-01-01 in days from 1899-12-30
    constexpr double kSecondsPerDay = 86400.0;
    const auto s = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    return kUnixEpoch + static_cast<double>(s) / kSecondsPerDay;
}

void CheckTables(const std::vector<NewTable>& tables) {
    std::set<std::string> names;
    for (const char* system : kSystemTables)
        names.insert(UpperName(system));
    for (const auto& t : tables) {
        if (t.name.empty() || t.name.size() > kNameLimit || t.columns.empty() ||
            t.columns.size() > kMaxFields)
            throw JetError(msg::kTableShape);
        if (!names.insert(UpperName(t.name)).second)
            throw JetError(msg::TableExists(t.name));
        std::set<std::string> fields;
        for (const auto& c : t.columns) {
            if (c.name.empty() || c.name.size() > kNameLimit ||
                !fields.insert(UpperName(c.name)).second)
                throw JetError(msg::FieldName(c.name, t.name));
            if ((c.type == ColumnType::Text || c.type == ColumnType::Binary) &&
                c.length > column::kMaxTextLength)
                throw JetError(msg::FieldTooLong(c.name));
        }
        for (const auto& row : t.rows)
            if (row.size() != t.columns.size())
                throw JetError(msg::RowValues(t.name, t.columns.size()));
    }
}

// The system tables on the pages from the catalog's on, then the user tables from `next`.
std::vector<Plan> PlanTables(const std::vector<NewTable>& tables, std::uint32_t& next) {
    std::vector<Plan> plans;
    std::uint32_t systemPage = catalog::kTdefPage;
    for (const char* name : kSystemTables) {
        Plan p;
        p.name = name;
        p.layout.system = true;
        p.layout.columns = SystemTableColumns(p.name);
        AssignLayout(p.layout.columns, true);
        p.tdefPage = systemPage++;
        plans.push_back(std::move(p));
    }
    for (const auto& t : tables) {
        Plan p;
        p.name = t.name;
        p.layout.columns = t.columns;
        AssignLayout(p.layout.columns, false);
        p.rows = t.rows;
        p.tdefPage = next++;
        plans.push_back(std::move(p));
    }
    return plans;
}

// Gives every map a row on the map page: each table's pages and pages with room, then per
// long-value column the same pair for its long-value pages (none yet, so their rows are final).
std::vector<Bytes> AssignMapRows(std::vector<Plan>& plans) {
    std::vector<Bytes> mapRows;
    const auto mapRow = [&](Bytes rec) {
        mapRows.push_back(std::move(rec));
        return DataPointer(kMapPage, static_cast<std::uint8_t>(mapRows.size() - 1));
    };
    for (auto& p : plans) {
        p.layout.usedPagesPointer = mapRow({});
        p.layout.freePagesPointer = mapRow({});
    }
    for (auto& p : plans)
        for (const auto& c : p.layout.columns)
            if (c.type == ColumnType::Memo || c.type == ColumnType::OLE) {
                const auto used = mapRow(UsageMap::NewInline(0, kMapBytes).Record());
                const auto free = mapRow(UsageMap::NewInline(0, kMapBytes).Record());
                p.layout.longValueMaps.push_back({c.number, used, free});
            }
    if (mapRows.size() > kMaxMapRows)
        throw JetError(msg::kTooManyTables);
    return mapRows;
}

std::vector<CatalogTable> CatalogTables(const std::vector<Plan>& plans) {
    std::vector<CatalogTable> tables;
    for (const auto& p : plans)
        tables.push_back({p.name, p.tdefPage, p.layout.system});
    return tables;
}

// Packs the encoded rows onto consecutive new pages from `next`.
void PlaceRows(Plan& plan, std::uint32_t& next, Pages& pages) {
    PageRows page = NewDataPage(plan.tdefPage);
    const auto flush = [&] {
        if (page.rows.empty())
            return;
        auto packed = PackPage(page);
        if (FreeSpace(*packed) > kRoomWorthNoting)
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

// The record of a map of `marked`: inline, as Access writes it, while the pages lie in its
// range; else a reference map, whose map pages are added from `next`.
Bytes MapRecord(const std::vector<std::uint32_t>& marked, std::uint32_t& next, Pages& pages) {
    UsageMap inlineMap = UsageMap::NewInline(0, kMapBytes);
    bool fits = true;
    for (std::uint32_t p : marked)
        fits = fits && inlineMap.SetPage(p, true);
    if (fits)
        return inlineMap.Record();
    std::vector<std::uint32_t> mapPages(usagemap::kAccessMapPageEntries, 0);
    for (std::uint32_t p : marked) {
        const std::size_t k = p / usagemap::kBitsPerMapPage;
        if (k >= mapPages.size())
            throw JetError(msg::kDatabaseTooLarge);
        if (mapPages[k] == 0)
            mapPages[k] = next++;
    }
    UsageMap reference = UsageMap::NewReference(mapPages);
    for (std::uint32_t p : marked)
        reference.SetPage(p, true);
    for (PageImage& image : reference.Images())
        pages[image.page] = std::move(image.bytes);
    return reference.Record();
}

// The page of all maps, and each table's definition, which points into it.
void WriteMapsAndDefinitions(std::vector<Plan>& plans, std::vector<Bytes> mapRows,
                             std::uint32_t& next, Pages& pages) {
    for (auto& p : plans) {
        mapRows[PointerRow(p.layout.usedPagesPointer)] = MapRecord(p.dataPages, next, pages);
        mapRows[PointerRow(p.layout.freePagesPointer)] = MapRecord(p.pagesWithRoom, next, pages);
        pages[p.tdefPage] = EncodeTableDef(p.layout);
    }
    PageRows maps = NewDataPage(0);
    for (auto& r : mapRows)
        maps.rows.push_back({0, std::move(r)});
    pages[kMapPage] = *PackPage(maps);
}

// The database's own map: a set bit is a page not yet in use, pages from `end` on; then an
// empty map beside it, as Access keeps one.
Bytes GlobalMapPage(std::uint32_t end) {
    UsageMap unused = UsageMap::NewInline(0, kMapBytes);
    for (std::uint32_t p = end; p < kMapBytes * 8; ++p)
        unused.SetPage(p, true);
    PageRows global = NewDataPage(kGlobalMapPage); // Access names the page itself as owner
    global.rows.push_back({0, unused.Record()});
    global.rows.push_back({0, UsageMap::NewInline(0, kMapBytes).Record()});
    return *PackPage(global);
}

void WritePages(PageFile& file, std::uint32_t key, double now, const Pages& pages,
                std::uint32_t end) {
    Header h;
    h.databaseKey = key;
    h.created = now;
    file.WriteRaw(0, BuildHeaderPage(h));
    file.SetDatabaseKey(key);
    for (std::uint32_t p = 1; p < end; ++p) {
        auto it = pages.find(p);
        file.Write(p, it != pages.end() ? it->second : Bytes(kPageSize, 0));
    }
    file.Sync();
}

void Build(PageFile& file, const std::vector<NewTable>& tables, std::uint32_t key) {
    CheckTables(tables);
    const double now = NowAsJetDate();
    std::uint32_t next = kMapPage + 1;
    std::vector<Plan> plans = PlanTables(tables, next);
    std::vector<Bytes> mapRows = AssignMapRows(plans);
    plans[0].rows = CatalogRows(CatalogTables(plans), now);
    plans[1].rows = PermissionRows(CatalogTables(plans));

    Pages pages;
    for (auto& p : plans) {
        p.layout.rowCount = static_cast<std::uint32_t>(p.rows.size());
        p.def = ToTableDef(p.layout, p.name, p.tdefPage);
        PlaceRows(p, next, pages);
    }
    WriteMapsAndDefinitions(plans, std::move(mapRows), next, pages);
    pages[kGlobalMapPage] = GlobalMapPage(next);
    WritePages(file, key, now, pages, next);
}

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
    if (fs.Kind(target) != os::PathKind::Missing)
        throw JetError(msg::FileExists(target));
    // Built under a name of its own, so that an interruption never leaves a partial file under
    // the name, where the next create would find it "already existing".
    auto created = CreateBeside(fs, target);
    const std::string temporary = created.second;
    try {
        {
            PageFile file(std::move(created.first), temporary, fs);
            Build(file, tables, key);
        }
        try {
            fs.RenameNoReplace(temporary, target);
        } catch (const os::FileError& e) {
            if (e.Problem() == os::FileProblem::AlreadyExists) // made meanwhile by another
                throw JetError(msg::FileExists(target));
            throw;
        }
    } catch (const os::FileError& e) {
        RemoveQuietly(fs, temporary);
        throw AsJetError(e);
    } catch (...) {
        RemoveQuietly(fs, temporary);
        throw;
    }
    try {
        fs.SyncFolderOf(target);
    } catch (const os::FileError& e) {
        Warn(warn, msg::FolderNotSynced(e.what()));
    }
}

void CreateDatabase(const std::string& path, const std::vector<NewTable>& tables,
                    os::FileSystem& fs, const WarningHandler& warn) {
    CreateDatabaseFile(path, tables, 0, fs, warn);
}

} // namespace vorlek::jet
