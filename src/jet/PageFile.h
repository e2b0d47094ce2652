// The database file as numbered 4096-byte pages, decrypted on read and encrypted on write, on
// the system's file seam. It takes no lock by itself: the database locks around each reading
// and each transaction, so other programs may change the file between them.
#pragma once

#include "Bytes.h"
#include "PageSource.h"
#include "os/File.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vorlek::jet {

// How long a reader or a writer waits for another program's lock before giving up: long
// enough for any one transaction, short enough that the window never seems to hang.
inline constexpr std::chrono::milliseconds kLockWait{2000};

class PageFile final : public PageSource {
public:
    // Read and write, or read only when the file cannot be written; `readOnly` opens it for
    // reading alone in any case. `path` is resolved to the real file (links followed), so that
    // its journal lies beside it. Throws JetError (missing, unopenable).
    explicit PageFile(const std::string& path, os::FileSystem& fs = os::SystemFileSystem(),
                      bool readOnly = false);
    // A file opened (or created) already, under the name `path`.
    PageFile(std::unique_ptr<os::File> file, std::string path, os::FileSystem& fs);
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    const std::string& Path() const { return path_; }
    os::FileSystem& FileSystem() const { return fs_; }
    bool ReadOnly() const { return readOnly_; }
    // Pages > 0 are RC4-encrypted with a key derived from this and the page number, when non-zero.
    void SetDatabaseKey(std::uint32_t key) { dbKey_ = key; }

    std::uint64_t Size() const;
    std::uint32_t PageCount() const override {
        return static_cast<std::uint32_t>(Size() / kPageSize);
    }
    Bytes Read(std::uint32_t page) const override;
    // Page 0 without decryption of its header (the header has its own); the bytes as stored.
    Bytes ReadRaw(std::uint32_t page) const;
    // The bytes of page 0 as stored, fewer when the file is shorter: what tells what it is.
    Bytes ReadHead() const;
    void Write(std::uint32_t page, const Bytes& plain);
    void WriteRaw(std::uint32_t page, const Bytes& bytes);
    // The bytes of `plain` as the file stores them at `page` (encrypted where it is).
    Bytes Stored(std::uint32_t page, Bytes plain) const;
    void Sync();
    void Truncate(std::uint64_t size);

    // Reading through a journal: these pages (as stored) in place of the file's, and `size`
    // as its length, until ClearOverlay. Writing meanwhile is refused.
    void SetOverlay(std::map<std::uint32_t, Bytes> pages, std::uint64_t size);
    void ClearOverlay();
    // True the first time only: for a note said once per opening.
    bool FirstNote() { return !std::exchange(noted_, true); }
    std::optional<std::uint32_t> Permissions() const { return file_->Permissions(); }

    // False when another program's conflicting lock outlasted `wait`.
    bool Lock(os::LockMode mode, std::chrono::milliseconds wait = kLockWait);
    void Unlock();

private:
    void Crypt(std::uint32_t page, Bytes& bytes) const;
    os::FileSystem& fs_;
    std::unique_ptr<os::File> file_;
    std::string path_;
    bool readOnly_ = false;
    std::uint32_t dbKey_ = 0;
    std::optional<std::map<std::uint32_t, Bytes>> overlay_;
    std::uint64_t overlaySize_ = 0;
    bool noted_ = false;
};

} // namespace vorlek::jet
