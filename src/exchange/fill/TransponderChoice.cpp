#include "TransponderChoice.h"

#include "ChannelFields.h"
#include "Utf.h"

#include <algorithm>
#include <cctype>

namespace vorlek::fill {
namespace {

// kHz to MHz, symbols to kS/s; the reader gives no negative numbers.
std::int64_t RoundedThousandths(std::int64_t n) {
    return n / 1000 + (n % 1000 >= 500 ? 1 : 0);
}

bool SameLetters(std::u16string_view a, std::u16string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char16_t x, char16_t y) {
        const auto lower = [](char16_t c) {
            return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
        };
        return lower(x) == lower(y);
    });
}

void AppendListed(std::string& list, std::string_view separator, std::string_view item) {
    if (!list.empty())
        list += separator;
    list += item;
}

// "A, B and C", "A or B".
std::string Enumeration(const std::vector<std::string>& items, std::string_view lastJoin) {
    std::string s;
    for (std::size_t i = 0; i < items.size(); ++i) {
        s += i == 0 ? "" : i + 1 == items.size() ? lastJoin : ", ";
        s += items[i];
    }
    return s;
}

std::string NameOf(const ListedSatellite& s) {
    return Utf16ToUtf8(s.name);
}

constexpr char kLetters[] = {'H', 'V', 'L', 'R'};

// "11054", "11054H": the frequency and the letter, if one is given.
std::optional<std::pair<std::int64_t, char>> ParsePick(std::string_view text) {
    char letter = 0;
    if (!text.empty() && std::isalpha(static_cast<unsigned char>(text.back()))) {
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
        text.remove_suffix(1);
        if (std::find(std::begin(kLetters), std::end(kLetters), letter) == std::end(kLetters))
            return std::nullopt;
    }
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        return std::nullopt;
    return std::pair{std::stoll(std::string(text)), letter};
}

} // namespace

PolarisationIds
FindPolarisationIds(const std::vector<std::pair<std::int64_t, std::u16string>>& rows) {
    PolarisationIds ids;
    for (const auto& [id, name] : rows) {
        if (!ids.horizontal && SameLetters(name, u"Horizontal"))
            ids.horizontal = id;
        if (!ids.vertical && SameLetters(name, u"Vertical"))
            ids.vertical = id;
    }
    return ids;
}

Fit FitOf(const ListedTransponder& listed, const PolarisationIds& ids) {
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
    if (p >= 0 && p < std::ssize(kLetters))
        fit.letter = kLetters[p];
    if (p == static_cast<int>(ListedPolarisation::Horizontal) ||
        p == static_cast<int>(ListedPolarisation::Vertical)) {
        const bool horizontal = p == static_cast<int>(ListedPolarisation::Horizontal);
        fit.polarisation = horizontal ? ids.horizontal : ids.vertical;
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

std::vector<Fit> FitsOf(const ListedSatellite& satellite, const PolarisationIds& ids) {
    std::vector<Fit> fits;
    fits.reserve(satellite.transponders.size());
    for (const ListedTransponder& t : satellite.transponders)
        fits.push_back(FitOf(t, ids));
    return fits;
}

std::string Label(const Fit& fit) {
    return std::to_string(fit.frequency) + " " + fit.letter;
}

std::optional<std::int64_t> ParsePosition(std::string_view text) {
    if (text.size() < 2)
        return std::nullopt;
    const char side = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    if (side != 'E' && side != 'W')
        return std::nullopt;
    text.remove_suffix(1);
    std::string_view whole = text, tenth;
    if (const auto dot = text.find('.'); dot != std::string_view::npos) {
        whole = text.substr(0, dot);
        tenth = text.substr(dot + 1);
        if (tenth.size() != 1)
            return std::nullopt;
    }
    const auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(),
                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    };
    if (whole.empty() || whole.size() > 3 || !digits(whole) || !digits(tenth))
        return std::nullopt;
    const std::int64_t tenths =
        std::stoll(std::string(whole)) * 10 + (tenth.empty() ? 0 : tenth[0] - '0');
    if (tenths > 1800)
        return std::nullopt;
    return side == 'W' ? -tenths : tenths;
}

std::string PositionText(std::int64_t tenths) {
    const std::int64_t a = tenths < 0 ? -tenths : tenths;
    return std::to_string(a / 10) + "." + std::to_string(a % 10) + (tenths < 0 ? "W" : "E");
}

std::size_t FindSatellite(const TransponderList& list, std::int64_t position) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < list.satellites.size(); ++i) {
        if (list.satellites[i].position == position)
            at.push_back(i);
    }
    if (at.empty())
        throw FillError("no satellite of the list lies at " + PositionText(position));
    if (at.size() > 1) {
        std::vector<std::string> names;
        for (std::size_t i : at)
            names.push_back("\"" + NameOf(list.satellites[i]) + "\" (line " +
                            std::to_string(list.satellites[i].line) + ")");
        throw FillError(std::to_string(at.size()) + " satellites of the list lie at " +
                        PositionText(position) + ": " + Enumeration(names, " and ") +
                        "; keep one of them in the list");
    }
    return at[0];
}

