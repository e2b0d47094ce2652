// The running system's file seam, and the engine's round trips through it, free of Qt: the same
// cases run on Linux in ctest and on the Windows build under Wine. Every case works in a
// folder whose name has letters beyond ASCII, as a user's folder may.
//
//   test_file_seam [FIXTURES]   FIXTURES: the shared fixtures' folder (its access/*.mdb)
#include "DefaultChannels.h"
#include "jet/Database.h"
#include "jet/Journal.h"
#include "jet/PageFile.h"
#include "os/File.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace vorlek;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using os::FileProblem;

// Thrown by Expect and RowWithId; main catches it apart from other exceptions and prints its text
// as the case's failure.
struct Failure {
    std::string what;
};

// A false check ends the whole case at once, so the checks after it in that case do not run.
void Expect(bool ok, const std::string& what) {
    if (!ok)
        throw Failure{what};
}

// UTF-8 in and out of std::filesystem, which takes the system's own form of a path.
fs::path PathOf(const std::string& utf8) {
    // Building from a u8string tells std::filesystem the bytes are UTF-8; it converts them to the
    // native form, wide characters on Windows, so names like Kanäle keep their letters.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The reverse of PathOf: the native path back to UTF-8 bytes in a std::string, the form the seam
// takes.
std::string Utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Each case's own empty folder and the fixtures folder given to main; In joins a name under the
// folder and returns it as UTF-8.
struct Scratch {
    std::string dir; // UTF-8
    std::string fixtures;
    std::string In(const std::string& name) const { return Utf8Of(PathOf(dir) / PathOf(name)); }
};

os::FileSystem& System() {
    return os::SystemFileSystem();
}

// Runs f and gives the FileProblem of an os::FileError it throws, or nullopt when it returns
// normally; any other exception passes through to main and fails the case.
template <typename F> std::optional<FileProblem> ProblemOf(F&& f) {
    try {
        f();
    } catch (const os::FileError& e) {
        return e.Problem();
    }
    return std::nullopt;
}

// The buffer is sized n, then cut to the count ReadAt returns, so a read crossing the end yields
// fewer bytes and one at or past the end yields none.
Bytes Read(os::File& file, std::uint64_t offset, std::size_t n) {
    Bytes bytes(n);
    bytes.resize(file.ReadAt(offset, bytes));
    return bytes;
}

// CreateNew refuses an existing path; the opening returned is a temporary, so it closes at the end
// of the statement.
void WriteNew(const std::string& path, const Bytes& bytes) {
    System().Open(path, os::OpenMode::CreateNew)->WriteAt(0, bytes);
}

// --- The seam ---

void ReadsAndWritesAtOffsets(const Scratch& s) {
    const std::string path = s.In("pages.bin");
    auto file = System().Open(path, os::OpenMode::CreateNew);
    Expect(file->Size() == 0, "a new file is empty");
    file->WriteAt(0, BytesOf("head"));
    // Writing at 8192 leaves bytes 4 to 8191 never written; the size becomes 8192 + 4 = 8196.
    file->WriteAt(8192, BytesOf("tail"));
    Expect(file->Size() == 8196, "the size counts to the last byte written");
    Expect(Read(*file, 4096, 4) == Bytes(4, 0), "a gap reads as zeros");
    // Ten bytes asked at 8190 give six: bytes 8190 and 8191 of the gap, then the four of tail.
    Expect(Read(*file, 8190, 10) == BytesOf(std::string(2, '\0') + "tail"),
           "a read across the end returns what there is");
    // 5 << 30 is 5 GiB, far beyond the 8196 bytes, so the read is empty rather than an error.
    Expect(Read(*file, std::uint64_t{5} << 30, 16).empty(),
           "a read past 4 GiB (the offset's high half) finds the end");
    // Cutting to 4096 drops tail; lengthening to 6000 then adds zeros, and offset 5000 lies in
    // that new stretch.
    file->Truncate(4096);
    Expect(file->Size() == 4096, "truncate shortens");
    file->Truncate(6000);
    Expect(file->Size() == 6000 && Read(*file, 5000, 4) == Bytes(4, 0), "truncate lengthens");
    file->Sync();
    // The read-write opening is closed before the same path is opened read-only.
    file.reset();
    auto again = System().Open(path, os::OpenMode::ReadOnly);
    Expect(Read(*again, 0, 4) == BytesOf("head"), "the bytes are there for the next opening");
    again->Sync(); // nothing to sync, and no error for it
}

// Text mode on Windows would turn "\n" into "\r\n" and stop reading at Ctrl-Z.
void EveryByteValuePassesUnchanged(const Scratch& s) {
    Bytes all(512);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i < 256 ? i : 255 - (i - 256));
    const std::string path = s.In("binary.bin");
    WriteNew(path, all);
    Expect(os::ReadWholeFile(System(), path) == all, "all 256 byte values read back as written");
}

