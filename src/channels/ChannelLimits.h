// The channel list's shape and the editor's limits, each written here alone: the editor's
// rules, the default list, the created file's fields, the meter's frames, the fill and the
// tools' texts all read them from here, so that no two of them can disagree. Plain constants,
// free of Qt, for every layer from the channel list up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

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

// Satellite slot s is the row with ID s + 1; transponder slot t the row with
// SatID t / 8 + 1 and ID t % 8 + 1.
constexpr std::uint16_t SatKey(std::int32_t slot) {
    return static_cast<std::uint16_t>(slot + 1);
}
constexpr std::int32_t TPSatKey(std::int32_t slot) {
    return slot / kTPsPerSat + 1;
}
constexpr std::int32_t TPKey(std::int32_t slot) {
    return slot % kTPsPerSat + 1;
}
// The transponder slot of a row's keys, when they name one.
constexpr std::optional<std::int32_t> TPSlotOf(std::int64_t satKey, std::int64_t key) {
    if (satKey < 1 || satKey > kSatSlots || key < 1 || key > kTPsPerSat)
        return std::nullopt;
    return static_cast<std::int32_t>((satKey - 1) * kTPsPerSat + key - 1);
}

constexpr bool IsSatSlot(std::int32_t slot) {
    return slot >= 0 && slot < kSatSlots;
}
constexpr bool IsTPSlot(std::int32_t slot) {
    return slot >= 0 && slot < kTPSlots;
}

} // namespace vorlek
