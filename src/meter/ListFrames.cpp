/*
 * Builds a slot's record frame from one channel-list row: the satellite builder takes only the
 * name, the transponder builder the name and three numbers, with each NULL replaced first; the
 * list overloads check the slot before fetching the row.
 */
#include "ListFrames.h"

#include "codepage.h"

namespace vorlek {

RecordFrame SatelliteFrame(std::int32_t slot, const channels::Satellite& satellite) {
    return BuildSatFrame(slot, Utf16ToWindows1254(satellite.name.value_or(u""))).value();
}

RecordFrame TransponderFrame(std::int32_t slot, const channels::Transponder& transponder) {
    const std::string name = Utf16ToWindows1254(transponder.name.value_or(u""));
    return BuildTPFrame(slot,
                        {name, transponder.frequency.value_or(0),
                         transponder.polarisation.value_or(0), transponder.symbolRate.value_or(0)})
        .value();
}

std::optional<RecordFrame> SatelliteFrame(const channels::ChannelList& list, std::int32_t slot) {
    if (!IsSatSlot(slot))
        return std::nullopt;
    // The row is fetched only after IsSatSlot has accepted the slot.
    return SatelliteFrame(slot, list.SatelliteAt(slot));
}

std::optional<RecordFrame> TransponderFrame(const channels::ChannelList& list, std::int32_t slot) {
    if (!IsTPSlot(slot))
        return std::nullopt;
    return TransponderFrame(slot, list.TransponderAt(slot));
}

} // namespace vorlek
