/*
 * A dataset layer over the Jet engine: a Connection opens a TableFile through its opener, and a
 * Query reads one table's rows whole and walks them with a current index. Fields register with
 * their Query when they are built and are bound to its columns by name on each Open; they read and
 * write through the Query. An Edit snapshots the current row into a buffer, and Post writes that
 * buffer as one row update. A Query goes Inactive, then Browse, then Edit and back; field access
 * needs Open first, and Set needs Edit. Listeners hear each change unless DisableControls froze
 * them, and ControlsFreeze ends a freeze when it leaves scope.
 */
#include "Dataset.h"

#include "Backup.h"
#include "codepage.h"
#include "jet/Messages.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vorlek::store {
namespace {

// Returned by reference for a missing row, so callers always get a reference that stays valid.
const jet::Value kNull;

// A row's identity is its page and its slot on that page; Refresh uses it to find the current row
// again after rereading.
bool SameRow(const jet::RowId& a, const jet::RowId& b) {
    return a.page == b.page && a.row == b.row;
}

bool SameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Used only in BindFields' type-mismatch message; "?" is reached only by a value outside the enum.
const char* KindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::SmallInt:
        return "SmallInt";
    case FieldKind::Integer:
        return "Integer";
    case FieldKind::WideString:
        return "WideString";
    }
    return "?";
}

// Forwards each call to the Database it owns and closes it when destroyed.
class JetFile : public TableFile {
public:
    explicit JetFile(std::unique_ptr<jet::Database> db) : db_(std::move(db)) {}
    const jet::TableDef& Table(const std::string& name) const override { return db_->Table(name); }
    std::vector<jet::Row> ReadRows(const jet::TableDef& table) const override {
        return db_->ReadRows(table);
    }
    void UpdateRow(const jet::TableDef& table, const jet::Row& before,
                   const std::vector<jet::Value>& after) override {
        db_->UpdateRow(table, before, after);
    }
    void UpdateRows(const std::vector<jet::RowChange>& changes) override {
        db_->UpdateRows(changes);
    }
    void SetWarningHandler(jet::WarningHandler handler) override {
        db_->SetWarningHandler(std::move(handler));
    }
    bool ReadOnly() const override { return db_->ReadOnly(); }

private:
    std::unique_ptr<jet::Database> db_;
};

} // namespace

// Text kinds take Text or Memo columns. SmallInt and Integer both take Byte, Integer or Long, so
// the width of the field and of the column is not compared.
bool KindAccepts(FieldKind kind, jet::ColumnType type) {
    using T = jet::ColumnType;
    if (kind == FieldKind::WideString)
        return type == T::Text || type == T::Memo;
    return type == T::Byte || type == T::Integer || type == T::Long;
}

// NULL gives nullopt, an engine integer is narrowed to 32 bits, and a boolean gives -1 for true
// and 0 for false. Any other value reads as 0.
std::optional<std::int32_t> IntegerOf(const jet::Value& value) {
    if (std::holds_alternative<std::monostate>(value))
        return std::nullopt;
    if (const auto* n = std::get_if<std::int64_t>(&value))
        return static_cast<std::int32_t>(*n);
    if (const auto* b = std::get_if<bool>(&value))
        return *b ? -1 : 0;
    return 0;
}

// NULL gives nullopt; a value that is neither NULL nor text gives an empty string.
std::optional<std::u16string> TextOf(const jet::Value& value) {
    if (std::holds_alternative<std::monostate>(value))
        return std::nullopt;
    const auto* text = std::get_if<std::u16string>(&value);
    return text ? *text : std::u16string();
}

// --- Connection ---

Connection::Opener Connection::JetOpener(os::FileSystem& fs) {
    // The opener captures fs by reference, so the FileSystem must outlive every Connection using
    // it. BackUpBeforeFirstWrite is called with the path before the file is wrapped.
    return [&fs](const std::string& path) -> std::unique_ptr<TableFile> {
        auto db = jet::Database::Open(path, fs);
        BackUpBeforeFirstWrite(*db, fs, path);
        return std::make_unique<JetFile>(std::move(db));
    };
}

