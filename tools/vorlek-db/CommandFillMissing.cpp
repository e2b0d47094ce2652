// fill in a build without Qt, which reads the transponder list: the command says that it is
// not there, rather than being unknown.
#include "CommandFill.h"

#include <ostream>

namespace vorlek::db {

int RunFill(const Args&, std::ostream&, std::ostream& err, os::FileSystem&) {
    err << "vorlek-db: fill is not in this build: it reads the transponder list with Qt, "
           "which this build was made without\n";
    return 1;
}

const std::array<Command, 1> kFillCommands = {{
    {"fill", kFillSynopsis, "not in this build (it reads the transponder list with Qt)", RunFill},
}};

} // namespace vorlek::db
