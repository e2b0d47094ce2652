/*
 * Turns a list's transponders into Fit values (whole MHz and kS/s, the T_PolType ID, every reason
 * the meter would refuse one), picks the rows a satellite gets, and handles positions and
 * satellite names. FitsOf feeds WidestOfEachChannel, which keeps one entry per frequency and
 * letter. Its result drives ChooseForAlignment, ChannelsThatFit and, through ChannelsThatFit,
 * FindSatellite's ranking of nearby satellites. PickByFrequencies instead follows the channels the
 * user writes, parsed by ParsePick. Words, PositionWord and IsBandWord split list names for
 * SatelliteName and PositionInName, and ShortenedName bounds a name's length; the functions share
 * no state beyond the constant kLetters.
 */
#include "TransponderChoice.h"

#include "ChannelFields.h"
#include "Utf.h"

#include <algorithm>
#include <cctype>

namespace vorlek::fill {
namespace {

// kHz to MHz, symbols to kS/s; the reader gives no negative numbers.
std::int64_t RoundedThousandths(std::int64_t n) {
    // Rounds half up: 11054500 gives 11055, 11054499 gives 11054, 27499600 gives 27500.
    return n / 1000 + (n % 1000 >= 500 ? 1 : 0);
}

// Equal only at equal length; only ASCII A to Z fold to lower case, so other letters must match
// exactly.
bool SameLetters(std::u16string_view a, std::u16string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char16_t x, char16_t y) {
        const auto lower = [](char16_t c) {
            return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
        };
        return lower(x) == lower(y);
    });
}

// The separator goes only between items, so the first item gets none.
void AppendListed(std::string& list, std::string_view separator, std::string_view item) {
    if (!list.empty())
        list += separator;
    list += item;
}

// "A, B and C", "A or B".
std::string Enumeration(const std::vector<std::string>& items, std::string_view lastJoin) {
    std::string s;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Item 0 gets no join, the last one `lastJoin`, the rest ", ": {"A","B","C"} with " and "
        // gives "A, B and C"; one item stands alone and none gives "".
        s += i == 0 ? "" : i + 1 == items.size() ? lastJoin : ", ";
        s += items[i];
    }
    return s;
}

std::string NameOf(const ListedSatellite& s) {
    return Utf16ToUtf8(s.name);
}

// Indexed by the list's polarisation code 0 to 3; ParsePick also accepts only these letters.
constexpr char kLetters[] = {'H', 'V', 'L', 'R'};

} // namespace

PolarisationIds
FindPolarisationIds(const std::vector<std::pair<std::int64_t, std::u16string>>& rows) {
    PolarisationIds ids;
    // The first row matching each name wins and later rows of that name are ignored; a name never
    // found stays empty, which FitOf reports per transponder.
    for (const auto& [id, name] : rows) {
        if (!ids.horizontal && SameLetters(name, u"Horizontal"))
            ids.horizontal = id;
        if (!ids.vertical && SameLetters(name, u"Vertical"))
            ids.vertical = id;
    }
    return ids;
}