Connection::Connection(Opener opener) : opener_(std::move(opener)) {}

Connection::~Connection() = default;

// Opening a second time does nothing. OnWarning is handed to the file only here, so assigning it
// later does not reach a file that is already open.
void Connection::Open() {
    if (file_)
        return;
    file_ = opener_(Path);
    if (OnWarning)
        file_->SetWarningHandler(OnWarning);
}

void Connection::Close() {
    file_.reset();
}

// Throws kClosedDataset before Open or after Close, rather than dereferencing an empty pointer.
TableFile& Connection::File() {
    if (!file_)
        throw DatasetError(kClosedDataset);
    return *file_;
}

// --- Field ---

Field::Field(Query& query, std::string name, FieldKind kind, int size)
    : query_(query), name_(std::move(name)), kind_(kind), size_(size) {
    // Registration lets BindFields give this field its column_ when the Query opens; until then
    // column_ is not bound to the table.
    query_.Register(this);
}

const jet::Value& Field::Current() const {
    query_.CheckActive();
    // There is no current row when the table is empty, and the field then reads as NULL.
    if (query_.current_ < 0)
        return kNull;
    if (query_.state_ == DataSetState::Edit)
        return query_.editBuffer_[static_cast<std::size_t>(column_)];
    return query_.rows_[static_cast<std::size_t>(query_.current_)]
        .values[static_cast<std::size_t>(column_)];
}

bool Field::IsNull() const {
    return std::holds_alternative<std::monostate>(Current());
}

std::u16string Field::AsText() const {
    return TextOf(Current()).value_or(std::u16string());
}

std::string Field::AsString() const {
    // The same text as AsText, converted to Windows-1254 by the codepage helper.
    return Utf16ToWindows1254(AsText());
}

std::int32_t Field::AsInteger() const {
    return IntegerOf(Current()).value_or(0);
}

// The value is not checked against the column's type here; it only replaces the buffer slot, then
// bumps the revision and tells listeners RecordChanged.
void Field::Set(jet::Value value) {
    query_.CheckActive();
    if (query_.state_ != DataSetState::Edit)
        throw DatasetError("Dataset not in edit or insert mode");
    query_.editBuffer_[static_cast<std::size_t>(column_)] = std::move(value);
    ++query_.revision_;
    query_.Notify(DataEvent::RecordChanged);
}

void Field::SetNull() {
    Set(std::monostate{});
}

// Truncation counts UTF-16 code units: with size_ 8, a 10-unit text keeps its first 8 units. A
// size_ of 0 or less means no limit.
void Field::SetText(std::u16string text) {
    if (size_ > 0 && text.size() > static_cast<std::size_t>(size_))
        text.resize(static_cast<std::size_t>(size_));
    Set(std::move(text));
}

// Engine integers are held as int64 in jet::Value, so the value is widened to match what IntegerOf
// and Locate read.
void Field::SetInteger(std::int32_t value) {
    Set(std::int64_t{value});
}

// --- Query ---

Query::Query(Connection& connection, std::string table, std::string name)
    : TableName(std::move(table)), Name(std::move(name)), connection_(connection) {}

Query::~Query() = default;

void Query::Register(Field* field) {
    fields_.push_back(field);
}

void Query::CheckActive() const {
    if (state_ == DataSetState::Inactive)
        throw DatasetError(kClosedDataset);
}

// Each registered field is looked up by name without regard to case. A missing name or a column
// whose type KindAccepts refuses throws a DatasetError.
void Query::BindFields(const jet::TableDef& table) {
    for (Field* f : fields_) {
        const auto it =
            std::find_if(table.columns.begin(), table.columns.end(),
                         [&](const jet::Column& c) { return SameName(c.name, f->name_); });
        if (it == table.columns.end())
            throw DatasetError(Name + ": Field '" + f->name_ + "' not found");
        if (!KindAccepts(f->kind_, it->type))
            throw DatasetError("Type mismatch for field '" + f->name_ +
                               "', expecting: " + KindName(f->kind_));
        f->column_ = static_cast<int>(it - table.columns.begin());
    }
}

