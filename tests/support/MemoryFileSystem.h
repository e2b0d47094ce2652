/*
 * Gives the engine files whose bytes live in a map from path to a shared Node, so every MemoryFile
 * opened on a path sees the same bytes and lock counts, and a rename moves the Node, openings
 * included. Changes are checked first, then shown to beforeOp, then logged and applied, so a
 * throwing hook leaves neither a log entry nor a change. Reads, sizes and locks are never logged.
 * Put and Snapshot let a test seed or inspect contents without touching the log.
 */
#pragma once

#include "os/File.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Files in memory behind the engine's file seam, recording every operation that changes or
// syncs something: the power-loss simulator rebuilds crash states from the record, the fault
// tests fail any one operation, and the fuzz target leaves nothing on the disk. Locks behave as
// between two openings of a real file, but never wait: there is no one else to let go.
namespace testing {

using FileBytes = std::vector<std::uint8_t>;

struct FileOp {
    enum Kind { Write, Truncate, Sync, Create, Remove, Rename, SyncFolder };
    // The offset and bytes are left for the caller to fill after construction.
    FileOp(Kind k, std::string p, std::string t = {})
        : kind(k), path(std::move(p)), to(std::move(t)) {}
    Kind kind = Write;
    std::string path;         // Rename: the old name
    std::string to;           // Rename: the new name
    std::uint64_t offset = 0; // Write: where; Truncate: the new size
    FileBytes bytes;          // Write
};

class MemoryFileSystem final : public vorlek::os::FileSystem {
public:
    // Holds only operations that got past beforeOp, in the order they happened.
    std::vector<FileOp> log;
    // Runs before each recorded operation; throwing vorlek::os::FileError fails it undone.
    std::function<void(const FileOp&)> beforeOp;
    bool folderWritable = true;

    bool Has(const std::string& path) const { return files_.count(path) != 0; }
    FileBytes Contents(const std::string& path) const { return files_.at(path)->data; }
    void Put(const std::string& path, FileBytes bytes) {
        // A fresh Node: openings made before Put keep the old bytes and locks.
        files_[path] = std::make_shared<Node>();
        files_[path]->data = std::move(bytes);
    }
    std::map<std::string, FileBytes> Snapshot() const {
        std::map<std::string, FileBytes> all;
        for (const auto& [path, node] : files_)
            all[path] = node->data;
        return all;
    }

    std::unique_ptr<vorlek::os::File> Open(const std::string& path,
                                           vorlek::os::OpenMode mode) override {
        using vorlek::os::FileError;
        using vorlek::os::FileProblem;
        // Only CreateNew checks folderWritable; opening an existing file works on a read-only
        // folder.
        if (mode == vorlek::os::OpenMode::CreateNew) {
            if (Has(path))
                throw FileError(FileProblem::AlreadyExists, "exists: " + path);
            if (!folderWritable)
                throw FileError(FileProblem::Denied, "folder read-only: " + path);
            // Logged before the Node exists, so a hook that throws leaves no file behind.
            Record({FileOp::Create, path});
            files_[path] = std::make_shared<Node>();
        }
        const auto it = files_.find(path);
        if (it == files_.end())
            throw FileError(FileProblem::NotFound, "no file " + path);
        return std::make_unique<MemoryFile>(*this, it->second, path);
    }

    std::pair<std::unique_ptr<vorlek::os::File>, std::string>
    CreateBeside(const std::string& path) override {
        // The counter never resets, so names do not repeat: for "a.mdb" the first is
        // "a.mdb.new-1", then "a.mdb.new-2", even if an earlier create failed.
        const std::string name = path + ".new-" + std::to_string(++created_);
        return {Open(name, vorlek::os::OpenMode::CreateNew), name};
    }

    void Remove(const std::string& path) override {
        Need(path);
        CheckFolder(path);
        // Only the map entry goes; an open MemoryFile holds its Node by shared_ptr and keeps
        // reading and writing it.
        Record({FileOp::Remove, path});
        files_.erase(path);
    }

    void RenameNoReplace(const std::string& from, const std::string& to) override {
        Rename(from, to, false);
    }
    void RenameReplacing(const std::string& from, const std::string& to) override {
        Rename(from, to, true);
    }

