/*
 * Simulates the meter's side of a record upload. Meter gathers received bytes in buffer_ and looks
 * for frames that start with the start byte and carry the record command, a fitting address and a
 * matching check byte. It copies each good frame's payload into memory_ and marks its slot held.
 * Listing prints the held slots, satellites first and then transponders. AckPlanner answers each
 * request with BuildAck's acknowledgement and can drop it, repeat it, split it or put noise before
 * it as faults_ asks.
 */
#include "Meter.h"

#include <RecordFrames.h>
#include <codepage.h>
#include <cstdio>

namespace vorlek::meter {
namespace {

// Offsets within a frame: the start byte is at 0, the command at 1, a big-endian address at 2 and
// 3, and the payload from 4.
enum : std::size_t { kCommandAt = 1, kAddressAt = 2, kPayloadAt = 4 };

std::uint16_t Word(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

bool AddressFits(std::uint16_t address) {
    // An address must be a multiple of kRecordUnits, and the whole record must lie within memory.
    return address >= kMemoryFirst && address % kRecordUnits == 0 &&
           address + kRecordUnits <= kMemoryEnd;
}

// Control bytes as dots and the pad blanks gone, for a listing line.
std::string Printable(std::string shown) {
    for (char& c : shown) {
        if (static_cast<std::uint8_t>(c) < 0x20)
            c = '.';
    }
    // Trailing blanks are trimmed before the Windows-1254 text is turned into UTF-8.
    while (!shown.empty() && shown.back() == ' ')
        shown.pop_back();
    return Windows1254ToUtf8(shown);
}

} // namespace

Ack BuildAck(std::uint16_t address, std::uint8_t command) {
    const auto hi = static_cast<std::uint8_t>(address >> 8);
    const auto lo = static_cast<std::uint8_t>(address);
    // The ack's check byte is the XOR of the command and both address bytes; command 0x10 at
    // address 0x0120 gives 0x10 ^ 0x01 ^ 0x20 = 0x31.
    return {kStartByte, command, hi, lo, static_cast<std::uint8_t>(command ^ hi ^ lo)};
}

Meter::Meter() {
    memory_.fill(kErased);
}

int Meter::SlotsHeld() const {
    int n = 0;
    for (bool h : held_)
        n += h ? 1 : 0;
    return n;
}

Meter::Candidate Meter::Examine() const {
    const std::size_t n = buffer_.size();
    // Called only with a non-empty buffer. Each test runs as soon as enough bytes have arrived, so
    // a wrong command or address is rejected without waiting for the whole frame.
    if (buffer_[0] != kStartByte)
        return Candidate::Skip;
    if (n > kCommandAt && buffer_[kCommandAt] != kRecordCommand)
        return Candidate::Bad;
    if (n >= kPayloadAt && !AddressFits(Word(&buffer_[kAddressAt])))
        return Candidate::Bad;
    if (n < kFrameSize)
        return Candidate::Incomplete;
    // The check covers bytes 1 to kFrameSize-2, everything between the start byte and the check
    // byte itself.
    if (CheckByte(&buffer_[1], kFrameSize - 2) != buffer_[kFrameSize - 1])
        return Candidate::Bad;
    return Candidate::Good;
}

std::vector<std::uint16_t> Meter::Receive(const std::uint8_t* data, std::size_t count) {
    std::vector<std::uint16_t> stored;
    buffer_.insert(buffer_.end(), data, data + count);
    while (!buffer_.empty()) {
        const Candidate c = Examine();
        // An unfinished frame stays in the buffer until the next call adds more bytes.
        if (c == Candidate::Incomplete)
            break;
        if (c == Candidate::Good) {
            const std::uint16_t address = Word(&buffer_[kAddressAt]);
            const std::size_t offset = address - kMemoryFirst;
            for (std::size_t i = 0; i < kRecordUnits; ++i)
                memory_[offset + i] = buffer_[kPayloadAt + i];
            held_[offset / kRecordUnits] = true;
            ++recordsStored_;
            stored.push_back(address);
            // A good frame is taken out whole; any other candidate drops only its first byte, so a
            // frame that follows a false start byte is still found.
            buffer_.erase(buffer_.begin(), buffer_.begin() + kFrameSize);
            continue;
        }
        if (c == Candidate::Bad)
            ++badFrames_;
        buffer_.erase(buffer_.begin());
    }
    return stored;
}

std::vector<std::string> Listing(const Meter& meter) {
    std::vector<std::string> lines;
    const auto& mem = meter.Memory();
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        if (!meter.Holds(slot))
            continue;
        const std::uint8_t* rec = &mem[slot * kRecordUnits];
        char head[96];
        // Slots below kSatSlots hold satellites; the rest are transponders, numbered from zero
        // after them.
        if (slot < static_cast<std::size_t>(kSatSlots)) {
            std::snprintf(head, sizeof head, "sat %2zu  ", slot + 1);
            lines.push_back(std::string(head) + '"' + Printable(ShownName(rec, kSatNameSize)) +
                            '"');
            continue;
        }
        const auto t = static_cast<std::int32_t>(slot - kSatSlots);
        const ShownTransponder tp = ShownTPRecord(rec);
        std::snprintf(head, sizeof head, "sat %2d tp %d  %5d MHz  pol %d  %5d kS/s  ", TPSatKey(t),
                      TPKey(t), tp.frequency, tp.polarisationFlag ? 1 : 0, tp.symbolRate);
        lines.push_back(std::string(head) + '"' + Printable(tp.name) + '"');
    }
    return lines;
}

std::vector<std::uint8_t> AckPlanner::Noise() {
    // Never a start byte, so no candidate the program examines can begin
    // inside the noise: it cannot fake a request, only cost skipped bytes.
    std::vector<std::uint8_t> bytes;
    noiseState_ = noiseState_ * 1103515245u + 12345u;
    // Each call advances noiseState_, so the noise depends only on the state it starts from; the
    // length is 1 to 7 bytes.
    const std::size_t length = 1 + (noiseState_ >> 16) % 7;
    while (bytes.size() < length) {
        noiseState_ = noiseState_ * 1103515245u + 12345u;
        const auto b = static_cast<std::uint8_t>(noiseState_ >> 16);
        if (b != kStartByte)
            bytes.push_back(b);
    }
    return bytes;
}

std::vector<Write> AckPlanner::Plan(std::uint16_t address) {
    ++owed_;
    // A fault set to every N fires on each Nth request, and zero or less turns it off.
    const auto turn = [this](int every) { return every > 0 && owed_ % every == 0; };
    // A dropped ack sends nothing at all, as if the request had never been heard.
    if (turn(faults_.dropEvery) || owed_ == faults_.dropOnce) {
        ++dropped_;
        return {};
    }
    std::vector<Write> writes;
    std::vector<std::uint8_t> lead =
        turn(faults_.noiseEvery) ? Noise() : std::vector<std::uint8_t>{};
    // A repeat sends the whole ack twice, with the noise only in front of the first copy.
    const int copies = turn(faults_.repeatEvery) ? 2 : 1;
    const Ack ack = BuildAck(address, faults_.command);
    for (int i = 0; i < copies; ++i) {
        std::vector<std::uint8_t> first = lead;
        lead.clear();
        // With split, each copy goes out in two writes, the second after a pause of kSplitPauseMs.
        const std::size_t cut = faults_.split ? kSplitAt : kAckSize;
        first.insert(first.end(), ack.begin(), ack.begin() + cut);
        writes.push_back({0, std::move(first)});
        if (cut < kAckSize)
            writes.push_back({kSplitPauseMs, {ack.begin() + cut, ack.end()}});
        ++sent_;
    }
    return writes;
}

} // namespace vorlek::meter