void Query::Open() {
    if (Active())
        return;
    // The rows are read and the fields bound before table_ and state_ change, so a throw from any
    // of these steps leaves the Query Inactive.
    connection_.Open();
    const jet::TableDef& table = connection_.File().Table(TableName);
    std::vector<jet::Row> rows = connection_.File().ReadRows(table);
    BindFields(table);
    table_ = &table;
    rows_ = std::move(rows);
    current_ = rows_.empty() ? -1 : 0;
    state_ = DataSetState::Browse;
    ++revision_;
    Notify(DataEvent::DataSetChanged);
}

void Query::Close() {
    if (!Active())
        return;
    state_ = DataSetState::Inactive;
    rows_.clear();
    editBuffer_.clear();
    current_ = -1;
    table_ = nullptr;
    ++revision_;
    Notify(DataEvent::DataSetChanged);
}

int Query::RecordCount() const {
    CheckActive();
    return static_cast<int>(rows_.size());
}

int Query::RecNo() const {
    CheckActive();
    return current_;
}

// An index out of range or equal to the current one is ignored. A pending edit is posted first, so
// if Post throws, the cursor stays where it was.
void Query::MoveTo(int index) {
    CheckActive();
    if (index < 0 || index >= static_cast<int>(rows_.size()) || index == current_)
        return;
    Post();
    current_ = index;
    Notify(DataEvent::Scrolled);
}

// A pending edit is posted first. A row matches when every key's column holds an integer equal to
// the key, so NULL never matches; an empty key list matches the first row. On no match the cursor
// stays put and false is returned.
bool Query::Locate(const std::vector<std::pair<const Field*, std::int32_t>>& keys) {
    CheckActive();
    Post();
    const auto matches = [&](const jet::Row& row) {
        return std::all_of(keys.begin(), keys.end(), [&](const auto& key) {
            const auto* n = std::get_if<std::int64_t>(
                &row.values[static_cast<std::size_t>(key.first->column_)]);
            return n && *n == key.second;
        });
    };
    const auto it = std::find_if(rows_.begin(), rows_.end(), matches);
    if (it == rows_.end())
        return false;
    const int index = static_cast<int>(it - rows_.begin());
    if (index != current_) {
        current_ = index;
        Notify(DataEvent::Scrolled);
    }
    return true;
}

void Query::Edit() {
    CheckActive();
    if (state_ == DataSetState::Edit)
        return;
    if (current_ < 0)
        throw DatasetError("Cannot perform this operation on an empty dataset");
    // editBefore_ is the row as read and is handed to UpdateRow on Post; editBuffer_ starts as its
    // copy.
    editBefore_ = rows_[static_cast<std::size_t>(current_)];
    editBuffer_ = editBefore_.values;
    state_ = DataSetState::Edit;
    Notify(DataEvent::StateChanged);
}

bool Query::Modified() const {
    // Values set back to the ones read count as unmodified, so their Post writes nothing.
    return state_ == DataSetState::Edit && editBuffer_ != editBefore_.values;
}

void Query::Post() {
    CheckActive();
    if (state_ != DataSetState::Edit)
        return;
    // On a throw the Query stays in Edit with the user's buffer. A kRowChanged refusal first
    // rereads the rows, and the same error is then rethrown.
    if (Modified()) {
        // On failure the row stays in editing with the user's values.
        try {
            connection_.File().UpdateRow(*table_, editBefore_, editBuffer_);
        } catch (const jet::JetError& e) {
            if (std::string_view(e.what()) == jet::msg::kRowChanged)
                RereadAfterRefusal();
            throw;
        }
        // The local copy changes only after the file accepted the update.
        rows_[static_cast<std::size_t>(current_)].values = editBuffer_;
    }
    state_ = DataSetState::Browse;
    editBuffer_.clear();
    ++revision_;
    Notify(DataEvent::StateChanged);
}

