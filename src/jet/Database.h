// The Jet 4 (Access 2000-2003) file engine: open, read, update rows, create.
// Free of Qt; every failure is a JetError whose text is what the user sees.
//
// The file is shared with other programs, as Access shares it. Each reading of the catalog, a
// table definition or a table holds a shared lock on the file; each update holds the exclusive
// lock for its one transaction, which a journal beside the file makes all-or-nothing across a
// crash. Locks are waited for at most two seconds.
#pragma once

#include "EngineTypes.h"
#include "os/File.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlek::jet {

class PageFile;
struct Catalog;

class Database {
public:
    // Throws JetError with Jet's own message for a missing, locked, foreign or protected file.
    // A journal left by a crashed writer is rolled back first (when the file can be written;
    // else the file is read through it, and `warn` told so once). `warn` is the warning handler
    // from the start, for what that rollback leaves to say. `readOnly` opens the file for
    // reading alone, as for a user who may not write it.
    static std::unique_ptr<Database> Open(const std::string& path,
                                          os::FileSystem& fs = os::SystemFileSystem(),
                                          WarningHandler warn = {}, bool readOnly = false);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::vector<std::string> UserTables() const;
    const TableDef& Table(std::string_view name) const;
    // Scan order; deleted rows skipped, overflow rows followed.
    std::vector<Row> ReadRows(const TableDef& table) const;
    // Several tables' rows under one shared lock, so that together they show one state of the
    // file, never one side of another program's transaction.
    std::vector<std::vector<Row>> ReadTables(std::span<const TableDef* const> tables) const;
    // The same rows handed to `take` a data page at a time, so that a table of any size is
    // read in the memory of one page, all under one shared lock. Damage stops the scan with
    // JetError naming the page; the rows of the pages before it have been handed over.
    void ScanRows(const TableDef& table, const RowPageSink& take) const;
    // One transaction: every change is written, or none, across a crash too. A row keeps its
    // id, also when it moves to another page; for a further update of it, `before` holds the
    // values of `after`. Throws JetError (row changed meanwhile, indexed field, read-only file
    // or folder, file locked by another writer, value unsuited to its field, disk error); the
    // file is then as it was.
    void UpdateRows(const std::vector<RowChange>& changes);
    void UpdateRow(const TableDef& table, const Row& before, const std::vector<Value>& after);

    // Writable means the file and its folder, where the journal is written, and no journal of
    // another database (or what is no journal) in its journal's place.
    bool ReadOnly() const;

    void SetWarningHandler(WarningHandler handler) { warn_ = std::move(handler); }
    // Runs in each transaction that changes pages, under the exclusive lock, before anything is
    // written; a throw refuses the update with the file unchanged. The file's folder is synced
    // after it (with the journal's entry) and before the file's first byte changes, so a file
    // the hook puts beside it needs no folder sync of its own.
    void SetBeforeFirstWrite(std::function<void()> hook) { beforeFirstWrite_ = std::move(hook); }

private:
    Database();
    std::unique_ptr<PageFile> file_;
    std::unique_ptr<Catalog> catalog_;
    WarningHandler warn_;
    std::function<void()> beforeFirstWrite_;
};

// Fails when the file exists. Columns need name, type, and for Text its length in bytes (twice
// its characters) and `compressed` (Access's default for text); the layout fields are
// assigned here. Indexes are not created. Memo/OLE values are kept inside their rows. The file
// is written under another name beside `path` and appears under `path` only when complete.
void CreateDatabase(const std::string& path, const std::vector<NewTable>& tables,
                    os::FileSystem& fs = os::SystemFileSystem(), const WarningHandler& warn = {});

} // namespace vorlek::jet
