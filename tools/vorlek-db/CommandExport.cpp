#include "Commands.h"
#include "Database.h"
#include "ExportForms.h"
#include "Xlsx.h"

#include <algorithm>
#include <cctype>
#include <ostream>

namespace vorlek::db {

namespace {

struct ExportArgs {
    std::vector<std::string> positional; // FILE TABLE
    std::string output;                  // -o OUT, or empty for standard output
    bool excel = false;
};

bool ParseExportArgs(const Args& args, ExportArgs& parsed) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--excel")
            parsed.excel = true;
        else if (args[i] == "-o" && i + 1 < args.size())
            parsed.output = args[++i];
        else if (args[i].starts_with("-") && args[i] != "-")
            return false;
        else
            parsed.positional.push_back(args[i]);
    }
    return parsed.positional.size() == 2;
}

std::string Extension(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

} // namespace

int RunExport(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs) {
    ExportArgs parsed;
    if (!ParseExportArgs(args, parsed)) {
        err << "usage: vorlek-db export [--excel] FILE TABLE [-o OUT.csv | -o OUT.xlsx]\n";
        return 1;
    }
    const std::string ext = Extension(parsed.output);
    const bool workbook = ext == ".xlsx";
    if (ext == ".xls" || ext == ".xlsm" || ext == ".xlsb" || ext == ".ods") {
        err << "vorlek-db: " << parsed.output
            << ": export writes .xlsx or CSV; name the file .xlsx or .csv\n";
        return 1;
    }
    if (workbook && parsed.excel) {
        err << "vorlek-db: --excel is a form of CSV; an .xlsx opens as it is in any locale\n";
        return 1;
    }
    if (workbook && !xlsx::Available()) {
        err << "vorlek-db: this build writes no .xlsx (it was made without minizip and "
               "libxlsxwriter); export to CSV\n";
        return 1;
    }
    auto db = OpenDatabase(fs, parsed.positional[0], err);
    const jet::TableDef& table = db->Table(parsed.positional[1]);
    if (workbook) {
        // A workbook is written whole, from the rows in memory; a sheet holds at most about
        // a million rows anyway.
        const store::SpreadsheetTable sheet = SpreadsheetOf(*db, table, db->ReadRows(table));
        os::ReplaceFile(fs, parsed.output, [&](os::File&, const std::string& path) {
            xlsx::WriteWorkbook(path, sheet);
        });
        return 0;
    }
    // The lines go out as the rows are read. On standard output, those before a damaged page
    // stay written; OUT keeps whatever it held unless the whole table was written.
    if (parsed.output.empty()) {
        WriteCsv(*db, table, parsed.excel, [&](std::string_view lines) {
            out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
        });
        return 0;
    }
    os::ReplaceFile(fs, parsed.output, [&](os::File& file, const std::string&) {
        std::uint64_t end = 0;
        WriteCsv(*db, table, parsed.excel, [&](std::string_view lines) {
            file.WriteAt(end, {reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size()});
            end += lines.size();
        });
    });
    return 0;
}

} // namespace vorlek::db