Fit FitOf(const ListedTransponder& listed, const PolarisationIds& ids, bool circular) {
    // Every check appends to `why` rather than returning early, so a refusal names all the
    // problems (frequency, polarisation, symbol rate in that order); an empty `why` means the
    // transponder fits.
    Fit fit;
    fit.frequency = RoundedThousandths(listed.frequency);
    fit.symbolRate = RoundedThousandths(listed.symbolRate);
    fit.line = listed.line;
    std::string why;
    const auto refuseValue = [&](std::string_view field, std::int64_t value) {
        if (auto r = store::RefusalOf(*store::FindField(store::kTPListRules, field), value, {}))
            AppendListed(why, "; ", *r);
    };
    refuseValue("Frequency", fit.frequency);
    const std::int64_t p = listed.polarisation;
    // A code outside 0 to 3 leaves the letter '?', which reaches the last branch below.
    if (p >= 0 && p < std::ssize(kLetters))
        fit.letter = kLetters[p];
    // A circular LNB is switched by the voltage that switches a linear one: receivers send
    // 18 V (horizontal) for left and 13 V (vertical) for right.
    const bool sentLinear = circular && (fit.letter == 'L' || fit.letter == 'R');
    if (p == static_cast<int>(ListedPolarisation::Horizontal) ||
        p == static_cast<int>(ListedPolarisation::Vertical) || sentLinear) {
        // Listed horizontal and circular left both map to the horizontal ID; circular right maps
        // to vertical. Without `circular`, L and R never reach this branch.
        const bool horizontal = p == static_cast<int>(ListedPolarisation::Horizontal) ||
                                p == static_cast<int>(ListedPolarisation::CircularLeft);
        fit.polarisation = horizontal ? ids.horizontal : ids.vertical;
        // A missing T_PolType row becomes a refusal, not an exception, so the other transponders
        // of the list are still judged.
        if (!fit.polarisation)
            AppendListed(why, "; ",
                         std::string("T_PolType has no row named \"") +
                             (horizontal ? "Horizontal" : "Vertical") + "\"");
    } else if (fit.letter == 'L' || fit.letter == 'R') {
        AppendListed(why, "; ", "circular polarisation: the meter knows horizontal and vertical");
    } else {
        AppendListed(why, "; ",
                     "polarization " + std::to_string(p) + " is none of the list's 0 to 3");
    }
    refuseValue("SymbolRate", fit.symbolRate);
    fit.refusal = why;
    return fit;
}

std::vector<Fit> FitsOf(const ListedSatellite& satellite, const PolarisationIds& ids,
                        bool circular) {
    std::vector<Fit> fits;
    fits.reserve(satellite.transponders.size());
    for (const ListedTransponder& t : satellite.transponders)
        fits.push_back(FitOf(t, ids, circular));
    return fits;
}

// With `circular`, R is sent as vertical, so quadrants follow the voltage the meter sends, not the
// listed letter.
bool SentVertical(const Fit& fit) {
    return fit.letter == 'V' || fit.letter == 'R';
}

std::string Label(const Fit& fit) {
    // Gives "11054 H", or "11054 ?" for a code outside 0 to 3.
    return std::to_string(fit.frequency) + " " + fit.letter;
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "42", "42.0", "42,05": tenths of a degree, rounded to the nearest; nothing for other text.
std::optional<std::int64_t> Degrees(std::string_view text) {
    // Either '.' or ',' marks the fraction; whole and fraction take 1 to 3 digits each, so "42."
    // and ".5" are refused.
    const std::size_t mark = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, mark);
    const std::string_view fraction =
        mark == std::string_view::npos ? std::string_view() : text.substr(mark + 1);
    if (whole.empty() || whole.size() > 3 || !std::all_of(whole.begin(), whole.end(), IsDigit) ||
        (mark != std::string_view::npos &&
         (fraction.empty() || fraction.size() > 3 ||
          !std::all_of(fraction.begin(), fraction.end(), IsDigit))))
        return std::nullopt;
    // Trace "42,05": 42000 + 0*100 + 5*10 = 42050, then (42050+50)/100 = 421 tenths; the third
    // fraction digit only matters for rounding.
    std::int64_t thousandths = std::stoll(std::string(whole)) * 1000;
    std::int64_t scale = 100;
    for (char c : fraction) {
        thousandths += (c - '0') * scale;
        scale /= 10;
    }
    return (thousandths + 50) / 100;
}

// The position with its side; a bare number only where `bareIsEast`.
std::optional<std::int64_t> ParseSided(std::string_view text, bool bareIsEast) {
    const auto trim = [](std::string_view s) {
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        return s;
    };
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    // The side is the last non-space character in either case: "42.0 e" leaves "42.0" after
    // trimming again.
    const char side = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    const bool sided = side == 'E' || side == 'W';
    if (!sided && !bareIsEast)
        return std::nullopt;
    if (sided)
        text = trim(text.substr(0, text.size() - 1));
    const auto tenths = Degrees(text);
    // Above 180 degrees is refused either way; a bare "42" reaches here only when `bareIsEast`.
    if (!tenths || *tenths > 1800)
        return std::nullopt;
    // 180W and 180E are one place; it is written east.
    return side == 'W' && *tenths != 1800 ? -*tenths : *tenths;
}

