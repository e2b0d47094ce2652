/*
 * Replaces a file whole or not at all. A temporary file is made with mkstemp in the target's
 * folder and given the target's permissions. The caller fills it; it is then synced, renamed over
 * the target, and the folder is synced. A failure before the rename removes the temporary file and
 * rethrows, and failures are runtime_errors naming the path and errno's text.
 */
#include "ReplaceFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlek::db {
namespace {

// Reads errno when called, so callers that close a descriptor first save and restore errno before
// calling.
[[noreturn]] void Fail(const std::string& doing, const std::string& path) {
    throw std::runtime_error("cannot " + doing + " " + path + ": " + std::strerror(errno));
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    // A path with no slash lies in the current folder, and "/x" yields "/" rather than an empty
    // folder name.
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The new file gets the old one's permissions, or those a new file would get.
mode_t ModeFor(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    // The umask can only be read by setting it, so it is set to zero and put straight back; with
    // mask 022 a new file gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void Sync(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        // errno is saved before close, which may change it, so Fail reports the open or fsync that
        // failed.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        errno = error;
        Fail("sync", path);
    }
    ::close(fd);
}

} // namespace

void ReplaceFile(const std::string& path, const std::function<void(const std::string&)>& write) {
    const std::string folder = FolderOf(path);
    // The temporary file lies in the same folder so that rename stays on one file system and
    // replaces the target in a single step.
    std::string temporary = folder + "/.vorlek-export-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        Fail("create a file in", folder);
    // mkstemp creates the file for its owner only; the file is given the target's mode before
    // write reopens it by name.
    const mode_t mode = ModeFor(path);
    ::fchmod(fd, mode);
    ::close(fd);
    try {
        // write gets the path, not the descriptor, which is already closed; it must open the file
        // itself, as the bytes overload does.
        write(temporary);
        Sync(temporary);
        if (::rename(temporary.c_str(), path.c_str()) != 0)
            Fail("write", path);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // The rename is durable once the folder's entries are. Some file systems cannot sync a
    // folder; the file is in place all the same, so that is no failure of the export.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
    ReplaceFile(path, [&](const std::string& temporary) {
        // No O_CREAT is needed because mkstemp has already created the file.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            Fail("write", temporary);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            // An interrupted write is tried again; any other failure, or a write of zero bytes,
            // ends with an error.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int error = errno;
                ::close(fd);
                errno = error;
                Fail("write", temporary);
            }
            // A short write is continued from where it stopped.
            done += static_cast<std::size_t>(n);
        }
        // close can report a delayed write error, so its result is checked too.
        if (::close(fd) != 0)
            Fail("write", temporary);
    });
}

} // namespace vorlek::db
