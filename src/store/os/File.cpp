/*
 * Whole-file helpers over FileSystem. One reads a file into memory, optionally refusing files over
 * a size limit. The other replaces a file by writing a temporary beside it, syncing it and
 * renaming it over the target.
 */
#include "File.h"

namespace vorlek::os {

std::vector<std::uint8_t> ReadWholeFile(FileSystem& fs, const std::string& path) {
    // No size exceeds UINT64_MAX, so the optional always holds a value.
    return *ReadWholeFileUpTo(fs, path, UINT64_MAX);
}

std::optional<std::vector<std::uint8_t>> ReadWholeFileUpTo(FileSystem& fs, const std::string& path,
                                                           std::uint64_t maxBytes) {
    auto file = fs.Open(path, OpenMode::ReadOnly);
    const std::uint64_t size = file->Size();
    if (size > maxBytes)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // This trims the buffer to the bytes actually read, in case the file shrank after Size().
    bytes.resize(file->ReadAt(0, bytes));
    return bytes;
}

void ReplaceFile(FileSystem& fs, const std::string& path,
                 const std::function<void(File& file, const std::string& filePath)>& write) {
    // The target stays untouched until the rename. On any failure, the temporary is closed and
    // removed, and the first error is rethrown.
    auto [file, temporary] = fs.CreateBeside(path);
    try {
        write(*file, temporary);
        file->Sync();
        file.reset();
        fs.RenameReplacing(temporary, path);
    } catch (...) {
        file.reset();
        try {
            fs.Remove(temporary);
        } catch (const FileError&) {
            // The failure that brought us here is the one to report.
        }
        throw;
    }
    // This makes the renamed entry itself durable, not only the file's contents.
    fs.SyncFolderOf(path);
}

} // namespace vorlek::os
