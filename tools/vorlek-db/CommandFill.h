// vorlek-db fill: a satellite's rows from a transponder list. It reads the list with Qt, so
// it lives in a library of its own that the tool links where Qt is at hand; elsewhere the
// command is there only to say so.
#pragma once

#include "Commands.h"

#include <array>
#include <string>

namespace vorlek::db {

inline const char* const kFillSynopsis =
    "fill [--dry-run] [--circular] FILE SATID LIST.xml POSITION [PICK...]";

// What fill does, for the help.
std::string FillDescription();

int RunFill(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs);

extern const std::array<Command, 1> kFillCommands;

} // namespace vorlek::db
