/*
 * Builds the 21-byte frames that write one satellite or transponder record into the meter, and
 * reads such records back for display. A frame holds a start byte, the record command, a
 * big-endian address taken from the slot, sixteen record bytes and a closing check byte. Names
 * pass through a byte table that swaps certain Windows-1254 letters for device bytes, and
 * FromDeviceChar undoes that swap on the way back.
 */
#include "RecordFrames.h"

#include <algorithm>
#include <string>

namespace vorlek {
namespace {

struct DeviceLetter {
    std::uint8_t letter; // Windows-1254
    std::uint8_t device;
};
// Each letter and each device byte appears once, so the two tables are inverse on these pairs; a
// device byte found in a name is still sent as itself, so it reads back as its paired letter.
constexpr DeviceLetter kDeviceLetters[] = {
    {0xC7, 0x40}, {0xD0, 0x5B}, {0xDD, 0x5C}, {0xD6, 0x5D}, {0xDE, 0x5E}, {0xDC, 0x5F},
    {0xE7, 0x60}, {0xF0, 0x7B}, {0xFD, 0x7C}, {0xF6, 0x7D}, {0xFE, 0x7E}, {0xFC, 0x7F},
};

using ByteTable = std::array<std::uint8_t, 256>;

// Every byte to itself but the mapped ones: looked up for each letter of every name sent.
constexpr ByteTable DeviceTable(bool toDevice) {
    ByteTable table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = static_cast<std::uint8_t>(b);
    for (const DeviceLetter& m : kDeviceLetters)
        table[toDevice ? m.letter : m.device] = toDevice ? m.device : m.letter;
    return table;
}
constexpr ByteTable kToDevice = DeviceTable(true);
constexpr ByteTable kFromDevice = DeviceTable(false);

// A name that sorts before a blank (empty, or led by a control byte) is
// replaced by the prefix and the two-digit key: SAT01, TP08.
std::string NameOrDefault(std::string_view name, const char* prefix, int key) {
    if (!name.empty() && static_cast<std::uint8_t>(name[0]) >= 0x20)
        return std::string(name);
    // Key 1 gives 101, whose last two digits make SAT01; adding 100 keeps the leading zero of a
    // one-digit key.
    return prefix + std::to_string(key + 100).substr(1, 2);
}

void PutName(RecordFrame& f, std::size_t at, std::size_t size, std::string text) {
    // Pads with blanks up to the field size; a longer name is cut, since only the first size bytes
    // are copied.
    text.resize(std::max(text.size(), size), ' ');
    for (std::size_t i = 0; i < size; ++i)
        f[at + i] = ToDeviceChar(static_cast<std::uint8_t>(text[i]));
}

constexpr std::uint32_t kPolarisationBit = 0x8000;
// Each number goes out in a word of two bytes, the frequency below the polarisation's bit.
static_assert(kMaxFrequency < static_cast<std::int32_t>(kPolarisationBit));
static_assert(kMaxSymbolRate <= 0xFFFF);

std::int32_t Word(const std::uint8_t* p) {
    // Big-endian: the bytes 0x12 0x34 read as 0x1234.
    return p[0] << 8 | p[1];
}

void PutWord(RecordFrame& f, std::size_t at, std::uint32_t word) {
    f[at] = static_cast<std::uint8_t>(word >> 8);
    f[at + 1] = static_cast<std::uint8_t>(word);
}

RecordFrame Header(std::uint16_t address) {
    RecordFrame f{};
    f[0] = kStartByte;
    f[1] = kRecordCommand;
    PutWord(f, 2, address);
    return f;
}

void Seal(RecordFrame& f) {
    // XOR of bytes 1 to 19: the start byte and the check byte itself are left out.
    f[kFrameSize - 1] = CheckByte(f.data() + 1, kFrameSize - 2);
}

} // namespace

std::uint8_t ToDeviceChar(std::uint8_t b) {
    return kToDevice[b];
}

std::uint8_t FromDeviceChar(std::uint8_t b) {
    return kFromDevice[b];
}

std::uint8_t CheckByte(const std::uint8_t* bytes, std::size_t count) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < count; ++i)
        x ^= bytes[i];
    return x;
}

std::optional<RecordFrame> BuildSatFrame(std::int32_t slot, std::string_view name) {
    if (!IsSatSlot(slot))
        return std::nullopt;
    // Slot 3 is addressed at 0x0800 + 16 * 3 = 0x0830.
    RecordFrame f = Header(static_cast<std::uint16_t>(kSatBase + kSlotStride * slot));
    PutName(f, 4, kSatNameSize, NameOrDefault(name, "SAT", SatKey(slot)));
    Seal(f);
    return f;
}

std::optional<RecordFrame> BuildTPFrame(std::int32_t slot, const TransponderValues& tp) {
    if (!IsTPSlot(slot))
        return std::nullopt;
    RecordFrame f = Header(static_cast<std::uint16_t>(kTPBase + kSlotStride * slot));
    // Any positive polarisation counts as 1; zero or a negative value leaves the bit clear.
    const std::int32_t polarisation = std::min(tp.polarisation, 1);
    const std::int32_t symbolRate = std::clamp(tp.symbolRate, kMinSymbolRate, kMaxSymbolRate);
    const std::int32_t frequency = std::clamp(tp.frequency, kMinFrequency, kMaxFrequency);
    const std::uint32_t word =
        static_cast<std::uint32_t>(frequency) | (polarisation > 0 ? kPolarisationBit : 0u);
    PutWord(f, 4, word);
    PutWord(f, 6, static_cast<std::uint32_t>(symbolRate));
    PutName(f, 8, kTPNameSize, NameOrDefault(tp.name, "TP", TPKey(slot)));
    Seal(f);
    return f;
}

std::string ShownName(const std::uint8_t* bytes, std::size_t size) {
    std::string name(size, ' ');
    for (std::size_t i = 0; i < size; ++i)
        name[i] = static_cast<char>(FromDeviceChar(bytes[i]));
    return name;
}

ShownTransponder ShownTPRecord(const std::uint8_t* record) {
    const std::int32_t word = Word(record);
    // The low 15 bits give the frequency and the top bit the polarisation flag, undoing
    // BuildTPFrame's packing; the name starts after the two words.
    return {word & static_cast<std::int32_t>(kPolarisationBit - 1),
            (word & static_cast<std::int32_t>(kPolarisationBit)) != 0, Word(record + 2),
            ShownName(record + 4, kTPNameSize)};
}

} // namespace vorlek
