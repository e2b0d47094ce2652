/*
 * Builds portable file helpers on the FileSystem and File interfaces. It covers whole-file reads,
 * an all-or-nothing replacement through a temporary file beside the target, a polling retry used
 * for locks, clash-free temporary names and a piecewise copy.
 */
#include "File.h"

#include "FileShared.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace vorlek::os {

std::string FileError::Reason() const {
    if (!reason_.empty())
        return reason_;
    switch (problem_) {
    case FileProblem::NotFound:
        return "not found";
    case FileProblem::AlreadyExists:
        return "already there";
    case FileProblem::Denied:
        return "permission denied";
    case FileProblem::NoSpace:
        return "the disk is full";
    case FileProblem::NotAFile:
        return "not a file";
    case FileProblem::Folder:
        return "a folder";
    case FileProblem::NameTooLong:
        return "the name is too long";
    case FileProblem::Other:
        break;
    }
    return "the system refused it";
}

std::vector<std::uint8_t> ReadWholeFile(FileSystem& fs, const std::string& path) {
    // No size exceeds UINT64_MAX, so the optional is always filled here.
    return *ReadWholeFileUpTo(fs, path, UINT64_MAX);
}

std::optional<std::vector<std::uint8_t>> ReadWholeFileUpTo(FileSystem& fs, const std::string& path,
                                                           std::uint64_t maxBytes) {
    auto file = fs.Open(path, OpenMode::ReadOnly);
    const std::uint64_t size = file->Size();
    if (size > maxBytes)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Shrinks to the bytes actually read, in case the file got shorter after Size was taken.
    bytes.resize(file->ReadAt(0, bytes));
    return bytes;
}

void ReplaceFile(FileSystem& fs, const std::string& path,
                 const std::function<void(File& file, const std::string& filePath)>& write,
                 FolderSync folderSync) {
    auto [file, temporary] = fs.CreateBeside(path);
    try {
        write(*file, temporary);
        // Syncing before the rename keeps the name from ever pointing at bytes not yet on disk;
        // the handle is closed before the rename.
        file->Sync();
        file.reset();
        fs.RenameReplacing(temporary, path);
    } catch (...) {
        file.reset();
        // Removal is best effort: a FileError from it is swallowed, and the original exception is
        // rethrown.
        try {
            fs.Remove(temporary);
        } catch (const FileError&) {
            // The failure that brought us here is the one to report.
        }
        throw;
    }
    if (folderSync == FolderSync::Now)
        fs.SyncFolderOf(path);
}

bool RetryUntil(std::chrono::milliseconds wait, const std::function<bool()>& attempt) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    // The attempt always runs at least once, even with a zero wait.
    while (!attempt()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        // The pauses double from 1 ms and stop at 20 ms: 1, 2, 4, 8, 16, 20, 20.
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    return true;
}

std::pair<std::unique_ptr<File>, std::string>
CreateNumberedBeside(FileSystem& fs, const std::string& path, unsigned long processId) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        const std::string name =
            path + ".new-" + std::to_string(processId) + "-" + std::to_string(counter++);
        try {
            return {fs.OpenOwn(name, OpenMode::CreateNew), name};
        } catch (const FileError& e) {
            // Only a name clash is retried, and at most 101 names are tried before it is thrown.
            if (e.Problem() != FileProblem::AlreadyExists || attempt >= 100)
                throw;
        }
    }
}

void CopyContents(File& from, File& to) {
    std::vector<std::uint8_t> piece(64 * 1024);
    for (std::uint64_t at = 0;;) {
        const std::size_t n = from.ReadAt(at, piece);
        if (n == 0)
            return;
        to.WriteAt(at, std::span(piece.data(), n));
        at += n;
    }
}

} // namespace vorlek::os
