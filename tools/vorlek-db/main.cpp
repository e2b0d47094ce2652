#include "CommandFill.h"
#include "Commands.h"
#include "os/Console.h"

#include <iostream>

int main(int argc, char** argv) {
    // Byte for byte the same output on every system, and any file name the system can hold.
    vorlek::os::UseBinaryStandardStreams();
    return vorlek::db::RunTool(vorlek::os::Utf8Arguments(argc, argv), std::cout, std::cerr,
                               vorlek::db::kFillCommands);
}