void RefusalsNameTheirProblem(const Scratch& s) {
    const std::string file = s.In("there.bin");
    WriteNew(file, BytesOf("x"));
    struct Case {
        const char* what;
        std::function<void()> act;
        FileProblem expected;
    };
    // Each case must throw a FileError with exactly this problem; one that throws nothing yields
    // nullopt, which never equals the expected value.
    const std::vector<Case> cases = {
        {"a missing file", [&] { System().Open(s.In("missing.mdb"), os::OpenMode::ReadWrite); },
         FileProblem::NotFound},
        {"a file in a missing folder",
         [&] { System().Open(s.In("no folder/x.mdb"), os::OpenMode::ReadOnly); },
         FileProblem::NotFound},
        {"a new file over an existing one", [&] { System().Open(file, os::OpenMode::CreateNew); },
         FileProblem::AlreadyExists},
        {"a folder", [&] { System().Open(s.dir, os::OpenMode::ReadOnly); }, FileProblem::Folder},
        {"removing a missing file", [&] { System().Remove(s.In("missing.mdb")); },
         FileProblem::NotFound},
    };
    for (const Case& c : cases)
        Expect(ProblemOf(c.act) == c.expected, std::string(c.what) + " is refused as such");
    // Any problem is accepted here; only the throw is required.
    Expect(ProblemOf([&] {
               System().Open(file, os::OpenMode::ReadOnly)->WriteAt(0, BytesOf("y"));
           }).has_value(),
           "a file opened for reading is not written");
    Expect(os::ReadWholeFile(System(), file) == BytesOf("x"), "a refused write changes nothing");
}

// Jet shares the file ("Share Deny None"): another program reads and writes it meanwhile.
void AnotherOpeningSharesTheFile(const Scratch& s) {
    const std::string path = s.In("shared.mdb");
    WriteNew(path, Bytes(8192, 1));
    auto writer = System().Open(path, os::OpenMode::ReadWrite);
    auto reader = System().Open(path, os::OpenMode::ReadOnly);
    // Three openings of one path are held at once, two of them for writing.
    auto other = System().Open(path, os::OpenMode::ReadWrite);
    writer->WriteAt(4096, BytesOf("new"));
    Expect(Read(*reader, 4096, 3) == BytesOf("new"), "a reader sees what another opening wrote");
    // A zero wait tries the lock once; the checks after it require that this lock stops neither
    // the reader nor the other writer.
    Expect(writer->Lock(os::LockMode::Exclusive, std::chrono::milliseconds(0)),
           "the writer takes its lock");
    Expect(Read(*reader, 0, 8192).size() == 8192, "every page reads while another holds the lock");
    other->WriteAt(0, BytesOf("w"));
    Expect(Read(*reader, 0, 1) == BytesOf("w"), "and every page takes a write");
    writer->Unlock();
}

void LocksExcludeAsTheirModesSay(const Scratch& s) {
    const std::string path = s.In("locked.mdb");
    WriteNew(path, Bytes(4096, 0));
    auto a = System().Open(path, os::OpenMode::ReadWrite);
    auto b = System().Open(path, os::OpenMode::ReadOnly);
    auto c = System().Open(path, os::OpenMode::ReadWrite);
    // Zero as the wait means one try with no waiting.
    const std::chrono::milliseconds now(0);
    Expect(a->Lock(os::LockMode::Shared, now) && b->Lock(os::LockMode::Shared, now),
           "two readers share the file");
    Expect(!c->Lock(os::LockMode::Exclusive, now), "a writer waits for the readers");
    const auto start = std::chrono::steady_clock::now();
    // With a and b still holding shared locks, a 150 ms wait must fail after at least that long;
    // the five-second bound only catches a wait that runs on.
    Expect(!c->Lock(os::LockMode::Exclusive, std::chrono::milliseconds(150)),
           "a writer gives up when the readers stay");
    const auto waited = std::chrono::steady_clock::now() - start;
    Expect(waited >= std::chrono::milliseconds(150) && waited < std::chrono::seconds(5),
           "the wait lasts as long as asked, and no longer");
    a->Unlock();
    b->Unlock();
    Expect(c->Lock(os::LockMode::Exclusive, now), "the writer's turn when the readers are done");
    Expect(!a->Lock(os::LockMode::Shared, now), "a reader waits for the writer");
    // c holds the exclusive lock, so asking it for shared changes its own lock and lets a share it
    // next.
    Expect(c->Lock(os::LockMode::Shared, now), "the writer becomes a reader");
    Expect(a->Lock(os::LockMode::Shared, now), "and another reader joins");
    // Both a and c hold shared now, so c's upgrade is refused until a lets go.
    Expect(!c->Lock(os::LockMode::Exclusive, now), "a reader cannot become the writer beside one");
    a->Unlock();
    Expect(c->Lock(os::LockMode::Exclusive, now), "alone, it can");
    c->Unlock();
    // A second Unlock with no lock held must not throw.
    c->Unlock(); // no lock: nothing to do
    // b released its shared lock earlier; a read-only opening may still take a shared lock.
    Expect(b->Lock(os::LockMode::Shared, now), "a file opened for reading takes the shared lock");
}

