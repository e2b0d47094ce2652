// The channel list's shape and the editor's limits, each written here alone: the editor's
// rules, the default list, the created file's fields, the meter's frames, the fill and the
// tools' texts all read them from here, so that no two of them can disagree. Plain constants,
// free of Qt, for every layer from the channel list up.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlek {

// The meter keeps this many satellites, each with this many transponders, in fixed slots.
inline constexpr int kSatSlots = 32;
inline constexpr int kTPsPerSat = 8;
inline constexpr int kTPSlots = kSatSlots * kTPsPerSat;

// The longest names, in characters: a satellite's and a transponder's are what the meter's
// record has room for; a polarisation's is the width of its field in the file.
inline constexpr std::size_t kSatNameSize = 16;
inline constexpr std::size_t kTPNameSize = 12;
inline constexpr std::size_t kPolTypeNameSize = 16;

// MHz: the Ku band an LNB receives.
inline constexpr std::int32_t kMinFrequency = 10700;
inline constexpr std::int32_t kMaxFrequency = 12750;
// kS/s.
inline constexpr std::int32_t kMinSymbolRate = 2000;
inline constexpr std::int32_t kMaxSymbolRate = 45000;

} // namespace vorlek
