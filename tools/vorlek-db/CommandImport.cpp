/*
 * Runs vorlek-db import: reads a CSV or .xlsx file into an import sheet, picks the channel table
 * by TABLE or, without it, by the sheet's header, plans the field changes and applies them. Any
 * planning error stops it with each error placed by file and line, and nothing is written. Changes
 * that AccidentsIn flags as the spreadsheet's doing are refused unless --force is given; --dry-run
 * prints the changes and a count without writing.
 */
#include "ChannelFields.h"
#include "Commands.h"
#include "CsvImport.h"
#include "Database.h"
#include "ImportChanges.h"
#include "ImportInput.h"
#include "SpreadsheetAccidents.h"
#include "Utf.h"

#include <cstdio>
#include <optional>
#include <ostream>

namespace vorlek::db {

namespace {

// With no encoding given, ReadImportInput is left to decide how the file is read.
struct ImportArgs {
    std::vector<std::string> positional; // FILE [TABLE] IN
    std::optional<store::TextEncoding> encoding;
    bool dryRun = false;
    bool force = false;
};

const char* const kImportUsage =
    "usage: vorlek-db import [--dry-run] [--force] [--encoding ENCODING] FILE [TABLE] IN\n";

// Nothing when the arguments are good, else what to say about them.
std::optional<std::string> ParseImportArgs(const Args& args, ImportArgs& parsed) {
    // A lone "-" counts as a positional argument; "--encoding" as the last argument has no value,
    // so it falls to the usage branch.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dry-run") {
            parsed.dryRun = true;
        } else if (args[i] == "--force") {
            parsed.force = true;
        } else if (args[i] == "--encoding" && i + 1 < args.size()) {
            // An unknown encoding name returns a message listing the names that are accepted.
            parsed.encoding = store::EncodingNamed(args[++i]);
            if (!parsed.encoding)
                return "vorlek-db: --encoding takes " + std::string(store::kEncodingNames) +
                       ", not " + args[i] + "\n";
        } else if (args[i].starts_with("-") && args[i] != "-") {
            return kImportUsage;
        } else {
            parsed.positional.push_back(args[i]);
        }
    }
    // Two positionals are FILE IN, three FILE TABLE IN.
    if (parsed.positional.size() != 2 && parsed.positional.size() != 3)
        return kImportUsage;
    return std::nullopt;
}

// "T_SatList's and T_PolType's", "T_SatList's (ID,Descr), T_TPList's (...) or ...".
std::string Possessives(const std::vector<const store::ChannelTable*>& tables, const char* lastJoin,
                        bool withHeaders) {
    // Joins the names with ", " and lastJoin before the last one: three tables with " or " give
    // "A's, B's or C's", two with " and " give "A's and B's".
    std::string s;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        s += i == 0 ? "" : i + 1 == tables.size() ? lastJoin : ", ";
        s += std::string(tables[i]->name) + "'s";
        if (withHeaders)
            s += " (" + store::HeaderOf(*tables[i]) + ")";
    }
    return s;
}

std::string Where(const std::string& path, const store::ImportSheet& sheet, int line) {
    return path + ": " + sheet.lineWord + " " + std::to_string(line) + ": ";
}

// The old form, without TABLE, only where the header names one table.
const store::ChannelTable* TableOfHeader(const store::ImportSheet& sheet, const Args& args,
                                         std::ostream& err) {
    // Here args are the positionals FILE IN, so back() is the input and args[0] the database.
    const std::string& path = args.back();
    const auto tables = store::TablesWithHeader(sheet);
    if (tables.size() == 1)
        return tables[0];
    err << Where(path, sheet, sheet.rows.empty() ? 1 : sheet.rows[0].line);
    if (tables.empty()) {
        err << "the header is \"" << store::HeaderShown(sheet) << "\", " << sheet.readAs
            << "; it is none of "
            << Possessives({std::begin(store::kChannelTables), std::end(store::kChannelTables)},
                           " or ", true)
            << "\n";
        return nullptr;
    }
    // When several tables share the header, one ready command per table is printed for the user to
    // choose from.
    err << "the header " << store::HeaderOf(*tables[0]) << " is both "
        << Possessives(tables, " and ", false)
        << "; name the table: vorlek-db import FILE TABLE IN, as in\n";
    for (const store::ChannelTable* t : tables)
        err << "  vorlek-db import " << args[0] << " " << t->name << " " << path << "\n";
    return nullptr;
}