void RenamesReplaceOnlyWhenAsked(const Scratch& s) {
    const std::string from = s.In("from.bin"), to = s.In("to.bin");
    WriteNew(from, BytesOf("new"));
    WriteNew(to, BytesOf("old"));
    // The refusal must carry AlreadyExists, and the next check confirms neither file moved or
    // changed.
    Expect(ProblemOf([&] { System().RenameNoReplace(from, to); }) == FileProblem::AlreadyExists,
           "a rename that would replace is refused");
    Expect(os::ReadWholeFile(System(), to) == BytesOf("old") &&
               System().Kind(from) == os::PathKind::File,
           "and both files stay as they were");
    const std::string moved = s.In("moved.bin");
    System().RenameNoReplace(from, moved);
    Expect(System().Kind(from) == os::PathKind::Missing &&
               os::ReadWholeFile(System(), moved) == BytesOf("new"),
           "a rename to a free name moves the file");
    // RenameReplacing overwrites the existing to.bin with moved.bin's bytes.
    System().RenameReplacing(moved, to);
    Expect(os::ReadWholeFile(System(), to) == BytesOf("new") &&
               System().Kind(moved) == os::PathKind::Missing,
           "a replacing rename replaces");
    System().Remove(to);
    Expect(System().Kind(to) == os::PathKind::Missing, "a removed file is gone");
}

void PathsAndFolders(const Scratch& s) {
    const std::string file = s.In("kind.bin");
    WriteNew(file, {});
    Expect(System().Kind(file) == os::PathKind::File, "a file is a file");
    Expect(System().Kind(s.dir) == os::PathKind::Folder, "a folder is a folder");
    Expect(System().Kind(s.In("missing")) == os::PathKind::Missing, "nothing is missing");
    Expect(System().FolderOfIsWritable(file), "the scratch folder may be written");
    // The folder must hold exactly one entry, kind.bin, so any probe file FolderOfIsWritable made
    // there has been removed.
    Expect(fs::is_empty(PathOf(s.dir)) == false &&
               std::distance(fs::directory_iterator(PathOf(s.dir)), {}) == 1,
           "asking whether a folder may be written leaves nothing in it");
    // The file is empty here; writing grown into it must give a different stamp, and both stamps
    // must exist.
    const auto stamp = System().Stamp(file);
    System().Open(file, os::OpenMode::ReadWrite)->WriteAt(0, BytesOf("grown"));
    Expect(stamp && System().Stamp(file) && *System().Stamp(file) != *stamp,
           "a write changes the file's stamp");
    Expect(!System().Stamp(s.In("missing")), "nothing has no stamp");
    const std::string absolute = System().Absolute(file);
    Expect(PathOf(absolute).is_absolute() && fs::equivalent(PathOf(absolute), PathOf(file)),
           "a path made absolute names the same file");
    // The first file stays open while the second is made, so the two names must differ even then.
    auto [first, firstPath] = System().CreateBeside(file);
    auto [second, secondPath] = System().CreateBeside(file);
    Expect(firstPath != secondPath && PathOf(firstPath).parent_path() == PathOf(file).parent_path(),
           "files made beside one are in its folder, each under a name of its own");
}

