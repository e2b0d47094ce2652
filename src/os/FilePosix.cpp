// The file seam on Linux (and other POSIX systems): every system call the engine makes for
// files is here.
#include "File.h"
#include "FileShared.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlek::os {

namespace {

// ENOTDIR counts as not found: a part of the path that is not a folder means the file cannot be
// there.
FileProblem ProblemOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileProblem::NotFound;
    case EEXIST:
        return FileProblem::AlreadyExists;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileProblem::Denied;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return FileProblem::NoSpace;
    case EISDIR:
        return FileProblem::Folder;
    case ENAMETOOLONG:
        return FileProblem::NameTooLong;
    default:
        return FileProblem::Other;
    }
}

// The operation, the path, the system's words and its number for what went wrong.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int error = errno) {
    // The error defaults to errno as it stands at the call, before building the message can change
    // it; the same words go to what() and, alone, to Reason().
    const std::string reason = std::strerror(error);
    throw FileError(ProblemOf(error),
                    what + " '" + path + "': " + reason + " (errno " + std::to_string(error) + ")",
                    reason, path);
}

std::string FolderOf(const std::string& path) {
    // Only '/' separates: "a.db" gives ".", "/a.db" gives "/" and "x/y/a.db" gives "x/y".
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Owns one descriptor, closed on destruction; copying is deleted so it is never closed twice.
class PosixFile final : public File {
public:
    PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~PosixFile() override { ::close(fd_); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        std::size_t done = 0;
        while (done < into.size()) {
            // pread and pwrite leave the descriptor's offset alone, so calls at different offsets
            // do not disturb each other.
            const ssize_t n = ::pread(fd_, into.data() + done, into.size() - done,
                                      static_cast<off_t>(offset + done));
            // A call interrupted by a signal is retried, and a short read loops for the rest.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                Fail("read at offset " + std::to_string(offset + done) + " of", path_);
            // End of file: fewer bytes than asked are returned, as File::ReadAt promises.
            if (n == 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                       static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            // A write of zero bytes would loop forever, so it is reported as a full disk.
            if (n <= 0)
                Fail("write at offset " + std::to_string(offset + done) + " of", path_,
                     n == 0 ? ENOSPC : errno);
            done += static_cast<std::size_t>(n);
        }
    }

    std::uint64_t Size() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            Fail("size of", path_);
        return static_cast<std::uint64_t>(st.st_size);
    }

    void Truncate(std::uint64_t size) override {
        if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
            Fail("truncate to " + std::to_string(size), path_);
    }

    void Sync() override {
        // fdatasync flushes the data and the metadata needed to read it back, skipping timestamps
        // alone.
        if (::fdatasync(fd_) != 0)
            Fail("sync", path_);
    }

    std::optional<std::uint32_t> Permissions() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            Fail("permissions of", path_);
        // Masking with 0777 keeps the permission bits and drops the file type and the set-id and
        // sticky bits.
        return static_cast<std::uint32_t>(st.st_mode & 0777);
    }

    void SetPermissions(std::uint32_t permissions) override {
        if (::fchmod(fd_, static_cast<mode_t>(permissions & 0777)) != 0)
            Fail("set permissions of", path_);
    }

    bool Lock(LockMode mode, std::chrono::milliseconds wait) override {
        // Polls the non-blocking TryLock with growing pauses until it succeeds or the wait runs
        // out.
        return RetryUntil(wait, [&] { return TryLock(mode); });
    }

    void Unlock() override {
#ifdef F_OFD_SETLK
        struct flock fl {};
        fl.l_type = F_UNLCK;
        fl.l_whence = SEEK_SET;
        if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0)
            Fail("unlock", path_);
#else
        if (::flock(fd_, LOCK_UN) != 0)
            Fail("unlock", path_);
#endif
    }

