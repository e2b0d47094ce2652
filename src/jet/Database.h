// The Jet 4 (Access 2000-2003) file engine: open, read, update rows, create.
// Free of Qt; every failure is a JetError whose text is what the user sees.
//
// The file is shared with other programs, as Access shares it. Each reading of the catalog, a
// table definition or a table holds a shared lock on the file; each update holds the exclusive
// lock for its one transaction, which a journal beside the file makes all-or-nothing across a
// crash. Locks are waited for at most two seconds.
#pragma once

#include "Layout.h"
#include "os/File.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorlek::jet {

// What the system said about a file, where that tells the user more than Jet's text does: the
// file and the kind of its problem.
struct FileCause {
    os::FileProblem problem = os::FileProblem::Other;
    std::string path;
};

// what() is the text the user is shown; Detail() what a developer needs beside it (the page,
// the offset, the system's reason), when there is more to say; Cause() the system's reason,
// for a plain sentence after Jet's text. Hint() is the engine's own plain sentence where Jet's
// text alone leaves the user guessing ("This is an Access 97 file; ..."), else empty.
class JetError : public std::runtime_error {
public:
    explicit JetError(const std::string& message, std::string detail = {},
                      std::optional<FileCause> cause = std::nullopt, std::string hint = {})
        : std::runtime_error(message), detail_(std::move(detail)), cause_(std::move(cause)),
          hint_(std::move(hint)) {}
    const std::string& Detail() const { return detail_; }
    const std::optional<FileCause>& Cause() const { return cause_; }
    const std::string& Hint() const { return hint_; }

private:
    std::string detail_;
    std::optional<FileCause> cause_;
    std::string hint_;
};

enum class ColumnType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Integer = 3,
    Long = 4,
    Money = 5,
    Single = 6,
    Double = 7,
    DateTime = 8,
    Binary = 9,
    Text = 10,
    OLE = 11,
    Memo = 12,
    GUID = 15,
    Numeric = 16
};

struct Column {
    std::string name;
    ColumnType type = ColumnType::Long;
    std::uint16_t length = 0;      // bytes in the row (Text: twice its characters); 0 for Memo/OLE
    std::uint16_t number = 0;      // column number, counting deleted columns
    std::uint16_t varIndex = 0;    // slot in the variable-length offset table
    std::uint16_t fixedOffset = 0; // offset among the fixed-length data
    std::uint8_t flags = 0;        // column::kFixed, kNullable, kAutoNumber, ...
    bool compressed = false;       // text stored with Unicode compression
    std::uint8_t precision = 0;    // Numeric
    std::uint8_t scale = 0;        // Numeric
    bool indexed = false;
    std::uint32_t longValuePagesPointer = 0; // Memo/OLE: the map of this column's LVAL pages
    bool IsFixed() const { return (flags & column::kFixed) != 0; }
};

struct TableDef {
    std::string name;
    std::vector<Column> columns;
    std::uint32_t tdefPage = 0;
    std::uint32_t rowCount = 0;
    std::uint16_t maxColumns = 0;
    std::uint16_t varColumns = 0;
    std::uint32_t usedPagesPointer = 0; // row holding the map of the table's pages
    std::uint32_t freePagesPointer = 0; // row holding the map of its pages with free space
    bool system = false;
};

// NULL; Boolean; Byte/Integer/Long/Money (raw, scaled by 10000); Single/Double/DateTime;
// Text/Memo; Binary/OLE/GUID/Numeric raw bytes.
using Value = std::variant<std::monostate, bool, std::int64_t, double, std::u16string,
                           std::vector<std::uint8_t>>;

struct RowId {
    std::uint32_t page = 0;
    std::uint16_t row = 0;
};

struct Row {
    RowId id;
    std::vector<Value> values; // in column order
};

// The rows of one data page, in scan order; the receiver may move them away.
using RowPageSink = std::function<void(std::span<Row> rows)>;

// `before` is the row as read, `after` the new values in column order.
struct RowChange {
    const TableDef* table = nullptr;
    Row before;
    std::vector<Value> after;
};

// Told what went wrong after the work was done (a journal that could not be removed): the
// result stands, the user should know. Without one, warnings go to standard error.
using WarningHandler = std::function<void(const std::string& text)>;

class PageFile;
struct Catalog;

class Database {
public:
    // Throws JetError with Jet's own message for a missing, locked, foreign or protected file.
    // A journal left by a crashed writer is rolled back first (when the file can be written).
    // `warn` is the warning handler from the start, for what that rollback leaves to say.
    static std::unique_ptr<Database> Open(const std::string& path,
                                          os::FileSystem& fs = os::SystemFileSystem(),
                                          WarningHandler warn = {});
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

    // Writable means the file and its folder, where the journal is written.
    bool ReadOnly() const;

    void SetWarningHandler(WarningHandler handler) { warn_ = std::move(handler); }
    // Runs in each transaction that changes pages, under the exclusive lock, before anything is
    // written; a throw refuses the update with the file unchanged.
    void SetBeforeFirstWrite(std::function<void()> hook) { beforeFirstWrite_ = std::move(hook); }

private:
    Database();
    std::unique_ptr<PageFile> file_;
    std::unique_ptr<Catalog> catalog_;
    WarningHandler warn_;
    std::function<void()> beforeFirstWrite_;
};

struct NewTable {
    std::string name;
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
};

// Fails when the file exists. Columns need name, type, and for Text its length in bytes (twice
// its characters) and `compressed` (Access's default for text); the layout fields are
// assigned here. Indexes are not created. Memo/OLE values are kept inside their rows. The file
// is written under another name beside `path` and appears under `path` only when complete.
void CreateDatabase(const std::string& path, const std::vector<NewTable>& tables,
                    os::FileSystem& fs = os::SystemFileSystem(), const WarningHandler& warn = {});

} // namespace vorlek::jet