void ReplaceFileIsWholeOrNothing(const Scratch& s) {
    const std::string path = s.In("whole.csv");
    WriteNew(path, BytesOf("before"));
    // The writer writes half then throws NoSpace, as a full disk would; ReplaceFile must pass that
    // FileError on and leave the old bytes.
    const auto failed = [&] {
        os::ReplaceFile(System(), path, [](os::File& f, const std::string&) {
            f.WriteAt(0, BytesOf("half"));
            throw os::FileError(FileProblem::NoSpace, "the disk filled up");
        });
    };
    Expect(ProblemOf(failed) == FileProblem::NoSpace, "the writer's failure is reported");
    Expect(os::ReadWholeFile(System(), path) == BytesOf("before"), "and the file is as it was");
    os::ReplaceFile(System(), path,
                    [](os::File& f, const std::string&) { f.WriteAt(0, BytesOf("after")); });
    Expect(os::ReadWholeFile(System(), path) == BytesOf("after"), "a whole write replaces it");
    // Only whole.csv is left, so neither the failed nor the finished replacement left a work file
    // behind.
    Expect(std::distance(fs::directory_iterator(PathOf(s.dir)), {}) == 1,
           "no file of the work is left beside it");
}

// The files named after a database (its journal, its backup) are opened only as files of their
// own: a symbolic link (on Windows any reparse point) or a second name of another file in their
// place is refused, never followed; a link's real file is found for the names beside it.
void FilesOfTheirOwn(const Scratch& s) {
    const std::string target = s.In("secret.txt"), plain = s.In("plain.bin");
    WriteNew(target, BytesOf("secret"));
    WriteNew(plain, BytesOf("plain"));
    // Writing P at offset 0 over plain gives Plain, so the write landed in the file itself.
    System().OpenOwn(plain, os::OpenMode::ReadWrite)->WriteAt(0, BytesOf("P"));
    Expect(os::ReadWholeFile(System(), plain) == BytesOf("Plain"),
           "a file of its own opens and takes a write");
    Expect(System().OpenOwn(s.In("new.bin"), os::OpenMode::CreateNew)->Size() == 0,
           "a new file is one of its own");
    Expect(ProblemOf([&] { System().OpenOwn(s.In("missing"), os::OpenMode::ReadOnly); }) ==
               FileProblem::NotFound,
           "a missing one is missing");
    // A path that does not exist has nothing to resolve, so RealPath must equal Absolute.
    Expect(System().RealPath(s.In("missing")) == System().Absolute(s.In("missing")),
           "a missing file's real path is its absolute one");
    const std::string real = System().RealPath(plain);
    // The literal is the Windows long-path prefix; the real path must not carry it, and resolving
    // it a second time must change nothing.
    Expect(PathOf(real).is_absolute() && fs::equivalent(PathOf(real), PathOf(plain)) &&
               !real.starts_with("\\\\?\\") && System().RealPath(real) == real,
           "a file's real path is absolute, in the short form, and its own real path: " + real);

    const std::string second = s.In("second name.txt");
    std::error_code ec;
    // The error_code form reports a file system without hard links instead of throwing, so the
    // case skips that part and goes on.
    fs::create_hard_link(PathOf(target), PathOf(second), ec);
    if (ec) {
        std::printf("  skipped: no second names (hard links) here: %s\n", ec.message().c_str());
    } else {
        // While secret.txt has two names, neither name may be opened as a file of its own, in
        // either mode.
        for (const auto mode : {os::OpenMode::ReadOnly, os::OpenMode::ReadWrite})
            Expect(ProblemOf([&] { System().OpenOwn(second, mode); }) == FileProblem::NotAFile,
                   "a file with a second name is not one of its own");
        System().Remove(second);
        // Removing the second name leaves one; 6 is the length of secret.
        Expect(System().OpenOwn(target, os::OpenMode::ReadOnly)->Size() == 6,
               "with its one name again, it is");
    }

    // The link bears the journal's name of a database beside it and points at secret.txt.
    const std::string link = s.In("VorlekII.mdb-journal");
    fs::create_symlink(PathOf(target), PathOf(link), ec);
    if (ec) {
        // Wine before 9 has no symbolic links to make (CreateSymbolicLinkW).
        std::printf("  skipped: no symbolic links here: %s\n", ec.message().c_str());
        // Without symbolic links the remaining checks cannot run, so the case ends here and still
        // passes.
        return;
    }
    for (const auto mode : {os::OpenMode::ReadOnly, os::OpenMode::ReadWrite})
        Expect(ProblemOf([&] { System().OpenOwn(link, mode); }) == FileProblem::NotAFile,
               "a link is not a file of its own");
    // CreateNew through a link is refused because the link's name already exists, with
    // AlreadyExists rather than NotAFile.
    Expect(ProblemOf([&] { System().OpenOwn(link, os::OpenMode::CreateNew); }) ==
               FileProblem::AlreadyExists,
           "nor is a new file made through one");
    Expect(os::ReadWholeFile(System(), link) == BytesOf("secret"),
           "an ordinary opening follows the link");
    Expect(os::ReadWholeFile(System(), target) == BytesOf("secret"), "its target is untouched");
    // Both the file equivalence and the exact text must match, so RealPath resolves the link to
    // the same string it gives for the target.
    Expect(fs::equivalent(PathOf(System().RealPath(link)), PathOf(target)) &&
               System().RealPath(link) == System().RealPath(target),
           "a link's real path is its target's");
}

