// What the light build of the tool leaves to the full one: .xlsx and fill. Each throws
// NeedsFullTool at its start, so that the command is run again, whole, by the full build.
#include "CommandFill.h"
#include "FullTool.h"
#include "Xlsx.h"

namespace vorlek::xlsx {

bool Available() {
    return true;
}

store::ImportSheet ReadFirstSheet(std::string_view) {
    throw db::NeedsFullTool{};
}

void WriteWorkbook(const std::string&, const store::SpreadsheetTable&) {
    throw db::NeedsFullTool{};
}

} // namespace vorlek::xlsx

namespace vorlek::db {

int RunFill(const Args&, std::ostream&, std::ostream&, os::FileSystem&) {
    throw NeedsFullTool{};
}

const std::array<Command, 1> kFillCommands = {{
    {"fill", kFillSynopsis, FillDescription(), RunFill},
}};

} // namespace vorlek::db