bool IsControl(char16_t c) {
    // C0 controls, DEL and the C1 range 0x80 to 0x9F.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::u16string_view Trimmed(std::u16string_view s, std::u16string_view junk) {
    // Strips `junk` only at the ends; characters inside the text stay.
    while (!s.empty() && junk.find(s.back()) != std::u16string_view::npos)
        s.remove_suffix(1);
    while (!s.empty() && junk.find(s.front()) != std::u16string_view::npos)
        s.remove_prefix(1);
    return s;
}

std::vector<std::u16string_view> Words(std::u16string_view text) {
    std::vector<std::u16string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        // Splits on U+0020 only; runs of spaces give no empty words, and tabs stay inside words.
        const std::size_t end = std::min(text.find(u' ', at), text.size());
        if (end > at)
            words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::optional<std::int64_t> PositionWord(std::u16string_view word) {
    // Brackets and commas are stripped so "(0.8W)" reads as -8; bare numbers are refused here, so
    // a word such as "42" in a name is not taken as a position.
    return ParseSided(Utf16ToUtf8(Trimmed(word, u"()[],")), false);
}

bool IsBandWord(std::u16string_view word) {
    word = Trimmed(word, u"()[],");
    // Compared after stripping brackets and commas, ignoring ASCII case: "(ku)" is a band word.
    for (std::u16string_view band : {u"Ku-band", u"C-band", u"Ka-band", u"Ku", u"Ka"}) {
        if (SameLetters(word, band))
            return true;
    }
    return false;
}

struct Channel {
    std::int64_t frequency;
    char letter;
    // The defaulted ordering compares frequency first, then letter; equality dedupes channels and
    // the ordering sorts the chosen rows.
    auto operator<=>(const Channel&) const = default;
};

Channel ChannelOf(const Fit& fit) {
    return {fit.frequency, fit.letter};
}

int QuadrantOf(const Fit& fit) {
    // 0 low band horizontal, 1 low vertical, 2 high horizontal, 3 high vertical: 11054 V gives 1,
    // 12188 H gives 2.
    return (fit.frequency >= kHighBandFrom ? 2 : 0) + (SentVertical(fit) ? 1 : 0);
}

// Of each channel that fits, the index of its widest entry (the first of equals), in the
// list's order; the other entries go to `passedOver` when it is given.
std::vector<std::size_t> WidestOfEachChannel(const std::vector<Fit>& fits,
                                             std::vector<PassedOver>* passedOver) {
    // Holds one index per channel, kept at the slot of the channel's first fitting entry, so the
    // order is the list's order of first appearance.
    std::vector<std::size_t> widest;
    const auto note = [&](std::size_t index, std::string reason) {
        if (passedOver)
            passedOver->push_back({index, std::move(reason)});
    };
    const auto again = [&](std::size_t kept) {
        return "listed again at line " + std::to_string(fits[kept].line) + " with " +
               std::to_string(fits[kept].symbolRate) + " kS/s, which stands for the channel";
    };
    for (std::size_t i = 0; i < fits.size(); ++i) {
        // Entries that do not fit never form a channel; they are passed over with their refusal.
        if (!fits[i].Fits()) {
            note(i, fits[i].refusal);
            continue;
        }
        const auto same = std::find_if(widest.begin(), widest.end(), [&](std::size_t w) {
            return ChannelOf(fits[w]) == ChannelOf(fits[i]);
        });
        if (same == widest.end()) {
            widest.push_back(i);
        } else if (fits[i].symbolRate > fits[*same].symbolRate) {
            note(*same, again(i));
            *same = i;
        } else {
            note(i, again(*same));
        }
    }
    return widest;
}

} // namespace

std::optional<std::int64_t> ParsePosition(std::string_view text) {
    return ParseSided(text, true);
}

