// bench_upload: whole uploads through the real window (offscreen) against
// vorlek-meter with 9600 bit/s line timing, the window's own work per
// record measured on a pseudo-terminal nobody answers, and the window's
// thread while UPLOAD's frame waits on a line that takes nothing.
//
//   bench_upload [--runs N] [--direct N] [--stalls N] [--no-grid] [--meter PATH] [--timeout S]
//
// --runs N     whole uploads against the meter (default 3)
// --direct N   passes over all 288 acknowledgements fed straight to
//              the upload's receive handler, each call timed (default 3; 0 skips)
// --stalls N   UPLOADs onto a full line, each until its frame is given up (default 3; 0 skips)
// --no-grid    leave the grid out of the window
#include "../common/BenchSupport.h"
#include "../common/ProgramSupport.h"
#include "Application.h"
#include "Fonts.h"
#include "MainWindow.h"
#include "SerialLink.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr double kPollMs = vorlek::SerialLink::kReceiveTickMs;
constexpr int kRecords = 288;
constexpr double kPollFloorMs = kRecords * kPollMs;                 // 14.4 s
constexpr double kWireLimitMs = kRecords * 26 * 10 * 1000.0 / 9600; // about 7.8 s

struct Options {
    int runs = 3;
    int direct = 3;
    int stalls = 3;
    bool grid = true;
    bool trace = false;
    QString meter;
    int timeoutS = 120;
};

Options Parse(const QStringList& args) {
    Options o;
    o.meter = QCoreApplication::applicationDirPath() + QStringLiteral("/vorlek-meter");
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == "--runs")
            o.runs = next().toInt();
        else if (a == "--direct")
            o.direct = next().toInt();
        else if (a == "--stalls")
            o.stalls = next().toInt();
        else if (a == "--trace")
            o.trace = true;
        else if (a == "--no-grid")
            o.grid = false;
        else if (a == "--meter")
            o.meter = next();
        else if (a == "--timeout")
            o.timeoutS = next().toInt();
        else {
            std::fprintf(stderr, "bench_upload: unknown option %s\n", qPrintable(a));
            std::exit(2);
        }
    }
    return o;
}

MainWindow* NewWindow(const QString& dir, bool grid) {
    auto* form = new MainWindow(nullptr, dir + "/VorlekII.mdb");
    if (grid)
        bench::ShowGrid(*form);
    form->show();
    return form;
}

void Connect(MainWindow& form, const QString& port) {
    form.PortBox()->setEditText(port);
    form.ConnectButton()->click();
}

struct Run {
    bool finished = false;
    double totalMs = 0;
    std::vector<double> cyclesMs; // acknowledgement to acknowledgement; the first from the click
    std::vector<int> chunkSizes;
    QString meterSummary;
};

Run UploadOnce(const Options& o, const QString& dir) {
    Run run;
    bench::Meter meter;
    if (!meter.Start(o.meter, {QStringLiteral("--line-timing")})) {
        std::fprintf(stderr, "bench_upload: cannot start %s\n", qPrintable(o.meter));
        return run;
    }
    std::unique_ptr<MainWindow> form(NewWindow(dir, o.grid));
    Connect(*form, meter.path);
    if (!form->SerialLink().IsOpen()) {
        std::fprintf(stderr, "bench_upload: cannot open %s\n", qPrintable(meter.path));
        return run;
    }
    QCoreApplication::processEvents(); // the window laid out and painted before the clock starts

    QEventLoop loop;
    QElapsedTimer clock;
    std::vector<qint64> arrivals;
    qint64 end = -1;
    // Connected after the window's own handler, so it sees the state that handler left.
    QObject::connect(&form->SerialLink(), &vorlek::SerialLink::Received, &loop,
                     [&](const QByteArray& d) {
                         arrivals.push_back(clock.nsecsElapsed());
                         run.chunkSizes.push_back(static_cast<int>(d.size()));
                         if (end < 0 && form->FinishBlink()->isActive()) {
                             end = arrivals.back();
                             loop.quit();
                         }
                     });
    QTimer::singleShot(o.timeoutS * 1000, &loop, &QEventLoop::quit);
    clock.start();
    form->UploadButton()->click();
    loop.exec();

    run.finished = end >= 0;
    run.totalMs = (run.finished ? end : clock.nsecsElapsed()) / 1e6;
    qint64 previous = 0;
    for (qint64 t : arrivals) {
        run.cyclesMs.push_back((t - previous) / 1e6);
        previous = t;
    }
    form->close();
    form.reset();
    const QString out = meter.Stop();
    for (const QString& line : out.split('\n'))
        if (line.startsWith(QStringLiteral("vorlek-meter: records stored")))
            run.meterSummary = line.mid(14);
    return run;
}

