// bench_meter_view: what the meter's view of the whole list costs the window. It is worked out
// again on every change of the list's values, and never while the grid paints.
//
//   bench_meter_view [--runs N]
//
// For the default list (nothing to mark) and for a list of NULLs (every transponder marked):
// the check alone (the list's frames built and read back), one frame built from the list as the
// upload builds it, and a repaint of the grid with the first satellite opened.
#include "../common/BenchSupport.h"
#include "../common/ProgramSupport.h"
#include "ListFrames.h"
#include "MeterView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>

namespace {

double MedianMicroseconds(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e3);
    }
    return bench::Median(times);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--runs"));
    const int runs = at > 0 && at + 1 < args.size() ? args[at + 1].toInt() : 300;
    std::printf("%-8s %9s %13s %13s %13s\n", "list", "findings", "check us", "frame us",
                "repaint us");
    for (const bool values : {true, false}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("VorlekII.mdb"));
        vorlek::jet::CreateDatabase(path.toStdString(), vorlek::store::ChannelTables(values));
        MainWindow form(nullptr, path);
        bench::ShowGrid(form);
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            return 1;
        std::size_t findings = 0;
        const double check = MedianMicroseconds(
            runs, [&] { findings = vorlek::MeterFindings(form.Document().List()).size(); });
        int slot = 0;
        const double frame = MedianMicroseconds(runs, [&] {
            (void)vorlek::TransponderFrame(form.Document().List(), slot);
            slot = (slot + 1) % vorlek::kTPSlots;
        });
        const double repaint = MedianMicroseconds(runs, [&] { form.ChannelGrid()->grab(); });
        std::printf("%-8s %9zu %13.1f %13.1f %13.1f\n", values ? "default" : "NULL", findings,
                    check, frame, repaint);
    }
    return 0;
}