void Query::Cancel() {
    CheckActive();
    if (state_ != DataSetState::Edit)
        return;
    // Only the buffer is dropped; rows_ was never changed by the edit.
    state_ = DataSetState::Browse;
    editBuffer_.clear();
    ++revision_;
    Notify(DataEvent::StateChanged);
}

void Query::DisableControls() {
    // Freezes nest: each DisableControls needs its own EnableControls.
    ++freeze_;
}

void Query::EnableControls() {
    // Extra calls at zero are ignored, and the last release sends one DataSetChanged in place of
    // the events that were suppressed.
    if (freeze_ > 0 && --freeze_ == 0)
        Notify(DataEvent::DataSetChanged);
}

const jet::Value& Query::ValueAt(int record, const Field& field) const {
    CheckActive();
    if (record < 0 || record >= static_cast<int>(rows_.size()))
        return kNull;
    // The record being edited shows its buffer, as Field::Current does.
    if (record == current_ && state_ == DataSetState::Edit)
        return editBuffer_[static_cast<std::size_t>(field.column_)];
    return rows_[static_cast<std::size_t>(record)].values[static_cast<std::size_t>(field.column_)];
}

const std::vector<jet::Row>& Query::Rows() const {
    CheckActive();
    return rows_;
}

const jet::TableDef& Query::Table() const {
    CheckActive();
    return *table_;
}

// The rows are reread whole and the current row is found again by RowId. If it is gone while
// editing, it is put back at its old index, clamped to the new size. Otherwise the old index is
// clamped: at current 5 with 3 rows left, current becomes 2, and it becomes -1 when no rows are
// left. The edit's snapshot and buffer are left as they were.
void Query::Refresh() {
    CheckActive();
    std::vector<jet::Row> rows = connection_.File().ReadRows(*table_);
    const auto placeOf = [&rows](const jet::RowId& id) {
        return std::find_if(rows.begin(), rows.end(),
                            [&id](const jet::Row& r) { return SameRow(r.id, id); });
    };
    int current = -1;
    if (current_ >= 0) {
        const jet::Row& was = rows_[static_cast<std::size_t>(current_)];
        auto place = placeOf(was.id);
        // The user's edit is never dropped: a row gone from the file stays where it was, and
        // its post will say that it cannot be found.
        if (place == rows.end() && state_ == DataSetState::Edit)
            place = rows.insert(rows.begin() + std::min<std::ptrdiff_t>(current_, std::ssize(rows)),
                                was);
        current = place != rows.end() ? static_cast<int>(place - rows.begin())
                                      : std::min(current_, static_cast<int>(rows.size()) - 1);
    }
    rows_ = std::move(rows);
    // A table that was empty and now has rows starts at its first row.
    current_ = current < 0 && !rows_.empty() ? 0 : current;
    ++revision_;
    Notify(DataEvent::DataSetChanged);
}

// Another program changed the row: what it holds now is read, so that abandoning the edit shows
// it. The refusal is the error to report; a reading that fails as well adds nothing to it.
void Query::RereadAfterRefusal() noexcept {
    try {
        Refresh();
    } catch (...) {
    }
}

int Query::Subscribe(Listener listener) {
    // IDs start at 1 and only grow, so a removed listener's ID is never handed out again.
    listeners_.emplace_back(++nextListener_, std::move(listener));
    return nextListener_;
}

void Query::Unsubscribe(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Query::Notify(DataEvent event) {
    // Events are dropped while frozen; EnableControls sends one DataSetChanged afterwards.
    if (freeze_ > 0)
        return;
    const auto listeners = listeners_; // a listener may unsubscribe while being told
    for (const auto& l : listeners)
        l.second(event);
}

// --- ControlsFreeze ---

void ControlsFreeze::Release() {
    // Marking the freeze released first keeps the destructor from enabling a second time.
    released_ = true;
    query_.EnableControls();
}

ControlsFreeze::~ControlsFreeze() {
    if (released_)
        return;
    // EnableControls may notify listeners, which may throw; a destructor must not let that escape.
    try {
        query_.EnableControls();
    } catch (...) {
        // The error that is already propagating is the one to show.
    }
}

} // namespace vorlek::store
