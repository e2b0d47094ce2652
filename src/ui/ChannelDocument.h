#pragma once

#include "ChannelList.h"
#include "ChannelStore.h"
#include "os/File.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorlek::ui {

// Raised for any use of the list before its file is open.
inline constexpr const char* kListNotOpen = "Cannot perform this operation on a closed dataset";

// A reordering of the list (see ChannelList): satellite slots (0-31) or transponder slots
// (0-255, both of one satellite). A move takes `from`'s values to `to` and shifts the slots
// between by one; a swap exchanges the two.
struct ListMove {
    bool transponder = false;
    bool swap = false;
    int from = 0;
    int to = 0;

    // The reordering that undoes this one: the moved row goes back (a swap is its own inverse,
    // the row that moved first now `from`).
    ListMove Inverse() const { return {transponder, swap, to, from}; }
    // The slot that the values of `slot` (of this level) hold once it is done.
    int SlotAfter(int slot) const;
    bool operator==(const ListMove&) const = default;
};

// The channel list the window has open, with the file it came from. The grid's models, the
// meter's notes and the upload read it; every edit goes through it, and it tells them when values
// change. Rows are written when the grid says so: the moments a user leaves a row, the grid,
// or the window.
class ChannelDocument : public QObject {
    Q_OBJECT
public:
    using Opener = std::function<std::unique_ptr<channels::ChannelStore>(
        const std::string& path, const jet::WarningHandler& warn)>;
    // The engine through `fs`; the file is backed up before the first row this opening writes.
    static Opener JetOpener(os::FileSystem& fs = os::SystemFileSystem());

    explicit ChannelDocument(Opener opener = JetOpener(), QObject* parent = nullptr);
    ~ChannelDocument() override;

    // Told of trouble after a write that was done; set before Open.
    jet::WarningHandler OnWarning;

    // Throws JetError; a failed opening leaves the document closed.
    void Open(const std::string& path);
    void Close();
    bool IsOpen() const { return store_ != nullptr; }
    // Open on a file that cannot be written.
    bool ReadOnly() const { return store_ && store_->ReadOnly(); }
    // Empty while closed.
    const channels::ChannelList& List() const { return list_; }
    // Throws kListNotOpen while closed.
    channels::ChannelStore& Store();

    // The edits of the list (see ChannelList), each told to the views.
    void BeginEdit(channels::RowKey row);
    void SetSatelliteName(int slot, std::optional<std::u16string> name);
    void SetTransponderName(int slot, std::optional<std::u16string> name);
    void SetTransponderNumber(int slot, channels::TransponderField field,
                              std::optional<std::int32_t> value);
    void Abandon(channels::RowKey row);

    // Writes each of the rows, a transaction each, in their order; rows not being edited are
    // passed over. Stops at the first that fails, which stays in editing (see ChannelList).
    void Write(const std::vector<channels::RowKey>& rows);

    // Reads the file again (see ChannelList::Reread). Returns whether another program changed
    // any value.
    bool Reread();

    // Reorders the list and writes it at once, as one transaction (backed up as any write is),
    // and keeps it to be undone; the views are told by Reset. Throws before anything changes:
    // Jet's read-only text on a file that cannot be written, std::logic_error while an edit is
    // held (it is written first), std::out_of_range for a slot the file lacks. A write that
    // fails (another program changed a row meanwhile: the file is read again) throws too, and
    // the list shows what the file holds: the reordering is not kept.
    void Move(const ListMove& move);
    // Undoes the last reordering of this opening not yet undone, in the same way: its inverse
    // is written as one transaction. Returns the inverse, nullopt when there is nothing to undo.
    // A failed undo stays to be undone.
    std::optional<ListMove> UndoMove();
    // How many reorderings there are to undo.
    std::size_t MovesToUndo() const { return moves_.size(); }

signals:
    // A row's values or its editing changed.
    void RowChanged(channels::RowKey row);
    // Any value may have changed: opened, closed, read again.
    void Reset();

private:
    template <typename Edit> void Editing(channels::RowKey row, Edit&& edit);
    void Reorder(const ListMove& move);

    Opener opener_;
    std::unique_ptr<channels::ChannelStore> store_;
    channels::ChannelList list_;
    // This opening's reorderings, the last one last.
    std::vector<ListMove> moves_;
};

} // namespace vorlek::ui
