// bench_fill_sizes: `vorlek-db fill` as whole processes, over lists of the sizes that matter:
// one as receivers publish it (200 satellites, 3,500 transponders) and one of 60 MiB (the same
// satellites with many transponders of many attributes each). The time and the peak memory of
// a one-satellite fill and of --all; the list is read as a stream, so the memory stays flat
// whatever the list's size.
//
//   bench_fill_sizes [--runs N] [--dir DIR]
//   bench_fill_sizes --make-list FILE SATELLITES TRANSPONDERS [MIB]
//
// --make-list writes a list alone, for measuring by hand (`/usr/bin/time -v vorlek-db fill ...`):
// SATELLITES at the default list's positions first, then round the arc; TRANSPONDERS shared
// among them, or, with MIB, as many as make a file of that size.
#include "../common/BenchSupport.h"
#include "../common/ChildRun.h"
#include "DefaultChannels.h"
#include "TransponderChoice.h"
#include "Utf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The default list's positions, so that --all refreshes every satellite of a new file; then
// others round the arc, none within a degree of one taken.
std::vector<std::int64_t> Positions(int satellites) {
    std::vector<std::int64_t> positions;
    for (const auto& s : vorlek::store::kDefaultChannels) {
        if (const auto p = vorlek::fill::PositionInName(vorlek::Utf8ToUtf16OrReplace(s.name)))
            positions.push_back(*p);
    }
    for (std::int64_t p = -1795; std::ssize(positions) < satellites && p < 1800; p += 13) {
        if (std::none_of(positions.begin(), positions.end(),
                         [p](std::int64_t q) { return vorlek::fill::PositionDistance(p, q) < 10; }))
            positions.push_back(p);
    }
    positions.resize(static_cast<std::size_t>(satellites));
    return positions;
}

// One transponder as lists write them, with the attributes receivers add.
std::string Transponder(int n) {
    return "\t\t<transponder frequency=\"" + std::to_string(10700000 + n * 7375 % 2050000) +
           "\" symbol_rate=\"" + std::to_string(2000000 + n * 1711 % 43000 * 1000) +
           "\" polarization=\"" + std::to_string(n % 7 == 0 ? 2 + n % 2 : n % 2) +
           "\" fec_inner=\"" + std::to_string(n % 9) + "\" system=\"" + std::to_string(n % 2) +
           "\" modulation=\"" + std::to_string(1 + n % 3) +
           "\" rolloff=\"0\" pilot=\"2\" is_id=\"-1\" pls_mode=\"0\" pls_code=\"0\" "
           "t2mi_plp_id=\"-1\" t2mi_pid=\"4096\"/>\n";
}

// `transponders` shared among the satellites, or with `bytes`, as many as make that size.
bool MakeList(const std::string& path, int satellites, int transponders, std::uint64_t bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::uint64_t written = 0;
    const auto put = [&](const std::string& s) {
        written += s.size();
        return std::fwrite(s.data(), 1, s.size(), f) == s.size();
    };
    bool ok = put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<satellites>\n");
    const std::vector<std::int64_t> positions = Positions(satellites);
    int n = 0;
    for (int s = 0; s < satellites && ok; ++s) {
        const std::int64_t p = positions[static_cast<std::size_t>(s)];
        ok = put("\t<sat name=\"Satellite " + std::to_string(s + 1) + " (" +
                 vorlek::fill::PositionText(p) + ")\" flags=\"0\" position=\"" + std::to_string(p) +
                 "\">\n");
        const int share = transponders / satellites + (s < transponders % satellites ? 1 : 0);
        const std::uint64_t upTo = bytes * static_cast<std::uint64_t>(s + 1) / satellites;
        for (int t = 0; ok && (bytes ? written < upTo : t < share); ++t)
            ok = put(Transponder(n++));
        ok = ok && put("\t</sat>\n");
    }
    ok = ok && put("</satellites>\n");
    return std::fclose(f) == 0 && ok;
}

int Option(int argc, char** argv, const std::string& name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name)
            return std::atoi(argv[i + 1]);
    return fallback;
}

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
    int status = 0;
};

// Each run on a fresh copy of the channel file, so that every one writes.
Measured Measure(const std::vector<std::string>& fill, const fs::path& fresh, const fs::path& file,
                 int runs) {
    std::vector<double> seconds, cpu, peaks;
    Measured m;
    for (int r = 0; r < runs; ++r) {
        fs::copy_file(fresh, file, fs::copy_options::overwrite_existing);
        fs::remove(file.string() + ".bak");
        const bench::Child c = bench::Run(fill, "/dev/null");
        m.status = std::max(m.status, c.status);
        seconds.push_back(c.seconds);
        cpu.push_back(c.cpuSeconds);
        peaks.push_back(c.peakKiB / 1024.0);
    }
    m.seconds = bench::Median(seconds);
    m.cpuSeconds = bench::Median(cpu);
    m.peakMiB = bench::Median(peaks);
    return m;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--make-list") {
        const std::uint64_t mib = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 0;
        return MakeList(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), mib << 20) ? 0 : 1;
    }
    const int runs = std::max(1, Option(argc, argv, "--runs", 3));
    fs::path dir = fs::temp_directory_path();
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--dir")
            dir = argv[i + 1];
    const std::string tool = (fs::path(argv[0]).parent_path() / "vorlek-db").string();
    const fs::path scratch = dir / ("bench-fill-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    const std::string published = (scratch / "published.xml").string();
    const std::string large = (scratch / "large.xml").string();
    const fs::path fresh = scratch / "fresh.mdb", file = scratch / "VorlekII.mdb";
    if (!MakeList(published, 200, 3500, 0) || !MakeList(large, 200, 0, 60ull << 20) ||
        bench::Run({tool, "create", fresh.string()}, "/dev/null").status != 0) {
        std::fprintf(stderr, "bench_fill_sizes: cannot make the files in %s\n",
                     scratch.string().c_str());
        return 1;
    }
    std::printf("lists: %.1f MiB (200 satellites, 3500 transponders), %.1f MiB\n",
                fs::file_size(published) / 1048576.0, fs::file_size(large) / 1048576.0);
    std::printf("peak of vorlek-db --help (the libraries it loads): %.1f MiB\n",
                bench::Run({tool, "--help"}, "/dev/null").peakKiB / 1024.0);
    struct Case {
        const char* name;
        bool published;
        std::vector<std::string> argv;
    };
    const Case cases[] = {
        {"one satellite, published list", true, {tool, "fill", file, "1", published, "42E"}},
        {"--all, published list", true, {tool, "fill", file, published, "--all"}},
        {"one satellite, 60 MiB list", false, {tool, "fill", file, "1", large, "42E"}},
        {"--all, 60 MiB list", false, {tool, "fill", file, large, "--all"}},
    };
    bool met = true;
    for (const Case& c : cases) {
        const Measured m = Measure(c.argv, fresh, file, runs);
        // Targets: the memory flat and small whatever the list's size (a list read whole took
        // more than its own size); the time of a published list well under a second, of 60 MiB
        // no more processor time than the whole-file read's 2.4 s.
        const bool good = m.status == 0 && m.peakMiB < 32 && m.cpuSeconds < 2.4 &&
                          (!c.published || m.seconds < 1);
        met = met && good;
        std::printf("%-30s median of %d: %.2f s (cpu %.2f s), peak %.1f MiB (status %d) %s\n",
                    c.name, runs, m.seconds, m.cpuSeconds, m.peakMiB, m.status,
                    bench::Verdict(good));
    }
    fs::remove_all(scratch);
    return met ? 0 : 1;
}