// --- The engine through it ---

jet::Row RowWithId(const jet::Database& db, const jet::TableDef& table, std::int64_t id) {
    // Every row is read and scanned; a row whose first value is not an int64 is skipped, and the
    // first with the id is returned.
    for (jet::Row& row : db.ReadRows(table))
        if (std::get_if<std::int64_t>(&row.values[0]) &&
            std::get<std::int64_t>(row.values[0]) == id)
            return row;
    // Thrown as a Failure, so a missing row fails the case with its table's name.
    throw Failure{"no row with ID " + std::to_string(id) + " in " + table.name};
}

// A satellite's name changed through one opening and read through another, then through a
// third opening after both are closed.
void RenameSatellite(const std::string& path, const std::u16string& name) {
    // Two openings of the same file live together; the write goes through one and the other must
    // see it without reopening.
    const auto writer = jet::Database::Open(path);
    const auto reader = jet::Database::Open(path);
    const jet::TableDef& table = writer->Table("T_SatList");
    auto row = RowWithId(*writer, table, 3);
    auto after = row.values;
    // Only column 1 changes; UpdateRow gets the old row as well as the new values.
    after[1] = name;
    writer->UpdateRow(table, row, after);
    Expect(RowWithId(*reader, reader->Table("T_SatList"), 3).values[1] == jet::Value(name),
           "another opening reads the row written");
}

void CreatedDatabaseRoundTrip(const Scratch& s) {
    const std::string path = s.In("VorlekII.mdb");
    jet::CreateDatabase(path, store::ChannelTables(true));
    // ü and ş are outside ASCII, ş also outside Latin-1, so the name tests the text's full round
    // trip through the file.
    const std::u16string name = u"Türksat ş 42E";
    RenameSatellite(path, name);
    const auto db = jet::Database::Open(path);
    Expect(db->ReadRows(db->Table("T_TPList")).size() == 256, "the new list has 256 transponders");
    Expect(RowWithId(*db, db->Table("T_SatList"), 3).values[1] == jet::Value(name),
           "the name written is read back after a new opening");
    Expect(!db->ReadOnly(), "the file and its folder may be written");
    // Expect(false) throws a Failure, not a JetError, so if the second create succeeds the catch
    // below is passed by and the case fails.
    try {
        jet::CreateDatabase(path, store::ChannelTables(true));
        Expect(false, "create over an existing file is refused");
    } catch (const jet::JetError& e) {
        Expect(std::string(e.what()).starts_with("Database already exists"),
               std::string("create over an existing file says so, not: ") + e.what());
    }
    // The journal of the update and the file of the refused create are gone.
    Expect(std::distance(fs::directory_iterator(PathOf(s.dir)), {}) == 1,
           "nothing but the database is left in its folder");
}

void FixturesRoundTrip(const Scratch& s) {
    const fs::path access = PathOf(s.fixtures) / "access";
    // An empty argument or a folder with no access subfolder skips the case rather than failing
    // it.
    if (s.fixtures.empty() || !fs::is_directory(access)) {
        std::printf("  skipped: no fixtures at %s\n", Utf8Of(access).c_str());
        return;
    }
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(access)) {
        if (entry.path().extension() != ".mdb")
            continue;
        const std::string name = Utf8Of(entry.path().filename());
        // Each copy keeps its base name and is made with CreateNew, so two fixtures of one name in
        // different subfolders make the second copy throw AlreadyExists.
        const std::string copy = s.In(name);
        {
            auto from = System().Open(Utf8Of(entry.path()), os::OpenMode::ReadOnly);
            auto to = System().Open(copy, os::OpenMode::CreateNew);
            os::CopyContents(*from, *to);
        }
        const auto db = jet::Database::Open(copy);
        // Reading every user table is the check itself: any row that cannot be read throws and
        // fails the case.
        for (const std::string& table : db->UserTables())
            db->ReadRows(db->Table(table));
        const auto tables = db->UserTables();
        if (std::find(tables.begin(), tables.end(), "T_SatList") != tables.end())
            RenameSatellite(copy, u"Kanäle " + std::u16string(name.begin(), name.begin() + 4));
        ++files;
    }
    // A fixtures folder with no .mdb in it must not pass as if it had been tested.
    Expect(files > 0, "the fixtures hold files to read");
}

