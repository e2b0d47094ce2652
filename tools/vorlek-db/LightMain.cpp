// vorlek-db, the light build: every command but those that need Qt runs here; those are run
// again by the full build (FullTool.h).
#include "CommandFill.h"
#include "Commands.h"
#include "FullTool.h"
#include "os/Console.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// This program's folder: from the system where it says (Linux), else from how it was started.
std::string OwnFolder(const char* argv0) {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : argv0;
    const auto slash = self.find_last_of('/');
    return slash == std::string::npos ? "." : self.substr(0, slash);
}

[[noreturn]] void RunFullTool(char** argv) {
    std::cout.flush();
    std::cerr.flush();
    const std::string folder = OwnFolder(argv[0]);
    int error = ENOENT;
    for (const std::string& full :
         {folder + "/" + vorlek::db::kFullToolName, folder + "/" VORLEK_FULL_TOOL_FROM_BIN}) {
        ::execv(full.c_str(), argv);
        if (errno != ENOENT)
            error = errno;
    }
    std::cerr << "vorlek-db: " << argv[1] << " needs " << vorlek::db::kFullToolName
              << ", installed with this program, which could not be started: "
              << std::strerror(error) << "\n";
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    vorlek::os::UseBinaryStandardStreams();
    try {
        return vorlek::db::RunTool(vorlek::os::Utf8Arguments(argc, argv), std::cout, std::cerr,
                                   vorlek::db::kFillCommands);
    } catch (const vorlek::db::NeedsFullTool&) {
        RunFullTool(argv);
    }
}
