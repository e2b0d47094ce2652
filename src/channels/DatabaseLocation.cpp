#include "DatabaseLocation.h"

namespace vorlek::store {

DatabaseChoice ChooseDatabase(const std::optional<std::string>& namedFile,
                              const DatabasePlaces& places) {
    if (namedFile)
        return {*namedFile, false};
    if (places.fileBesideProgram)
        return {places.programDir + kDatabaseFileName, false};
    // A folder unzipped or installed by the user: the list is made beside the program, as the
    // original kept it, and unpacking an update over the folder leaves it alone.
    if (places.programDirWritable)
        return {places.programDir + kDatabaseFileName, true};
    return {places.userDataDir + kDatabaseFileName, true};
}

} // namespace vorlek::store
