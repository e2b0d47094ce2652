// A CSV file handed to `vorlek-db import`, through the tool as it runs, into a created channel
// database in memory. Either the import applies whole - the rows it counts changed, in the
// table named only, keys kept, each changed value one the editor takes, and the file then holds
// what the CSV says, so the same import finds nothing more to change - or it is refused with a
// message and the file is byte for byte as it was.
#include "ChannelFields.h"
#include "ChannelRows.h"
#include "DefaultChannels.h"
#include "FuzzInput.h"
#include "ToolInMemory.h"

#include <cstdint>
#include <regex>

using namespace vorlek;
using namespace fuzzing;

namespace {

const std::string kInput = "in.csv";

// T_TPList, T_SatList, T_PolType, or the older form without TABLE.
const char* const kTables[] = {"T_TPList", "T_SatList", "T_PolType", nullptr};
const char* const kEncodings[] = {nullptr, "utf-8", "windows-1254", "utf-16", "utf-16le"};

const FileBytes& Created(bool values) {
    static const FileBytes withValues = CreatedFile(store::ChannelTables(true));
    static const FileBytes empty = CreatedFile(store::ChannelTables(false));
    return values ? withValues : empty;
}

// The count in "3 rows changed", "1 row would change; ...".
std::size_t CountSaid(const std::string& out) {
    static const std::regex said(R"((\d+) rows? (changed|would change))");
    std::smatch m;
    Check(std::regex_search(out, m, said));
    return std::stoul(m[1]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const bool values = in.Flag();
    const char* table = kTables[in.Choose(std::size(kTables))];
    const char* encoding = kEncodings[in.Choose(std::size(kEncodings))];
    const std::uint8_t options = in.Byte();
    const bool force = options & 1, dryRun = options & 2;
    const std::string_view csv = in.Rest();

    std::vector<std::string> args{"import"};
    if (force)
        args.push_back("--force");
    if (dryRun)
        args.push_back("--dry-run");
    if (encoding)
        args.insert(args.end(), {"--encoding", encoding});
    args.push_back(kDatabase);
    if (table)
        args.push_back(table);
    args.push_back(kInput);

    MemoryFileSystem fs;
    fs.Put(kDatabase, Created(values));
    fs.Put(kInput, FileBytes(csv.begin(), csv.end()));
    const TableContents before = Reopened(fs);
    const ToolResult r = RunTool(fs, args);
    CheckLeftAsItSays(fs, r, Created(values));
    if (r.status != 0)
        return 0;
    const std::size_t said = CountSaid(r.out);
    if (dryRun) {
        Check(fs.Contents(kDatabase) == Created(values));
        return 0;
    }

    // Applied whole: the rows it counts, of one channel table, keys kept, values the editor's.
    const TableContents after = Reopened(fs);
    auto db = jet::Database::Open(kDatabase, fs);
    const auto polarisations = store::PolarisationIds(*db);
    std::size_t changedRows = 0;
    for (const auto& [name, rows] : before) {
        const auto& now = after.at(name);
        Check(now.size() == rows.size());
        const store::ChannelTable* rules = store::FindChannelTable(name);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (now[i] == rows[i])
                continue;
            Check(rules && (!table || name == table));
            ++changedRows;
            const auto columns = store::ColumnsOf(db->Table(name), *rules);
            for (std::size_t f = 0; f < rules->fields.size(); ++f) {
                const jet::Value& value = now[i][columns[f]];
                if (value != rows[i][columns[f]])
                    Check(!store::RefusalOf(rules->fields[f], value, polarisations));
            }
        }
    }
    Check(changedRows == said);

    // The file holds what the CSV says: importing it again changes nothing.
    args.insert(args.begin() + 1, "--dry-run");
    const ToolResult again = RunTool(fs, args);
    Check(again.status == 0 && CountSaid(again.out) == 0);
    return 0;
}
