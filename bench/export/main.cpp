// bench_export: `vorlek-db export` of a large table beside mdb-export's of the same table:
// the time and the peak memory of each, as child processes, and their ratios. The table is
// made with the engine's creator: 200,000 rows of a dozen fields, some 40 MB. The export
// streams its rows, so its memory stays flat whatever the table's size: a quarter of the rows
// is exported too, to show it.
//
//   bench_export_table [--rows N] [--runs N] [--dir DIR]
//
// The files are made by a child of this program (bench_export_table --make FILE ROWS): a child
// starts with its parent's memory counted as its own, so the parent stays small.
// --rows N  rows of the table (default 200000)
// --runs N  exports of each kind, alternating (default 3); the medians are compared
// --dir DIR where the files go (default: the system's temporary folder)
#include "../common/ChildRun.h"
#include "../common/LargeTable.h"
#include "Database.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace jet = vorlek::jet;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTable = bench::kLargeTable;
using bench::Child;
using bench::HaveProgram;
using bench::Run;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
};

Figures Medians(const std::vector<Child>& runs) {
    std::vector<double> s, cpu, peak;
    for (const auto& r : runs) {
        s.push_back(r.seconds);
        cpu.push_back(r.cpuSeconds);
        peak.push_back(r.peakKiB / 1024.0);
    }
    return {Median(s), Median(cpu), Median(peak)};
}

std::size_t Lines(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::size_t n = 0;
    for (int c; (c = std::fgetc(f)) != EOF;)
        n += c == '\n';
    std::fclose(f);
    return n;
}

std::string MakeFile(const std::string& self, const fs::path& dir, int rows) {
    const std::string path = (dir / ("export-" + std::to_string(rows) + ".mdb")).string();
    fs::remove(path);
    const Child made = Run({self, "--make", path, std::to_string(rows)}, "/dev/null");
    if (made.status != 0) {
        std::fprintf(stderr, "bench_export: could not make %s\n", path.c_str());
        std::exit(1);
    }
    std::printf("%d rows: a file of %.1f MiB, made in %.1f s\n", rows,
                fs::file_size(path) / 1048576.0, made.seconds);
    return path;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--make") {
        jet::CreateDatabase(argv[2], {bench::LargeTable(std::atoi(argv[3]))});
        return 0;
    }
    int rows = 200000;
    int runs = 3;
    fs::path dir = fs::temp_directory_path();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--rows")
            rows = std::atoi(argv[i + 1]);
        else if (a == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--dir")
            dir = argv[i + 1];
    }
    // vorlek-db lies beside this program.
    const std::string tool = (fs::path(argv[0]).parent_path() / "vorlek-db").string();
    const fs::path scratch = fs::path(dir) / ("bench-export-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    const std::string big = MakeFile(argv[0], scratch, rows);
    const std::string quarter = MakeFile(argv[0], scratch, rows / 4);
    const bool mdb = HaveProgram("mdb-export");
    // What the figures start from: any child of this program, and vorlek-db doing nothing (the
    // libraries it loads).
    std::printf("peaks of a program that does nothing: %.1f MiB; of vorlek-db --help: %.1f MiB\n",
                Run({"true"}, "/dev/null").peakKiB / 1024.0,
                Run({tool, "--help"}, "/dev/null").peakKiB / 1024.0);

    // Both read every row: the counts of lines agree (a header, then one a row).
    const std::string csv = (scratch / "out.csv").string();
    const Child check = Run({tool, "export", big, kTable}, csv);
    std::printf("vorlek-db export: status %d, %zu lines\n", check.status, Lines(csv));
    if (mdb) {
        Run({"mdb-export", big, kTable}, csv);
        std::printf("mdb-export: %zu lines\n", Lines(csv));
    }

    std::vector<Child> ours, theirs, small;
    for (int r = 0; r < runs; ++r) {
        ours.push_back(Run({tool, "export", big, kTable}, "/dev/null"));
        small.push_back(Run({tool, "export", quarter, kTable}, "/dev/null"));
        if (mdb)
            theirs.push_back(Run({"mdb-export", big, kTable}, "/dev/null"));
    }
    const Figures o = Medians(ours);
    const Figures q = Medians(small);
    std::printf("vorlek-db export, median of %d: %.2f s (cpu %.2f s), peak %.1f MiB\n", runs,
                o.seconds, o.cpuSeconds, o.peakMiB);
    std::printf("memory whatever the size: peak %.1f MiB at %d rows, %.1f MiB at %d\n", q.peakMiB,
                rows / 4, o.peakMiB, rows);
    if (mdb) {
        const Figures t = Medians(theirs);
        std::printf("mdb-export, median of %d:       %.2f s (cpu %.2f s), peak %.1f MiB\n", runs,
                    t.seconds, t.cpuSeconds, t.peakMiB);
        std::printf("vorlek-db / mdb-export: time %.2f (cpu %.2f), peak memory %.2f\n",
                    o.seconds / t.seconds, o.cpuSeconds / t.cpuSeconds, o.peakMiB / t.peakMiB);
    } else {
        std::printf("mdb-export is not installed (Debian: mdbtools): no ratios\n");
    }
    fs::remove_all(scratch);
    return 0;
}
