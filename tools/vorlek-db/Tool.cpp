/*
 * Holds vorlek-db's built-in command table, the help built from it, and RunTool, which picks a
 * command by its first argument and runs it on the rest. Extra commands such as fill are passed
 * in, then listed and matched after the built-in ones. Commands fail by throwing. RunTool turns a
 * std::exception into a message on err and status 1, while other throws such as NeedsFullTool pass
 * through to main. OpenDatabase opens a database with its warnings sent to err and sets up the
 * copy to FILE.bak that the help describes.
 */
#include "Backup.h"
#include "ChannelLimits.h"
#include "Commands.h"
#include "Database.h"

#include <cctype>
#include <cstdint>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace vorlek::db {

namespace {

// set's help gives one length for a satellite's and a polarisation's name.
static_assert(kSatNameSize == kPolTypeNameSize);

// Help lists these in this order, and RunTool tries them before the extra commands, so an extra
// command with a built-in name is never reached. Continuation lines begin with six spaces to line
// up under the six-space indent Help puts before each description.
const Command kCommands[] = {
    {"tables", "tables FILE", "the user tables, one a line", RunTables},
    {"export", "export [--excel] FILE TABLE [-o OUT]",
     "the table as CSV on standard output (forms below), row by row as it is read, or into\n"
     "      OUT: an .xlsx workbook when OUT ends in .xlsx (names as text, numbers as numbers,\n"
     "      the editor's rules as the sheet's checks, a polarisation by its T_PolType name),\n"
     "      else CSV. --excel writes the CSV that Excel opens directly in most European\n"
     "      locales: a byte-order mark, ; between fields. OUT is replaced only once it is\n"
     "      written whole. At a damaged page the export stops and names the page; on\n"
     "      standard output the lines before it stay written",
     RunExport},
    {"set", "set FILE TABLE KEY=VALUE[,KEY=VALUE] FIELD=VALUE...",
     WithLimits(
         "change fields of the row whose key fields have those values; an empty VALUE sets\n"
         "      NULL. In T_SatList, T_TPList and T_PolType the editor's rules hold: the KEY is\n"
         "      the whole key (ID; SatID and ID for T_TPList) and keys are never changed; names\n"
         "      take at most {SatName} characters (satellite, polarisation) or {TPName} "
         "(transponder), a\n"
         "      Frequency {MinFrequency} to {MaxFrequency}, a SymbolRate {MinSymbolRate} to "
         "{MaxSymbolRate}, a Polarisation an ID of\n"
         "      T_PolType, and a name holds no control character. An empty number is refused\n"
         "      (empty value not allowed), so is an empty polarisation name; other names may be\n"
         "      emptied. Only changed values are judged. A field named twice is refused, and\n"
         "      so are Access's system tables (MSys...)"),
     RunSet},
    {"create", "create [--empty] FILE",
     WithLimits("a new channel database: T_PolType (ID 0 Horizontal, 1 Vertical), T_SatList\n"
                "      (ID 1..{Satellites}) and T_TPList (SatID 1..{Satellites} x ID "
                "1..{Transponders}), holding the default channel\n"
                "      list, or with --empty every field of the channel list but the keys NULL"),
     RunCreate},
    {"import", "import [--dry-run] [--force] [--encoding ENCODING] FILE [TABLE] IN",
     "write an edited export of T_SatList, T_TPList or T_PolType back into the existing\n"
     "      rows, all or nothing: keys must exist, and changed values must fit the editor's\n"
     "      rules (as for set); every bad value is reported with its line. IN is an .xlsx\n"
     "      (its first sheet) or CSV separated by , ; or tab, as the header line shows, in\n"
     "      UTF-8, UTF-16 with a byte-order mark, or else Windows-1254; --encoding utf-8,\n"
     "      utf-16, utf-16le, utf-16be or windows-1254 says which. Without TABLE the header\n"
     "      names the table, which T_TPList's does (T_SatList and T_PolType share ID,Descr).\n"
     "      Every changed field is printed, old -> new. Changes that look like a\n"
     "      spreadsheet's doing - a letter become \"?\", a name rewritten as the same number\n"
     "      (0042 -> 42), a letter the meter cannot show - refuse the whole import unless\n"
     "      --force is given. An empty name and a NULL one are the same. --dry-run prints\n"
     "      the changes and writes nothing",
     RunImport},
    {"check", "check FILE",
     "what the meter would get other than the list holds, one line per finding:\n"
     "      TABLE KEY=VALUE... FIELD: text, where FIELD is duplicate for a transponder the\n"
     "      meter would get as the same channel as an earlier one of its satellite",
     RunCheck},
    {"move", "move FILE FROM TO",
     WithLimits(
         "move satellite FROM (1..{Satellites}) with its transponders to slot TO, the\n"
         "      satellites between shifting by one, or transponder FROM (SAT.TP, TP\n"
         "      1..{Transponders}) to TO among those of its satellite. Values move, the keys\n"
         "      stay the slots they are. Every changed field is printed, old -> new, and the\n"
         "      rows are written in one transaction"),
     RunMove},
    {"swap", "swap FILE A B",
     "exchange satellites A and B with their transponders, or two transponders of one\n"
     "      satellite (SAT.TP); otherwise as move",
     RunSwap},
};

// Printed by Help after the command list, between the commands and the notes on errors and exit
// status.
const char* const kExportForms =
    "CSV of export: RFC 4180, UTF-8, a header row of field names, then one line per row in\n"
    "the table's stored order. NULL is an empty field. Boolean 1/0; Byte, Integer, Long in\n"
    "plain decimal; Currency with four decimals (12.5000); Single and Double in the shortest\n"
    "form that reads back exactly (444.555, 1e+20); Date/Time as YYYY-MM-DD HH:MM:SS; Text\n"
    "and Memo as UTF-8, an empty text as \"\"; Binary and OLE in upper-case hex; GUID as\n"
    "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}; Decimal in plain decimal with its scale.\n"
    "A name of T_SatList, T_TPList or T_PolType that begins with =, +, -, @, an apostrophe,\n"
    "a tab or a carriage return is written in quotes after one apostrophe (\"'=1+2\"), so\n"
    "that a spreadsheet shows it as text; import takes that apostrophe off again.\n";

// Prints the built-in commands and then `more`, each as its synopsis followed by its description,
// so the light and full builds show the same help.
void Help(std::ostream& out, std::span<const Command> more) {
    out << "usage: vorlek-db COMMAND ARGS...\n\ncommands:\n";
    for (const auto& c : kCommands)
        out << "  vorlek-db " << c.synopsis << "\n      " << c.description << "\n";
    for (const auto& c : more)
        out << "  vorlek-db " << c.synopsis << "\n      " << c.description << "\n";
    out << "\n"
        << kExportForms << "\nErrors go to standard error; the file is then left unchanged. "
        << "A change is one\ntransaction, journaled in FILE-journal while it is written; a "
        << "warning\n(\"vorlek-db: warning: ...\") follows a change that was made. Before a "
        << "command first\nchanges FILE it copies FILE to FILE.bak (replacing an older one); "
        << "when that copy\ncannot be made, nothing is changed.\n\nexit status:\n"
        << "  check      0 no findings, 1 findings, 2 FILE cannot be read or is not a channel\n"
        << "             database\n"
        << "  the others 0 done (also with a warning), 1 an error\n";
}

} // namespace

