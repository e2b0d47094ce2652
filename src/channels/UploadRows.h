// The rows an upload reads, slot by slot: for each key the first row that has it, as the
// upload's locate finds it, each value read as its field reads it.
#pragma once

#include "ChannelDatabase.h"
#include "ChannelList.h"
#include "jet/Database.h"

#include <array>
#include <optional>

namespace vorlek::store {

struct UploadRows {
    channels::ChannelList list;
    // The record (index in its table, or in the window's query) each slot reads; -1 for none.
    std::array<int, kSatSlots> satRecords{};
    std::array<int, kTPSlots> tpRecords{};
};

// From the file. Throws JetError when it is not a channel database: a table or field missing,
// or a field of another type than the program binds.
UploadRows ReadUploadRows(const jet::Database& db);

// From the window's queries, an edit not yet posted included (the upload posts it before it
// reads the row); nothing while one of them is not open.
std::optional<UploadRows> ReadUploadRows(const ChannelComponents& db);

} // namespace vorlek::store
