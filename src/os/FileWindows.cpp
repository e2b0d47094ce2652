// The file seam on Windows: every system call the engine makes for files is here. Paths are
// UTF-8 everywhere else in the program and become UTF-16 only at these calls.
#include "File.h"
#include "FileShared.h"
#include "Utf.h"
#include "WindowsApi.h"

#include <algorithm>
#include <optional>

namespace vorlek::os {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16");

// Windows locks are enforced: a locked byte can be neither read nor written through another
// handle. So the lock lies on one byte past the largest file the engine can address (2^24
// pages of 4096 bytes), where no page ever is, and readers go on reading.
constexpr std::uint64_t kLockByte = std::uint64_t{1} << 40;

// Where no path could be longer; Windows wants the "\\?\" form beyond it.
constexpr std::size_t kShortPathLimit = MAX_PATH - 12;

FileProblem ProblemOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
        return FileProblem::NotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return FileProblem::AlreadyExists;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return FileProblem::Denied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
        return FileProblem::NoSpace;
    case ERROR_FILENAME_EXCED_RANGE:
        return FileProblem::NameTooLong;
    default:
        return FileProblem::Other;
    }
}

// The system's own words for `error`, without the line end and full stop it ends them with.
std::string SystemWords(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words;
    if (length > 0 && text)
        words = Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
    if (text)
        ::LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' ||
                              words.back() == '.'))
        words.pop_back();
    return words.empty() ? "system error " + std::to_string(error) : words;
}

// The operation, the path, the system's words and its number for what went wrong.
[[noreturn]] void Fail(const std::string& what, const std::string& path,
                       DWORD error = ::GetLastError()) {
    const std::string reason = SystemWords(error);
    throw FileError(ProblemOf(error),
                    what + " '" + path + "': " + reason + " (error " + std::to_string(error) + ")",
                    reason, path);
}

std::wstring Wide(std::u16string_view text) {
    return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

std::string Utf8(std::wstring_view text) {
    return Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::wstring FullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0)
            return path;
        if (n < full.size()) {
            full.resize(n);
            return full;
        }
        full.resize(n);
    }
}

// The UTF-16 form the calls take, in the long form where the path is too long for the short.
std::wstring SystemPath(const std::string& path) {
    const auto utf16 = Utf8ToUtf16(path);
    if (!utf16)
        throw FileError(FileProblem::NotFound, "'" + path + "': the name is not valid UTF-8", {},
                        path);
    const std::wstring wide = Wide(*utf16);
    if (wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\"))
        return wide;
    const std::wstring full = FullPath(wide);
    if (full.size() < kShortPathLimit || full.starts_with(L"\\\\?\\") ||
        full.starts_with(L"\\\\.\\"))
        return full;
    if (full.starts_with(L"\\\\")) // a share: \\server\share\...
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    const bool drive = path.size() >= 2 && path[1] == ':';
    if (slash == std::string::npos)
        return drive ? path.substr(0, 2) : ".";
    // The root of a drive or of the current drive keeps its separator.
    const bool root = slash == 0 || (drive && slash == 2);
    return root ? path.substr(0, slash + 1) : path.substr(0, slash);
}

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

// One call reads or writes at most this much.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

class WindowsFile final : public File {
public:
    WindowsFile(HANDLE handle, std::string path, bool readOnly)
        : handle_(handle), path_(std::move(path)), readOnly_(readOnly) {}
    ~WindowsFile() override { ::CloseHandle(handle_); }
    WindowsFile(const WindowsFile&) = delete;
    WindowsFile& operator=(const WindowsFile&) = delete;

    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        std::size_t done = 0;
        while (done < into.size()) {
            OVERLAPPED at = At(offset + done);
            DWORD n = 0;
            const auto ask = static_cast<DWORD>(std::min(into.size() - done, kMostPerCall));
            if (!::ReadFile(handle_, into.data() + done, ask, &n, &at)) {
                const DWORD error = ::GetLastError();
                if (error == ERROR_HANDLE_EOF)
                    break;
                Fail("read at offset " + std::to_string(offset + done) + " of", path_, error);
            }
            if (n == 0)
                break;
            done += n;
        }
        return done;
    }

    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            OVERLAPPED at = At(offset + done);
            DWORD n = 0;
            const auto ask = static_cast<DWORD>(std::min(bytes.size() - done, kMostPerCall));
            if (!::WriteFile(handle_, bytes.data() + done, ask, &n, &at))
                Fail("write at offset " + std::to_string(offset + done) + " of", path_);
            if (n == 0)
                Fail("write at offset " + std::to_string(offset + done) + " of", path_,
                     ERROR_DISK_FULL);
            done += n;
        }
    }

    std::uint64_t Size() override {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(handle_, &size))
            Fail("size of", path_);
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    void Truncate(std::uint64_t size) override {
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(size);
        if (!::SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle_))
            Fail("truncate to " + std::to_string(size), path_);
    }

    void Sync() override {
        // Nothing was written through a handle for reading, and Windows refuses to flush one.
        if (readOnly_)
            return;
        if (!::FlushFileBuffers(handle_))
            Fail("sync", path_);
    }

    // Windows cannot convert a lock in place: the one held is let go first, so another program
    // may come between, and this one then waits as for any other lock.
    bool Lock(LockMode mode, std::chrono::milliseconds wait) override {
        if (held_ == mode)
            return true;
        Unlock();
        return RetryUntil(wait, [&] { return TryLock(mode); });
    }

    void Unlock() override {
        if (!held_)
            return;
        OVERLAPPED at = At(kLockByte);
        if (!::UnlockFileEx(handle_, 0, 1, 0, &at))
            Fail("unlock", path_);
        held_.reset();
    }

