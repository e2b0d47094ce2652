// A file written whole or not at all: the new content goes into a file beside it, which then
// takes its place, so a failure part-way leaves whatever was there before.
//
// The only file-system calls of vorlek-db's own; they move into the engine's file interface
// (src/store/os) when it has a replacing rename.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vorlek::db {

// `write` fills the file at the path it is given (a new, empty file in the same folder); when it
// returns, that file is synced and renamed over `path`. Throws std::runtime_error naming the path
// and the system's reason; the temporary file is removed on every failure.
void ReplaceFile(const std::string& path, const std::function<void(const std::string&)>& write);
void ReplaceFile(const std::string& path, std::string_view bytes);

} // namespace vorlek::db
