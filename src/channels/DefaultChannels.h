#pragma once

#include "ChannelLimits.h"
#include "jet/Database.h"

#include <array>
#include <vector>

// The channel list a new database starts with: a satellite received in Turkey,
// Europe or the Middle East in every slot, one orbital position each, with
// well-known transponders in all of its slots.
namespace vorlek::store {

struct DefaultTransponder {
    const char* name; // UTF-8, at most kTPNameSize characters
    int frequency;    // MHz
    int polarisation; // 0 horizontal, 1 vertical
    int symbolRate;   // kS/s
};

struct DefaultSatellite {
    const char* name; // UTF-8, at most kSatNameSize characters
    std::array<DefaultTransponder, kTPsPerSat> transponders;
};

extern const std::array<DefaultSatellite, kSatSlots> kDefaultChannels;

// The three channel tables. With `values`, the default list; without, every
// channel row present with its keys and the other fields null. Both name the
// two polarisations, "Horizontal" (ID 0) and "Vertical" (ID 1).
std::vector<jet::NewTable> ChannelTables(bool values);

} // namespace vorlek::store
