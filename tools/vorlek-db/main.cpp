#include "Commands.h"

#include <iostream>

#ifdef VORLEK_DB_FILL
#include "CommandFill.h"
#endif

int main(int argc, char** argv) {
#ifdef VORLEK_DB_FILL
    const std::span<const vorlek::db::Command> more = vorlek::db::kFillCommands;
#else
    const std::span<const vorlek::db::Command> more;
#endif
    return vorlek::db::RunTool(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr,
                               more);
}