// Replaces each {Name} placeholder with its limit, so "1..{Satellites}" becomes 1..N where N is
// kSatSlots. It then throws logic_error if a brace holding only letters is left over. It runs
// while kCommands is being built, so a misspelt placeholder stops the program before any command
// runs.
std::string WithLimits(std::string text) {
    static const std::pair<std::string_view, std::int64_t> kLimits[] = {
        {"{Satellites}", kSatSlots},
        {"{Transponders}", kTPsPerSat},
        {"{SatName}", static_cast<std::int64_t>(kSatNameSize)},
        {"{TPName}", static_cast<std::int64_t>(kTPNameSize)},
        {"{MinFrequency}", kMinFrequency},
        {"{MaxFrequency}", kMaxFrequency},
        {"{MinSymbolRate}", kMinSymbolRate},
        {"{MaxSymbolRate}", kMaxSymbolRate},
    };
    for (const auto& [name, value] : kLimits) {
        // The search resumes where the replacement begins; the digits written there cannot start a
        // placeholder, so the loop moves on to the next one.
        for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at))
            text.replace(at, name.size(), std::to_string(value));
    }
    // A name left over is a misspelt one; braces around anything else ({XXXX-XXXX}) are text.
    for (auto open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        // Only letters are scanned, so "{XXXXXXXX-" stops at the dash and "{}" stops at once, and
        // neither counts as a placeholder.
        auto end = open + 1;
        while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
            ++end;
        if (end > open + 1 && end < text.size() && text[end] == '}')
            throw std::logic_error("the help names no limit " + text.substr(open, end + 1 - open));
    }
    return text;
}

// The handler holds a reference to err, so err must outlive the database that is given it.
jet::WarningHandler WarningsTo(std::ostream& err) {
    return [&err](const std::string& text) { err << "vorlek-db: warning: " << text << "\n"; };
}

std::unique_ptr<jet::Database> OpenDatabase(os::FileSystem& fs, const std::string& path,
                                            std::ostream& err) {
    auto db = jet::Database::Open(path, fs, WarningsTo(err));
    // The backup is arranged straight after opening, before any command can change the file.
    store::BackUpBeforeFirstWrite(*db, fs, path);
    return db;
}

void ReportError(const std::exception& error, std::ostream& err) {
    // Jet errors are printed without the vorlek-db prefix, with their hint and detail on lines of
    // their own; every other exception gets the prefix.
    if (const auto* jetError = dynamic_cast<const jet::JetError*>(&error)) {
        // Jet's text, the sentence that says what it means where there is one, then where it
        // was found, for whoever looks into it.
        err << jetError->what() << "\n";
        if (!jetError->Hint().empty())
            err << jetError->Hint() << "\n";
        if (!jetError->Detail().empty())
            err << "  " << jetError->Detail() << "\n";
        return;
    }
    err << "vorlek-db: " << error.what() << "\n";
}

int RunTool(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err,
            std::span<const Command> more, os::FileSystem& fs) {
    // Giving no command at all is a usage error, so help goes to err with status 1; asking for
    // help prints it on out with status 0.
    if (argv.size() < 2 || argv[1] == "--help" || argv[1] == "-h" || argv[1] == "help") {
        Help(argv.size() < 2 ? err : out, more);
        return argv.size() < 2 ? 1 : 0;
    }
    // Built-in and extra commands are copied into one list on each call so that both are searched
    // alike.
    std::vector<Command> commands(std::begin(kCommands), std::end(kCommands));
    commands.insert(commands.end(), more.begin(), more.end());
    for (const auto& c : commands) {
        if (argv[1] != c.name)
            continue;
        try {
            // Args begins after the command name. Only std::exception is caught here, so
            // NeedsFullTool reaches main, which starts the full build.
            return c.run(Args(argv.begin() + 2, argv.end()), out, err, fs);
        } catch (const std::exception& e) {
            ReportError(e, err);
            return 1;
        }
    }
    err << "vorlek-db: unknown command '" << argv[1] << "' (see vorlek-db --help)\n";
    return 1;
}

} // namespace vorlek::db
