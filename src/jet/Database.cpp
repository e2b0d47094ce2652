/*
 * Opens a Jet file and serves reads and updates of its rows. Open reads the header and the catalog
 * once, and Table reads each table definition the first time it is asked for, caching it in the
 * catalog. Every read runs under a ReadLock, and every update stages all its changes into one
 * PageTransaction under a WriteLock before committing. Each of these runs inside Guard, which
 * turns damage found in the file into Jet's unrecognized-format error.
 */
#include "Database.h"

#include "Catalog.h"
#include "FileLock.h"
#include "Header.h"
#include "Journal.h"
#include "Messages.h"
#include "PageFile.h"
#include "PageTransaction.h"
#include "TableDefReader.h"
#include "TableScan.h"
#include "Text.h"
#include "Warnings.h"
#include "Writer.h"

#include <exception>

namespace vorlek::jet {

namespace {

// Damage found while decoding becomes Jet's message for a file it does not recognise, with
// where it was found beside it.
template <typename F> auto Guard(const PageFile& file, F&& f) -> decltype(f()) {
    // Only these three kinds are translated. JetError, and anything else f throws, passes through
    // unchanged. The return type follows f.
    try {
        return f();
    } catch (const FormatError& e) {
        throw JetError(msg::Unrecognized(file.Path()), e.Detail());
    } catch (const std::out_of_range& e) {
        // A size or an index from the file that escaped its check; the check belongs beside it.
        throw JetError(msg::Unrecognized(file.Path()), std::string("unchecked: ") + e.what());
    } catch (const std::length_error& e) {
        throw JetError(msg::Unrecognized(file.Path()), std::string("unchecked: ") + e.what());
    }
}

} // namespace

Database::Database() = default;
Database::~Database() = default;

// The rest of the class relies on the state Open sets up: file_ and catalog_ are only set here.
std::unique_ptr<Database> Database::Open(const std::string& path, os::FileSystem& fs,
                                         WarningHandler warn, bool readOnly) {
    // Plain new, because the constructor is private and std::make_unique could not reach it.
    std::unique_ptr<Database> db(new Database());
    db->warn_ = std::move(warn);
    db->file_ = std::make_unique<PageFile>(path, fs, readOnly);
    PageFile& file = *db->file_;
    Guard(file, [&] {
        const ReadLock lock(file, db->warn_);
        const Header h = ParseHeader(file.ReadHead(), file.Size(), file.Path());
        // The key from the header is handed to the file before ReadCatalog, so the catalog pages
        // are read with it.
        file.SetDatabaseKey(h.databaseKey);
        db->catalog_ = std::make_unique<Catalog>(ReadCatalog(file));
        return 0;
    });
    return db;
}

bool Database::ReadOnly() const {
    // Either of these alone makes the file read-only, since the journal must be created in the
    // file's folder.
    if (file_->ReadOnly() || !file_->FileSystem().FolderOfIsWritable(file_->Path()))
        return true;
    // A journal of another database (or what is no journal) in its journal's place refuses
    // every write until it is moved away.
    if (!JournalPresent(*file_))
        return false;
    try {
        // FindJournal may throw. Its failure is left for the next update to report, not this
        // query.
        const auto kind = FindJournal(*file_).kind;
        return kind == FoundJournal::kForeign || kind == FoundJournal::kNotAFile;
    } catch (const std::exception&) {
        return false; // the write that follows says what is wrong
    }
}

std::vector<std::string> Database::UserTables() const {
    std::vector<std::string> names;
    for (const auto& e : catalog_->entries)
        if (e.type == catalog::kTypeTable &&
            (static_cast<std::uint32_t>(e.flags) & catalog::kSystemFlags) == 0)
            names.push_back(e.name);
    return names;
}

const TableDef& Database::Table(std::string_view name) const {
    // Names match without regard to case. "Orders" and "ORDERS" share one cache key.
    const std::string key = UpperName(name);
    if (auto it = catalog_->tables.find(key); it != catalog_->tables.end())
        return *it->second;
    // On a cache miss, the first catalog table entry whose upper-cased name matches is read. Its
    // definition page is the entry id masked with kIdPageMask.
    for (const auto& e : catalog_->entries) {
        if (e.type != catalog::kTypeTable || UpperName(e.name) != key)
            continue;
        const auto page = static_cast<std::uint32_t>(e.id) & catalog::kIdPageMask;
        auto def = Guard(*file_, [&] {
            const ReadLock lock(*file_, warn_);
            return std::make_unique<TableDef>(ReadTableDef(*file_, page, e.name));
        });
        // Cached although Table is const: catalog_ is a pointer, so the map it points to may
        // change. The reference stays valid because the map holds each definition through a
        // unique_ptr.
        return *catalog_->tables.emplace(key, std::move(def)).first->second;
    }
    throw JetError(msg::NoTable(std::string(name)));
}

std::vector<Row> Database::ReadRows(const TableDef& table) const {
    return Guard(*file_, [&] {
        const ReadLock lock(*file_, warn_);
        return jet::ScanRows(*file_, table);
    });
}

std::vector<std::vector<Row>> Database::ReadTables(std::span<const TableDef* const> tables) const {
    // One lock around all the scans, so no writer can commit between two of the tables.
    return Guard(*file_, [&] {
        const ReadLock lock(*file_, warn_);
        std::vector<std::vector<Row>> rows;
        for (const TableDef* table : tables)
            rows.push_back(jet::ScanRows(*file_, *table));
        return rows;
    });
}

// Stopped hides take's exception from Guard. Otherwise, a std::out_of_range thrown by the caller
// would be reported as a damaged file. Stopped matches none of Guard's handlers, so it leaves the
// lock's scope and is swapped back for the original exception.
void Database::ScanRows(const TableDef& table, const RowPageSink& take) const {
    // What `take` throws is its own: it leaves as thrown, never taken for damage of the file.
    struct Stopped {};
    std::exception_ptr thrown;
    try {
        Guard(*file_, [&] {
            const ReadLock lock(*file_, warn_);
            jet::ScanRows(*file_, table, [&](std::span<Row> rows) {
                try {
                    take(rows);
                } catch (...) {
                    thrown = std::current_exception();
                    throw Stopped{};
                }
            });
            return 0;
        });
    } catch (const Stopped&) {
        std::rethrow_exception(thrown);
    }
}

void Database::UpdateRows(const std::vector<RowChange>& changes) {
    // An empty list returns before any check or lock, even on a read-only file.
    if (changes.empty())
        return;
    // Every change is checked before the lock is taken, so a single null table refuses the whole
    // list.
    for (const RowChange& c : changes)
        if (!c.table)
            throw JetError(msg::kChangeWithoutTable);
    // (A journal of another database lying beside the file is refused under the write lock.)
    if (file_->ReadOnly() || !file_->FileSystem().FolderOfIsWritable(file_->Path()))
        throw JetError(msg::kReadOnly, file_->ReadOnly()
                                           ? "the file '" + file_->Path() + "' cannot be written"
                                           : "the folder of '" + file_->Path() +
                                                 "' cannot be written (its journal goes there)");
    Guard(*file_, [&] {
        const WriteLock lock(*file_, warn_);
        PageTransaction tx(*file_);
        // All changes are staged before Commit. A throw from any of them means Commit is never
        // reached.
        for (const RowChange& c : changes)
            StageRowUpdate(tx, *c.table, c.before, c.after);
        tx.Commit(beforeFirstWrite_, warn_);
        return 0;
    });
}

void Database::UpdateRow(const TableDef& table, const Row& before,
                         const std::vector<Value>& after) {
    UpdateRows({RowChange{&table, before, after}});
}

} // namespace vorlek::jet
