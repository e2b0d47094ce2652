// bench_set_command: `vorlek-db set` as a user runs it, a whole process each time.
//
// 1. One transponder's frequency changed in the channel list, beside sqlite3's one-row UPDATE
//    of the same table (journal_mode=DELETE, synchronous=FULL) in the same folder, alternating
//    so that both meet the disk as it is; their medians, p95 and ratio. Then the two parts of
//    a set, timed inside this process on the same disk: the backup, and the transaction with
//    its journal; and the syncs each part makes.
// 2. One row of a 200,000-row table changed (the last, so the whole table is read): time and
//    peak memory, and the same at a quarter of the rows, to show the memory flat.
//
//   bench_set_command [--runs N] [--rows N] [--dir DIR]
//
// --runs N  sets of each kind (default 40; the large table a tenth of that, at least 3)
// --rows N  rows of the large table (default 200000)
// --dir DIR where the files go (default: the system's temporary folder); the figure is the
//           disk's, so not a memory file system
#include "../common/ChildRun.h"
#include "../common/LargeTable.h"
#include "Backup.h"
#include "Database.h"
#include "DefaultChannels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace jet = vorlek::jet;
namespace os = vorlek::os;

namespace {

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// The system's files, with the syncs counted.
class CountingFileSystem final : public os::FileSystem {
public:
    int fileSyncs = 0;
    int folderSyncs = 0;

    std::unique_ptr<os::File> Open(const std::string& path, os::OpenMode mode) override {
        return std::make_unique<Counted>(real_.Open(path, mode), fileSyncs);
    }
    std::pair<std::unique_ptr<os::File>, std::string> CreateBeside(const std::string& p) override {
        auto [file, path] = real_.CreateBeside(p);
        return {std::make_unique<Counted>(std::move(file), fileSyncs), path};
    }
    void Remove(const std::string& path) override { real_.Remove(path); }
    void RenameNoReplace(const std::string& from, const std::string& to) override {
        real_.RenameNoReplace(from, to);
    }
    void RenameReplacing(const std::string& from, const std::string& to) override {
        real_.RenameReplacing(from, to);
    }
    void SyncFolderOf(const std::string& path) override {
        ++folderSyncs;
        real_.SyncFolderOf(path);
    }
    bool FolderOfIsWritable(const std::string& path) override {
        return real_.FolderOfIsWritable(path);
    }
    os::PathKind Kind(const std::string& path) override { return real_.Kind(path); }
    std::string Absolute(const std::string& path) override { return real_.Absolute(path); }
    std::vector<std::string> FilesStartingWith(const std::string& prefix) override {
        return real_.FilesStartingWith(prefix);
    }

private:
    struct Counted final : os::File {
        Counted(std::unique_ptr<os::File> f, int& syncs) : file(std::move(f)), count(syncs) {}
        std::size_t ReadAt(std::uint64_t at, std::span<std::uint8_t> into) override {
            return file->ReadAt(at, into);
        }
        void WriteAt(std::uint64_t at, std::span<const std::uint8_t> b) override {
            file->WriteAt(at, b);
        }
        std::uint64_t Size() override { return file->Size(); }
        void Truncate(std::uint64_t size) override { file->Truncate(size); }
        void Sync() override {
            ++count;
            file->Sync();
        }
        bool Lock(os::LockMode m, std::chrono::milliseconds w) override { return file->Lock(m, w); }
        void Unlock() override { file->Unlock(); }
        std::optional<std::uint32_t> Permissions() override { return file->Permissions(); }
        void SetPermissions(std::uint32_t p) override { file->SetPermissions(p); }
        std::unique_ptr<os::File> file;
        int& count;
    };
    os::FileSystem& real_ = os::SystemFileSystem();
};

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// The two parts of a set, each on its own: the copy of the file (with its syncs), and the
// transaction (its journal, the page, the commit).
void SetInParts(const std::string& path, int runs) {
    CountingFileSystem counting;
    std::vector<double> backup, transaction;
    int backupSyncs[2] = {}, transactionSyncs[2] = {};
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        vorlek::store::MakeBackup(counting, path, os::FolderSync::ByCaller); // as a set makes it
        backup.push_back(Ms(start));
        backupSyncs[0] = counting.fileSyncs;
        backupSyncs[1] = counting.folderSyncs;
        counting.fileSyncs = counting.folderSyncs = 0;

        auto db = jet::Database::Open(path, counting);
        const jet::TableDef& table = db->Table("T_TPList");
        const jet::Row row = db->ReadRows(table)[10];
        auto after = row.values;
        after[3] = std::int64_t{10700 + i % 2000};
        start = std::chrono::steady_clock::now();
        db->UpdateRow(table, row, after);
        transaction.push_back(Ms(start));
        transactionSyncs[0] = counting.fileSyncs;
        transactionSyncs[1] = counting.folderSyncs;
        counting.fileSyncs = counting.folderSyncs = 0;
    }
    std::printf("its parts, inside one process, median / p95:\n");
    std::printf("  the backup (%.0f KiB copied):      %6.2f / %6.2f ms, %d file and %d folder "
                "syncs\n",
                static_cast<double>(fs::file_size(path)) / 1024, Quantile(backup, 0.5),
                Quantile(backup, 0.95), backupSyncs[0], backupSyncs[1]);
    std::printf("  the transaction with its journal: %6.2f / %6.2f ms, %d file and %d folder "
                "syncs (the folder's carries the backup's entry too)\n",
                Quantile(transaction, 0.5), Quantile(transaction, 0.95), transactionSyncs[0],
                transactionSyncs[1]);
}

