// What a command-line program asks of the system before it reads its arguments or writes a byte.
#pragma once

#include <string>
#include <vector>

namespace vorlek::os {

// The program's arguments in UTF-8, whatever form the system keeps them in (UTF-16 on Windows,
// where `argv` holds them in the console's code page and loses every letter it lacks).
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Standard output and standard error pass the bytes as they are written, line ends included,
// and a console shows them as UTF-8.
void UseBinaryStandardStreams();

} // namespace vorlek::os
