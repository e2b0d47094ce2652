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