std::string PositionText(std::int64_t tenths) {
    const std::int64_t a = tenths < 0 ? -tenths : tenths;
    // The sign is handled apart so small west values keep their side: -5 gives "0.5W", 0 gives
    // "0.0E".
    return std::to_string(a / 10) + "." + std::to_string(a % 10) + (tenths < 0 ? "W" : "E");
}

std::int64_t PositionDistance(std::int64_t a, std::int64_t b) {
    const std::int64_t d = a > b ? a - b : b - a;
    // 3600 tenths make the full circle: 1795 and -1795 differ by 3590 one way, 10 the other, so
    // the result is 10.
    return std::min(d, 3600 - d);
}

std::size_t ChannelsThatFit(const std::vector<Fit>& fits) {
    return WidestOfEachChannel(fits, nullptr).size();
}

Found FindSatellite(const TransponderList& list, std::int64_t position, const PolarisationIds& ids,
                    bool circular) {
    const auto& sats = list.satellites;
    std::vector<std::size_t> at;
    // Exact positions are looked for first; satellites within kSamePositionWithin count only when
    // none is exactly there, so they never appear in `others` beside an exact match.
    for (std::size_t i = 0; i < sats.size(); ++i) {
        if (sats[i].position == position)
            at.push_back(i);
    }
    if (at.empty()) {
        for (std::size_t i = 0; i < sats.size(); ++i) {
            if (PositionDistance(sats[i].position, position) <= kSamePositionWithin)
                at.push_back(i);
        }
    }
    if (at.empty()) {
        std::vector<std::int64_t> positions;
        for (const ListedSatellite& s : sats)
            positions.push_back(s.position);
        // Positions without satellites in the list also count as nearest; of two at equal distance
        // the more eastern comes first.
        positions.insert(positions.end(), list.otherPositions.begin(), list.otherPositions.end());
        std::sort(positions.begin(), positions.end(), [&](std::int64_t a, std::int64_t b) {
            const auto da = PositionDistance(a, position), db = PositionDistance(b, position);
            return da != db ? da < db : a > b;
        });
        // Equal positions sort next to each other, so unique leaves each position once before the
        // two nearest are taken.
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        std::vector<std::string> nearest;
        for (std::size_t i = 0; i < positions.size() && i < 2; ++i)
            nearest.push_back(PositionText(positions[i]));
        throw FillError("no satellite of the list lies within 0.2° of " + PositionText(position) +
                        (nearest.empty() ? "; the list has no satellites"
                                         : "; the nearest " +
                                               std::string(nearest.size() == 1 ? "is " : "are ") +
                                               Enumeration(nearest, " and ")));
    }
    // The most channels that fit; of equals the nearest, then the first listed.
    std::vector<std::size_t> counts(sats.size());
    for (std::size_t i : at)
        counts[i] = ChannelsThatFit(FitsOf(sats[i], ids, circular));
    // The comparator ranks a larger count first, then a shorter distance; min_element keeps the
    // first of equals, which is the earlier listed since `at` is in list order.
    const auto best = std::min_element(at.begin(), at.end(), [&](std::size_t a, std::size_t b) {
        if (counts[a] != counts[b])
            return counts[a] > counts[b];
        return PositionDistance(sats[a].position, position) <
               PositionDistance(sats[b].position, position);
    });
    Found found{*best, {}};
    // The candidates not chosen, in list order.
    for (std::size_t i : at) {
        if (i != found.index)
            found.others.push_back(i);
    }
    return found;
}

