#pragma once

#include "ChannelList.h"
#include "RecordFrames.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// What the meter will hold after an upload, beside what the list holds: each
// row goes through the frame builders the upload uses, the frame is read back
// as the meter shows it, and every difference becomes a finding. The rules of
// the frames (defaults, cuts, clamps, the polarisation flag) live only in the
// builders; this looks at their result.
namespace vorlek {

enum class SentField { Descr, Frequency, Polarisation, SymbolRate, Duplicate };

enum class Difference {
    DefaultName,         // empty, or led by a control character: SAT05, TP02 instead
    ChangedLetters,      // a letter Windows-1254 lacks, or an ASCII look-alike of a meter letter
    CutName,             // longer than the record holds
    ControlCharacter,    // a control character inside the name, which the editor refuses
    NullNumber,          // sent as 0, then clamped
    Clamped,             // outside what the record takes
    UnknownPolarisation, // no row of T_PolType has it
    SameChannel,         // an earlier transponder of the satellite, as sent
    EmptyTransponder,    // no name and no numbers: said once, and no channel of the satellite
    OtherPolarisation,   // a T_PolType row named for the polarisation its ID is not sent as
};

struct MeterFinding {
    bool transponder = false;  // else a satellite, or a polarisation
    bool polarisation = false; // a row of T_PolType: `slot` is its ID
    std::int32_t slot = 0;
    SentField field = SentField::Descr;
    Difference difference = Difference::ChangedLetters;
    bool missingRow = false;
    std::u16string sentName;     // names: what the meter shows, without the pad blanks
    std::int32_t sentNumber = 0; // numbers as sent; for SameChannel the frequency
    bool sentFlag = false;       // the flag: Polarisation, SameChannel, OtherPolarisation
    std::int32_t sameAs = 0;     // SameChannel: the ID of the earlier transponder
    std::string text;            // in English, UTF-8: "9750 is sent as 10700"
};

// Satellites first, then transponders, each in slot order and, within a row,
// in the order of its fields; then the rows of T_PolType, in the list's order.
std::vector<MeterFinding> MeterFindings(const channels::ChannelList& list);

// "T_SatList", "T_TPList" or "T_PolType"; "Descr", ..., or "duplicate".
std::string_view TableOf(const MeterFinding& finding);
std::string_view FieldNameOf(SentField field);
// The polarisation flag as the findings write it: "V" when set, "H" when clear.
const char* FlagLetter(bool flag);
// Whether a T_PolType name says vertical (true) or horizontal (false), by its words in either
// language of the program, whatever their case: "Vertical", "Dikey", "Horizontal", "Yatay";
// nothing when it says neither or both.
std::optional<bool> NamedVertical(std::u16string_view name);

} // namespace vorlek