private:
    // Locks belong to this handle, so two openings in one process exclude each other as two
    // processes do.
    bool TryLock(LockMode mode) {
        OVERLAPPED at = At(kLockByte);
        const DWORD flags =
            LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
        if (::LockFileEx(handle_, flags, 0, 1, 0, &at)) {
            held_ = mode;
            return true;
        }
        const DWORD error = ::GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
            return false;
        Fail(mode == LockMode::Exclusive ? "lock for writing" : "lock for reading", path_, error);
    }

    HANDLE handle_;
    std::string path_;
    bool readOnly_;
    std::optional<LockMode> held_;
};

DWORD AttributesOf(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str());
}

bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// `own`: the path itself must be the regular file, with no other name. A reparse point (a
// symbolic link, a junction, a mount point) is opened as itself rather than followed
// (FILE_FLAG_OPEN_REPARSE_POINT), and then refused by its attribute, as is a second name.
HANDLE OpenHandle(const std::string& path, OpenMode mode, bool own = false) {
    const std::wstring name = SystemPath(path);
    const DWORD access = mode == OpenMode::ReadOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const DWORD disposition = mode == OpenMode::CreateNew ? CREATE_NEW : OPEN_EXISTING;
    // Other programs may read and write the file meanwhile, as Jet lets them ("Share Deny
    // None"), and rename or remove it, as on other systems. The handle is not inherited by
    // programs this one starts.
    const HANDLE handle = ::CreateFileW(
        name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        disposition, FILE_ATTRIBUTE_NORMAL | (own ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Windows refuses to open a folder as a file with "access denied".
        if (error == ERROR_ACCESS_DENIED && IsFolder(AttributesOf(name)))
            throw FileError(FileProblem::Folder, "open '" + path + "': a folder", {}, path);
        Fail("open", path, error);
    }
    // A device ("NUL", "COM1") opens like a file but is none.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        throw FileError(FileProblem::NotAFile, "open '" + path + "': not a regular file", {}, path);
    }
    if (own) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(handle, &info)) {
            const DWORD error = ::GetLastError();
            ::CloseHandle(handle);
            Fail("open", path, error);
        }
        const char* refused = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                                  ? "a reparse point (a link)"
                              : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "a folder"
                              : info.nNumberOfLinks > 1 ? "a file with another name (a hard link)"
                                                        : nullptr;
        if (refused) {
            ::CloseHandle(handle);
            throw FileError(FileProblem::NotAFile, "open '" + path + "': " + refused, {}, path);
        }
    }
    return handle;
}

