// POSIX systems pass arguments and standard streams as bytes already.
#include "Console.h"

namespace vorlek::os {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void UseBinaryStandardStreams() {}

} // namespace vorlek::os
