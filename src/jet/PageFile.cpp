/*
 * Implements the page file: it opens the database file, falling back to read-only when writing is
 * denied, and maps each page number to a byte offset of page number times kPageSize. While an
 * overlay of journaled pages is set, it replaces the file's size and any pages it holds, and every
 * write is refused. Read and Write wrap ReadRaw and WriteRaw with the per-page RC4 step, which
 * leaves page 0 and every page under a zero key as stored. Errors from the file seam become
 * JetError through WithJetErrors, with the page number where one applies.
 */
#include "PageFile.h"

#include "FileErrors.h"
#include "Rc4.h"

namespace vorlek::jet {

namespace {

// `readOnly` is in and out: a denied read-write open is retried read-only and sets it true, so the
// caller's flag records the fallback. Any other error, including one from that retry, reaches the
// outer handler, where NotFound becomes a plain not-found error and the rest keep the system's
// message and a FileCause.
std::unique_ptr<os::File> OpenDatabaseFile(os::FileSystem& fs, const std::string& path,
                                           bool& readOnly) {
    try {
        if (readOnly)
            return fs.Open(path, os::OpenMode::ReadOnly);
        try {
            return fs.Open(path, os::OpenMode::ReadWrite);
        } catch (const os::FileError& e) {
            if (e.Problem() != os::FileProblem::Denied)
                throw;
            readOnly = true;
            return fs.Open(path, os::OpenMode::ReadOnly);
        }
    } catch (const os::FileError& e) {
        if (e.Problem() == os::FileProblem::NotFound)
            throw JetError(msg::NotFound(path));
        throw JetError(msg::CannotOpen(path), e.what(), FileCause{e.Problem(), path});
    }
}

} // namespace

// The path is resolved before opening, so path_ names the real file. readOnly_ is passed by
// reference so that a fallback to reading alone lands in it.
PageFile::PageFile(const std::string& path, os::FileSystem& fs, bool readOnly)
    : fs_(fs), path_(fs.RealPath(path)), readOnly_(readOnly) {
    file_ = OpenDatabaseFile(fs_, path_, readOnly_);
}

// The adopted file's path is used as given, not resolved, and readOnly_ keeps its default of
// false.
PageFile::PageFile(std::unique_ptr<os::File> file, std::string path, os::FileSystem& fs)
    : fs_(fs), file_(std::move(file)), path_(std::move(path)) {}

PageFile::~PageFile() = default;

std::uint64_t PageFile::Size() const {
    // Under an overlay the length is the journal's recorded size, whatever the file's length is
    // now.
    if (overlay_)
        return overlaySize_;
    return WithJetErrors([&] { return file_->Size(); });
}

void PageFile::SetOverlay(std::map<std::uint32_t, Bytes> pages, std::uint64_t size) {
    overlay_ = std::move(pages);
    overlaySize_ = size;
}

void PageFile::ClearOverlay() {
    overlay_.reset();
}

Bytes PageFile::ReadRaw(std::uint32_t page) const {
    Bytes bytes(kPageSize);
    // Widened before multiplying: page 1048576 times 4096 is 2^32, which would wrap in 32 bits.
    const std::uint64_t offset = static_cast<std::uint64_t>(page) * kPageSize;
    if (overlay_) {
        // The bound is the overlay's size, so a page past it is damaged even if the file is
        // longer; a page within it but not in the overlay is read from the file.
        if (offset + kPageSize > overlaySize_)
            DamagedAt(page, "lies past the end of the file (" + std::to_string(PageCount()) +
                                " whole pages)");
        if (const auto it = overlay_->find(page); it != overlay_->end())
            return it->second;
    }
    // A short read counts as damage: page 3 of a 14000-byte file starts at 12288 and yields only
    // 1712 bytes.
    if (WithJetErrors([&] { return file_->ReadAt(offset, bytes); }, page) < kPageSize)
        DamagedAt(page, "lies past the end of the file (" + std::to_string(PageCount()) +
                            " whole pages)");
    return bytes;
}

Bytes PageFile::ReadHead() const {
    if (overlay_) {
        if (const auto it = overlay_->find(0); it != overlay_->end())
            return it->second;
    }
    Bytes bytes(kPageSize);
    // Shrunk to what was read, so a file shorter than a page gives fewer bytes instead of an
    // error.
    bytes.resize(WithJetErrors([&] { return file_->ReadAt(0, bytes); }, 0));
    if (overlay_ && bytes.size() > overlaySize_)
        bytes.resize(static_cast<std::size_t>(overlaySize_));
    return bytes;
}

// Encrypts a copy and leaves the caller's bytes plain.
Bytes PageFile::Stored(std::uint32_t page, Bytes plain) const {
    Crypt(page, plain);
    return plain;
}

// RC4 is symmetric, so this one call both encrypts and decrypts. The 4-byte key differs per page:
// key 0x12345678 on page 5 gives 0x1234567D.
void PageFile::Crypt(std::uint32_t page, Bytes& bytes) const {
    if (dbKey_ == 0 || page == 0)
        return;
    Bytes key;
    Append32(key, dbKey_ ^ page); // each page's key: the database's, mixed with its number
    Rc4Apply(key, bytes);
}

Bytes PageFile::Read(std::uint32_t page) const {
    Bytes bytes = ReadRaw(page);
    Crypt(page, bytes);
    return bytes;
}

void PageFile::Write(std::uint32_t page, const Bytes& plain) {
    Bytes bytes = plain;
    Crypt(page, bytes);
    WriteRaw(page, bytes);
}

void PageFile::WriteRaw(std::uint32_t page, const Bytes& bytes) {
    // Refused both for a read-only file and while reading through a journal's overlay.
    if (readOnly_ || overlay_)
        throw JetError(msg::kReadOnly, "the file '" + path_ + "' was opened for reading only");
    Need(bytes.size() == kPageSize, "a page to write is not a page long");
    WithJetErrors([&] { file_->WriteAt(static_cast<std::uint64_t>(page) * kPageSize, bytes); },
                  page);
}

void PageFile::Sync() {
    WithJetErrors([&] { file_->Sync(); });
}

void PageFile::Truncate(std::uint64_t size) {
    WithJetErrors([&] { file_->Truncate(size); });
}

bool PageFile::Lock(os::LockMode mode, std::chrono::milliseconds wait) {
    return WithJetErrors([&] { return file_->Lock(mode, wait); });
}

void PageFile::Unlock() {
    WithJetErrors([&] { file_->Unlock(); });
}

} // namespace vorlek::jet
