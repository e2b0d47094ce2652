// The types every part of the engine and its callers share: the error, column types, columns
// and table definitions, values, rows, row changes, new tables, the warning handler. Kept apart
// from Database.h, the engine's front door, so that a part of the engine that needs a row or
// an error does not depend on the whole engine.
#pragma once

#include "Layout.h"
#include "os/File.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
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

struct NewTable {
    std::string name;
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
};

} // namespace vorlek::jet
