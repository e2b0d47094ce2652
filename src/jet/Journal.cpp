#include "Journal.h"

#include "Crc32.h"
#include "FileErrors.h"
#include "Messages.h"
#include "Warnings.h"

namespace vorlek::jet {

namespace {

using namespace journal;

std::uint32_t RecordChecksum(std::uint32_t page, ByteSpan bytes, std::uint32_t seed) {
    Bytes number;
    Append32(number, page);
    return Crc32(bytes, Crc32(number, seed));
}

// A journal that no longer rolls back; its name may still be taken by the next one.
void Retire(os::File& journal) {
    const Bytes cleared(kHeaderSize, 0);
    journal.WriteAt(0, cleared);
    journal.Sync();
}

// Removes a journal that must not roll back again; when it cannot go, its header is cleared
// instead. Returns why neither could be done.
std::optional<std::string> Discard(os::FileSystem& fs, const std::string& path) {
    try {
        fs.Remove(path);
        return std::nullopt;
    } catch (const os::FileError& removing) {
        try {
            Retire(*fs.Open(path, os::OpenMode::ReadWrite));
            return std::nullopt;
        } catch (const os::FileError&) {
            return std::string(removing.what());
        }
    }
}

// The journal's pages once all of them have been checked; nullopt for a journal that is
// incomplete, damaged or not the file's.
std::optional<std::pair<JournalHeader, std::vector<JournalPage>>>
ReadJournal(os::File& journal, std::uint64_t fileSize) {
    Bytes head(kHeaderSize);
    if (journal.ReadAt(0, head) < head.size())
        return std::nullopt;
    const auto header = ParseJournalHeader(head);
    // Transactions only ever add pages; a file now shorter than before is not the one the
    // journal was written for.
    if (!header || header->previousSize > fileSize ||
        journal.Size() < kHeaderSize + std::uint64_t{header->pageCount} * kRecordSize)
        return std::nullopt;
    std::vector<JournalPage> pages;
    Bytes record(kRecordSize);
    for (std::uint32_t i = 0; i < header->pageCount; ++i) {
        if (journal.ReadAt(kHeaderSize + std::uint64_t{i} * kRecordSize, record) < record.size())
            return std::nullopt;
        auto page = ParseJournalRecord(record, *header);
        if (!page || std::uint64_t{page->page} * kPageSize >= header->previousSize)
            return std::nullopt;
        pages.push_back(std::move(*page));
    }
    return std::pair{*header, std::move(pages)};
}

} // namespace

std::string JournalPath(const std::string& databasePath) {
    return databasePath + "-journal";
}

Bytes EncodeJournal(std::uint64_t previousSize, const std::vector<JournalPage>& pages) {
    Bytes out(kHeaderSize, 0);
    std::copy(std::begin(kMagicText), std::end(kMagicText), out.begin() + kMagic);
    Put32(out, kVersion, kVersionValue);
    Put32(out, kPageSizeAt, static_cast<std::uint32_t>(kPageSize));
    Put64(out, kPreviousSize, previousSize);
    Put32(out, kPageCount, static_cast<std::uint32_t>(pages.size()));
    const std::uint32_t checksum = Crc32(ByteSpan(out).first(kChecksum));
    Put32(out, kChecksum, checksum);
    out.reserve(kHeaderSize + pages.size() * kRecordSize);
    for (const auto& p : pages) {
        Need(p.bytes.size() == kPageSize, "a page to journal is not a page long");
        Append32(out, p.page);
        Append32(out, RecordChecksum(p.page, p.bytes, checksum));
        out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    }
    return out;
}

std::optional<JournalHeader> ParseJournalHeader(ByteSpan header) {
    if (header.size() < kHeaderSize ||
        !std::equal(std::begin(kMagicText), std::end(kMagicText), header.begin() + kMagic))
        return std::nullopt;
    if (Get32(header, kVersion) != kVersionValue || Get32(header, kPageSizeAt) != kPageSize ||
        Get32(header, kChecksum) != Crc32(header.first(kChecksum)))
        return std::nullopt;
    JournalHeader h;
    h.previousSize = Get64(header, kPreviousSize);
    h.pageCount = Get32(header, kPageCount);
    h.checksum = Get32(header, kChecksum);
    if (h.pageCount > h.previousSize / kPageSize)
        return std::nullopt;
    return h;
}

std::optional<JournalPage> ParseJournalRecord(ByteSpan record, const JournalHeader& header) {
    if (record.size() < kRecordSize)
        return std::nullopt;
    JournalPage p;
    p.page = Get32(record, kRecordPage);
    const ByteSpan bytes = record.subspan(kRecordBytes, kPageSize);
    if (Get32(record, kRecordChecksum) != RecordChecksum(p.page, bytes, header.checksum))
        return std::nullopt;
    p.bytes.assign(bytes.begin(), bytes.end());
    return p;
}

JournalWriter::JournalWriter(PageFile& file, std::uint64_t previousSize,
                             const std::vector<JournalPage>& pages)
    : file_(file), path_(JournalPath(file.Path())) {
    os::FileSystem& fs = file.FileSystem();
    try {
        // Anything left here was recovered or discarded under this same lock.
        if (fs.Kind(path_) == os::PathKind::File)
            fs.Remove(path_);
        journal_ = fs.Open(path_, os::OpenMode::CreateNew);
    } catch (const os::FileError& e) {
        // The folder, not the disk: the file cannot be written safely, so not at all.
        const bool full = e.Problem() == os::FileProblem::NoSpace ||
                          e.Problem() == os::FileProblem::NameTooLong ||
                          e.Problem() == os::FileProblem::Other;
        throw full ? AsJetError(e, {}, file.Path()) : JetError(msg::kReadOnly, e.what());
    }
    try {
        if (const auto permissions = file.Permissions())
            journal_->SetPermissions(*permissions);
        journal_->WriteAt(0, EncodeJournal(previousSize, pages));
        journal_->Sync();
        fs.SyncFolderOf(path_);
    } catch (const os::FileError& e) {
        // The database is untouched: whatever part of the journal exists can only put back
        // what is there.
        journal_.reset();
        Discard(fs, path_);
        throw AsJetError(e, {}, file.Path());
    }
}

JournalWriter::~JournalWriter() = default;

void JournalWriter::Retire() {
    WithJetErrors([&] { jet::Retire(*journal_); });
}

std::optional<std::string> JournalWriter::Remove() {
    journal_.reset();
    try {
        file_.FileSystem().Remove(path_);
        return std::nullopt;
    } catch (const os::FileError& e) {
        return std::string(e.what());
    }
}

bool JournalPresent(const PageFile& file) {
    return file.FileSystem().Kind(JournalPath(file.Path())) != os::PathKind::Missing;
}

void RecoverFromJournal(PageFile& file, const WarningHandler& warn) {
    os::FileSystem& fs = file.FileSystem();
    const std::string path = JournalPath(file.Path());
    if (fs.Kind(path) != os::PathKind::File)
        return; // none, or not a file of ours
    std::optional<std::pair<JournalHeader, std::vector<JournalPage>>> journal;
    WithJetErrors(
        [&] { journal = ReadJournal(*fs.Open(path, os::OpenMode::ReadOnly), file.Size()); });
    if (journal) {
        for (const auto& p : journal->second)
            file.WriteRaw(p.page, p.bytes);
        if (file.Size() > journal->first.previousSize)
            file.Truncate(journal->first.previousSize);
        file.Sync();
    }
    if (const auto why = Discard(fs, path); why && journal)
        Warn(warn, msg::RolledBackJournalNotRemoved(path, *why));
}

} // namespace vorlek::jet
