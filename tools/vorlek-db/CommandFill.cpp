/*
 * Runs vorlek-db fill, which writes a satellite's transponder rows from a transponder list file.
 * With --all it reads the satellite, transponder and polarisation tables first, reads only the
 * list's satellites those need, prints the plan's lines and applies its changes with one
 * UpdateRows. Otherwise it takes FILE SATID LIST.xml POSITION, finds the listed satellite at that
 * position, chooses transponders that fit the meter or those the PICK arguments name, plans the
 * changes to that satellite's rows and reports each row. Either way --dry-run plans and prints as
 * usual but writes nothing.
 */
#include "CommandFill.h"

#include "ChannelFields.h"
#include "ChannelLimits.h"
#include "SatelliteFill.h"
#include "TransponderList.h"
#include "Utf.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace vorlek::db {
namespace {

// from_chars must take every character, so "12x", "+5" and "" give nullopt, as do 0 and anything
// above 32767.
std::optional<std::int64_t> SatIdOf(const std::string& text) {
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 32767)
        return std::nullopt;
    return n;
}

std::string Quoted(const std::u16string& text) {
    // A list's name may hold a tab or a line break; it never breaks the line it is named in.
    return "\"" + Utf16ToUtf8(fill::WithoutControlCharacters(text)) + "\"";
}

// p.index points into fits, so each passed-over channel is named with its label and its line in
// the list.
void PrintPassedOver(const std::vector<fill::Fit>& fits,
                     const std::vector<fill::PassedOver>& passedOver, std::ostream& out) {
    for (const fill::PassedOver& p : passedOver)
        out << "passed over " << fill::Label(fits[p.index]) << " (line " << fits[p.index].line
            << "): " << p.reason << "\n";
}

// Only the satellites `filter` keeps: a list of any size takes little memory.
std::optional<fill::TransponderList> ReadList(os::FileSystem& fs, const std::string& path,
                                              const fill::ListFilter& filter, std::ostream& err) {
    // Only file and list errors are reported here and turned into nullopt, which makes the caller
    // return 1; any other exception passes on.
    try {
        return fill::ReadTransponderListFile(fs, path, &filter);
    } catch (const os::FileError& e) {
        err << "vorlek-db: cannot read " << path << ": " << e.what() << "\n";
    } catch (const fill::ListError& e) {
        err << path << ": " << e.what() << "\n";
    }
    return std::nullopt;
}

// Every satellite whose name carries a position, refreshed from the list in one transaction.
int RunFillAll(const Args& args, bool circular, bool dryRun, std::ostream& out, std::ostream& err,
               os::FileSystem& fs) {
    // The satellite table is read before the list because the filter built from it decides which
    // listed satellites are kept.
    auto db = OpenDatabase(fs, args[0], err);
    const jet::TableDef& satTable = db->Table(store::kSatListRules.name);
    const jet::TableDef& tpTable = db->Table(store::kTPListRules.name);
    const jet::TableDef& polTable = db->Table(store::kPolTypeRules.name);
    const std::vector<jet::Row> sats = db->ReadRows(satTable);
    const std::vector<jet::Row> tps = db->ReadRows(tpTable);
    const std::vector<jet::Row> pols = db->ReadRows(polTable);
    const auto list = ReadList(fs, args[1], fill::RefreshAllFilter({&satTable, &sats}), err);
    if (!list)
        return 1;
    const fill::RefreshAll plan = fill::PlanRefreshAll(*list, {&satTable, &sats}, {&tpTable, &tps},
                                                       {&polTable, &pols}, circular);
    for (const std::string& line : plan.lines)
        out << line << "\n";
    const std::vector<jet::RowChange>& changes = plan.changes;
    // Under --dry-run the plan is still printed and counted; only the write is left out.
    if (!dryRun)
        db->UpdateRows(changes);
    // One change reads "1 row", any other count, 0 included, "N rows".
    out << changes.size() << (changes.size() == 1 ? " row" : " rows")
        << (dryRun ? " would change; nothing was written (--dry-run)\n" : " changed\n");
    return 0;
}

} // namespace

