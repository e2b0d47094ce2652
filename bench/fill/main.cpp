// bench_fill: reading a transponder list of the size receivers publish (several MB, hundreds
// of satellites), as the fill's dialog reads one, and judging every transponder against the
// meter.
//
//   bench_fill_list [--runs N] [--satellites N]
#include "../common/BenchSupport.h"
#include "TransponderChoice.h"
#include "TransponderList.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Positions round the arc, each satellite with 120 transponders of every kind: both bands,
// all four polarisations, symbol rates in and out of the meter's bounds.
std::string MakeList(int satellites) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<satellites>\n";
    for (int s = 0; s < satellites; ++s) {
        // Positions step 9 tenths of a degree from -1800, so satellite 1 sits at -1791 and is
        // named "Satellite 1 (-179.1)"; the abs keeps the tenths digit unsigned for positions west
        // of zero.
        const int position = s * 9 % 3600 - 1800;
        xml += "\t<sat name=\"Satellite " + std::to_string(s) + " (" +
               std::to_string(position / 10) + "." + std::to_string(std::abs(position % 10)) +
               ")\" flags=\"0\" position=\"" + std::to_string(position) + "\">\n";
        // Each satellite gets the same 120 transponders: the last, t = 119, is at 12,737,875 with
        // a symbol rate of 46,220,000, and polarisation cycles 0 to 3 while system alternates 0
        // and 1.
        for (int t = 0; t < 120; ++t) {
            xml += "\t\t<transponder frequency=\"" + std::to_string(10700000 + t * 17125) +
                   "\" symbol_rate=\"" + std::to_string(1000000 + t * 380000) +
                   "\" polarization=\"" + std::to_string(t % 4) + "\" fec_inner=\"3\" system=\"" +
                   std::to_string(t % 2) + "\" modulation=\"2\" rolloff=\"0\" pilot=\"2\"/>\n";
        }
        xml += "\t</sat>\n";
    }
    return xml + "</satellites>\n";
}

// Only flags followed by a value are looked at, and the first match wins; a value that is not a
// number gives 0 through atoi.
int Option(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = Option(argc, argv, "--runs", 10);
    const int satellites = Option(argc, argv, "--satellites", 400);
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("satellites.xml")).toStdString();
    const std::string xml = MakeList(satellites);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // The list is written out whole before any timing, so the runs below measure reading and
    // judging only, never making the file.
    if (!f || std::fwrite(xml.data(), 1, xml.size(), f) != xml.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "bench_fill_list: cannot write %s\n", path.c_str());
        return 1;
    }
    std::vector<double> ms;
    std::size_t transponders = 0, fitting = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer clock;
        clock.start();
        // The timed span covers both parsing the file and judging every transponder, which is what
        // the dialog pays.
        const auto list =
            vorlek::fill::ReadTransponderListFile(vorlek::os::SystemFileSystem(), path);
        // The counts are reset every run, so the printed totals come from the last run alone.
        transponders = fitting = 0;
        for (const auto& s : list.satellites) {
            for (const auto& fit : vorlek::fill::FitsOf(s, {0, 1})) {
                ++transponders;
                // Fits() is added as 0 or 1, counting the transponders within the meter's bounds.
                fitting += fit.Fits();
            }
        }
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("list of %.1f MB: %d satellites, %zu transponders (%zu fit the meter)\n",
                static_cast<double>(xml.size()) / 1e6, satellites, transponders, fitting);
    // The verdict is judged on the slowest run, not the median.
    std::printf("read and judged, median of %d: %.0f ms, slowest %.0f ms (target: well under "
                "1000 ms) %s\n",
                runs, bench::Median(ms), bench::Max(ms), bench::Verdict(bench::Max(ms) < 1000));
    return 0;
}
