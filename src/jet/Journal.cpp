#include "Journal.h"

#include "Crc32.h"
#include "FileErrors.h"
#include "Messages.h"
#include "Warnings.h"

#include <algorithm>
#include <map>

namespace vorlek::jet {

namespace {

using namespace journal;

bool WithIdentity(const JournalHeader& header) {
    return header.version != kVersionWithoutIdentity;
}

std::uint32_t SectorChecksum(ByteSpan page, std::size_t sector) {
    return Crc32(page.subspan(sector * kSectorSize, kSectorSize));
}

// Version 1: of the number and the bytes; version 2: of the number, the sectors' checksums
// after the change and the bytes.
std::uint32_t RecordChecksum(std::uint32_t page, const std::vector<std::uint32_t>& afterSectors,
                             ByteSpan bytes, std::uint32_t seed) {
    Bytes number;
    Append32(number, page);
    for (const std::uint32_t c : afterSectors)
        Append32(number, c);
    return Crc32(bytes, Crc32(number, seed));
}

// Version 2's header checksum: all of it but the checksum's own 4 bytes.
std::uint32_t HeaderChecksum(ByteSpan header, std::uint32_t version) {
    const std::uint32_t front = Crc32(header.first(kChecksum));
    if (version == kVersionWithoutIdentity)
        return front;
    return Crc32(header.subspan(kChecksum + 4, kHeaderSize - kChecksum - 4), front);
}

// A journal that no longer rolls back; its name may still be taken by the next one.
void Retire(os::File& journal) {
    const Bytes cleared(kHeaderSize, 0);
    journal.WriteAt(0, cleared);
    journal.Sync();
}

// Removes a journal that must not roll back again. When it cannot go, it stays as it is: it is
// never opened for writing by its name, which a link could send to another file. Returns why.
std::optional<std::string> Discard(os::FileSystem& fs, const std::string& path) {
    try {
        fs.Remove(path);
        return std::nullopt;
    } catch (const os::FileError& removing) {
        return std::string(removing.what());
    }
}

// The journal's pages once all of them have been checked; nullopt for a journal that is
// incomplete or damaged (or, in version 1, not the file's by its size).
std::optional<std::pair<JournalHeader, std::vector<JournalPage>>>
ReadJournal(os::File& journal, std::uint64_t fileSize) {
    Bytes head(kHeaderSize);
    if (journal.ReadAt(0, head) < head.size())
        return std::nullopt;
    const auto header = ParseJournalHeader(head);
    if (!header)
        return std::nullopt;
    // Version 1: transactions only ever add pages; a file now shorter than before is not the
    // one the journal was written for. (Version 2 tells that among the rest of what names it.)
    if (!WithIdentity(*header) && header->previousSize > fileSize)
        return std::nullopt;
    const std::size_t recordSize = JournalRecordSize(*header);
    if (journal.Size() < kHeaderSize + std::uint64_t{header->pageCount} * recordSize)
        return std::nullopt;
    std::vector<JournalPage> pages;
    Bytes record(recordSize);
    for (std::uint32_t i = 0; i < header->pageCount; ++i) {
        if (journal.ReadAt(kHeaderSize + std::uint64_t{i} * recordSize, record) < record.size())
            return std::nullopt;
        auto page = ParseJournalRecord(record, *header);
        if (!page || std::uint64_t{page->page} * kPageSize >= header->previousSize)
            return std::nullopt;
        pages.push_back(std::move(*page));
    }
    return std::pair{*header, std::move(pages)};
}

// Empty when the journal is the file's (see JournalHeader); else why not, for the detail.
std::string WhyNotTheFiles(const PageFile& file, const JournalHeader& header,
                           const std::vector<JournalPage>& pages) {
    if (!WithIdentity(header))
        return {};
    const std::uint64_t size = file.Size();
    std::string why;
    if (size < header.previousSize || size > header.sizeAfter)
        why = "the file is " + std::to_string(size) + " bytes, the journal's was " +
              std::to_string(header.previousSize) + " before its change and " +
              std::to_string(header.sizeAfter) + " after";
    for (const auto& [page, checksum] : header.samples) {
        if (!why.empty())
            break;
        if (Crc32(file.ReadRaw(page)) != checksum)
            why = "page " + std::to_string(page) + ", which its change did not touch, differs";
    }
    for (const JournalPage& p : pages) {
        if (!why.empty())
            break;
        const Bytes now = file.ReadRaw(p.page);
        for (std::size_t s = 0; s < kSectorsPerPage && why.empty(); ++s) {
            const ByteSpan sector = ByteSpan(now).subspan(s * kSectorSize, kSectorSize);
            const bool before =
                std::equal(sector.begin(), sector.end(), p.bytes.begin() + s * kSectorSize);
            if (!before && SectorChecksum(now, s) != p.afterSectors[s])
                why = "page " + std::to_string(p.page) +
                      " holds neither what the journal puts back nor what its change wrote";
        }
    }
    if (why.empty())
        return {};
    // The disk's identity says whether the file was replaced or changed in place since.
    const auto stamp = file.FileSystem().Stamp(file.Path());
    const bool sameDiskFile = stamp && (header.diskVolume | header.diskFile) != 0 &&
                              stamp->device == header.diskVolume && stamp->id == header.diskFile;
    return why + (sameDiskFile ? " (the same file on the disk: changed since by another program)"
                               : " (another file on the disk)");
}

// The untouched pages whose checksums name the file: page 0 when untouched, then pages spread
// evenly over the file, each the first untouched one from its place on.
std::vector<std::pair<std::uint32_t, std::uint32_t>>
SampleUntouched(const PageFile& file, std::uint64_t previousSize,
                const std::vector<JournalPage>& pages) {
    const auto whole = static_cast<std::uint32_t>(previousSize / kPageSize);
    const auto touched = [&](std::uint32_t page) {
        return std::any_of(pages.begin(), pages.end(),
                           [&](const JournalPage& p) { return p.page == page; });
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> samples;
    std::uint32_t last = 0;
    for (std::size_t k = 0; k < kMaxSamples && whole > 0; ++k) {
        auto page = static_cast<std::uint32_t>(std::uint64_t{whole} * k / kMaxSamples);
        if (k > 0 && page <= last)
            page = last + 1;
        while (page < whole && touched(page))
            ++page;
        if (page >= whole)
            break;
        samples.emplace_back(page, Crc32(file.ReadRaw(page)));
        last = page;
    }
    return samples;
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string JournalPath(const std::string& databasePath) {
    return databasePath + "-journal";
}

Bytes EncodeJournal(const JournalHeader& header, const std::vector<JournalPage>& pages) {
    Bytes out(kHeaderSize, 0);
    std::copy(std::begin(kMagicText), std::end(kMagicText), out.begin() + kMagic);
    Put32(out, kVersion, kVersionValue);
    Put32(out, kPageSizeAt, static_cast<std::uint32_t>(kPageSize));
    Put64(out, kPreviousSize, header.previousSize);
    Put32(out, kPageCount, static_cast<std::uint32_t>(pages.size()));
    Put64(out, kSizeAfter, header.sizeAfter);
    Put64(out, kDiskVolume, header.diskVolume);
    Put64(out, kDiskFile, header.diskFile);
    const std::size_t samples = std::min(header.samples.size(), kMaxSamples);
    Put32(out, kSampleCount, static_cast<std::uint32_t>(samples));
    for (std::size_t i = 0; i < samples; ++i) {
        Put32(out, kSamples + 8 * i, header.samples[i].first);
        Put32(out, kSamples + 8 * i + 4, header.samples[i].second);
    }
    const std::uint32_t checksum = HeaderChecksum(out, kVersionValue);
    Put32(out, kChecksum, checksum);
    out.reserve(kHeaderSize + pages.size() * kRecordSize);
    for (const auto& p : pages) {
        // The sectors' checksums from the page after the change, or as read from a journal.
        Need(p.bytes.size() == kPageSize &&
                 (p.after.size() == kPageSize || p.afterSectors.size() == kSectorsPerPage),
             "a page to journal is not a page long");
        std::vector<std::uint32_t> after = p.afterSectors;
        if (!p.after.empty()) {
            after.clear();
            for (std::size_t s = 0; s < kSectorsPerPage; ++s)
                after.push_back(SectorChecksum(p.after, s));
        }
        Append32(out, p.page);
        Append32(out, RecordChecksum(p.page, after, p.bytes, checksum));
        for (const std::uint32_t c : after)
            Append32(out, c);
        out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    }
    return out;
}

Bytes EncodeJournalWithoutIdentity(std::uint64_t previousSize,
                                   const std::vector<JournalPage>& pages) {
    Bytes out(kHeaderSize, 0);
    std::copy(std::begin(kMagicText), std::end(kMagicText), out.begin() + kMagic);
    Put32(out, kVersion, kVersionWithoutIdentity);
    Put32(out, kPageSizeAt, static_cast<std::uint32_t>(kPageSize));
    Put64(out, kPreviousSize, previousSize);
    Put32(out, kPageCount, static_cast<std::uint32_t>(pages.size()));
    const std::uint32_t checksum = HeaderChecksum(out, kVersionWithoutIdentity);
    Put32(out, kChecksum, checksum);
    for (const auto& p : pages) {
        Need(p.bytes.size() == kPageSize, "a page to journal is not a page long");
        Append32(out, p.page);
        Append32(out, RecordChecksum(p.page, {}, p.bytes, checksum));
        out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    }
    return out;
}

std::optional<JournalHeader> ParseJournalHeader(ByteSpan header) {
    if (header.size() < kHeaderSize ||
        !std::equal(std::begin(kMagicText), std::end(kMagicText), header.begin() + kMagic))
        return std::nullopt;
    const std::uint32_t version = Get32(header, kVersion);
    if ((version != kVersionValue && version != kVersionWithoutIdentity) ||
        Get32(header, kPageSizeAt) != kPageSize ||
        Get32(header, kChecksum) != HeaderChecksum(header, version))
        return std::nullopt;
    JournalHeader h;
    h.version = version;
    h.previousSize = Get64(header, kPreviousSize);
    h.pageCount = Get32(header, kPageCount);
    h.checksum = Get32(header, kChecksum);
    if (h.pageCount > h.previousSize / kPageSize)
        return std::nullopt;
    if (version == kVersionWithoutIdentity)
        return h;
    h.sizeAfter = Get64(header, kSizeAfter);
    h.diskVolume = Get64(header, kDiskVolume);
    h.diskFile = Get64(header, kDiskFile);
    const std::uint32_t samples = Get32(header, kSampleCount);
    if (samples > kMaxSamples || h.sizeAfter < h.previousSize)
        return std::nullopt;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const std::uint32_t page = Get32(header, kSamples + 8 * i);
        if (std::uint64_t{page} * kPageSize + kPageSize > h.previousSize)
            return std::nullopt;
        h.samples.emplace_back(page, Get32(header, kSamples + 8 * i + 4));
    }
    return h;
}

std::size_t JournalRecordSize(const JournalHeader& header) {
    return WithIdentity(header) ? kRecordSize : kRecordSizeWithoutIdentity;
}

std::optional<JournalPage> ParseJournalRecord(ByteSpan record, const JournalHeader& header) {
    if (record.size() < JournalRecordSize(header))
        return std::nullopt;
    JournalPage p;
    p.page = Get32(record, kRecordPage);
    std::size_t at = kRecordBytesWithoutIdentity;
    if (WithIdentity(header)) {
        for (std::size_t s = 0; s < kSectorsPerPage; ++s)
            p.afterSectors.push_back(Get32(record, kRecordAfter + 4 * s));
        at = kRecordBytes;
    }
    const ByteSpan bytes = record.subspan(at, kPageSize);
    if (Get32(record, kRecordChecksum) !=
        RecordChecksum(p.page, p.afterSectors, bytes, header.checksum))
        return std::nullopt;
    p.bytes.assign(bytes.begin(), bytes.end());
    return p;
}

JournalWriter::JournalWriter(PageFile& file, std::uint64_t previousSize, std::uint64_t sizeAfter,
                             const std::vector<JournalPage>& pages)
    : file_(file), path_(JournalPath(file.Path())) {
    os::FileSystem& fs = file.FileSystem();
    JournalHeader header;
    header.previousSize = previousSize;
    header.sizeAfter = sizeAfter;
    header.samples = SampleUntouched(file, previousSize, pages);
    if (const auto stamp = fs.Stamp(file.Path())) {
        header.diskVolume = stamp->device;
        header.diskFile = stamp->id;
    }
    try {
        // Anything left here was recovered or discarded under this same lock.
        if (fs.Kind(path_) == os::PathKind::File)
            fs.Remove(path_);
        journal_ = fs.OpenOwn(path_, os::OpenMode::CreateNew);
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
        journal_->WriteAt(0, EncodeJournal(header, pages));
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

FoundJournal FindJournal(const PageFile& file) {
    os::FileSystem& fs = file.FileSystem();
    const std::string path = JournalPath(file.Path());
    FoundJournal found;
    // Opened, never looked up first: a lookup follows a link, and a link whose target is gone
    // would pass for no journal at all.
    std::unique_ptr<os::File> journal;
    try {
        journal = fs.OpenOwn(path, os::OpenMode::ReadOnly);
    } catch (const os::FileError& e) {
        // None, or gone meanwhile (a writer's, retired); and none can lie under a name the
        // system cannot hold, which the writer says when it needs one.
        if (e.Problem() == os::FileProblem::NotFound || e.Problem() == os::FileProblem::NameTooLong)
            return found;
        const bool notAFile =
            e.Problem() == os::FileProblem::NotAFile || e.Problem() == os::FileProblem::Folder;
        found.kind = notAFile ? FoundJournal::kNotAFile : FoundJournal::kUnreadable;
        found.why = e.what();
        found.error = e;
        return found;
    }
    std::optional<std::pair<JournalHeader, std::vector<JournalPage>>> read;
    try {
        read = ReadJournal(*journal, file.Size());
    } catch (const os::FileError& e) {
        found.kind = FoundJournal::kUnreadable;
        found.why = e.what();
        found.error = e;
        return found;
    }
    if (!read) {
        found.kind = FoundJournal::kIncomplete;
        return found;
    }
    found.header = std::move(read->first);
    found.pages = std::move(read->second);
    found.why = WhyNotTheFiles(file, found.header, found.pages);
    found.kind = found.why.empty() ? FoundJournal::kOwn : FoundJournal::kForeign;
    if (found.kind == FoundJournal::kForeign)
        found.why = "the journal '" + path + "' is not this file's: " + found.why;
    return found;
}

void RefuseWriteBeside(const PageFile& file, const FoundJournal& found) {
    const std::string name = NameOf(JournalPath(file.Path()));
    if (found.kind == FoundJournal::kForeign)
        throw JetError(msg::kReadOnly, found.why, std::nullopt,
                       msg::ForeignJournal(name, NameOf(file.Path())));
    if (found.kind == FoundJournal::kNotAFile)
        throw JetError(msg::kReadOnly, found.why, std::nullopt, msg::NotAJournal(name));
}

FoundJournal::Kind RecoverFromJournal(PageFile& file, const WarningHandler& warn) {
    os::FileSystem& fs = file.FileSystem();
    const std::string path = JournalPath(file.Path());
    const FoundJournal found = FindJournal(file);
    switch (found.kind) {
    case FoundJournal::kNone:
    case FoundJournal::kForeign: // left where it is, as it is
    case FoundJournal::kNotAFile:
        return found.kind;
    case FoundJournal::kUnreadable:
        throw AsJetError(*found.error);
    case FoundJournal::kIncomplete:
        Discard(fs, path); // one that stays is discarded again: it never rolls anything back
        return found.kind;
    case FoundJournal::kOwn:
        break;
    }
    for (const auto& p : found.pages)
        file.WriteRaw(p.page, p.bytes);
    if (file.Size() > found.header.previousSize)
        file.Truncate(found.header.previousSize);
    file.Sync();
    if (const auto why = Discard(fs, path))
        Warn(warn, msg::RolledBackJournalNotRemoved(path, *why));
    return found.kind;
}

void ReadThroughJournal(PageFile& file, const WarningHandler& warn) {
    const FoundJournal found = FindJournal(file);
    if (found.kind == FoundJournal::kUnreadable)
        throw JetError(msg::CannotOpen(file.Path()), found.why, std::nullopt,
                       msg::JournalUnreadable(NameOf(JournalPath(file.Path()))));
    if (found.kind != FoundJournal::kOwn)
        return;
    std::map<std::uint32_t, Bytes> pages;
    for (const auto& p : found.pages)
        pages[p.page] = p.bytes;
    file.SetOverlay(std::move(pages), found.header.previousSize);
    if (file.FirstNote())
        Warn(warn, msg::ReadThroughJournal(file.Path()));
}

} // namespace vorlek::jet