// The handle's final path (links resolved) in the form users know: without "\\?\" where the
// path is short enough for the short form, "\\server\share" for "\\?\UNC\server\share".
std::optional<std::wstring> FinalPath(const std::wstring& name) {
    const HANDLE handle = ::CreateFileW(
        name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::wstring resolved(MAX_PATH, L'\0');
    DWORD n = 0;
    for (;;) {
        n = ::GetFinalPathNameByHandleW(handle, resolved.data(),
                                        static_cast<DWORD>(resolved.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0 || n < resolved.size())
            break;
        resolved.resize(n);
    }
    ::CloseHandle(handle);
    if (n == 0)
        return std::nullopt;
    resolved.resize(n);
    if (resolved.starts_with(L"\\\\?\\UNC\\")) {
        if (resolved.size() - 6 < kShortPathLimit)
            return L"\\\\" + resolved.substr(8);
    } else if (resolved.starts_with(L"\\\\?\\") && resolved.size() - 4 < kShortPathLimit) {
        return resolved.substr(4);
    }
    return resolved;
}

class WindowsFileSystem final : public FileSystem {
public:
    std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override {
        return std::make_unique<WindowsFile>(OpenHandle(path, mode), path,
                                             mode == OpenMode::ReadOnly);
    }

    std::unique_ptr<File> OpenOwn(const std::string& path, OpenMode mode) override {
        return std::make_unique<WindowsFile>(OpenHandle(path, mode, true), path,
                                             mode == OpenMode::ReadOnly);
    }

    std::string RealPath(const std::string& path) override {
        std::optional<std::wstring> resolved;
        try {
            resolved = FinalPath(SystemPath(path));
        } catch (const FileError&) {
        }
        return resolved ? Utf8(*resolved) : Absolute(path);
    }

    std::pair<std::unique_ptr<File>, std::string> CreateBeside(const std::string& path) override {
        return CreateNumberedBeside(*this, path, ::GetCurrentProcessId());
    }

    std::vector<std::string> FilesStartingWith(const std::string& prefix) override {
        const auto slash = prefix.find_last_of("/\\");
        const std::string folder = slash == std::string::npos ? "" : prefix.substr(0, slash + 1);
        const auto start = Utf8ToUtf16(prefix.substr(folder.size()));
        std::vector<std::string> found;
        WIN32_FIND_DATAW entry{};
        const HANDLE search = ::FindFirstFileW((SystemPath(prefix) + L"*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE || !start)
            return found;
        do {
            // The pattern matches short (8.3) names too: the long one must begin so.
            const std::wstring_view name = entry.cFileName;
            const DWORD notAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
            if (name.starts_with(Wide(*start)) && !(entry.dwFileAttributes & notAFile))
                found.push_back(folder + Utf8(name));
        } while (::FindNextFileW(search, &entry));
        ::FindClose(search);
        return found;
    }

    void Remove(const std::string& path) override {
        if (!::DeleteFileW(SystemPath(path).c_str()))
            Fail("remove", path);
    }

    void RenameNoReplace(const std::string& from, const std::string& to) override {
        // Without MOVEFILE_REPLACE_EXISTING an existing `to` fails the call; write-through
        // returns once the new name is on the disk.
        if (!::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                           MOVEFILE_WRITE_THROUGH))
            Fail("rename '" + from + "' to", to);
    }

    void RenameReplacing(const std::string& from, const std::string& to) override {
        if (!::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            Fail("rename '" + from + "' to", to);
    }

    void SyncFolderOf(const std::string&) override {
        // Windows has no call that syncs a folder's entries: its file systems journal them,
        // and renames are written through.
    }

    // Windows keeps no answer to "may this folder be written" short of its access lists, so
    // it is asked the honest way: a file is made there, and gone again when closed.
    bool FolderOfIsWritable(const std::string& path) override {
        const std::string folder = FolderOf(path);
        const std::string stem = folder + (IsSeparator(folder.back()) ? "" : "\\") +
                                 ".vorlek-probe-" + std::to_string(::GetCurrentProcessId()) + "-";
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::wstring probe;
            try {
                probe = SystemPath(stem + std::to_string(attempt));
            } catch (const FileError&) {
                return false;
            }
            const HANDLE handle = ::CreateFileW(
                probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                nullptr);
            if (handle != INVALID_HANDLE_VALUE) {
                ::CloseHandle(handle);
                return true;
            }
            if (::GetLastError() != ERROR_FILE_EXISTS)
                return false;
        }
        return false;
    }

    PathKind Kind(const std::string& path) override {
        DWORD attributes = INVALID_FILE_ATTRIBUTES;
        try {
            attributes = AttributesOf(SystemPath(path));
        } catch (const FileError&) {
            return PathKind::Missing;
        }
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return PathKind::Missing;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return PathKind::Folder;
        return attributes & FILE_ATTRIBUTE_DEVICE ? PathKind::Other : PathKind::File;
    }

    // The last write's time, in 100 ns since 1601 (stamps are only compared with each other);
    // the volume's serial number and the file's index tell a file put in its place.
    std::optional<FileStamp> Stamp(const std::string& path) override {
        std::wstring name;
        try {
            name = SystemPath(path);
        } catch (const FileError&) {
            return std::nullopt;
        }
        const HANDLE handle =
            ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return std::nullopt;
        BY_HANDLE_FILE_INFORMATION info{};
        const bool ok = ::GetFileInformationByHandle(handle, &info) != 0;
        ::CloseHandle(handle);
        if (!ok)
            return std::nullopt;
        const auto join = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
        const auto ns = [&](const FILETIME& t) {
            return static_cast<std::int64_t>(join(t.dwHighDateTime, t.dwLowDateTime)) * 100;
        };
        return FileStamp{join(info.nFileSizeHigh, info.nFileSizeLow), ns(info.ftLastWriteTime),
                         ns(info.ftLastWriteTime), info.dwVolumeSerialNumber,
                         join(info.nFileIndexHigh, info.nFileIndexLow)};
    }

    std::string Absolute(const std::string& path) override {
        const auto utf16 = Utf8ToUtf16(path);
        return utf16 ? Utf8(FullPath(Wide(*utf16))) : path;
    }
};

} // namespace

FileSystem& SystemFileSystem() {
    static WindowsFileSystem fs;
    return fs;
}

} // namespace vorlek::os