// A database opened through a link is the real file: its journal lies beside that.
void DatabaseThroughALink(const Scratch& s) {
    fs::create_directories(PathOf(s.In("real")));
    // The link in the scratch folder carries the database's name and points into real/, where the
    // database is created.
    const std::string real = s.In("real/VorlekII.mdb"), link = s.In("VorlekII.mdb");
    jet::CreateDatabase(real, store::ChannelTables(true));
    std::error_code ec;
    fs::create_symlink(PathOf(real), PathOf(link), ec);
    if (ec) {
        std::printf("  skipped: no symbolic links here: %s\n", ec.message().c_str());
        return;
    }
    // Opened by the link's path, the PageFile must report the resolved real path, from which the
    // journal's name is then built.
    const jet::PageFile file(link);
    Expect(file.Path() == System().RealPath(real), "the file's path is the real one");
    Expect(
        fs::equivalent(PathOf(jet::JournalPath(file.Path())).parent_path(), PathOf(s.In("real"))),
        "its journal is named beside the real file");
    RenameSatellite(link, u"Bağlantı 7E");
    Expect(fs::is_symlink(PathOf(link)), "the link stays a link");
    // After the writes through the link, real/ holds only the database, so the journal made beside
    // it was removed.
    Expect(std::distance(fs::directory_iterator(PathOf(s.In("real"))), {}) == 1,
           "nothing but the database is left beside it");
}

struct Case {
    const char* name;
    void (*run)(const Scratch&);
};

// Run in this order; main gives each case a folder numbered by its position, 0 to 11.
const Case kCases[] = {
    {"reads and writes at offsets", ReadsAndWritesAtOffsets},
    {"every byte value passes unchanged", EveryByteValuePassesUnchanged},
    {"refusals name their problem", RefusalsNameTheirProblem},
    {"another opening shares the file", AnotherOpeningSharesTheFile},
    {"locks exclude as their modes say", LocksExcludeAsTheirModesSay},
    {"renames replace only when asked", RenamesReplaceOnlyWhenAsked},
    {"paths and folders", PathsAndFolders},
    {"ReplaceFile is whole or nothing", ReplaceFileIsWholeOrNothing},
    {"files of their own", FilesOfTheirOwn},
    {"a created database round trip", CreatedDatabaseRoundTrip},
    {"the fixtures round trip", FixturesRoundTrip},
    {"a database through a link", DatabaseThroughALink},
};

} // namespace

int main(int argc, char** argv) {
    // A first argument overrides the fixtures folder; otherwise the path fixed at build time is
    // used.
    const std::string fixtures = argc > 1 ? argv[1] : VORLEK_FIXTURES;
    // The root's name has a space and letters beyond ASCII, so every case's paths do too.
    const fs::path root = fs::temp_directory_path() / PathOf("vorlek-seam Kanäle ş");
    int failed = 0;
    int number = 0;
    for (const Case& c : kCases) {
        const fs::path dir = root / std::to_string(number++);
        // Anything left from an earlier run under this number is cleared first, so each case
        // starts in an empty folder.
        fs::remove_all(dir);
        fs::create_directories(dir);
        try {
            c.run(Scratch{Utf8Of(dir), fixtures});
            std::printf("PASS %s\n", c.name);
        } catch (const Failure& f) {
            std::printf("FAIL %s: %s\n", c.name, f.what.c_str());
            ++failed;
        } catch (const std::exception& e) {
            std::printf("FAIL %s: %s\n", c.name, e.what());
            ++failed;
        }
        // Flushing after each case keeps its line in the output even if a later case ends the
        // process.
        std::fflush(stdout);
    }
    // The whole tree is removed once all cases ran, whatever their result.
    fs::remove_all(root);
    std::printf("%d cases, %d failed\n", number, failed);
    // The exit status is 1 when any case failed, so ctest sees the failure.
    return failed == 0 ? 0 : 1;
}
