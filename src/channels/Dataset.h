#pragma once

#include "jet/Database.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Stand-ins for the connection, query, field and data-source components the
// program was designed around: each query holds its whole table in memory,
// the editor changes those rows in place, and a posted row is written back to
// the file at once, on its own.
namespace vorlek::store {

// Raised for any use of a query that is not open.
inline constexpr const char* kClosedDataset = "Cannot perform this operation on a closed dataset";

class DatasetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a connection needs of a database file.
class TableFile {
public:
    virtual ~TableFile() = default;
    virtual const jet::TableDef& Table(const std::string& name) const = 0;
    virtual std::vector<jet::Row> ReadRows(const jet::TableDef& table) const = 0;
    virtual void UpdateRow(const jet::TableDef& table, const jet::Row& before,
                           const std::vector<jet::Value>& after) = 0;
    // One transaction: every row is written, or none.
    virtual void UpdateRows(const std::vector<jet::RowChange>& changes) = 0;
    // Where to say that something went wrong after a write was done.
    virtual void SetWarningHandler(jet::WarningHandler) {}
    // The file opened, but no row of it can be written (its permissions, a
    // read-only medium).
    virtual bool ReadOnly() const = 0;
};

class Connection {
public:
    // Opens the file at the path.
    using Opener = std::function<std::unique_ptr<TableFile>(const std::string& path)>;

    // Opens the file with the Jet engine, through `fs`; the file is backed up before the
    // first row this opening writes.
    static Opener JetOpener(os::FileSystem& fs = os::SystemFileSystem());

    explicit Connection(Opener opener = JetOpener());
    ~Connection();

    // The database file's path.
    std::string Path;
    // Given to the file at open: told of trouble after a write that was done.
    jet::WarningHandler OnWarning;

    void Open();
    void Close();
    bool Connected() const { return file_ != nullptr; }
    // Connected to a file that cannot be written.
    bool ReadOnly() const { return file_ && file_->ReadOnly(); }
    TableFile& File();

private:
    Opener opener_;
    std::unique_ptr<TableFile> file_;
};

enum class DataSetState { Inactive, Browse, Edit };

// Why a bound view is told to look again.
enum class DataEvent {
    DataSetChanged, // rows or cursor may all have changed: re-read, focus the current row
    RecordChanged,  // a field of the current row changed
    Scrolled,       // the cursor moved to another row
    StateChanged,   // into or out of editing: the current row's values may differ
};

class Query;

enum class FieldKind { SmallInt, Integer, WideString };

// Whether a field of the kind can be bound to a column of the type.
bool KindAccepts(FieldKind kind, jet::ColumnType type);

// A stored value as a field reads it: a number (a Yes/No as -1 or 0, anything
// else not a number as 0), a text (anything else as empty); NULL as nothing.
std::optional<std::int32_t> IntegerOf(const jet::Value& value);
std::optional<std::u16string> TextOf(const jet::Value& value);

class Field {
public:
    Field(Query& query, std::string name, FieldKind kind, int size = 0);

    const std::string& FieldName() const { return name_; }
    FieldKind Kind() const { return kind_; }
    int Size() const { return size_; }

    bool IsNull() const;
    // A name as Windows-1254 bytes, the form the meter is sent; null reads as "".
    std::string AsString() const;
    std::u16string AsText() const;
    // Null reads as 0.
    std::int32_t AsInteger() const;

    // Only while the query is editing.
    void SetNull();
    void SetText(std::u16string text);
    void SetInteger(std::int32_t value);

private:
    friend class Query;
    const jet::Value& Current() const;
    void Set(jet::Value value);

    Query& query_;
    std::string name_;
    FieldKind kind_;
    int size_;
    int column_ = -1; // index into the table's columns, bound at open
};

class Query {
public:
    // Over the table of that name; `name` is the query's own, for its messages.
    Query(Connection& connection, std::string table, std::string name);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const std::string TableName;
    const std::string Name;

    void Open();
    void Close();
    bool Active() const { return state_ != DataSetState::Inactive; }
    DataSetState State() const { return state_; }

    int RecordCount() const;
    int RecNo() const; // index of the current row, -1 when there is none
    // Moves the cursor, posting a pending edit first.
    void MoveTo(int index);

    // Moves to the first row whose key fields equal the values, exactly,
    // after posting a pending edit (an unchanged one is cancelled). When no row
    // matches, the cursor stays where it was.
    bool Locate(const std::vector<std::pair<const Field*, std::int32_t>>& keys);

    void Edit();
    // Writes a changed row. Refused because another program changed the row meanwhile, the
    // row stays in editing with the user's values and the table is read again, so that
    // Cancel shows what the file holds now.
    void Post();
    void Cancel();
    bool Modified() const;

    // While frozen, cursor moves and edits are not reported to bound views;
    // the last release reports one DataSetChanged.
    void DisableControls();
    void EnableControls();

    // A value of any row, for views that show all rows at once.
    const jet::Value& ValueAt(int record, const Field& field) const;
    // Changes whenever a value ValueAt returns may have changed (rows read, a field set, an
    // edit posted or abandoned), never with a move of the cursor.
    std::uint64_t Revision() const { return revision_; }
    // The rows as last read from the file, for a change of several rows written past the
    // query.
    const std::vector<jet::Row>& Rows() const;
    const jet::TableDef& Table() const;

    // Reads the table again, taking what the file holds now. The cursor stays on its row
    // (found again by its place in the file). A row in editing keeps the user's values, and
    // its post still compares with the values the edit began from, so that a change another
    // program made meanwhile is found, not overwritten. Bound views are told once.
    void Refresh();

    using Listener = std::function<void(DataEvent)>;
    int Subscribe(Listener listener);
    void Unsubscribe(int id);

private:
    friend class Field;
    void Register(Field* field);
    void CheckActive() const;
    void Notify(DataEvent event);
    void BindFields(const jet::TableDef& table);
    void RereadAfterRefusal() noexcept;

    Connection& connection_;
    std::vector<Field*> fields_;
    const jet::TableDef* table_ = nullptr;
    std::vector<jet::Row> rows_;
    int current_ = -1;
    DataSetState state_ = DataSetState::Inactive;
    std::vector<jet::Value> editBuffer_;
    jet::Row editBefore_; // the row as it was when the edit began
    int freeze_ = 0;
    std::uint64_t revision_ = 0;
    int nextListener_ = 0;
    std::vector<std::pair<int, Listener>> listeners_;
};

// Freezes a query's display for a scope. Release() ends the freeze on the
// normal path, where a bound view's refresh may still raise; an exception
// already on its way out ends it quietly instead.
class ControlsFreeze {
public:
    explicit ControlsFreeze(Query& q) : query_(q) { query_.DisableControls(); }
    ~ControlsFreeze();
    ControlsFreeze(const ControlsFreeze&) = delete;
    ControlsFreeze& operator=(const ControlsFreeze&) = delete;
    void Release();

private:
    Query& query_;
    bool released_ = false;
};

// What a view binds to: the query it shows.
struct DataSource {
    explicit DataSource(Query& q) : DataSet(q) {}
    Query& DataSet;
};

} // namespace vorlek::store