private:
    // Locks belong to this opening of the file (an open file description), so two openings in
    // one process exclude each other as two processes do, and closing another descriptor of
    // the same file does not drop them.
    bool TryLock(LockMode mode) {
#ifdef F_OFD_SETLK
        struct flock fl {};
        // Exclusive takes a write lock and Shared a read lock; setting either one on the same
        // opening converts the other.
        fl.l_type = mode == LockMode::Exclusive ? F_WRLCK : F_RDLCK;
        fl.l_whence = SEEK_SET; // start 0, length 0: the whole file, however long it grows
        if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0)
            return true;
#else
        // flock locks also belong to the opening; LOCK_NB keeps the call from blocking.
        if (::flock(fd_, (mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            return true;
#endif
        // Contention or an interrupted call means try again later; any other error is thrown.
        if (errno == EAGAIN || errno == EACCES || errno == EWOULDBLOCK || errno == EINTR)
            return false;
        Fail(mode == LockMode::Exclusive ? "lock for writing" : "lock for reading", path_);
    }

    int fd_;
    std::string path_;
};

// `own`: the path itself must be the regular file, with no other name: O_NOFOLLOW refuses a
// symbolic link as the last part (ELOOP), and fstat on what was opened checks the rest.
int OpenFd(const std::string& path, OpenMode mode, bool own = false) {
    // CreateNew adds O_CREAT | O_EXCL, so the open itself fails with EEXIST, which becomes
    // AlreadyExists, when the path exists.
    const int flags = mode == OpenMode::ReadOnly    ? O_RDONLY
                      : mode == OpenMode::ReadWrite ? O_RDWR
                                                    : O_RDWR | O_CREAT | O_EXCL;
    int fd = -1;
    do {
        // O_CLOEXEC keeps the descriptor out of child processes; the 0666 mode is narrowed by the
        // umask and applies only to a new file.
        fd = ::open(path.c_str(), flags | O_CLOEXEC | (own ? O_NOFOLLOW : 0), 0666);
    } while (fd < 0 && errno == EINTR);
    // With O_NOFOLLOW, ELOOP means the last part was a symbolic link, reported as NotAFile instead
    // of a system error.
    if (fd < 0 && own && errno == ELOOP)
        throw FileError(FileProblem::NotAFile, "open '" + path + "': a symbolic link", {}, path);
    if (fd < 0)
        Fail("open", path);
    struct stat st {};
    // The check runs on what was actually opened, not on the path, and the descriptor is closed
    // before each throw; if fstat itself fails, st stays zeroed and the result is NotAFile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode))
            throw FileError(FileProblem::Folder, "open '" + path + "': a folder", {}, path);
        throw FileError(FileProblem::NotAFile, "open '" + path + "': not a regular file", {}, path);
    }
    // A link count above one means the file has another name; a file of its own has exactly one.
    if (own && st.st_nlink > 1) {
        ::close(fd);
        throw FileError(FileProblem::NotAFile,
                        "open '" + path + "': a file with another name (a hard link)", {}, path);
    }
    return fd;
}

class PosixFileSystem final : public FileSystem {
public:
    std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override {
        return std::make_unique<PosixFile>(OpenFd(path, mode), path);
    }

    std::unique_ptr<File> OpenOwn(const std::string& path, OpenMode mode) override {
        return std::make_unique<PosixFile>(OpenFd(path, mode, true), path);
    }

    std::pair<std::unique_ptr<File>, std::string> CreateBeside(const std::string& path) override {
        // The process id in the name keeps two processes from picking the same temporary beside
        // one path.
        return CreateNumberedBeside(*this, path, static_cast<unsigned long>(::getpid()));
    }

