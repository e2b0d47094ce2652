// bench_reload: what it costs the window to keep the list on screen equal to the file: the
// check before each upload (the file's stamp), and reading the three tables again after
// another program changed them, on the default channel list.
//
//   bench_reload_list [--rounds N] [--dir DIR]
//
// --rounds N  checks and readings of each kind (default 200)
// --dir DIR   where the database file goes (default: the system's temporary folder)
#include "ChannelList.h"
#include "Database.h"
#include "DefaultChannels.h"
#include "FileChangeCheck.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Targets: the check must never be felt before an upload, and a reading must fit well inside
// one frame (16 ms) of the window, which does it on its only thread.
constexpr double kCheckTargetMs = 0.1;
constexpr double kRereadTargetMs = 16;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Milliseconds `f` takes in each of `rounds` rounds; `before` runs untimed ahead of each.
template <typename B, typename F> std::vector<double> Timed(int rounds, B&& before, F&& f) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        before(i);
        const auto start = std::chrono::steady_clock::now();
        f();
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    using namespace vorlek;
    int rounds = 200;
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (flag == "--dir")
            dir = argv[i + 1];
    }
    const std::string path =
        (dir / ("bench-reload-" + std::to_string(::getpid()) + ".mdb")).string();
    jet::CreateDatabase(path, store::ChannelTables(true));

    channels::DatabaseStore file(jet::Database::Open(path));
    channels::ChannelList window = channels::ChannelList::Read(file);
    store::FileChangeCheck check(os::SystemFileSystem(), path);
    check.Reading();
    auto other = jet::Database::Open(path);
    const jet::TableDef& tps = other->Table("T_TPList");

    const auto nothing = [](int) {};
    int changed = 0;
    const auto checks = Timed(rounds, nothing, [&] { changed += check.MayHaveChanged(); });
    // Each round another program changes one transponder, and the window reads all again.
    bool allSeen = true;
    const auto anotherProgramWrites = [&](int i) {
        const jet::Row row = other->ReadRows(tps)[static_cast<std::size_t>(i % 256)];
        auto after = row.values;
        after[3] = std::int64_t{10700 + i % 2000};
        other->UpdateRow(tps, row, after);
    };
    const auto rereads =
        Timed(rounds, anotherProgramWrites, [&] { allSeen = window.Reread(file) && allSeen; });
    const auto unchanged =
        Timed(rounds, nothing, [&] { allSeen = !window.Reread(file) && allSeen; });
    std::filesystem::remove(path);

    const double checkMs = Median(checks), rereadMs = Median(rereads), sameMs = Median(unchanged);
    // A file written within the stamp's resolution counts as changed: here, all of them.
    std::printf("stamp check before an upload: median %.4f ms (%d of %d said changed)\n", checkMs,
                changed, rounds);
    std::printf("tables read again after a change: median %.2f ms, max %.2f ms\n", rereadMs,
                *std::max_element(rereads.begin(), rereads.end()));
    std::printf("tables read again, nothing changed: median %.2f ms\n", sameMs);
    std::printf("every change seen, and no other: %s\n", allSeen ? "yes" : "NO");
    const bool met = checkMs <= kCheckTargetMs && rereadMs <= kRereadTargetMs && allSeen;
    std::printf("targets (check <= %.1f ms, reading <= %.0f ms): %s\n", kCheckTargetMs,
                kRereadTargetMs, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
