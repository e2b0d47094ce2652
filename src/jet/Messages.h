// The engine's message catalogue: every text a user can be shown, each written once. Where Jet
// has a text for the failure it is Jet's own; the developer's detail goes beside it (JetError).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorlek::jet::msg {

// Opening.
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
// Beside Unrecognized, what the file's first bytes say it is.
inline const char* const kAccess97File =
    "This is an Access 97 file; Digital Vorlek reads Access 2000–2003 files.";
inline const char* const kAccess2007File =
    "This is an Access 2007 or later file (.accdb); Access can save it as an Access 2002–2003 "
    "database (.mdb), which Digital Vorlek reads.";
inline const char* const kUnknownAccessVersion =
    "This is an Access file of a version Digital Vorlek does not know; it reads Access "
    "2000–2003 files.";
inline const char* const kNotAccessFile = "This is not an Access file.";
inline const char* const kEmptyFile = "The file is empty: it is not an Access file.";
inline std::string CutShort(std::uint64_t size) {
    return "The file is cut short at " + std::to_string(size) + " bytes.";
}
inline const char* const kBadPassword = "Not a valid password.";
inline std::string NoTable(const std::string& name) {
    return "The Microsoft Jet database engine cannot find the input table or query '" + name +
           "'.  Make sure it exists and that its name is spelled correctly.";
}

// The file and its neighbours.
inline const char* const kReadOnly = "Cannot update.  Database or object is read-only.";
inline const char* const kDiskError = "Disk or network error.";
// Another program's write holds the file longer than we wait.
inline const char* const kLocked = "Could not update; currently locked.";
inline const char* const kReadLocked = "Could not read; currently locked.";
inline const char* const kDatabaseFull = "Database is full.";

// Changing rows.
inline const char* const kRowChanged =
    "Row cannot be located for updating. Some values may have been changed since it was last read.";
inline const char* const kRecordTooLarge = "Record is too large.";
inline std::string IndexedColumn(const std::string& column) {
    return "Cannot change field '" + column +
           "': it belongs to an index, and this engine does not rewrite indexes.";
}
inline std::string Overflow(const std::string& field) {
    return "Overflow (field '" + field + "')";
}
inline std::string TypeMismatch(const std::string& field) {
    return "Data type mismatch in criteria expression. (field '" + field + "')";
}
inline std::string FieldTooSmall(const std::string& field) {
    return "The field '" + field +
           "' is too small to accept the amount of data you attempted to add.  Try inserting or "
           "pasting less data.";
}
inline const char* const kChangeWithoutTable = "A row change names no table.";
inline std::string RowWidth(std::size_t values, const std::string& table, std::size_t fields) {
    return "The row has " + std::to_string(values) + " values; table '" + table + "' has " +
           std::to_string(fields) + " fields.";
}
inline std::string PageMapFull(const std::string& what) {
    return "Cannot add a page for " + what + ": its page map is full.";
}
inline std::string TablePages(const std::string& table) {
    return "table '" + table + "'";
}
inline std::string FieldPages(const std::string& field) {
    return "field '" + field + "'";
}

// Creating a database.
inline std::string FileExists(const std::string& path) {
    return "Database already exists: '" + path + "'.";
}
inline const char* const kTableShape =
    "A table needs a name of at most 64 characters and 1 to 255 fields.";
inline std::string TableExists(const std::string& table) {
    return "Table '" + table + "' already exists.";
}
inline std::string FieldName(const std::string& field, const std::string& table) {
    return "Field '" + field + "' of table '" + table +
           "' needs a unique name of at most 64 characters.";
}
inline std::string FieldTooLong(const std::string& field) {
    return "Size of field '" + field + "' is too long.";
}
inline std::string RowValues(const std::string& table, std::size_t fields) {
    return "A row of table '" + table + "' does not have " + std::to_string(fields) + " values.";
}
inline const char* const kTooManyFields = "Too many fields defined.";
inline const char* const kTooManyTables = "Too many tables for a new database.";
inline const char* const kDatabaseTooLarge = "The new database would be too large.";

// A file whose name leaves no room for the names of those written beside it as it changes.
inline std::string NameTooLong(const std::string& database) {
    return "The name of '" + database +
           "' is too long to change the file: its journal and its backup, written beside it, "
           "take a name some 20 bytes longer, past the longest the system allows (255 bytes on "
           "most disks); rename it shorter.";
}

// Beside a journal. The sentence after Jet's read-only text when a write is refused.
inline std::string ForeignJournal(const std::string& journal, const std::string& database) {
    return "A journal of another database lies beside it: move " + journal +
           " away, or put its own database back beside it under the name " + database + ".";
}
inline std::string NotAJournal(const std::string& journal) {
    return "Something that is not a journal (a link, a folder) lies where its journal goes: "
           "move " +
           journal + " away.";
}
// After Jet's text for a file it cannot open, when a reader cannot read the journal it needs.
inline std::string JournalUnreadable(const std::string& journal) {
    return "A change to it was interrupted, and its journal " + journal +
           " cannot be read; open it once with a program that may write it and its folder.";
}
// Said once to a reader that cannot roll an interrupted change back.
inline std::string ReadThroughJournal(const std::string& path) {
    return "A change to '" + path +
           "' was interrupted; it is read as it was before that change, and needs a program "
           "that may write it and its folder to be put right.";
}

// Warnings: the work is done, something after it is not.
inline std::string JournalNotRemoved(const std::string& why) {
    return "The change was saved, but its journal file could not be removed (" + why +
           "); it is no longer used and may be deleted.";
}
inline std::string RolledBackJournalNotRemoved(const std::string& path, const std::string& why) {
    return "The journal '" + path + "' was rolled back but could not be removed (" + why +
           "); it is rolled back again at the next opening.";
}
inline std::string FolderNotSynced(const std::string& why) {
    return "The database was created, but its folder could not be synced (" + why +
           "); a power loss now could lose it.";
}

} // namespace vorlek::jet::msg
