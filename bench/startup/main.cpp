// bench_startup: from process start to the window shown with the database
// open, and resident memory after a whole upload, each beside
// bench_bare_window, run alternately in the same run.
//
//   bench_startup [--runs N]        the comparison (default 15 starts each)
//   bench_startup --child [--upload METER]
//                                   the program's window from the database
//                                   beside this executable; with --upload a
//                                   whole upload against vorlek-meter
#include "../common/BenchSupport.h"
#include "../common/ProgramSupport.h"
#include "Application.h"
#include "Fonts.h"
#include "MainWindow.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace {

// Where the start-up goes: CPU milliseconds at each step, on one line.
QString g_phases;
void Phase(const char* name) {
    g_phases += QStringLiteral(" %1 %2").arg(QLatin1String(name)).arg(bench::CpuMs(), 0, 'f', 1);
}

// Builds the window, refuses to go on unless its database opened, shows the grid, then waits until
// the window is really exposed before reporting. The "shown" line is printed and flushed before
// any upload starts, so the parent's start-up timing never includes the upload.
int Child(const QString& meterProgram) {
    MainWindow form;
    Phase("window");
    if (!form.Document().IsOpen()) {
        std::printf("database not open\n");
        return 1;
    }
    bench::ShowGrid(form);
    Phase("grid");
    form.show();
    // show() alone does not mean the window is on screen. The loop blocks for events until a
    // native window exists and is exposed; one more pass then handles the paint work already
    // queued.
    while (!form.windowHandle() || !form.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    Phase("shown");
    // Launch splits this line on spaces and takes field 2 as the CPU time: "shown cpu 812.4" gives
    // 812.4. The format and the parser must change together.
    std::printf("shown cpu %.1f\nphases%s\n", bench::CpuMs(), qPrintable(g_phases));
    // Standard output to a pipe is block-buffered. Without the flush, the parent would see "shown"
    // only at exit, and with --upload the measured start-up would include the whole upload.
    std::fflush(stdout);
    if (meterProgram.isEmpty())
        return 0;

    bench::Meter meter;
    if (!meter.Start(meterProgram, {}))
        return 1;
    form.PortBox()->setEditText(meter.path);
    form.ConnectButton()->click();
    QEventLoop loop;
    QTimer check;
    // Polls every 20 ms. The upload counts as finished once the finish blink timer is running.
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (form.FinishBlink()->isActive())
            loop.quit();
    });
    check.start(20);
    // Caps the wait at 60 s. Finished is read again after the loop, so a timeout prints "NOT
    // finished" and returns 1.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    form.UploadButton()->click();
    loop.exec();
    const bool finished = form.FinishBlink()->isActive();
    // Launch reads fields 2 and 4 of this line as VmRSS and VmHWM in KiB.
    std::printf("memory VmRSS %ld VmHWM %ld upload %s\n", bench::StatusKiB("VmRSS"),
                bench::StatusKiB("VmHWM"), finished ? "finished" : "NOT finished");
    meter.Stop();
    return finished ? 0 : 1;
}

// A value of -1 means the child never printed that figure: it failed to start, timed out, or
// exited early.
struct Start {
    double shownMs = -1;
    double cpuMs = -1;
    long rss = -1;
    long hwm = -1;
};

// Wall time runs from just before the process is started to the moment its "shown" line is read,
// so it includes exec, library loading and the pipe.
Start Launch(const QString& program, const QStringList& args) {
    Start s;
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return s;
    // Keeps reading while the child runs or whole lines remain buffered. A 90 s silence, or the
    // child exiting with nothing left to read, ends the loop.
    while (p.state() != QProcess::NotRunning || p.canReadLine()) {
        if (!p.canReadLine() && !p.waitForReadyRead(90000))
            break;
        while (p.canReadLine()) {
            const QString line = QString::fromUtf8(p.readLine()).trimmed();
            if (line.startsWith("shown")) {
                s.shownMs = clock.nsecsElapsed() / 1e6;
                s.cpuMs = line.split(' ').value(2).toDouble();
            } else if (line.startsWith("memory ")) {
                const QStringList f = line.split(' ');
                s.rss = f.value(2).toLong();
                s.hwm = f.value(4).toLong();
            }
        }
    }
    p.waitForFinished(90000);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    // Children inherit this environment, so setting it here makes the spawned children default to
    // offscreen as well.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QStringList args = [&] {
        QStringList a;
        for (int i = 0; i < argc; ++i)
            a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();
    if (args.contains("--child")) {
        Phase("main");
        VorlekApplication app(argc, argv);
        Phase("application");
        vorlek::ui::LoadWindowFonts();
        Phase("fonts");
        // Index 0 is the program path, so only a later match counts. A missing value after
        // --upload yields an empty string, which means no upload.
        const int at = static_cast<int>(args.indexOf("--upload"));
        return Child(at > 0 ? args.value(at + 1) : QString());
    }

    QCoreApplication app(argc, argv);
    int runs = 15;
    const int at = static_cast<int>(args.indexOf("--runs"));
    if (at > 0)
        runs = args.value(at + 1).toInt();
    const QString dir = QCoreApplication::applicationDirPath();
    const QString self = QCoreApplication::applicationFilePath();
    const QString bare = dir + "/bench_bare_window";
    std::vector<double> program, plain, programCpu, plainCpu;
    // Each round starts the bare window and then the program back to back, so both meet the same
    // machine load and file cache.
    for (int i = 0; i < runs; ++i) {
        const Start b = Launch(bare, {});
        const Start p = Launch(self, {"--child"});
        plain.push_back(b.shownMs);
        plainCpu.push_back(b.cpuMs);
        program.push_back(p.shownMs);
        programCpu.push_back(p.cpuMs);
    }
    std::printf("start-up to the window shown (median of %d): program %.1f ms (database open, "
                "grid with a satellite expanded), bare window %.1f ms\n",
                runs, bench::Median(program), bench::Median(plain));
    const double ratio = bench::Median(program) / bench::Median(plain);
    std::printf("  ratio %.2f  target within 1.5x: %s\n", ratio, bench::Verdict(ratio <= 1.5));
    std::printf("  CPU time to shown (median): program %.1f ms, bare window %.1f ms, ratio %.2f\n",
                bench::Median(programCpu), bench::Median(plainCpu),
                bench::Median(programCpu) / bench::Median(plainCpu));
    std::printf("  program runs:");
    for (double v : program)
        std::printf(" %.1f", v);
    std::printf("\n  bare runs:   ");
    for (double v : plain)
        std::printf(" %.1f", v);
    std::printf("\n");

    const Start after = Launch(self, {"--child", "--upload", dir + "/vorlek-meter"});
    const Start idle = Launch(bare, {});
    std::printf("resident memory: program after a whole upload VmRSS %ld KiB (VmHWM %ld), bare "
                "window VmRSS %ld KiB (VmHWM %ld)\n",
                after.rss, after.hwm, idle.rss, idle.hwm);
    // Guards against the bare window not reporting (-1) or reporting zero; the ratio is then 0.
    const double mem = idle.rss > 0 ? double(after.rss) / double(idle.rss) : 0;
    const double peak = idle.hwm > 0 ? double(after.hwm) / double(idle.hwm) : 0;
    std::printf("  ratio VmRSS %.2f, VmHWM %.2f  target within 1.5x: %s\n", mem, peak,
                bench::Verdict(after.rss > 0 && mem <= 1.5 && peak <= 1.5));
    return 0;
}
