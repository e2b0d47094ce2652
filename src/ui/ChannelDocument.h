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

signals:
    // A row's values or its editing changed.
    void RowChanged(channels::RowKey row);
    // Any value may have changed: opened, closed, read again.
    void Reset();

private:
    template <typename Edit> void Editing(channels::RowKey row, Edit&& edit);

    Opener opener_;
    std::unique_ptr<channels::ChannelStore> store_;
    channels::ChannelList list_;
};

} // namespace vorlek::ui