// Every acknowledgement of an upload handed straight to the window's receive
// handler, each call timed: from the bytes in to the next frame written.
struct Call {
    std::uint16_t code;
    double ns;
};

std::vector<Call> DirectPasses(const Options& o, const QString& dir) {
    std::vector<Call> ns;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return ns;
    std::unique_ptr<MainWindow> form(NewWindow(dir, o.grid));
    Connect(*form, QString::fromLocal8Bit(ptsname(master)));
    QCoreApplication::processEvents();
    const auto drain = [master] {
        char buf[4096];
        while (::read(master, buf, sizeof buf) > 0) {
        }
    };
    std::vector<std::uint16_t> codes{0x07F0};
    for (std::uint16_t c = 0x0800; c < 0x19F0; c += 16)
        codes.push_back(c);
    for (int pass = 0; pass < o.direct; ++pass) {
        for (std::uint16_t code : codes) {
            const char hi = static_cast<char>(code >> 8), lo = static_cast<char>(code & 0xFF);
            const char frame[5] = {'\xFA', '\x21', hi, lo, static_cast<char>(0x21 ^ hi ^ lo)};
            const QByteArray ack(frame, 5);
            QElapsedTimer t;
            t.start();
            form->Upload().Receive(ack);
            ns.push_back({code, static_cast<double>(t.nsecsElapsed())});
            drain();
            QCoreApplication::processEvents(); // the repaints an upload would see between polls
        }
    }
    form->close();
    ::close(master);
    return ns;
}

// UPLOAD pressed while the line takes nothing: how long the click holds the window's thread,
// and the longest the thread goes without turning its event loop until the frame is given up.
struct Stall {
    double clickMs = 0;
    double longestGapMs = 0;
    double abandonedAfterMs = -1; // from the click
};

