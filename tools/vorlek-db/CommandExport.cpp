#include "Commands.h"
#include "CsvExport.h"
#include "Database.h"

#include <ostream>

namespace vorlek::db {

int RunExport(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) {
        err << "usage: vorlek-db export FILE TABLE\n";
        return 1;
    }
    auto db = OpenDatabase(args[0], err);
    ExportCsv(*db, db->Table(args[1]), out);
    return 0;
}

} // namespace vorlek::db