// A one-row set of the channel list beside sqlite3's one-row UPDATE, same folder, alternating.
bool ChannelListSet(const std::string& tool, const fs::path& dir, int runs) {
    const std::string mdb = (dir / "VorlekII.mdb").string();
    jet::CreateDatabase(mdb, vorlek::store::ChannelTables(true));
    if (!bench::HaveProgram("sqlite3")) {
        std::printf("sqlite3 is not installed (Debian: sqlite3): no comparison\n");
        SetInParts(mdb, runs);
        return true;
    }
    const std::string lite = (dir / "channels.sqlite").string();
    std::string make = "CREATE TABLE T_TPList (SatID INTEGER, ID INTEGER, Descr TEXT, "
                       "Frequency INTEGER, Polarisation INTEGER, SymbolRate INTEGER);"
                       "BEGIN;";
    for (int sat = 1; sat <= 32; ++sat)
        for (int tp = 1; tp <= 8; ++tp)
            make += "INSERT INTO T_TPList VALUES (" + std::to_string(sat) + "," +
                    std::to_string(tp) + ",'Transponder',11054,0,30000);";
    make += "COMMIT;";
    if (bench::Run({"sqlite3", "-batch", "-init", "/dev/null", lite, make}, "/dev/null").status) {
        std::fprintf(stderr, "bench_set: sqlite3 could not make %s\n", lite.c_str());
        return false;
    }
    std::vector<double> ours, theirs, oursCpu, theirsCpu;
    for (int i = 0; i < runs; ++i) {
        const std::string frequency = std::to_string(10700 + i % 2000);
        const auto o = bench::Run(
            {tool, "set", mdb, "T_TPList", "SatID=3,ID=2", "Frequency=" + frequency}, "/dev/null");
        const auto t = bench::Run({"sqlite3", "-batch", "-init", "/dev/null", lite,
                                   "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; "
                                   "UPDATE T_TPList SET Frequency=" +
                                       frequency + " WHERE SatID=3 AND ID=2;"},
                                  "/dev/null");
        if (o.status != 0 || t.status != 0) {
            std::fprintf(stderr, "bench_set: a set failed (vorlek-db %d, sqlite3 %d)\n", o.status,
                         t.status);
            return false;
        }
        ours.push_back(o.seconds * 1e3);
        theirs.push_back(t.seconds * 1e3);
        oursCpu.push_back(o.cpuSeconds * 1e3);
        theirsCpu.push_back(t.cpuSeconds * 1e3);
    }
    const double ratio = Quantile(ours, 0.5) / Quantile(theirs, 0.5);
    std::printf("one row of the channel list changed, %d of each, alternating, in %s\n", runs,
                dir.string().c_str());
    std::printf(
        "  vorlek-db set (backup included):   median %6.2f ms  p95 %6.2f ms  cpu %5.2f ms\n",
        Quantile(ours, 0.5), Quantile(ours, 0.95), Quantile(oursCpu, 0.5));
    std::printf(
        "  sqlite3 UPDATE (journal, FULL):    median %6.2f ms  p95 %6.2f ms  cpu %5.2f ms\n",
        Quantile(theirs, 0.5), Quantile(theirs, 0.95), Quantile(theirsCpu, 0.5));
    std::printf("  ratio of the medians: %.2fx  target at most 1.2x: %s\n", ratio,
                ratio <= 1.2 ? "met" : "MISSED");
    SetInParts(mdb, runs);
    return true;
}