std::vector<std::size_t> FirstThatFit(const std::vector<Fit>& fits, std::size_t count) {
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < fits.size() && chosen.size() < count; ++i) {
        if (fits[i].Fits())
            chosen.push_back(i);
    }
    return chosen;
}

std::vector<std::size_t> PickByFrequencies(const ListedSatellite& satellite,
                                           const std::vector<Fit>& fits,
                                           const std::vector<std::string>& frequencies) {
    if (frequencies.size() > kTransponderRows)
        throw FillError("at most " + std::to_string(kTransponderRows) +
                        " frequencies: a satellite has " + std::to_string(kTransponderRows) +
                        " transponder rows, not " + std::to_string(frequencies.size()));
    std::vector<std::size_t> picked;
    for (const std::string& text : frequencies) {
        const auto pick = ParsePick(text);
        if (!pick)
            throw FillError("\"" + text +
                            "\" is not a frequency in MHz such as 11054, 11054H or 11054V");
        const auto [frequency, letter] = *pick;
        std::vector<std::size_t> matches;
        for (std::size_t i = 0; i < fits.size(); ++i) {
            if (fits[i].frequency == frequency && (letter == 0 || fits[i].letter == letter))
                matches.push_back(i);
        }
        if (matches.empty())
            throw FillError("\"" + NameOf(satellite) + "\" has no transponder at " +
                            std::to_string(frequency) +
                            (letter ? std::string(" ") + letter : std::string(" MHz")));
        if (matches.size() > 1) {
            std::vector<std::string> named, written;
            for (std::size_t i : matches) {
                named.push_back(Label(fits[i]) + " (line " + std::to_string(fits[i].line) + ")");
                const std::string form = std::to_string(frequency) + fits[i].letter;
                if (std::find(written.begin(), written.end(), form) == written.end())
                    written.push_back(form);
            }
            // The letter tells them apart, unless the list holds one transponder twice.
            const std::string remedy =
                letter == 0 && written.size() > 1
                    ? "; write " + Enumeration(written, " or ")
                    : "; the list holds it " + std::to_string(matches.size()) + " times";
            throw FillError(text + " matches " + std::to_string(matches.size()) +
                            " transponders of \"" + NameOf(satellite) +
                            "\": " + Enumeration(named, " and ") + remedy);
        }
        const Fit& fit = fits[matches[0]];
        if (std::find(picked.begin(), picked.end(), matches[0]) != picked.end())
            throw FillError(Label(fit) + " is picked twice");
        if (!fit.Fits())
            throw FillError(Label(fit) + " (line " + std::to_string(fit.line) +
                            ") does not fit the meter: " + fit.refusal);
        picked.push_back(matches[0]);
    }
    return picked;
}

std::u16string ShortenedName(std::u16string_view name, std::size_t limit) {
    const auto trim = [](std::u16string_view s, std::u16string_view junk) {
        while (!s.empty() && junk.find(s.back()) != std::u16string_view::npos)
            s.remove_suffix(1);
        while (!s.empty() && s.front() == u' ')
            s.remove_prefix(1);
        return s;
    };
    name = trim(name, u" ");
    if (name.size() <= limit)
        return std::u16string(name);
    std::size_t cut = 0;
    for (std::size_t at = 1; at <= limit; ++at) {
        if (name[at] == u' ' || name[at - 1] == u'/')
            cut = at;
    }
    std::u16string_view kept = trim(name.substr(0, cut), u" /-,(");
    if (kept.empty()) {
        // No word ends within the limit; the cut never splits a surrogate pair.
        std::size_t hard = limit;
        if (hard > 0 && name[hard - 1] >= 0xD800 && name[hard - 1] <= 0xDBFF)
            --hard;
        kept = trim(name.substr(0, hard), u" ");
    }
    return std::u16string(kept);
}

} // namespace vorlek::fill