    std::vector<std::string> FilesStartingWith(const std::string& prefix) override {
        const auto slash = prefix.find_last_of('/');
        // The folder keeps its trailing slash so folder + name is a full path; a prefix without a
        // slash lists the current folder and returns relative paths.
        const std::string folder = slash == std::string::npos ? "" : prefix.substr(0, slash + 1);
        const std::string start = prefix.substr(folder.size());
        DIR* entries = ::opendir(folder.empty() ? "." : folder.c_str());
        if (!entries)
            Fail("list", folder.empty() ? "." : folder);
        std::vector<std::string> found;
        while (const dirent* entry = ::readdir(entries)) {
            const std::string_view name = entry->d_name;
            if (!name.starts_with(start))
                continue;
            std::string path = folder + std::string(name);
            struct stat st {};
            // lstat does not follow links, so a link, even one to a regular file, is left out, as
            // are '.', '..' and subfolders.
            if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                found.push_back(std::move(path));
        }
        ::closedir(entries);
        return found;
    }

    void Remove(const std::string& path) override {
        if (::unlink(path.c_str()) != 0)
            Fail("remove", path);
    }

    void RenameNoReplace(const std::string& from, const std::string& to) override {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return;
        // EINVAL or ENOSYS means the file system or kernel lacks RENAME_NOREPLACE; any other
        // failure, EEXIST included, is final.
        if (errno != EINVAL && errno != ENOSYS)
            Fail("rename '" + from + "' to", to);
        // A file system without the flag: a second name, then the first one goes.
        if (::link(from.c_str(), to.c_str()) != 0)
            Fail("link '" + from + "' to", to);
        // link fails with EEXIST when the target exists, which keeps the no-replace rule; the old
        // name goes only after the new one exists, so the file always has a name.
        if (::unlink(from.c_str()) != 0)
            Fail("remove", from);
    }

    void RenameReplacing(const std::string& from, const std::string& to) override {
        // POSIX rename replaces the target in one step, as RenameReplacing promises.
        if (::rename(from.c_str(), to.c_str()) != 0)
            Fail("rename '" + from + "' to", to);
    }

    void SyncFolderOf(const std::string& path) override {
        const std::string folder = FolderOf(path);
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            Fail("open folder", folder);
        const int result = ::fsync(fd);
        // errno is saved before close, which could overwrite it.
        const int error = errno;
        ::close(fd);
        // Some file systems cannot sync a folder; their entries are as durable as they get.
        if (result != 0 && error != EINVAL && error != ENOTSUP)
            Fail("sync folder", folder, error);
    }

    bool FolderOfIsWritable(const std::string& path) override {
        // Checks the folder, not the file: creating, renaming and removing entries needs write
        // access there.
        return ::access(FolderOf(path).c_str(), W_OK) == 0;
    }

    PathKind Kind(const std::string& path) override {
        struct stat st {};
        // stat follows links, so a link reports its target's kind, and a broken one reads as
        // Missing.
        if (::stat(path.c_str(), &st) != 0)
            return PathKind::Missing;
        if (S_ISREG(st.st_mode))
            return PathKind::File;
        return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::Other;
    }

    std::optional<FileStamp> Stamp(const std::string& path) override {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return std::nullopt;
        const auto ns = [](const timespec& t) {
            // 2 s and 5 ns give 2000000005; the stamp also takes the size, the status-change time,
            // the device and the inode.
            return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
        };
        return FileStamp{static_cast<std::uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim),
                         static_cast<std::uint64_t>(st.st_dev),
                         static_cast<std::uint64_t>(st.st_ino)};
    }

    std::string Absolute(const std::string& path) override {
        std::error_code ec;
        const auto abs = std::filesystem::absolute(path, ec);
        // On failure the path comes back unchanged; otherwise "/data/./a/../b" normalises to
        // "/data/b".
        return ec ? path : abs.lexically_normal().string();
    }

    std::string RealPath(const std::string& path) override {
        // Given a null buffer, realpath allocates the result, which is freed once copied; a
        // missing file makes it fail, and Absolute is used instead.
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real)
            return Absolute(path);
        std::string resolved(real);
        std::free(real);
        return resolved;
    }
};

} // namespace

FileSystem& SystemFileSystem() {
    // One instance for the process, built on first use; C++ initialises the local static once even
    // when first calls overlap.
    static PosixFileSystem fs;
    return fs;
}

} // namespace vorlek::os