Choice ChooseForAlignment(const std::vector<Fit>& fits, std::size_t count) {
    Choice choice;
    const std::vector<std::size_t> channels = WidestOfEachChannel(fits, &choice.passedOver);
    // WidestOfEachChannel notes a displaced entry only when a wider one turns up later, so the
    // entries are sorted back into list order.
    std::sort(choice.passedOver.begin(), choice.passedOver.end(),
              [](const PassedOver& a, const PassedOver& b) { return a.index < b.index; });
    std::vector<bool> taken(channels.size());
    const auto distance = [&](const Fit& fit) {
        // The gap to the nearest channel already taken, at least 1 so that 0 can mean nothing is
        // taken yet. With 11054 and 12188 taken, 11700 gives min(646, 488) = 488.
        std::int64_t nearest = 0;
        for (std::size_t c = 0; c < channels.size(); ++c) {
            if (!taken[c])
                continue;
            const std::int64_t d = std::abs(fits[channels[c]].frequency - fit.frequency);
            nearest = nearest == 0 || d < nearest ? std::max<std::int64_t>(d, 1) : nearest;
        }
        return nearest;
    };
    // The widest; of equals the farthest from those taken, then the lowest.
    const auto better = [&](const Fit& a, const Fit& b) {
        if (a.symbolRate != b.symbolRate)
            return a.symbolRate > b.symbolRate;
        if (const auto da = distance(a), db = distance(b); da != db)
            return da > db;
        // The last tie-break is Channel order: the lowest frequency, then the letter.
        return ChannelOf(a) < ChannelOf(b);
    };
    // Takes the best untaken channel that `wanted` accepts, marks it taken and appends it; false
    // when none qualifies.
    const auto takeBest = [&](auto wanted) {
        std::optional<std::size_t> best;
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const Fit& fit = fits[channels[c]];
            if (!taken[c] && wanted(fit) && (!best || better(fit, fits[channels[*best]])))
                best = c;
        }
        if (best) {
            taken[*best] = true;
            choice.chosen.push_back(channels[*best]);
        }
        return best.has_value();
    };
    // Two stages, wide carriers then narrow ones. `quadrantTaken` lasts across both, so the narrow
    // stage claims only quadrants that had no wide channel; each stage first covers free
    // quadrants, then fills up to `count` by width.
    bool quadrantTaken[4] = {};
    for (const bool narrow : {false, true}) {
        const auto inStage = [&](const Fit& fit) {
            return (fit.symbolRate < kNarrowFeedBelow) == narrow;
        };
        for (int q = 0; q < 4; ++q) {
            if (!quadrantTaken[q] && choice.chosen.size() < count)
                quadrantTaken[q] =
                    takeBest([&](const Fit& fit) { return inStage(fit) && QuadrantOf(fit) == q; });
        }
        while (choice.chosen.size() < count && takeBest(inStage)) {
        }
    }
    // Channels left over after `count` rows are full, in their first-appearance order.
    for (std::size_t c = 0; c < channels.size(); ++c) {
        if (!taken[c])
            choice.unchosen.push_back(channels[c]);
    }
    // Chosen rows go out in channel order, not in the order they were taken.
    std::sort(choice.chosen.begin(), choice.chosen.end(), [&](std::size_t a, std::size_t b) {
        return ChannelOf(fits[a]) < ChannelOf(fits[b]);
    });
    return choice;
}

std::optional<Pick> ParsePick(std::string_view text) {
    const auto digits = [&](std::size_t from) {
        std::size_t end = from;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        return end;
    };
    const std::size_t mhzEnd = digits(0);
    // At most 9 digits, which keeps stoll within range; a bare number has no letter.
    if (mhzEnd == 0 || mhzEnd > 9)
        return std::nullopt;
    Pick pick{std::stoll(std::string(text.substr(0, mhzEnd))), 0, std::nullopt};
    if (mhzEnd == text.size())
        return pick;
    // The letter must follow the digits directly and may be in either case: "11054 H" is refused.
    pick.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[mhzEnd])));
    if (std::find(std::begin(kLetters), std::end(kLetters), pick.letter) == std::end(kLetters))
        return std::nullopt;
    const std::size_t rateEnd = digits(mhzEnd + 1);
    // Anything after the rate digits is refused. A letter with no rate, as in "11054H", leaves the
    // rate empty; "11054h27500" gives {11054, 'H', 27500}.
    if (rateEnd != text.size() || rateEnd - mhzEnd - 1 > 9)
        return std::nullopt;
    if (rateEnd > mhzEnd + 1)
        pick.symbolRate = std::stoll(std::string(text.substr(mhzEnd + 1)));
    return pick;
}

