/*
 * Runs the create command: writes a new database of the channel tables, with their default rows
 * unless --empty comes before FILE; any other arguments print the usage and return 1.
 */
#include "Commands.h"
#include "Database.h"
#include "DefaultChannels.h"

#include <ostream>

namespace vorlek::db {

int RunCreate(const Args& args, std::ostream&, std::ostream& err, os::FileSystem& fs) {
    const bool empty = args.size() == 2 && args[0] == "--empty";
    if (!empty && args.size() != 1) {
        err << "usage: vorlek-db create [--empty] FILE\n";
        return 1;
    }
    jet::CreateDatabase(args.back(), store::ChannelTables(!empty), fs, WarningsTo(err));
    return 0;
}

} // namespace vorlek::db
