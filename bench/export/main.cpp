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

using bench::Child;
using bench::Run;

namespace {

constexpr const char* kTable = "Channels";

jet::Column Field(const char* name, jet::ColumnType type, std::uint16_t length = 0) {
    jet::Column c;
    c.name = name;
    c.type = type;
    c.length = length;
    c.compressed = type == jet::ColumnType::Text;
    return c;
}

std::u16string Text(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// A channel list as a large receiver keeps one: names, providers, tuning, a note with
// Turkish letters (kept uncompressed), dates and prices.
jet::NewTable ChannelTable(int rows) {
    using T = jet::ColumnType;
    jet::NewTable t{kTable,
                    {Field("ID", T::Long), Field("SatID", T::Integer), Field("Name", T::Text, 120),
                     Field("Provider", T::Text, 160), Field("Frequency", T::Long),
                     Field("Polarisation", T::Long), Field("SymbolRate", T::Long),
                     Field("Modulation", T::Text, 40), Field("Added", T::DateTime),
                     Field("Price", T::Money), Field("Note", T::Text, 510),
                     Field("Active", T::Boolean)},
                    {}};
    const char* modulations[] = {"DVB-S QPSK", "DVB-S2 8PSK", "DVB-S2 16APSK"};
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        t.rows.push_back(
            {std::int64_t{i}, std::int64_t{i % 32 + 1}, Text("Channel " + n + " HD International"),
             Text("Provider of channel " + n + " Ltd."), std::int64_t{10700 + i % 2050},
             std::int64_t{i % 2}, std::int64_t{2000 + i % 43000}, Text(modulations[i % 3]),
             40000.0 + i / 1000.0, std::int64_t{i} * 125,
             u"Uydu kanalı " + Text(n) + u": Türkçe yayın, şifresiz, ağ ölçümü", i % 5 != 0});
    }
    return t;
}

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

bool HaveProgram(const char* name) {
    return Run({"sh", "-c", std::string("command -v ") + name}, "/dev/null").status == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--make") {
        jet::CreateDatabase(argv[2], {ChannelTable(std::atoi(argv[3]))});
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