std::vector<std::size_t> PickByFrequencies(const ListedSatellite& satellite,
                                           const std::vector<Fit>& fits,
                                           const std::vector<std::string>& frequencies) {
    // The count is checked before any text is parsed.
    if (frequencies.size() > kTransponderRows)
        throw FillError("at most " + std::to_string(kTransponderRows) +
                        " frequencies: a satellite has " + std::to_string(kTransponderRows) +
                        " transponder rows, not " + std::to_string(frequencies.size()));
    std::vector<std::size_t> picked;
    for (const std::string& text : frequencies) {
        const auto pick = ParsePick(text);
        if (!pick)
            throw FillError("\"" + text +
                            "\" is not a channel such as 11054, 11054H or 11054H30000 (MHz, "
                            "H, V, L or R, and kS/s)");
        const auto [frequency, letter, symbolRate] = *pick;
        // The entries at that frequency, and the first entry of each channel among them.
        std::vector<std::size_t> matches, channels;
        // `matches` also holds entries that do not fit, so an ambiguity or a missing rate is
        // reported even for them; `channels` keeps the first entry of each letter.
        for (std::size_t i = 0; i < fits.size(); ++i) {
            if (fits[i].frequency != frequency || (letter != 0 && fits[i].letter != letter))
                continue;
            matches.push_back(i);
            if (std::none_of(channels.begin(), channels.end(),
                             [&](std::size_t c) { return fits[c].letter == fits[i].letter; }))
                channels.push_back(i);
        }
        if (matches.empty())
            throw FillError("\"" + NameOf(satellite) + "\" has no transponder at " +
                            std::to_string(frequency) +
                            (letter ? std::string(" ") + letter : std::string(" MHz")));
        // Only without a letter can two channels match, e.g. 11054 in H and V gives "write 11054H
        // or 11054V".
        if (channels.size() > 1) {
            std::vector<std::string> named, written;
            for (std::size_t i : channels) {
                named.push_back(Label(fits[i]) + " (line " + std::to_string(fits[i].line) + ")");
                written.push_back(std::to_string(frequency) + fits[i].letter);
            }
            throw FillError(text + " matches " + std::to_string(channels.size()) +
                            " transponders of \"" + NameOf(satellite) +
                            "\": " + Enumeration(named, " and ") + "; write " +
                            Enumeration(written, " or "));
        }
        // With its symbol rate, that entry of the channel; else the channel's widest entry
        // (a list holds one for each system or stream sent there).
        if (symbolRate) {
            // Only entries with exactly that rate stay; the error lists every rate found at the
            // frequency.
            std::vector<std::size_t> at;
            std::vector<std::string> listed;
            for (std::size_t i : matches) {
                if (fits[i].symbolRate == *symbolRate)
                    at.push_back(i);
                listed.push_back(std::to_string(fits[i].symbolRate) + " kS/s (line " +
                                 std::to_string(fits[i].line) + ")");
            }
            if (at.empty())
                throw FillError("\"" + NameOf(satellite) + "\" has no " + Label(fits[matches[0]]) +
                                " at " + std::to_string(*symbolRate) + " kS/s; it lists " +
                                Enumeration(listed, " and "));
            matches = at;
        }
        std::optional<std::size_t> widest;
        // Entries that do not fit are skipped; the first of equal rates wins.
        for (std::size_t i : matches) {
            if (fits[i].Fits() && (!widest || fits[i].symbolRate > fits[*widest].symbolRate))
                widest = i;
        }
        const Fit& first = fits[matches[0]];
        // When none fits, the first match's refusal explains it.
        if (!widest)
            throw FillError(Label(first) + " (line " + std::to_string(first.line) +
                            ") does not fit the meter: " + first.refusal);
        // Compared by channel, so "11054" and "11054H" naming the same channel count as picked
        // twice.
        if (std::any_of(picked.begin(), picked.end(), [&](std::size_t p) {
                return ChannelOf(fits[p]) == ChannelOf(fits[*widest]);
            }))
            throw FillError(Label(first) + " is picked twice");
        picked.push_back(*widest);
    }
    return picked;
}

