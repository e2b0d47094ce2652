// The rollback journal as the next opening finds it beside the database. A transaction of each
// kind the engine writes (a row in place, rows that move, two rows of one import) stopped
// after any number of its page writes, the last one maybe torn at a sector; the journal then
// damaged as a disk damages it (bits flipped, cut short, a sector lost) or forged (any bytes,
// with checksums that hold). Opening never crashes or hangs and throws only JetError; a
// damaged journal either rolls the file back to exactly what it was before the transaction or
// is discarded with the file untouched, and the file then opens and reads as before; any
// journal is used once: opening again changes nothing.
#include "Bytes.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "Journal.h"
#include "jet/CrashStates.h"
#include "jet/TransactionCases.h"

#include <cstdint>

using namespace fuzzing;
using namespace transaction_cases;
using testing::FileBytes;

namespace {

const std::string kJournal = jet::JournalPath(kPath);

// A transaction recorded at the file seam, from the database before it.
struct Recorded {
    crash::Files before;
    Contents old;
    std::vector<testing::FileOp> log;
    std::vector<std::size_t> pageWrites; // of the log: the database's writes and truncation
    std::size_t retired = 0;             // of the log: the journal's clearing, its commit point
};

Recorded Record(const std::string& name) {
    Fixture f;
    const Case c = Prepare(f, name);
    Recorded r{f.fs.Snapshot(), ReadTables(*f.db), {}, {}, 0};
    f.fs.log.clear();
    Run(f, c);
    r.log = f.fs.log;
    for (std::size_t i = 0; i < r.log.size(); ++i) {
        const testing::FileOp& op = r.log[i];
        if (op.path == kPath && (op.kind == op.Write || op.kind == op.Truncate))
            r.pageWrites.push_back(i);
        else if (op.path == kJournal && op.kind == op.Write && !r.pageWrites.empty() && !r.retired)
            r.retired = i;
    }
    Check(!r.pageWrites.empty() && r.retired > r.pageWrites.back());
    return r;
}

const std::vector<Recorded>& Transactions() {
    static const auto* all = [] {
        auto* r = new std::vector<Recorded>;
        for (const std::string& name : CaseNames())
            r->push_back(Record(name));
        return r;
    }();
    return *all;
}

// The files when the power went: the first `written` page writes done, the last of them torn
// after `sectors` sectors when there is a tear; the journal complete and not yet retired.
crash::Files Interrupted(const Recorded& t, std::size_t written,
                         std::optional<std::size_t> sectors) {
    const std::size_t end = written < t.pageWrites.size() ? t.pageWrites[written] : t.retired;
    std::vector<bool> landed(t.log.size(), true);
    if (!sectors || written == 0)
        return crash::detail::Apply(t.before, t.log, end, landed, {});
    const std::size_t torn = t.pageWrites[written - 1];
    const std::size_t kept =
        *sectors % std::max<std::size_t>(1, crash::detail::Sectors(t.log[torn]));
    return crash::detail::Apply(t.before, t.log, end, landed, {{torn, kept}});
}

std::size_t Offset(FuzzInput& in, std::size_t size) {
    const std::uint32_t n = in.Byte() << 16 | in.Byte() << 8 | in.Byte();
    return size == 0 ? 0 : n % size;
}

// What a disk does to a file: a few bits flipped (a checksum sees up to three), the file cut,
// a sector gone to zeros.
void Damage(FuzzInput& in, FileBytes& journal) {
    for (int flips = 0; !in.AtEnd();) {
        switch (in.Choose(3)) {
        case 0:
            if (flips++ < 3 && !journal.empty())
                journal[Offset(in, journal.size())] ^= static_cast<std::uint8_t>(1 << in.Choose(8));
            break;
        case 1:
            journal.resize(Offset(in, journal.size() + 1));
            break;
        default: {
            const std::size_t at = Offset(in, journal.size()) / crash::kSector * crash::kSector;
            std::fill_n(journal.begin() + static_cast<std::ptrdiff_t>(at),
                        std::min(crash::kSector, journal.size() - at), 0);
        }
        }
    }
}

// Any bytes written over it, then its checksums made to hold again: a journal that passes every
// check the reader makes and says what the input wants.
void Forge(FuzzInput& in, FileBytes& journal) {
    while (!in.AtEnd()) {
        const std::size_t at = Offset(in, journal.size() + 1);
        const std::string bytes = in.Take(in.Choose(65));
        if (journal.size() < at + bytes.size())
            journal.resize(at + bytes.size());
        std::copy(bytes.begin(), bytes.end(), journal.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (journal.size() < jet::kJournalHeaderSize)
        return;
    std::vector<jet::JournalPage> pages;
    for (std::size_t at = jet::kJournalHeaderSize; at + jet::kJournalRecordSize <= journal.size();
         at += jet::kJournalRecordSize) {
        const jet::ByteSpan record(journal.data() + at, jet::kJournalRecordSize);
        const jet::ByteSpan page = record.subspan(jet::journal::kRecordBytes);
        pages.push_back(
            {jet::Get32(record, jet::journal::kRecordPage), {page.begin(), page.end()}, {}, {}});
    }
    // In the previous version's format, which names no file: applied as it says.
    journal =
        jet::EncodeJournalWithoutIdentity(jet::Get64(journal, jet::journal::kPreviousSize), pages);
}

// Opens and reads every table; nothing when Jet refuses the file.
std::optional<Contents> OpenAndRead(testing::MemoryFileSystem& fs) {
    try {
        return ReadTables(*jet::Database::Open(kPath, fs));
    } catch (const jet::JetError&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const Recorded& t = Transactions()[in.Choose(Transactions().size())];
    const std::size_t written = in.Choose(t.pageWrites.size() + 1);
    const std::uint8_t tear = in.Byte();
    const std::uint8_t mode = in.Byte();
    const bool forged = mode & 1;
    crash::Files files =
        Interrupted(t, written, tear ? std::optional<std::size_t>(tear - 1) : std::nullopt);
    Check(files.count(kJournal) == 1);
    const bool damaged = !in.AtEnd();
    if (forged)
        Forge(in, files[kJournal]);
    else
        Damage(in, files[kJournal]);

    testing::MemoryFileSystem fs;
    for (const auto& [path, bytes] : files)
        fs.Put(path, bytes);
    fs.folderWritable = !(mode & 2); // the journal can then only be cleared, not removed
    const std::optional<Contents> read = OpenAndRead(fs);
    const FileBytes after = fs.Contents(kPath);
    const FileBytes& old = t.before.at(kPath);
    if (!forged) {
        Check(after == old || after == files.at(kPath));
        Check(damaged || after == old);
        if (after == old)
            Check(read == t.old);
    }
    // Used once: whatever it did, the next opening finds nothing more to roll back.
    OpenAndRead(fs);
    Check(fs.Contents(kPath) == after);
    return 0;
}