// Only the exact option words are taken out; anything else, an unknown word starting with "-" too,
// stays among the arguments, which are FILE LIST.xml for --all and FILE SATID LIST.xml POSITION
// PICK... otherwise.
int RunFill(const Args& given, std::ostream& out, std::ostream& err, os::FileSystem& fs) {
    // Options may stand anywhere after the command's name.
    Args args;
    bool circular = false, dryRun = false, all = false;
    for (const std::string& a : given) {
        if (a == "--circular")
            circular = true;
        else if (a == "--dry-run")
            dryRun = true;
        else if (a == "--all")
            all = true;
        else
            args.push_back(a);
    }
    // --all needs exactly FILE and LIST.xml; with any other count it prints its own usage.
    if (all && args.size() == 2)
        return RunFillAll(args, circular, dryRun, out, err, fs);
    if (all) {
        err << "usage: vorlek-db fill [--dry-run] [--circular] FILE LIST.xml --all\n";
        return 1;
    }
    if (args.size() < 4) {
        err << "usage: vorlek-db fill [--dry-run] [--circular] FILE SATID LIST.xml POSITION "
               "[PICK...]\n";
        return 1;
    }
    const std::string& listPath = args[2];
    const auto satId = SatIdOf(args[1]);
    if (!satId) {
        err << "vorlek-db: SATID '" << args[1] << "' is not a satellite's ID (1 to " << kSatSlots
            << ")\n";
        return 1;
    }
    // POSITION is parsed before the list is read, so a bad position is refused without touching
    // either file.
    const auto position = fill::ParsePosition(args[3]);
    if (!position) {
        err << "vorlek-db: POSITION '" << args[3]
            << "' is not an orbital position such as 42.0E or 30W\n";
        return 1;
    }
    // The filter keeps only satellites at this position, and the list is read before the database
    // is opened, so a list error returns 1 with the database never opened.
    const auto read = ReadList(fs, listPath, {{*position}}, err);
    if (!read)
        return 1;
    const fill::TransponderList& list = *read;
    auto db = OpenDatabase(fs, args[0], err);
    // The target's polarisations and --circular decide which listed satellite is found and which
    // of its transponders fit.
    const fill::FillTarget target = fill::ReadTarget(*db, *satId);
    const fill::Found found = fill::FindSatellite(list, *position, target.polarisations, circular);
    const fill::ListedSatellite& listed = list.satellites[found.index];
    const std::vector<fill::Fit> fits = fill::FitsOf(listed, target.polarisations, circular);
    const Args frequencies(args.begin() + 4, args.end());
    fill::Choice choice;
    // Without picks, ChooseForAlignment fills chosen along with what it passed over and left
    // unchosen; with picks only chosen is set from the named frequencies.
    if (frequencies.empty())
        choice = fill::ChooseForAlignment(fits);
    else
        choice.chosen = fill::PickByFrequencies(listed, fits, frequencies);
    const std::vector<std::size_t>& chosen = choice.chosen;
    // With nothing chosen, the reasons go to err and the command returns 1 before any row is
    // changed.
    if (chosen.empty()) {
        PrintPassedOver(fits, choice.passedOver, err);
        err << "vorlek-db: no transponder of " << Quoted(listed.name)
            << " fits the meter; nothing was written\n";
        return 1;
    }
    // The satellite's name is built from the list's name and position, cut to kSatNameSize; the
    // transponders start empty and are filled from the chosen fits, and the last field records
    // whether picks were given.
    fill::FillRequest request{fill::SatelliteName(listed.name, listed.position, kSatNameSize),
                              {},
                              true,
                              listed.position,
                              !frequencies.empty()};
    for (std::size_t i : chosen)
        request.transponders.push_back(fits[i]);
    // Both the changes and the rows that will be emptied are worked out before the write, so the
    // report below describes the same plan that was written.
    const auto changes = fill::PlanFill(target, request);
    const std::vector<std::int64_t> emptied = fill::EmptiedRows(target, request);
    if (!dryRun)
        db->UpdateRows(changes);

    out << "satellite " << *satId << ": " << Quoted(request.satelliteName) << ", from "
        << Quoted(listed.name) << " (line " << listed.line << ")\n";
    // Each other satellite FindSatellite set aside is named with how many of its channels would
    // fit the meter.
    for (std::size_t i : found.others) {
        const fill::ListedSatellite& other = list.satellites[i];
        const std::size_t n =
            fill::ChannelsThatFit(fill::FitsOf(other, target.polarisations, circular));
        out << "passed over satellite " << Quoted(other.name) << " (line " << other.line << ") at "
            << fill::PositionText(other.position) << ": " << n
            << (n == 1 ? " channel fits" : " channels fit") << " the meter\n";
    }
    for (const fill::FilledRow& row : fill::FilledRows(target, request))
        out << "transponder " << row.id << ": " << fill::Label(row.values) << ", "
            << row.values.symbolRate << " kS/s, " << Quoted(row.name) << "\n";
    // The note on circular polarisation is printed once if any chosen fit is left (L) or right
    // (R).
    if (std::any_of(chosen.begin(), chosen.end(),
                    [&](std::size_t i) { return fits[i].letter == 'L' || fits[i].letter == 'R'; }))
        out << "circular: left is sent as horizontal (18 V), right as vertical (13 V), as "
               "receivers switch a circular LNB\n";
    for (const std::int64_t id : emptied)
        out << "transponder " << id << ": left empty, it held another satellite's channel\n";
    PrintPassedOver(fits, choice.passedOver, out);
    // Channels that fit but got no row are listed by label, comma-separated, followed by the rule
    // that chose among them.
    if (!choice.unchosen.empty()) {
        out << "passed over " << choice.unchosen.size()
            << (choice.unchosen.size() == 1 ? " more channel that fits" : " more channels that fit")
            << " (";
        for (std::size_t i = 0; i < choice.unchosen.size(); ++i)
            out << (i ? ", " : "") << fill::Label(fits[choice.unchosen[i]]);
        out << "): the rows went to the widest of each band and polarisation, then to wider "
               "channels or ones farther apart\n";
    }
    out << changes.size() << (changes.size() == 1 ? " row" : " rows")
        << (dryRun ? " would change; nothing was written (--dry-run)\n" : " changed\n");
    return 0;
}

// The command's table entry: its name, synopsis, help text and the function that runs it.
const std::array<Command, 1> kFillCommands = {{
    {"fill", kFillSynopsis, FillDescription(), RunFill},
}};

} // namespace vorlek::db
