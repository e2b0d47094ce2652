#include "ChannelDocument.h"

#include "Backup.h"

#include <stdexcept>

namespace vorlek::ui {

ChannelDocument::Opener ChannelDocument::JetOpener(os::FileSystem& fs) {
    return [&fs](const std::string& path,
                 const jet::WarningHandler& warn) -> std::unique_ptr<channels::ChannelStore> {
        // The warning handler from the start: reading through an interrupted change's journal
        // is said once, as the file opens.
        auto db = jet::Database::Open(path, fs, warn);
        store::BackUpBeforeFirstWrite(*db, fs, path);
        return std::make_unique<channels::DatabaseStore>(std::move(db));
    };
}

ChannelDocument::ChannelDocument(Opener opener, QObject* parent)
    : QObject(parent), opener_(std::move(opener)) {}

ChannelDocument::~ChannelDocument() = default;

void ChannelDocument::Open(const std::string& path) {
    if (store_)
        return;
    std::unique_ptr<channels::ChannelStore> store = opener_(path, OnWarning);
    list_ = channels::ChannelList::Read(*store);
    store_ = std::move(store);
    emit Reset();
}

void ChannelDocument::Close() {
    if (!store_)
        return;
    store_.reset();
    list_ = channels::ChannelList();
    emit Reset();
}

channels::ChannelStore& ChannelDocument::Store() {
    if (!store_)
        throw std::runtime_error(kListNotOpen);
    return *store_;
}

template <typename Edit> void ChannelDocument::Editing(channels::RowKey row, Edit&& edit) {
    Store();
    edit();
    emit RowChanged(row);
}

void ChannelDocument::BeginEdit(channels::RowKey row) {
    if (!list_.Editing(row))
        Editing(row, [&] { list_.BeginEdit(row); });
}

void ChannelDocument::SetSatelliteName(int slot, std::optional<std::u16string> name) {
    Editing(channels::SatelliteRow(slot), [&] { list_.SetSatelliteName(slot, std::move(name)); });
}

void ChannelDocument::SetTransponderName(int slot, std::optional<std::u16string> name) {
    Editing(channels::TransponderRow(slot),
            [&] { list_.SetTransponderName(slot, std::move(name)); });
}

void ChannelDocument::SetTransponderNumber(int slot, channels::TransponderField field,
                                           std::optional<std::int32_t> value) {
    Editing(channels::TransponderRow(slot),
            [&] { list_.SetTransponderNumber(slot, field, value); });
}

void ChannelDocument::Abandon(channels::RowKey row) {
    if (!list_.Editing(row))
        return;
    list_.Abandon(row);
    emit RowChanged(row);
}

void ChannelDocument::Write(const std::vector<channels::RowKey>& rows) {
    for (const channels::RowKey row : rows) {
        if (!list_.Editing(row))
            continue;
        const std::uint64_t before = list_.Revision();
        try {
            list_.Write(Store(), row);
        } catch (...) {
            // A refusal may have read the file again: what it holds now is shown.
            if (list_.Revision() != before)
                emit Reset();
            throw;
        }
        emit RowChanged(row);
    }
}

bool ChannelDocument::Reread() {
    const bool changed = list_.Reread(Store());
    emit Reset();
    return changed;
}

} // namespace vorlek::ui
