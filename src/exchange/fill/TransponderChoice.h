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
// With `circular`, a circular transponder fits as the linear one its LNB voltage selects: left
// as horizontal, right as vertical.
Fit FitOf(const ListedTransponder& listed, const PolarisationIds& ids, bool circular = false);
std::vector<Fit> FitsOf(const ListedSatellite& satellite, const PolarisationIds& ids,
                        bool circular = false);
// Whether the meter sends it as vertical: V, and R taken as vertical.
bool SentVertical(const Fit& fit);

// "11054 H": how a transponder is named in messages, and the name a filled row gets when
// it does not keep its own.
std::string Label(const Fit& fit);

// Where the meter's LNB switches its 22 kHz tone: the low band lies below, the high band here
// and above.
inline constexpr std::int64_t kHighBandFrom = 11700; // MHz
// Carriers narrower than this lock badly on a finder meter.
inline constexpr std::int64_t kNarrowFeedBelow = 5000; // kS/s

// "42", "42E", "42,0e", "42.00E", "42.0 E", "30W": tenths of a degree, east positive, a bare
// number east, 180W the same as 180E; nothing for other text.
std::optional<std::int64_t> ParsePosition(std::string_view text);
// 420 -> "42.0E", -300 -> "30.0W".
std::string PositionText(std::int64_t tenths);
// Tenths of a degree between two positions, the short way round.
std::int64_t PositionDistance(std::int64_t a, std::int64_t b);
// Lists file C-band and Ka-band entries a tenth or two off the satellite's position: within
// this, two positions are one.
inline constexpr std::int64_t kSamePositionWithin = 2; // tenths of a degree

// The listed satellite a position stands for: the one exactly there, else those within
// kSamePositionWithin; of several, the one with the most channels that fit. `others` are
// the ones passed over, for the user to see.
struct Found {
    std::size_t index = 0;
    std::vector<std::size_t> others;
};
// Throws FillError when nothing lies within kSamePositionWithin, naming the two nearest
// positions the list has.
Found FindSatellite(const TransponderList& list, std::int64_t position, const PolarisationIds& ids,
                    bool circular = false);

// A listed transponder not taken, and why.
struct PassedOver {
    std::size_t index = 0;
    std::string reason;
};
struct Choice {
    std::vector<std::size_t> chosen;    // in frequency order
    std::vector<PassedOver> passedOver; // in the list's order
    std::vector<std::size_t> unchosen;  // channels that fit, for which no row was left
};
// The channels a dish installer wants on a satellite's rows: each channel (a frequency and
// polarisation) once, by its widest entry; first the widest in each quadrant the list offers
// (low and high band, each horizontal and vertical), then the widest of the rest, a tie going
// to the one farthest in frequency from those taken; narrow feeds only where nothing wider is
// left. Passed over: entries that do not fit, and further entries of a channel.
Choice ChooseForAlignment(const std::vector<Fit>& fits, std::size_t count = kTransponderRows);
// The number of distinct channels that fit.
std::size_t ChannelsThatFit(const std::vector<Fit>& fits);

// A channel as the user names it: "11727", "11727H", "11727h27500" (MHz, the polarisation's
// letter, kS/s); a symbol rate only after a letter.
struct Pick {
    std::int64_t frequency = 0;
    char letter = 0; // H, V, L or R; 0 when none is given
    std::optional<std::int64_t> symbolRate;
    bool operator==(const Pick&) const = default;
};
std::optional<Pick> ParsePick(std::string_view text);

// The transponders that frequencies in MHz pick ("11054", or "11054H" / "11054V" where the
// list has that frequency in both polarisations; "11054H27500" for the entry of that symbol
// rate), in the order given; of a channel listed twice, its widest entry. Throws FillError for a
// frequency that picks none, two channels, one picked already or one that does not fit, and for
// more than a satellite's rows.
std::vector<std::size_t> PickByFrequencies(const ListedSatellite& satellite,
                                           const std::vector<Fit>& fits,
                                           const std::vector<std::string>& frequencies);

// The text without control characters, which a name never carries.
std::u16string WithoutControlCharacters(std::u16string_view text);
// The position a name carries ("Türksat 42E", "Thor (0.8W)"), if any.
std::optional<std::int64_t> PositionInName(std::u16string_view name);
// A satellite's name from a list's ("42.0E Ku-band Türksat 3A/4A/5B/6A", "Türksat 3A/4A
// (42.0E)"): the satellite's own name, the first of its alternatives, with its position, the
// band word dropped, within `limit` characters: "Türksat 3A 42.0E".
std::u16string SatelliteName(std::u16string_view listName, std::int64_t position,
                             std::size_t limit);

// A name of at most `limit` characters: cut at the last word boundary (a space or a slash)
// that leaves a word within the limit, else at the limit.
std::u16string ShortenedName(std::u16string_view name, std::size_t limit);

} // namespace vorlek::fill
