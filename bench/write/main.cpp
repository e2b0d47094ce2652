// bench_write: the cost of one row written back, as the grid writes an edited row, with the
// journal and with the journal's file work taken away, alternating on the same disk in one
// run, and their ratio; and the same edit made through the channel list, as the window makes
// it (the value checked by the rules, the row written, the list's copy brought up to date).
//
//   bench_write_row [--writes N] [--dir DIR]
//
// --writes N  row writes of each kind (default 100)
// --dir DIR   where the database files go (default: the system's temporary folder); the
//             figure is the disk's, so not a memory file system
#include "ChannelList.h"
#include "Database.h"
#include "DefaultChannels.h"
#include "os/File.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace jet = vorlek::jet;
namespace os = vorlek::os;

namespace {

// The system's files, but the journal kept in memory and never synced: the same transaction
// with the journal's cost left out.
class WithoutJournal final : public os::FileSystem {
public:
    std::unique_ptr<os::File> Open(const std::string& path, os::OpenMode mode) override {
        if (!IsJournal(path))
            return real_.Open(path, mode);
        exists_ = true;
        return std::make_unique<Scratch>();
    }
    std::pair<std::unique_ptr<os::File>, std::string> CreateBeside(const std::string& p) override {
        return real_.CreateBeside(p);
    }
    void Remove(const std::string& path) override {
        if (IsJournal(path))
            exists_ = false;
        else
            real_.Remove(path);
    }
    void RenameNoReplace(const std::string& from, const std::string& to) override {
        real_.RenameNoReplace(from, to);
    }
    void RenameReplacing(const std::string& from, const std::string& to) override {
        real_.RenameReplacing(from, to);
    }
    void SyncFolderOf(const std::string& path) override {
        if (!IsJournal(path))
            real_.SyncFolderOf(path);
    }
    bool FolderOfIsWritable(const std::string& path) override {
        return real_.FolderOfIsWritable(path);
    }
    os::PathKind Kind(const std::string& path) override {
        if (IsJournal(path))
            return exists_ ? os::PathKind::File : os::PathKind::Missing;
        return real_.Kind(path);
    }
    std::string Absolute(const std::string& path) override { return real_.Absolute(path); }

private:
    struct Scratch final : os::File {
        std::vector<std::uint8_t> bytes;
        std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
            const std::size_t n =
                offset >= bytes.size() ? 0 : std::min(into.size(), bytes.size() - offset);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, into.begin());
            return n;
        }
        void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> b) override {
            bytes.resize(std::max<std::size_t>(bytes.size(), offset + b.size()));
            std::copy(b.begin(), b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        }
        std::uint64_t Size() override { return bytes.size(); }
        void Truncate(std::uint64_t size) override { bytes.resize(size); }
        void Sync() override {}
        bool Lock(os::LockMode, std::chrono::milliseconds) override { return true; }
        void Unlock() override {}
    };
    static bool IsJournal(const std::string& path) {
        return path.size() > 8 && path.compare(path.size() - 8, 8, "-journal") == 0;
    }
    os::FileSystem& real_ = os::SystemFileSystem();
    bool exists_ = false;
};

struct Writer {
    std::unique_ptr<jet::Database> db;
    const jet::TableDef* table = nullptr;
    std::vector<jet::Row> rows;
    std::vector<double> ms;

    Writer(const std::string& path, os::FileSystem& fs) {
        jet::CreateDatabase(path, vorlek::store::ChannelTables(true), fs);
        db = jet::Database::Open(path, fs);
        table = &db->Table("T_TPList");
        rows = db->ReadRows(*table);
    }
    // A new frequency, as the grid posts an edited row: the row stays on its page.
    void WriteOne(int i) {
        jet::Row& row = rows[static_cast<std::size_t>(i) % rows.size()];
        auto after = row.values;
        after[3] = std::int64_t{10700 + i % 2000};
        const auto start = std::chrono::steady_clock::now();
        db->UpdateRow(*table, row, after);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        row.values = after;
    }
};

// The window's way: an edit of the channel list, then the row written.
struct ListWriter {
    vorlek::channels::DatabaseStore store;
    vorlek::channels::ChannelList list;
    std::vector<double> ms;

    explicit ListWriter(const std::string& path)
        : store(Created(path)), list(vorlek::channels::ChannelList::Read(store)) {}
    static std::unique_ptr<jet::Database> Created(const std::string& path) {
        jet::CreateDatabase(path, vorlek::store::ChannelTables(true));
        return jet::Database::Open(path);
    }
    // A satellite one slot down and back, its eight transponders with it: 18 rows rewritten.
    std::vector<double> moves;
    void MoveOne(int i) {
        const auto start = std::chrono::steady_clock::now();
        list.MoveSatellite(i % 2 == 0 ? 3 : 4, i % 2 == 0 ? 4 : 3);
        list.Write(store);
        moves.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    void WriteOne(int i) {
        const int slot = i % vorlek::kTPSlots;
        const auto start = std::chrono::steady_clock::now();
        list.SetTransponderNumber(slot, vorlek::channels::TransponderField::Frequency,
                                  10700 + i % 2000);
        list.Write(store, vorlek::channels::TransponderRow(slot));
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
};

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

} // namespace

int main(int argc, char** argv) {
    int writes = 100;
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--writes" && i + 1 < argc)
            writes = std::atoi(argv[++i]);
        else if (a == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_write_row [--writes N] [--dir DIR]\n");
            return 2;
        }
    }
    const auto scratch = dir / ("vorlek-bench-write-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    WithoutJournal withoutJournal;
    try {
        Writer journaled((scratch / "journaled.mdb").string(), os::SystemFileSystem());
        Writer bare((scratch / "bare.mdb").string(), withoutJournal);
        ListWriter edited((scratch / "edited.mdb").string());
        for (int i = 0; i < writes; ++i) { // alternating, so all meet the disk as it is
            journaled.WriteOne(i);
            bare.WriteOne(i);
            edited.WriteOne(i);
            edited.MoveOne(i);
        }
        const double with = Quantile(journaled.ms, 0.5);
        const double without = Quantile(bare.ms, 0.5);
        std::printf("one row written back (a frequency, the row stays on its page), %d of each, "
                    "in %s\n",
                    writes, scratch.string().c_str());
        std::printf("with the journal:    median %.2f ms  p95 %.2f ms  max %.2f ms\n", with,
                    Quantile(journaled.ms, 0.95), Quantile(journaled.ms, 1.0));
        std::printf("without its file work: median %.2f ms  p95 %.2f ms  max %.2f ms\n", without,
                    Quantile(bare.ms, 0.95), Quantile(bare.ms, 1.0));
        std::printf("ratio of the medians: %.2fx\n", with / without);
        std::printf("an edit through the channel list: median %.2f ms  p95 %.2f ms\n",
                    Quantile(edited.ms, 0.5), Quantile(edited.ms, 0.95));
        std::printf("a satellite moved one slot (18 rows, one transaction): median %.2f ms  "
                    "p95 %.2f ms, %.1fx the edit\n",
                    Quantile(edited.moves, 0.5), Quantile(edited.moves, 0.95),
                    Quantile(edited.moves, 0.5) / Quantile(edited.ms, 0.5));
        std::printf("target, well under 50 ms a write: %s\n",
                    Quantile(journaled.ms, 0.95) < 50 ? "met" : "MISSED");
    } catch (const jet::JetError& e) {
        std::fprintf(stderr, "bench_write_row: %s\n", e.what());
        std::filesystem::remove_all(scratch);
        return 1;
    }
    std::filesystem::remove_all(scratch);
    return 0;
}
