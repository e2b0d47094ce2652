// Jet's own texts for the failures a user can meet.
#pragma once

#include <string>

namespace vorlek::jet::msg {

// Each builder puts the path or name in single quotes as given; nothing inside is escaped.
inline std::string NotFound(const std::string& path) {
    return "Could not find file '" + path + "'.";
}
inline std::string CannotOpen(const std::string& path) {
    return "The Microsoft Jet database engine cannot open the file '" + path +
           "'.  It is already opened exclusively by another user, or you need permission to view "
           "its data.";
}
inline std::string Unrecognized(const std::string& path) {
    return "Unrecognized database format '" + path + "'.";
}
// Fixed texts are single constants, so each failure of its kind carries the same words.
inline const char* const kBadPassword = "Not a valid password.";
inline const char* const kReadOnly = "Cannot update.  Database or object is read-only.";
inline const char* const kDiskError = "Disk or network error.";
// Another program's write holds the file longer than we wait.
inline const char* const kLocked = "Could not update; currently locked.";
inline const char* const kReadLocked = "Could not read; currently locked.";
// Text for a row that no longer matches the values it was read with.
inline const char* const kRowChanged =
    "Row cannot be located for updating. Some values may have been changed since it was last read.";
// Takes the name as the caller spelled it.
inline std::string NoTable(const std::string& name) {
    return "The Microsoft Jet database engine cannot find the input table or query '" + name +
           "'.  Make sure it exists and that its name is spelled correctly.";
}
// Same style as the Jet texts, for a change this engine refuses because the field is in an index.
inline std::string IndexedColumn(const std::string& column) {
    return "Cannot change field '" + column +
           "': it belongs to an index, and this engine does not rewrite indexes.";
}
inline std::string FileExists(const std::string& path) {
    return "Database already exists: '" + path + "'.";
}

} // namespace vorlek::jet::msg