std::u16string WithoutControlCharacters(std::u16string_view text) {
    std::u16string kept;
    // Control characters are dropped outright, unlike SatelliteName, which turns them into spaces.
    for (char16_t c : text) {
        if (!IsControl(c))
            kept += c;
    }
    return kept;
}

std::optional<std::int64_t> PositionInName(std::u16string_view name) {
    std::optional<std::int64_t> found;
    // The last position word wins: "Thor (0.8W)" gives -8.
    for (std::u16string_view word : Words(name)) {
        if (const auto p = PositionWord(word))
            found = p;
    }
    return found;
}

std::u16string SatelliteName(std::u16string_view listName, std::int64_t position,
                             std::size_t limit) {
    // Control characters become spaces, so that the words they parted stay apart.
    std::u16string clean(listName);
    for (char16_t& c : clean) {
        if (IsControl(c))
            c = u' ';
    }
    std::u16string own;
    // Position and band words are dropped: "42.0E Ku-band Türksat 3A/4A/5B/6A" keeps "Türksat" and
    // "3A/4A/5B/6A".
    for (std::u16string_view word : Words(clean)) {
        if (PositionWord(word) || IsBandWord(word))
            continue;
        // "3A/4A/5B/6A": the first of the satellites that share the position names them.
        word = Trimmed(word.substr(0, word.find(u'/')), u"()[],-");
        if (word.empty())
            continue;
        if (!own.empty())
            own += u' ';
        own += word;
    }
    // Lists file a satellite's C-band and Ka-band entries a tenth or two off the position its
    // name gives; the name's is the one people know it by.
    if (const auto named = PositionInName(clean);
        named && PositionDistance(*named, position) <= kSamePositionWithin)
        position = *named;
    const std::u16string where = Utf8ToUtf16OrReplace(PositionText(position));
    // If the position text alone reaches the limit, it is shortened and the name dropped;
    // otherwise `limit - where.size() - 1` cannot underflow and leaves room for the space.
    if (where.size() >= limit)
        return ShortenedName(where, limit);
    // The example gives "Türksat 3A" and "42.0E", hence "Türksat 3A 42.0E"; with no words left
    // only the position remains.
    const std::u16string name = ShortenedName(own, limit - where.size() - 1);
    return name.empty() ? where : name + u' ' + where;
}

std::u16string ShortenedName(std::u16string_view name, std::size_t limit) {
    const auto trim = [](std::u16string_view s, std::u16string_view junk) {
        while (!s.empty() && junk.find(s.back()) != std::u16string_view::npos)
            s.remove_suffix(1);
        while (!s.empty() && s.front() == u' ')
            s.remove_prefix(1);
        return s;
    };
    // Leading and trailing spaces are removed before the length is checked.
    name = trim(name, u" ");
    if (name.size() <= limit)
        return std::u16string(name);
    std::size_t cut = 0;
    // `name[limit]` exists here because the name is longer than the limit. A cut sits before a
    // space or just after a slash: in "Türksat 3A/4A" with limit 11 the last cut is 11, after '/'.
    for (std::size_t at = 1; at <= limit; ++at) {
        if (name[at] == u' ' || name[at - 1] == u'/')
            cut = at;
    }
    // Trailing separators of the kept part are trimmed, so "Türksat 3A/" becomes "Türksat 3A".
    std::u16string_view kept = trim(name.substr(0, cut), u" /-,(");
    if (kept.empty()) {
        // No word ends within the limit; the cut never splits a surrogate pair.
        std::size_t hard = limit;
        // A high surrogate just before the cut is left out so no half pair is returned.
        if (hard > 0 && name[hard - 1] >= 0xD800 && name[hard - 1] <= 0xDBFF)
            --hard;
        kept = trim(name.substr(0, hard), u" ");
    }
    return std::u16string(kept);
}

} // namespace vorlek::fill
