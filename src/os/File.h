// The one seam between the file engine and the operating system: files read and written at an
// offset, synced, locked, and the few path operations a journal and a new database need. One
// implementation per system, chosen at build time; tests put a recording one in its place.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlek::os {

// Why an operation failed, in the terms its callers decide by.
enum class FileProblem {
    NotFound,
    AlreadyExists,
    Denied,
    NoSpace,
    NotAFile,
    Folder,
    NameTooLong, // past the system's limit for one name (NAME_MAX)
    Other
};

// what() is for developers: the operation, the path and the system's reason. Path() is the
// file the operation was on, when known.
class FileError : public std::runtime_error {
public:
    FileError(FileProblem problem, const std::string& detail, std::string reason = {},
              std::string path = {})
        : std::runtime_error(detail), problem_(problem), reason_(std::move(reason)),
          path_(std::move(path)) {}
    FileProblem Problem() const { return problem_; }
    // For users: the system's words alone ("No space left on device"), else a plain phrase
    // for the problem.
    std::string Reason() const;
    const std::string& Path() const { return path_; }

private:
    FileProblem problem_;
    std::string reason_;
    std::string path_;
};

enum class LockMode { Shared, Exclusive };

class File {
public:
    virtual ~File() = default;
    // Fewer bytes than asked for only at the end of the file.
    virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
    virtual void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
    virtual std::uint64_t Size() = 0;
    virtual void Truncate(std::uint64_t size) = 0;
    // Returns once everything written is on the disk.
    virtual void Sync() = 0;
    // Locks the whole file against other openings (of this process too) with a conflicting
    // mode, waiting at most `wait`; false when the other lock was not released in time. Taking
    // the other mode converts the lock.
    virtual bool Lock(LockMode mode, std::chrono::milliseconds wait) = 0;
    virtual void Unlock() = 0;
    // Who may read and write the file (POSIX mode bits), where the system keeps them per file.
    virtual std::optional<std::uint32_t> Permissions() { return std::nullopt; }
    // A file made beside another (a backup, a journal) holds its bytes, so it takes its
    // permissions: a private database keeps a private copy.
    virtual void SetPermissions(std::uint32_t /*permissions*/) {}
};

enum class OpenMode {
    ReadWrite,
    ReadOnly,
    CreateNew, // read and write; fails with AlreadyExists when the path exists
};

enum class PathKind { Missing, File, Folder, Other };

// What tells one state of a file from another without reading it: a write changes its
// modification and status-change times (to the file system's resolution), and a file put in its
// place has another identity.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0; // since the epoch
    std::int64_t changedNs = 0;
    std::uint64_t device = 0;
    std::uint64_t id = 0;
    bool operator==(const FileStamp&) const = default;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Paths are UTF-8.
    virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode) = 0;
    // The same, but only where `path` is a regular file of its own: never through a symbolic
    // link (on Windows any reparse point), nor a file with a second name (a hard link), which
    // are refused with NotAFile. For the files named after a database (its journal, its
    // backup), which a link must never send to another file. A seam without links opens.
    virtual std::unique_ptr<File> OpenOwn(const std::string& path, OpenMode mode) {
        return Open(path, mode);
    }
    // A new file beside `path` (same folder) with a name of its own; returns it and its path.
    virtual std::pair<std::unique_ptr<File>, std::string> CreateBeside(const std::string& path) = 0;
    virtual void Remove(const std::string& path) = 0;
    // Fails with AlreadyExists when `to` exists: never replaces it.
    virtual void RenameNoReplace(const std::string& from, const std::string& to) = 0;
    // Replaces a file named `to` in one step: it is the old file or the new one, never neither.
    virtual void RenameReplacing(const std::string& from, const std::string& to) = 0;
    // Makes the entries of the folder holding `path` (files created, removed, renamed) durable.
    virtual void SyncFolderOf(const std::string& path) = 0;
    virtual bool FolderOfIsWritable(const std::string& path) = 0;
    virtual PathKind Kind(const std::string& path) = 0;
    virtual std::string Absolute(const std::string& path) = 0;
    // The file `path` names with every link resolved (realpath; on Windows the handle's final
    // path), absolute: where the files named after it (journal, backup) belong. Absolute(path)
    // where it cannot be resolved (no such file).
    virtual std::string RealPath(const std::string& path) { return Absolute(path); }
    // The stamp of the file at `path`; nullopt when there is none to tell (no such file, or a
    // system without one), which callers take as a change.
    virtual std::optional<FileStamp> Stamp(const std::string& /*path*/) { return std::nullopt; }
    // The files (not folders or links) whose paths begin with `prefix`, in the folder its last
    // part is in: the leftovers of an earlier run, found by the start of their names.
    virtual std::vector<std::string> FilesStartingWith(const std::string& /*prefix*/) { return {}; }
};

// The running system's.
FileSystem& SystemFileSystem();

// The whole file, for small inputs such as a CSV file.
std::vector<std::uint8_t> ReadWholeFile(FileSystem& fs, const std::string& path);
// The same, or nothing when the file holds more than `maxBytes` (a file from elsewhere).
std::optional<std::vector<std::uint8_t>> ReadWholeFileUpTo(FileSystem& fs, const std::string& path,
                                                           std::uint64_t maxBytes);

// Whether ReplaceFile syncs the folder once the new file has its name, or leaves that to a sync
// of the same folder that the caller makes next anyway.
enum class FolderSync { Now, ByCaller };

// Writes `path` whole or not at all: `write` fills a new, empty file beside it (open, and by its
// path for writers that open files themselves); that file is synced and then takes the name, so
// a failure part-way leaves whatever was there. The new file is removed on every failure.
void ReplaceFile(FileSystem& fs, const std::string& path,
                 const std::function<void(File& file, const std::string& filePath)>& write,
                 FolderSync folderSync = FolderSync::Now);

// Writes all of `from` into `to` from its start, a piece at a time.
void CopyContents(File& from, File& to);

} // namespace vorlek::os
