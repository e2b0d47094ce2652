// Which listed transponders the meter can hold, and which of them fill a satellite's rows:
// plain rules over plain values, shared by the window's dialog and vorlek-db fill.
#pragma once

#include "ChannelLimits.h"
#include "TransponderList.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlek::fill {

// A satellite has this many transponder rows.
inline constexpr std::size_t kTransponderRows = kTPsPerSat;

// A fill that cannot be done as asked; what() says why, naming what it is about.
class FillError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The T_PolType IDs of the two polarisations the meter knows, found by their names
// ("Horizontal", "Vertical"), whatever IDs the file gives them.
struct PolarisationIds {
    std::optional<std::int64_t> horizontal, vertical;
};
// (ID, name) of each T_PolType row.
PolarisationIds
FindPolarisationIds(const std::vector<std::pair<std::int64_t, std::u16string>>& rows);

// A listed transponder as the meter would hold it.
struct Fit {
    std::int64_t frequency = 0;               // MHz, rounded to the nearest
    std::int64_t symbolRate = 0;              // kS/s, rounded to the nearest
    char letter = '?';                        // H, V, L, R as receivers write it
    std::optional<std::int64_t> polarisation; // the T_PolType ID, for H and V
    std::string refusal;                      // why it does not fit; empty when it does
    int line = 0;                             // in the list

    bool Fits() const { return refusal.empty(); }
};
Fit FitOf(const ListedTransponder& listed, const PolarisationIds& ids);
std::vector<Fit> FitsOf(const ListedSatellite& satellite, const PolarisationIds& ids);

// "11054 H": how a transponder is named in messages, and the name a filled row gets when
// it does not keep its own.
std::string Label(const Fit& fit);

// "42.0E", "30W", "0.8w": tenths of a degree, east positive; nothing for other text.
std::optional<std::int64_t> ParsePosition(std::string_view text);
// 420 -> "42.0E", -300 -> "30.0W".
std::string PositionText(std::int64_t tenths);
// The index of the one satellite at `position`; throws FillError when none is or when
// several are, naming them.
std::size_t FindSatellite(const TransponderList& list, std::int64_t position);

// The first `count` that fit, in the list's order.
std::vector<std::size_t> FirstThatFit(const std::vector<Fit>& fits,
                                      std::size_t count = kTransponderRows);
// The transponders that frequencies in MHz pick ("11054", or "11054H" / "11054V" where the
// list has that frequency in both polarisations), in the order given. Throws FillError for a
// frequency that picks none, two, one picked already or one that does not fit, and for more
// than a satellite's rows.
std::vector<std::size_t> PickByFrequencies(const ListedSatellite& satellite,
                                           const std::vector<Fit>& fits,
                                           const std::vector<std::string>& frequencies);

// A name of at most `limit` characters: cut at the last word boundary (a space or a slash)
// that leaves a word within the limit, else at the limit.
std::u16string ShortenedName(std::u16string_view name, std::size_t limit);

} // namespace vorlek::fill
