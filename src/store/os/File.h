// The one seam between the file engine and the operating system: files read and written at an
// offset, synced, locked, and the few path operations a journal and a new database need. One
// implementation per system, chosen at build time; tests put a recording one in its place.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlek::os {

// Why an operation failed, in the terms its callers decide by.
enum class FileProblem { NotFound, AlreadyExists, Denied, NoSpace, NotAFile, Folder, Other };

// what() is for developers: the operation, the path and the system's reason. Path() is the
// file the operation was on, when known.
class FileError : public std::runtime_error {
public:
    FileError(FileProblem problem, const std::string& detail, std::string path = {})
        : std::runtime_error(detail), problem_(problem), path_(std::move(path)) {}
    FileProblem Problem() const { return problem_; }
    const std::string& Path() const { return path_; }

private:
    FileProblem problem_;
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
    // A new file beside `path` (same folder) with a name of its own; returns it and its path.
    virtual std::pair<std::unique_ptr<File>, std::string> CreateBeside(const std::string& path) = 0;
    virtual void Remove(const std::string& path) = 0;
    // Fails with AlreadyExists when `to` exists: never replaces it.
    virtual void RenameNoReplace(const std::string& from, const std::string& to) = 0;
    // Makes the entries of the folder holding `path` (files created, removed, renamed) durable.
    virtual void SyncFolderOf(const std::string& path) = 0;
    virtual bool FolderOfIsWritable(const std::string& path) = 0;
    virtual PathKind Kind(const std::string& path) = 0;
    virtual std::string Absolute(const std::string& path) = 0;
    // The stamp of the file at `path`; nullopt when there is none to tell (no such file, or a
    // system without one), which callers take as a change.
    virtual std::optional<FileStamp> Stamp(const std::string& /*path*/) { return std::nullopt; }
};

// The running system's.
FileSystem& SystemFileSystem();

// The whole file, for small inputs such as a CSV file.
std::vector<std::uint8_t> ReadWholeFile(FileSystem& fs, const std::string& path);

} // namespace vorlek::os
