// The commands of vorlek-db, one file each. Each returns the exit status; errors go to `err`.
// Every file they read or write goes through `fs`: the system's, or the tests' in memory.
#pragma once

#include "Database.h"

#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vorlek::db {

using Args = std::vector<std::string>; // after the command name

struct Command {
    const char* name;
    const char* synopsis;
    std::string description;
    int (*run)(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs);
};

int RunTables(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs);
int RunExport(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs);
int RunSet(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs);
int RunCreate(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs);
int RunImport(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs);
int RunCheck(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs);
int RunMove(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs);
int RunSwap(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs);

// Opens the file; warnings (the work is done, something after it is not) go to `err` as
// "vorlek-db: warning: ..." lines, and leave the exit status 0. The file is backed up to
// FILE.bak before the first change written through it.
std::unique_ptr<jet::Database> OpenDatabase(os::FileSystem& fs, const std::string& path,
                                            std::ostream& err);
jet::WarningHandler WarningsTo(std::ostream& err);

// `text` with each limit it names ("{MinFrequency}", "{SatName}", ...) written in as the
// editor's rules hold it, so that the help cannot tell another number than the rules. Throws
// std::logic_error for a name it does not know, which stops the tool at its start.
std::string WithLimits(std::string text);

// An error as the tool reports it: Jet's text, then the developer's detail when there is one.
void ReportError(const std::exception& error, std::ostream& err);

// Runs `argv[1..]` as the tool would; the entry point of the tests as well. `more` are the
// commands of libraries the build may leave out (fill, which needs Qt).
int RunTool(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err,
            std::span<const Command> more = {}, os::FileSystem& fs = os::SystemFileSystem());

} // namespace vorlek::db
