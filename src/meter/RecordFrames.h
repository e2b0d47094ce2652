#pragma once

#include "ChannelLimits.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The 21-byte record frames the program sends to the meter. Names arrive as
// Windows-1254 bytes; null values arrive as empty text and 0.
namespace vorlek {

inline constexpr std::size_t kFrameSize = 21;
using RecordFrame = std::array<std::uint8_t, kFrameSize>;

inline constexpr std::uint8_t kStartByte = 0xFA;
inline constexpr std::uint8_t kRecordCommand = 0x20;

inline constexpr std::uint16_t kSatBase = 0x0800;
inline constexpr std::uint16_t kTPBase = 0x0A00;
inline constexpr int kSlotStride = 16;

// Maps the Turkish letters of Windows-1254 onto the meter's character set.
std::uint8_t ToDeviceChar(std::uint8_t b);
// The letter the meter shows for a device byte: the inverse of ToDeviceChar
// over its mapped range (so '@' reads back as C-cedilla, as the meter shows it).
std::uint8_t FromDeviceChar(std::uint8_t b);

struct TransponderValues {
    std::string_view name; // Windows-1254
    std::int32_t frequency = 0;
    std::int32_t polarisation = 0;
    std::int32_t symbolRate = 0;
};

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

// Empty for a slot outside the record regions: such a frame would overwrite
// meter memory that the channel list does not own.
std::optional<RecordFrame> BuildSatFrame(std::int32_t slot, std::string_view name);
std::optional<RecordFrame> BuildTPFrame(std::int32_t slot, const TransponderValues& tp);

std::uint8_t CheckByte(const std::uint8_t* bytes, std::size_t count);

// A record as the meter keeps it, bytes 4 to 19 of its frame, read back the way
// the meter shows it: names as Windows-1254 letters (pad blanks kept).
inline constexpr std::size_t kRecordAt = 4;
inline constexpr std::size_t kRecordSize = 16;

// The editor's limits are what the meter's records hold: a satellite's name fills its record,
// a transponder's follows its frequency and symbol rate (two bytes each), and the satellites'
// records end where the transponders' begin.
static_assert(kSatNameSize == kRecordSize);
static_assert(4 + kTPNameSize == kRecordSize);
static_assert(kSatBase + kSatSlots * kSlotStride == kTPBase);

std::string ShownName(const std::uint8_t* bytes, std::size_t size);

struct ShownTransponder {
    std::int32_t frequency = 0;
    bool polarisationFlag = false;
    std::int32_t symbolRate = 0;
    std::string name; // Windows-1254, kTPNameSize letters
};
// `record` holds kRecordSize bytes.
ShownTransponder ShownTPRecord(const std::uint8_t* record);

} // namespace vorlek