// The last row of a large table changed: the set reads up to it.
bench::Child LargeSet(const std::string& tool, const std::string& path, int rows) {
    return bench::Run({tool, "set", path, bench::kLargeTable, "ID=" + std::to_string(rows - 1),
                       "Frequency=11000"},
                      "/dev/null");
}

bool LargeTableSet(const std::string& self, const std::string& tool, const fs::path& dir, int rows,
                   int runs) {
    for (const int n : {rows / 4, rows}) {
        const std::string path = (dir / ("large-" + std::to_string(n) + ".mdb")).string();
        if (bench::Run({self, "--make", path, std::to_string(n)}, "/dev/null").status != 0) {
            std::fprintf(stderr, "bench_set: could not make %s\n", path.c_str());
            return false;
        }
        std::vector<double> seconds, cpu, peak;
        for (int r = 0; r < runs; ++r) {
            const bench::Child c = LargeSet(tool, path, n);
            if (c.status != 0) {
                std::fprintf(stderr, "bench_set: the set of %s failed\n", path.c_str());
                return false;
            }
            seconds.push_back(c.seconds);
            cpu.push_back(c.cpuSeconds);
            peak.push_back(static_cast<double>(c.peakKiB) / 1024);
        }
        std::printf("one row set in a table of %d rows (%.1f MiB), median of %d: %.3f s (cpu "
                    "%.3f s), peak %.1f MiB\n",
                    n, static_cast<double>(fs::file_size(path)) / 1048576, runs,
                    Quantile(seconds, 0.5), Quantile(cpu, 0.5), Quantile(peak, 0.5));
    }
    std::printf("vorlek-db --help, peak %.1f MiB\n",
                static_cast<double>(bench::Run({tool, "--help"}, "/dev/null").peakKiB) / 1024);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--make") {
        jet::CreateDatabase(argv[2], {bench::LargeTable(std::atoi(argv[3]))});
        return 0;
    }
    int runs = 40;
    int rows = 200000;
    fs::path dir = fs::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--rows" && i + 1 < argc)
            rows = std::max(4, std::atoi(argv[++i]));
        else if (a == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_set_command [--runs N] [--rows N] [--dir DIR]\n");
            return 2;
        }
    }
    const std::string tool = (fs::path(argv[0]).parent_path() / "vorlek-db").string();
    const fs::path scratch = dir / ("vorlek-bench-set-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    bool ok = false;
    try {
        ok = ChannelListSet(tool, scratch, runs) &&
             LargeTableSet(argv[0], tool, scratch, rows, std::max(3, runs / 10));
    } catch (const jet::JetError& e) {
        std::fprintf(stderr, "bench_set: %s\n", e.what());
    }
    fs::remove_all(scratch);
    return ok ? 0 : 1;
}
