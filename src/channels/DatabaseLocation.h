#pragma once

#include <optional>
#include <string>

// Where the program keeps its channel database when no file is named: beside
// the program when a file is there or the folder may be written (a portable
// install, a folder unzipped on Windows, the build folder), else in the user's
// own data folder. Where the chosen file is missing, the default list is placed
// there the first time - one rule on every system.
namespace vorlek::store {

inline constexpr const char* kDatabaseFileName = "VorlekII.mdb";

struct DatabasePlaces {
    std::string programDir; // with its trailing separator
    bool fileBesideProgram = false;
    bool programDirWritable = false;
    std::string userDataDir; // with its trailing separator
};

struct DatabaseChoice {
    std::string path;
    // The folder is the program's own: a missing list is put there.
    bool placeDefaultList = false;
};

// `namedFile` is the file the user asked for, taken as it is.
DatabaseChoice ChooseDatabase(const std::optional<std::string>& namedFile,
                              const DatabasePlaces& places);

} // namespace vorlek::store
