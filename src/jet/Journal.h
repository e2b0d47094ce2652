// The rollback journal: before a transaction overwrites pages of the database, their contents go to
// "<database>-journal" beside it, made durable with the folder entry. A crash while the database is
// being written leaves the journal behind, complete, and the next of our programs to take the write
// lock puts those pages back and cuts the file to its previous size. A crash while the journal
// itself is being written leaves it incomplete or failing its checksums: the database was not
// touched yet, and the journal is discarded.
//
// Its layout is in Layout.h (namespace journal).
#pragma once

#include "Bytes.h"
#include "EngineTypes.h"
#include "PageFile.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorlek::jet {

inline constexpr std::size_t kJournalHeaderSize = journal::kHeaderSize;
inline constexpr std::size_t kJournalRecordSize = journal::kRecordSize;

struct JournalPage {
    std::uint32_t page = 0;
    Bytes bytes; // as stored in the file (encrypted where the file is), before the change
    Bytes after; // the same after the change, for writing a journal (its sectors' checksums)
    std::vector<std::uint32_t> afterSectors; // read from a journal: empty in version 1
};

// A journal names the database it was written for by content, which survives a copy of both to
// another disk: the size before and after the change, checksums of a few pages the change does
// not touch (page 0 when untouched: it holds the file's creation time; the others spread
// evenly over the file), and per page it puts back, the checksums of the page after the change
// by 512-byte sector. It is its database's where the size lies between the two, every sampled
// page is as it was, and every page it puts back holds, sector by sector, either what it puts
// back or what the change wrote (any cut of the change, or of an interrupted rollback, does).
// The disk's identity of the file (device and inode; volume serial and file index) is a hint
// only, for the detail of a refusal.
struct JournalHeader {
    std::uint32_t version = journal::kVersionValue;
    std::uint64_t previousSize = 0;
    std::uint32_t pageCount = 0;
    std::uint32_t checksum = 0; // seeds the pages' checksums
    // Version 2.
    std::uint64_t sizeAfter = 0;
    std::uint64_t diskVolume = 0;
    std::uint64_t diskFile = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> samples; // page, CRC-32 as stored
};

std::string JournalPath(const std::string& databasePath);

// Version 2: `header`'s identity and sizes with these pages (each with `after`, or the
// `afterSectors` of a journal read).
Bytes EncodeJournal(const JournalHeader& header, const std::vector<JournalPage>& pages);
// Version 1, as the previous version of the program wrote it (for tests and fuzzing).
Bytes EncodeJournalWithoutIdentity(std::uint64_t previousSize,
                                   const std::vector<JournalPage>& pages);
// nullopt unless the header is intact and its numbers fit together.
std::optional<JournalHeader> ParseJournalHeader(ByteSpan header);
// The bytes of one record in a journal of `header`'s version.
std::size_t JournalRecordSize(const JournalHeader& header);
// nullopt unless the record's checksum holds.
std::optional<JournalPage> ParseJournalRecord(ByteSpan record, const JournalHeader& header);

// The journal of one transaction, from its making to its removal.
class JournalWriter {
public:
    // Writes the journal of the pages (each with the bytes before and after the change) and
    // makes it durable, file and folder entry. Throws JetError (Jet's read-only text when the
    // folder cannot be written) and then leaves no journal behind.
    JournalWriter(PageFile& file, std::uint64_t previousSize, std::uint64_t sizeAfter,
                  const std::vector<JournalPage>& pages);
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // The commit point: the journal's header is cleared and synced, so that it no longer rolls
    // anything back. Throws JetError.
    void Retire();
    // Removes the journal; a retired one that stays is harmless, so the reason is returned for
    // a warning rather than thrown. A journal not retired stays hot for the next recovery.
    std::optional<std::string> Remove();

private:
    PageFile& file_;
    std::string path_;
    std::unique_ptr<os::File> journal_;
};

// Whether something lies in the journal's place (a writer is at work, or one crashed).
bool JournalPresent(const PageFile& file);

// What lies in the journal's place, and for a journal of the file, its pages.
struct FoundJournal {
    enum Kind {
        kNone,       // nothing
        kIncomplete, // cut short, damaged or retired: the file was not touched by it
        kOwn,        // complete and the file's: it rolls back
        kForeign,    // complete, but another database's (or its content changed since)
        kNotAFile,   // a link, a folder, a file with another name: never a journal of ours
        kUnreadable, // it could not be read (the system's reason in `why`)
    };
    Kind kind = kNone;
    JournalHeader header;
    std::vector<JournalPage> pages;
    std::string why; // for kForeign, kNotAFile, kUnreadable: the developer's detail
    std::optional<os::FileError> error; // kUnreadable's
};
FoundJournal FindJournal(const PageFile& file);

// Under the file's exclusive lock only: rolls a complete journal of the file back into it
// (pages put back, the file cut to its previous size, synced) and removes it, or removes an
// incomplete one. A journal of another database, or what is no journal, is left untouched.
// Returns what was found. Throws JetError when the file cannot be put back or the journal
// cannot be read; what could not be cleaned up afterwards goes to `warn`.
FoundJournal::Kind RecoverFromJournal(PageFile& file, const WarningHandler& warn);

// Refuses a write beside what RecoverFromJournal left (a journal of another database, or no
// journal at all in its place): Jet's read-only text and the sentence that says what to do.
void RefuseWriteBeside(const PageFile& file, const FoundJournal& found);

// For a reader that cannot roll back, under the shared lock: shows the file through a complete
// journal of its own (its pages in place of the file's, the file's length as before the
// change), as if it had been rolled back, and says so once through `warn`. Reads the file as
// it is beside an incomplete journal, another database's or none. Throws JetError (Jet's text
// for a file it cannot open, with the reason) when the journal cannot be read.
void ReadThroughJournal(PageFile& file, const WarningHandler& warn);

} // namespace vorlek::jet
