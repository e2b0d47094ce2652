#include "DatabaseLocation.h"

namespace vorlek::store {

DatabaseChoice ChooseDatabase(const std::optional<std::string>& namedFile,
                              const DatabasePlaces& places) {
    if (namedFile)
        return {*namedFile, false};
    if (places.fileBesideProgram || places.programDirWritable)
        return {places.programDir + kDatabaseFileName, false};
    return {places.userDataDir + kDatabaseFileName, true};
}

} // namespace vorlek::store
