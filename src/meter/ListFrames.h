// The frame the meter gets for each slot of the channel list. The upload sends these, and the
// meter's view reads the same frames back, so the two cannot disagree about what is sent.
#pragma once

#include "ChannelList.h"
#include "RecordFrames.h"

#include <optional>

namespace vorlek {

// For a slot within the list. A name goes as Windows-1254 bytes, a NULL as empty text or 0; the
// builders then apply the record's defaults, cuts and clamps.
RecordFrame SatelliteFrame(std::int32_t slot, const channels::Satellite& satellite);
RecordFrame TransponderFrame(std::int32_t slot, const channels::Transponder& transponder);

// Empty for a slot outside the list.
std::optional<RecordFrame> SatelliteFrame(const channels::ChannelList& list, std::int32_t slot);
std::optional<RecordFrame> TransponderFrame(const channels::ChannelList& list, std::int32_t slot);

} // namespace vorlek
