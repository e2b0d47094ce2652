// The rollback journal: before a transaction overwrites pages of the database, their contents
// go to "<database>-journal" beside it, made durable with the folder entry. A crash while the
// database is being written leaves the journal behind, complete, and the next of our programs
// to take the write lock puts those pages back and cuts the file to its previous size. A crash
// while the journal itself is being written leaves it incomplete or failing its checksums: the
// database was not touched yet, and the journal is discarded.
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
    Bytes bytes; // as stored in the file (encrypted where the file is)
};

struct JournalHeader {
    std::uint64_t previousSize = 0;
    std::uint32_t pageCount = 0;
    std::uint32_t checksum = 0; // seeds the pages' checksums
};

std::string JournalPath(const std::string& databasePath);

Bytes EncodeJournal(std::uint64_t previousSize, const std::vector<JournalPage>& pages);
// nullopt unless the header is intact and its numbers fit together.
std::optional<JournalHeader> ParseJournalHeader(ByteSpan header);
// nullopt unless the record's checksum holds.
std::optional<JournalPage> ParseJournalRecord(ByteSpan record, const JournalHeader& header);

// The journal of one transaction, from its making to its removal.
class JournalWriter {
public:
    // Writes the journal and makes it durable, file and folder entry. Throws JetError (Jet's
    // read-only text when the folder cannot be written) and then leaves no journal behind.
    JournalWriter(PageFile& file, std::uint64_t previousSize,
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

// Whether a journal lies beside the file (a writer is at work, or one crashed).
bool JournalPresent(const PageFile& file);

// Under the file's exclusive lock only: rolls a complete journal back into the file (pages put
// back, the file cut to its previous size, synced), or discards an incomplete or damaged one,
// and removes it. Throws JetError when the file cannot be put back; what could not be cleaned
// up afterwards goes to `warn`.
void RecoverFromJournal(PageFile& file, const WarningHandler& warn);

} // namespace vorlek::jet