std::vector<Stall> StalledUploads(const Options& o, const QString& dir) {
    std::vector<Stall> stalls;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return stalls;
    std::unique_ptr<MainWindow> form(NewWindow(dir, o.grid));
    Connect(*form, QString::fromLocal8Bit(ptsname(master)));
    QCoreApplication::processEvents();
    const auto drain = [master] {
        char buf[4096];
        while (::read(master, buf, sizeof buf) > 0) {
        }
    };
    for (int i = 0; i < o.stalls; ++i) {
        Stall s;
        // Nobody reads the far end: the filler fills the line and it stays full.
        form->SerialLink().Write(QByteArray(1 << 20, 0x55));
        QEventLoop loop;
        QElapsedTimer clock, gap;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
            s.longestGapMs = std::max(s.longestGapMs, gap.nsecsElapsed() / 1e6);
            gap.restart();
        });
        QObject::connect(&form->SerialLink(), &vorlek::SerialLink::WriteAbandoned, &loop, [&] {
            s.abandonedAfterMs = clock.nsecsElapsed() / 1e6;
            loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        QTimer::singleShot(20, &loop, [&] {
            clock.start();
            form->UploadButton()->click();
            s.clickMs = clock.nsecsElapsed() / 1e6;
            gap.restart();
            ticker.start();
        });
        loop.exec();
        stalls.push_back(s);
        drain();
    }
    form->close();
    ::close(master);
    return stalls;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    VorlekApplication app(argc, argv);
    vorlek::ui::LoadWindowFonts();
    const Options o = Parse(app.arguments());
    QTemporaryDir dir;
    bench::CreateChannelFile(dir.path());
    std::printf("bench_upload: %d run(s), grid %s\n", o.runs,
                o.grid ? "with satellite 1 expanded" : "left out");

    std::vector<double> totals, cycles;
    int failures = 0;
    for (int i = 0; i < o.runs; ++i) {
        const Run r = UploadOnce(o, dir.path());
        if (!r.finished || r.cyclesMs.size() != kRecords)
            ++failures;
        totals.push_back(r.totalMs);
        cycles.insert(cycles.end(), r.cyclesMs.begin(), r.cyclesMs.end());
        int slow = 0;
        for (double c : r.cyclesMs)
            slow += c > kPollMs;
        std::printf("run %d: %s in %.1f ms, %zu acknowledgements, cycle median %.2f p95 %.2f "
                    "max %.2f ms, %d over 50 ms; meter: %s\n",
                    i + 1, r.finished ? "finished" : "NOT finished", r.totalMs, r.cyclesMs.size(),
                    bench::Median(r.cyclesMs), bench::Quantile(r.cyclesMs, 0.95),
                    bench::Max(r.cyclesMs), slow, qPrintable(r.meterSummary));
        if (o.trace)
            for (std::size_t k = 0; k < r.cyclesMs.size(); ++k)
                if (r.cyclesMs[k] > kPollMs + 1 || r.chunkSizes[k] != 5)
                    std::printf("  chunk %zu: %d bytes after %.2f ms\n", k, r.chunkSizes[k],
                                r.cyclesMs[k]);
        std::fflush(stdout);
    }
    if (o.runs > 0) {
        int over1 = 0, overSlack = 0, over2 = 0;
        for (double c : cycles) {
            over1 += c > kPollMs;
            overSlack += c > kPollMs * 1.1;
            over2 += c > 2 * kPollMs;
        }
        const double total = bench::Median(totals);
        const double worst = bench::Max(totals);
        std::printf("\nwhole upload (median of %d): %.1f ms, worst %.1f ms\n", o.runs, total,
                    worst);
        std::printf("  / 288 poll periods (%.0f ms): %.4f (worst %.4f)  target within 2 %%: %s\n",
                    kPollFloorMs, total / kPollFloorMs, worst / kPollFloorMs,
                    bench::Verdict(worst <= kPollFloorMs * 1.02));
        std::printf("  / wire limit (%.0f ms): %.3f\n", kWireLimitMs, total / kWireLimitMs);
        std::printf("record cycle over %zu: median %.2f ms, p95 %.2f ms, max %.2f ms\n",
                    cycles.size(), bench::Median(cycles), bench::Quantile(cycles, 0.95),
                    bench::Max(cycles));
        // The poll timer fires a little late as often as not, and the next
        // cycle is that much shorter; a missed poll shows as a cycle near 100 ms.
        std::printf("  cycles over one poll period (50 ms): %d, over 55 ms: %d, over two periods "
                    "(100 ms): %d  target none over two: %s\n",
                    over1, overSlack, over2, bench::Verdict(over2 == 0));
        if (failures)
            std::printf("  %d run(s) did not finish with 288 acknowledgements\n", failures);
    }
    if (o.direct > 0) {
        const std::vector<Call> calls = DirectPasses(o, dir.path());
        std::vector<double> ns;
        for (const Call& c : calls)
            ns.push_back(c.ns);
        std::printf("\nown work per record (Upload::Receive, %zu calls): median %.1f us, p95 %.1f "
                    "us, max %.1f us  target under 1 ms: %s\n",
                    ns.size(), bench::Median(ns) / 1e3, bench::Quantile(ns, 0.95) / 1e3,
                    bench::Max(ns) / 1e3, bench::Verdict(bench::Quantile(ns, 0.95) < 1e6));
        double sum = 0;
        for (double v : ns)
            sum += v;
        std::printf("direct-total-ns %.0f calls %zu\n", sum, ns.size());
        if (o.trace)
            for (const Call& c : calls)
                if (c.ns > 500e3)
                    std::printf("  acknowledgement %04X took %.1f us\n", c.code, c.ns / 1e3);
    }
    if (o.stalls > 0) {
        std::vector<double> clicks, gaps, after;
        for (const Stall& st : StalledUploads(o, dir.path())) {
            clicks.push_back(st.clickMs);
            gaps.push_back(st.longestGapMs);
            after.push_back(st.abandonedAfterMs);
        }
        std::printf("\nUPLOAD onto a stalled line (%zu): the click held the thread median %.2f ms, "
                    "max %.2f ms; the longest gap after it until the frame was given up %.2f ms  "
                    "target under one receive tick (50 ms): %s\n",
                    clicks.size(), bench::Median(clicks), bench::Max(clicks), bench::Max(gaps),
                    bench::Verdict(bench::Max(clicks) < kPollMs && bench::Max(gaps) < kPollMs));
        std::printf(
            "  given up %.1f to %.1f ms after the click (the line full since just before)\n",
            after.empty() ? 0.0 : *std::min_element(after.begin(), after.end()), bench::Max(after));
    }
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