    // Records the sync and changes nothing.
    void SyncFolderOf(const std::string& path) override { Record({FileOp::SyncFolder, path}); }
    bool FolderOfIsWritable(const std::string&) override { return folderWritable; }
    // Only File or Missing: this file system has no folders.
    vorlek::os::PathKind Kind(const std::string& path) override {
        return Has(path) ? vorlek::os::PathKind::File : vorlek::os::PathKind::Missing;
    }
    std::string Absolute(const std::string& path) override { return path; }

private:
    void Rename(const std::string& from, const std::string& to, bool replace) {
        const FileOp op{FileOp::Rename, from, to};
        // Unlike Remove, the hook sees the rename before the checks, so it also sees renames that
        // then fail.
        Announce(op);
        Need(from);
        CheckFolder(to);
        if (!replace && Has(to))
            throw vorlek::os::FileError(vorlek::os::FileProblem::AlreadyExists, "exists: " + to);
        log.push_back(op);
        // When replacing, the Node that `to` had leaves the map but stays alive in any opening of
        // it.
        files_[to] = files_[from];
        files_.erase(from);
    }

    struct Node {
        FileBytes data;
        int shared = 0;
        bool exclusive = false;
    };

    class MemoryFile final : public vorlek::os::File {
    public:
        MemoryFile(MemoryFileSystem& fs, std::shared_ptr<Node> node, std::string path)
            : fs_(fs), node_(std::move(node)), path_(std::move(path)) {}
        ~MemoryFile() override { Release(); }

        // Reads stop at the end: with 10 bytes, 8 asked at offset 6 give 4, and any offset from 10
        // on gives 0.
        std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
            const auto& d = node_->data;
            if (offset >= d.size())
                return 0;
            const std::size_t n = std::min<std::size_t>(into.size(), d.size() - offset);
            std::copy_n(d.begin() + static_cast<std::ptrdiff_t>(offset), n, into.begin());
            return n;
        }
        void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
            FileOp op{FileOp::Write, path_};
            op.offset = offset;
            op.bytes.assign(bytes.begin(), bytes.end());
            // Recorded first, so a failing hook leaves the bytes as they were.
            fs_.Record(op);
            auto& d = node_->data;
            if (d.size() < offset + bytes.size())
                d.resize(offset + bytes.size(), 0);
            std::copy(bytes.begin(), bytes.end(), d.begin() + static_cast<std::ptrdiff_t>(offset));
        }
        std::uint64_t Size() override { return node_->data.size(); }
        void Truncate(std::uint64_t size) override {
            FileOp op{FileOp::Truncate, path_};
            op.offset = size;
            fs_.Record(op);
            node_->data.resize(size, 0);
        }
        void Sync() override { fs_.Record({FileOp::Sync, path_}); }
        // The wait is ignored; a conflict fails at once. With two shared holders, one asking for
        // Exclusive sees othersShared 1 and gets false.
        bool Lock(vorlek::os::LockMode mode, std::chrono::milliseconds) override {
            const bool exclusive = mode == vorlek::os::LockMode::Exclusive;
            // What the other openings hold, this one's own lock aside.
            const int othersShared = node_->shared - (held_ == Held::Shared ? 1 : 0);
            const bool othersExclusive = node_->exclusive && held_ != Held::Exclusive;
            if (othersExclusive || (exclusive && othersShared > 0))
                return false;
            // Drops this opening's own lock first, so an upgrade or downgrade replaces it rather
            // than counting it twice.
            Release();
            held_ = exclusive ? Held::Exclusive : Held::Shared;
            if (exclusive)
                node_->exclusive = true;
            else
                ++node_->shared;
            return true;
        }
        void Unlock() override { Release(); }

    private:
        enum class Held { None, Shared, Exclusive };
        // Runs from the destructor too, so a MemoryFile dropped while locking frees its lock.
        void Release() {
            if (held_ == Held::Shared)
                --node_->shared;
            if (held_ == Held::Exclusive)
                node_->exclusive = false;
            held_ = Held::None;
        }
        MemoryFileSystem& fs_;
        std::shared_ptr<Node> node_;
        std::string path_;
        Held held_ = Held::None;
    };

    // The test's fault (or look) comes first; an operation is recorded once it is done.
    void Announce(const FileOp& op) {
        if (beforeOp)
            beforeOp(op);
    }
    void Record(const FileOp& op) {
        Announce(op);
        log.push_back(op);
    }
    void Need(const std::string& path) const {
        if (!Has(path))
            throw vorlek::os::FileError(vorlek::os::FileProblem::NotFound, "no file " + path);
    }
    void CheckFolder(const std::string& path) const {
        if (!folderWritable)
            throw vorlek::os::FileError(vorlek::os::FileProblem::Denied,
                                        "folder read-only: " + path);
    }

    std::map<std::string, std::shared_ptr<Node>> files_;
    int created_ = 0;
};

} // namespace testing