// Each accident kind gets its cause and a remedy; the Windows-1254 hint is given only for CSV
// input, and None gives an empty string.
std::string Reason(const store::Accident& accident, bool fromCsv) {
    switch (accident.kind) {
    case store::AccidentKind::LetterBecameQuestionMark:
        return "a letter became \"?\": the spreadsheet saved the file in a code page without it "
               "(save it as CSV UTF-8 or .xlsx)";
    case store::AccidentKind::NumberRewritten:
        return "the same number written differently: the spreadsheet took the name for a "
               "number (give the column the Text format, or use .xlsx)";
    case store::AccidentKind::LetterMeterCannotShow: {
        std::string letter;
        AppendUtf8(letter, accident.letter);
        char code[16];
        // For example the letter 0x15F prints as "U+015F"; at least four hex digits, and even
        // eight digits with "U+" and the terminator fit in 16 chars.
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(accident.letter));
        return "\"" + letter + "\" (" + code + ") is a letter the meter cannot show" +
               (fromCsv ? "; a file saved in Windows-1254 is read so with --encoding windows-1254"
                        : "");
    }
    case store::AccidentKind::None:
        break;
    }
    return {};
}

} // namespace

int RunImport(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs) {
    ImportArgs parsed;
    if (const auto problem = ParseImportArgs(args, parsed)) {
        err << *problem;
        return 1;
    }
    const std::vector<std::string>& positional = parsed.positional;
    const std::string& path = positional.back();
    // ReadImportInput has already said what went wrong when it gives nothing.
    const auto input = ReadImportInput(fs, path, parsed.encoding, err);
    if (!input)
        return 1;
    const store::ImportSheet& sheet = input->sheet;
    auto db = OpenDatabase(fs, positional[0], err);
    const store::ChannelTable* table = nullptr;
    if (positional.size() == 3) {
        const std::string& name = db->Table(positional[1]).name; // Jet's text for a table it lacks
        // Only the channel tables are accepted; any other table the database holds is refused
        // here.
        table = store::FindChannelTable(name);
        if (!table) {
            err << "vorlek-db: " << name
                << " cannot be imported; import takes T_SatList, T_TPList or T_PolType\n";
            return 1;
        }
    } else if (!(table = TableOfHeader(sheet, positional, err))) {
        return 1;
    }
    const store::ImportPlan plan = store::PlanImport(*db, *table, sheet);
    // Every error is printed, not just the first, before the command gives up with nothing
    // written.
    if (!plan.errors.empty()) {
        for (const store::CsvError& e : plan.errors)
            err << Where(path, sheet, e.line) << e.message << "\n";
        err << "vorlek-db: nothing was written\n";
        return 1;
    }
    const std::vector<store::FieldChange> changes = store::ChangesOf(plan);
    const auto accidents = store::AccidentsIn(changes);
    // A refused dry run still prints the changes on out, then the accidents on err, and returns 1.
    const bool refused = !accidents.empty() && !parsed.force;
    if (!refused || parsed.dryRun) {
        for (const store::FieldChange& change : changes)
            out << store::ChangeLine(change) << "\n";
    }
    if (refused) {
        for (const store::ChangeAccident& a : accidents)
            err << Where(path, sheet, a.change->line) << store::ChangeLine(*a.change) << ": "
                << Reason(a.accident, input->csv) << "\n";
        err << "vorlek-db: nothing was written: "
            << (accidents.size() == 1 ? "this change looks" : "these changes look")
            << " like the spreadsheet's doing, not yours. Correct the file, or import it with "
               "--force to write the changes as they are\n";
        return 1;
    }
    // The count is of rows to update, not of field changes, so a row with several changed fields
    // counts once.
    const std::size_t rows = plan.updates.size();
    if (parsed.dryRun) {
        out << rows << (rows == 1 ? " row" : " rows") << " would change; nothing was written "
            << "(--dry-run)\n";
        return 0;
    }
    // The import is applied only after parsing, planning and the accident check have all passed.
    store::ApplyImport(*db, plan);
    out << rows << (rows == 1 ? " row" : " rows") << " changed\n";
    return 0;
}

} // namespace vorlek::db
