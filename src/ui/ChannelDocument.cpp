/*
 * Holds the open ChannelStore and the ChannelList read from it. Edits change the list; Write,
 * Reorder and Reread reach the store. Views learn of each change through RowChanged for one row or
 * Reset for everything. The store comes from the Opener given at construction. Reorderings that
 * succeed are kept in moves_ for UndoMove, and Open and Close clear them.
 */
#include "ChannelDocument.h"

#include "Backup.h"
#include "jet/Messages.h"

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

// Example: a move from 2 to 5 sends slot 2 to 5 and slots 3–5 to 2–4. A move from 5 to 2 sends 5
// to 2 and slots 2–4 to 3–5. A swap of 2 and 5 exchanges only those two.
int ListMove::SlotAfter(int slot) const {
    if (swap)
        return slot == from ? to : slot == to ? from : slot;
    if (slot == from)
        return to;
    if (from < to && slot > from && slot <= to)
        return slot - 1;
    if (to < from && slot >= to && slot < from)
        return slot + 1;
    return slot;
}

ChannelDocument::ChannelDocument(Opener opener, QObject* parent)
    : QObject(parent), opener_(std::move(opener)) {}

ChannelDocument::~ChannelDocument() = default;

void ChannelDocument::Open(const std::string& path) {
    // A second Open while a file is open does nothing, whatever the path; Close must come first.
    if (store_)
        return;
    // The store is read into the list before it becomes store_. If the opener or Read throws,
    // store_ stays null and the document stays closed.
    std::unique_ptr<channels::ChannelStore> store = opener_(path, OnWarning);
    list_ = channels::ChannelList::Read(*store);
    store_ = std::move(store);
    // Reorderings of an earlier opening cannot be undone in this one.
    moves_.clear();
    emit Reset();
}

void ChannelDocument::Close() {
    if (!store_)
        return;
    store_.reset();
    list_ = channels::ChannelList();
    moves_.clear();
    emit Reset();
}

channels::ChannelStore& ChannelDocument::Store() {
    if (!store_)
        throw std::runtime_error(kListNotOpen);
    return *store_;
}

template <typename Edit> void ChannelDocument::Editing(channels::RowKey row, Edit&& edit) {
    // Called only for its throw: a closed document refuses the edit before the list is touched.
    // RowChanged is emitted only when the edit returns normally.
    Store();
    edit();
    emit RowChanged(row);
}

void ChannelDocument::BeginEdit(channels::RowKey row) {
    // A row already in editing is not begun again and emits nothing.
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
    // Only a row in editing is abandoned and reported.
    if (!list_.Editing(row))
        return;
    list_.Abandon(row);
    emit RowChanged(row);
}

void ChannelDocument::Write(const std::vector<channels::RowKey>& rows) {
    for (const channels::RowKey row : rows) {
        // Store() is reached only for a row in editing, so a list with no such rows returns
        // without touching the store.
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
    // Reset is emitted even when nothing changed, since the list was read again either way.
    const bool changed = list_.Reread(Store());
    emit Reset();
    return changed;
}

} // namespace vorlek::ui

namespace vorlek::ui {

void ChannelDocument::Reorder(const ListMove& move) {
    channels::ChannelStore& store = Store();
    // These checks come before the same-slot test, so a no-op move on a closed or read-only
    // document still throws.
    if (store.ReadOnly())
        throw jet::JetError(jet::msg::kReadOnly);
    if (move.from == move.to)
        return;
    // Refused here, nothing changes: an edit held, a slot outside the list or the file.
    if (move.transponder && move.swap)
        list_.SwapTransponders(move.from, move.to);
    else if (move.transponder)
        list_.MoveTransponder(move.from, move.to);
    else if (move.swap)
        list_.SwapSatellites(move.from, move.to);
    else
        list_.MoveSatellite(move.from, move.to);
    try {
        // Writes every row in editing. The list rejects a reordering while an edit is held, so
        // these are the reordering's rows only.
        list_.Write(store);
    } catch (...) {
        // No edit was held before: every row in editing is the reordering's. They show what the
        // file holds (read again where another program changed it).
        for (const channels::RowKey row : list_.EditingRows())
            list_.Abandon(row);
        // Reset comes before the rethrow so that the views show the abandoned state.
        emit Reset();
        throw;
    }
    emit Reset();
}

void ChannelDocument::Move(const ListMove& move) {
    Reorder(move);
    // The move is kept only after Reorder returned, so a failed or same-slot move is never undone
    // later.
    if (move.from != move.to)
        moves_.push_back(move);
}

std::optional<ListMove> ChannelDocument::UndoMove() {
    // Throws kListNotOpen while closed, even when there is nothing to undo.
    Store();
    if (moves_.empty())
        return std::nullopt;
    // Example: a move from 2 to 5 is undone by a move from 5 to 2.
    const ListMove inverse = moves_.back().Inverse();
    Reorder(inverse);
    // Popped only after the inverse was written, so a failed undo stays last in moves_.
    moves_.pop_back();
    return inverse;
}

} // namespace vorlek::ui
