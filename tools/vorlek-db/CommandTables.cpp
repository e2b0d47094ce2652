/*
 * Prints each of the file's user tables, one name per line. The status is 1 with a usage line
 * unless exactly the file is given.
 */
#include "Commands.h"
#include "Database.h"

#include <ostream>

namespace vorlek::db {

int RunTables(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs) {
    if (args.size() != 1) {
        err << "usage: vorlek-db tables FILE\n";
        return 1;
    }
    auto db = OpenDatabase(fs, args[0], err);
    for (const auto& name : db->UserTables())
        out << name << "\n";
    return 0;
}

} // namespace vorlek::db
