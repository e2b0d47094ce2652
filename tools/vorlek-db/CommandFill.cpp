#include "CommandFill.h"

#include "ChannelFields.h"
#include "ChannelLimits.h"
#include "SatelliteFill.h"
#include "TransponderList.h"
#include "Utf.h"

#include <charconv>
#include <ostream>

namespace vorlek::db {
namespace {

std::optional<std::int64_t> SatIdOf(const std::string& text) {
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 32767)
        return std::nullopt;
    return n;
}

std::string Quoted(const std::u16string& text) {
    return "\"" + Utf16ToUtf8(text) + "\"";
}

// The listed transponders passed over on the way to the last one taken (all of them when
// fewer than a satellite's rows fit): the user sees why a listed one is missing.
void PrintPassedOver(const std::vector<fill::Fit>& fits, const std::vector<std::size_t>& chosen,
                     std::ostream& out) {
    const std::size_t end = chosen.size() < fill::kTransponderRows ? fits.size() : chosen.back();
    for (std::size_t i = 0; i < end; ++i) {
        if (!fits[i].Fits())
            out << "passed over " << fill::Label(fits[i]) << " (line " << fits[i].line
                << "): " << fits[i].refusal << "\n";
    }
}

} // namespace

int RunFill(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs) {
    if (args.size() < 4) {
        err << "usage: vorlek-db fill FILE SATID LIST.xml POSITION [FREQUENCY...]\n";
        return 1;
    }
    const std::string& listPath = args[2];
    const auto satId = SatIdOf(args[1]);
    if (!satId) {
        err << "vorlek-db: SATID '" << args[1] << "' is not a satellite's ID (1 to " << kSatSlots
            << ")\n";
        return 1;
    }
    const auto position = fill::ParsePosition(args[3]);
    if (!position) {
        err << "vorlek-db: POSITION '" << args[3]
            << "' is not an orbital position such as 42.0E or 30W\n";
        return 1;
    }
    fill::TransponderList list;
    try {
        list = fill::ReadTransponderListFile(fs, listPath);
    } catch (const os::FileError& e) {
        err << "vorlek-db: cannot read " << listPath << ": " << e.what() << "\n";
        return 1;
    } catch (const fill::ListError& e) {
        err << listPath << ": " << e.what() << "\n";
        return 1;
    }
    const fill::ListedSatellite& listed = list.satellites[fill::FindSatellite(list, *position)];

    auto db = OpenDatabase(fs, args[0], err);
    const fill::FillTarget target = fill::ReadTarget(*db, *satId);
    const std::vector<fill::Fit> fits = fill::FitsOf(listed, target.polarisations);
    const Args frequencies(args.begin() + 4, args.end());
    const std::vector<std::size_t> chosen =
        frequencies.empty() ? fill::FirstThatFit(fits)
                            : fill::PickByFrequencies(listed, fits, frequencies);
    if (chosen.empty()) {
        PrintPassedOver(fits, chosen, err);
        err << "vorlek-db: no transponder of " << Quoted(listed.name)
            << " fits the meter; nothing was written\n";
        return 1;
    }
    fill::FillRequest request{fill::ShortenedName(listed.name, kSatNameSize), {}, true};
    for (std::size_t i : chosen)
        request.transponders.push_back(fits[i]);
    const auto changes = fill::PlanFill(target, request);
    db->UpdateRows(changes);

    out << "satellite " << *satId << ": " << Quoted(request.satelliteName) << ", from "
        << Quoted(listed.name) << " (line " << listed.line << ")\n";
    for (const fill::FilledRow& row : fill::FilledRows(target, request))
        out << "transponder " << row.id << ": " << fill::Label(row.values) << ", "
            << row.values.symbolRate << " kS/s, " << Quoted(row.name) << "\n";
    if (frequencies.empty())
        PrintPassedOver(fits, chosen, out);
    out << changes.size() << (changes.size() == 1 ? " row" : " rows") << " changed\n";
    return 0;
}

// fill's help spells the count of rows out: "the first eight".
static_assert(fill::kTransponderRows == 8);

const std::array<Command, 1> kFillCommands = {{
    {"fill", kFillSynopsis,
     WithLimits(
         "fill satellite SATID (its name and transponder rows 1, 2, ...) from the satellite at\n"
         "      POSITION (42.0E, 30W) of a transponder list in satellites.xml form, in one\n"
         "      transaction. FREQUENCY in MHz picks a transponder (11054H or 11054V where both\n"
         "      exist), in the order given; without any, the first eight that fit the meter\n"
         "      ({MinFrequency} to {MaxFrequency} MHz, horizontal or vertical, {MinSymbolRate} to "
         "{MaxSymbolRate} kS/s). A row whose\n"
         "      frequency and polarisation a chosen one has keeps its name; the others are\n"
         "      named like \"11054 H\". Rows after the last one chosen stay as they are"),
     RunFill},
}};

} // namespace vorlek::db
