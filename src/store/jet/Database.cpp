/*
 * Opens a Jet 4 file and then serves its table list, table definitions, row scans and row updates.
 * Each step that decodes pages runs inside Guard, so format damage reaches the caller as the
 * unrecognised-database message. Open reads page 0 and the catalog under a read lock. Table
 * definitions are read only when first asked for and are then kept in the catalog's table map
 * under the upper-cased name. Updates take a write lock, stage every change in one page
 * transaction and commit it once.
 */
#include "Database.h"

#include "Catalog.h"
#include "FileLock.h"
#include "Header.h"
#include "Messages.h"
#include "PageFile.h"
#include "PageTransaction.h"
#include "TableDefReader.h"
#include "TableScan.h"
#include "Warnings.h"
#include "Writer.h"

#include <cctype>

namespace vorlek::jet {

namespace {

std::string Upper(std::string_view s) {
    std::string u(s);
    // The cast to unsigned char keeps std::toupper defined for bytes above 0x7F; folding is per
    // byte.
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Damage found while decoding becomes Jet's message for a file it does not recognise.
template <typename F> auto Guard(const PageFile& file, F&& f) -> decltype(f()) {
    // A JetError thrown inside f is not caught here and reaches the caller unchanged.
    try {
        return f();
    } catch (const FormatError& e) {
        throw JetError(msg::Unrecognized(file.Path()), e.detail);
    } catch (const std::out_of_range&) {
        // These two carry no detail, so the message names only the file.
        throw JetError(msg::Unrecognized(file.Path()));
    } catch (const std::length_error&) {
        throw JetError(msg::Unrecognized(file.Path()));
    }
}

} // namespace

Database::Database() = default;
Database::~Database() = default;

std::unique_ptr<Database> Database::Open(const std::string& path, os::FileSystem& fs,
                                         WarningHandler warn) {
    std::unique_ptr<Database> db(new Database());
    db->warn_ = std::move(warn);
    db->file_ = std::make_unique<PageFile>(path, fs);
    PageFile& file = *db->file_;
    // The lambda returns 0 only to give Guard a value type; the result is dropped.
    Guard(file, [&] {
        const ReadLock lock(file, db->warn_);
        Bytes page0;
        // A page 0 that cannot be read at all is reported without a detail, unlike the header
        // checks that follow.
        try {
            page0 = file.ReadRaw(0);
        } catch (const FormatError&) {
            throw JetError(msg::Unrecognized(file.Path()));
        }
        const Header h = ParseHeader(page0, file.Size(), file.Path());
        // Set before ReadCatalog, so the catalog's page reads go through a file that already holds
        // the key.
        file.SetDatabaseKey(h.databaseKey);
        db->catalog_ = std::make_unique<Catalog>(ReadCatalog(file));
        return 0;
    });
    return db;
}

bool Database::ReadOnly() const {
    // The folder counts as well as the file, because a write puts its journal beside the database.
    return file_->ReadOnly() || !file_->FileSystem().FolderOfIsWritable(file_->Path());
}

std::vector<std::string> Database::UserTables() const {
    std::vector<std::string> names;
    // Keeps only table entries with none of the system flag bits set, in catalog order.
    for (const auto& e : catalog_->entries)
        if (e.type == kObjectTable && (static_cast<std::uint32_t>(e.flags) & kSystemFlags) == 0)
            names.push_back(e.name);
    return names;
}

const TableDef& Database::Table(std::string_view name) const {
    // Names match without regard to case: "Orders" and "ORDERS" share one cache key.
    const std::string key = Upper(name);
    if (auto it = catalog_->tables.find(key); it != catalog_->tables.end())
        return *it->second;
    for (const auto& e : catalog_->entries) {
        if (e.type != kObjectTable || Upper(e.name) != key)
            continue;
        // The definition page is the low 24 bits of the id, so id 0x0100002A gives page 42.
        const auto page = static_cast<std::uint32_t>(e.id) & 0xFFFFFF;
        auto def = Guard(*file_, [&] {
            const ReadLock lock(*file_, warn_);
            return std::make_unique<TableDef>(ReadTableDef(*file_, page, e.name));
        });
        // The map owns the definition through a unique_ptr, so the returned reference stays valid
        // after later insertions.
        return *catalog_->tables.emplace(key, std::move(def)).first->second;
    }
    // Names the table as the caller spelled it, not the folded key.
    throw JetError(msg::NoTable(std::string(name)));
}

std::vector<Row> Database::ReadRows(const TableDef& table) const {
    return Guard(*file_, [&] {
        const ReadLock lock(*file_, warn_);
        return ScanRows(*file_, table);
    });
}

void Database::UpdateRows(const std::vector<RowChange>& changes) {
    // An empty batch returns before the read-only check, so it never fails.
    if (changes.empty())
        return;
    // Every change is checked before any lock is taken, so a bad entry leaves the file untouched.
    for (const RowChange& c : changes)
        if (!c.table)
            throw JetError("A row change names no table.");
    if (ReadOnly())
        throw JetError(msg::kReadOnly, file_->ReadOnly()
                                           ? "the file '" + file_->Path() + "' cannot be written"
                                           : "the folder of '" + file_->Path() +
                                                 "' cannot be written (its journal goes there)");
    Guard(*file_, [&] {
        const WriteLock lock(*file_, warn_);
        PageTransaction tx(*file_);
        // Changes are staged in order; nothing reaches the file before the single Commit.
        for (const RowChange& c : changes)
            StageRowUpdate(tx, *c.table, c.before, c.after);
        tx.Commit(beforeFirstWrite_, warn_);
        return 0;
    });
}

void Database::UpdateRow(const TableDef& table, const Row& before,
                         const std::vector<Value>& after) {
    // A one-element batch, so it gets the same checks, lock and single commit.
    UpdateRows({RowChange{&table, before, after}});
}

} // namespace vorlek::jet
