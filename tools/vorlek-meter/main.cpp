// vorlek-meter: plays the satellite finder meter on a serial device or on a
// pseudo-terminal of its own, so that an upload can be tried without one.
#include "Meter.h"
#include "os/File.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <termios.h>
#include <unistd.h>

using namespace vorlek::meter;
using Clock = std::chrono::steady_clock;

namespace {

// Set only by OnSignal and read in the condition of Line::Run's loop, so SIGINT or SIGTERM ends
// the loop but still reaches Finish, which prints the listing and writes the dump.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

// 10 bits a byte at 9600 bit/s.
constexpr auto kByteTime = std::chrono::microseconds(10'000'000 / 9600);
// How long Run waits before polling again once the pseudo-terminal's other end is found absent,
// rather than spinning on a hang-up that is reported at once.
constexpr auto kPeerRetry = std::chrono::milliseconds(50);
// Once enough slots are held, Run keeps going this long, and after that until the output queue is
// empty, before it finishes.
constexpr auto kLinger = std::chrono::milliseconds(300);

// Line keeps a reference to these settings, so they must outlive it; main holds them for the whole
// run.
struct Options {
    std::string device; // empty: a pseudo-terminal of our own
    bool lineTiming = false;
    int answerDelayMs = 0;
    Faults faults;
    // 0 means run until stopped or closed; otherwise this is the number of held slots that starts
    // the linger, and Parse caps it at kSlotCount (288).
    int records = 0;
    std::string dump;
    bool exitOnClose = false;
};

constexpr const char* kUsage =
    "usage: vorlek-meter [--pty | --device PATH] [--line-timing] [--answer-delay MS]\n"
    "         [--drop-every N] [--drop-once K] [--repeat-every N] [--noise-every N] [--split] "
    "[--cmd11]\n"
    "         [--records N] [--dump FILE] [--exit-on-close]\n";

// Asked for, the usage goes to standard output; after a mistake, to standard error.
[[noreturn]] void Usage(const char* problem) {
    if (!problem) {
        std::fputs(kUsage, stdout);
        std::exit(0);
    }
    std::fprintf(stderr, "vorlek-meter: %s\n%s", problem, kUsage);
    std::exit(2);
}

// Reads the value after the option at argv[i] and leaves i on it. Anything that is not a whole
// decimal number from 0 to max ends the program through Usage with status 2: "3x" fails the end
// check, "-5" fails v < 0, and "--records 300" is above 288.
int Number(int argc, char** argv, int& i, int max) {
    const std::string option = argv[i];
    if (i + 1 >= argc)
        Usage((option + " needs a number").c_str());
    const char* text = argv[++i];
    char* end = nullptr;
    // Cleared so that an ERANGE from strtol is not confused with a value left over from an earlier
    // call.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0')
        Usage((option + ": '" + text + "' is not a number").c_str());
    if (errno != 0 || v < 0 || v > max)
        Usage(
            (option + ": " + text + " is out of range (0 to " + std::to_string(max) + ")").c_str());
    return static_cast<int>(v);
}

// Arguments are taken left to right, so a later --pty or --device overrides an earlier one.
Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--pty")
            o.device.clear();
        else if (a == "--device") {
            if (i + 1 >= argc)
                Usage("--device needs a path");
            o.device = argv[++i];
        } else if (a == "--line-timing")
            o.lineTiming = true;
        else if (a == "--answer-delay")
            o.answerDelayMs = Number(argc, argv, i, 60'000);
        else if (a == "--drop-every")
            o.faults.dropEvery = Number(argc, argv, i, 1'000'000);
        else if (a == "--drop-once")
            o.faults.dropOnce = Number(argc, argv, i, 1'000'000);
        else if (a == "--repeat-every")
            o.faults.repeatEvery = Number(argc, argv, i, 1'000'000);
        else if (a == "--noise-every")
            o.faults.noiseEvery = Number(argc, argv, i, 1'000'000);
        else if (a == "--split")
            o.faults.split = true;
        else if (a == "--cmd11")
            o.faults.command = kAckCommandOld;
        else if (a == "--records")
            o.records = Number(argc, argv, i, static_cast<int>(kSlotCount));
        else if (a == "--dump") {
            if (i + 1 >= argc)
                Usage("--dump needs a file");
            o.dump = argv[++i];
        } else if (a == "--exit-on-close")
            o.exitOnClose = true;
        else if (a == "--help" || a == "-h")
            Usage(nullptr);
        else
            Usage("unknown option");
    }
    return o;
}

// Turns off echo, line editing and signal characters, sets 9600 bit/s in both directions, and
// makes a read return as soon as one byte is there. A descriptor that is not a terminal is left as
// it is.
void MakeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return; // not a terminal: a plain byte stream
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t);
}

// With a device, opens it non-blocking and never as the controlling terminal. Otherwise creates a
// pseudo-terminal master and puts the slave's name in path, which is the port the uploading
// program must open. Returns -1 on failure.
int OpenLine(const Options& o, std::string& path) {
    if (!o.device.empty()) {
        path = o.device;
        return open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    const char* slave = nullptr;
    // The slave cannot be opened until grantpt and unlockpt have both succeeded; ptsname gives its
    // name.
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || (slave = ptsname(fd)) == nullptr) {
        close(fd);
        return -1;
    }
    path = slave;
    return fd;
}

// Bytes that may not be written before due. Under line timing each entry holds a single byte.
struct Pending {
    Clock::time_point due;
    std::vector<std::uint8_t> bytes;
};

// Bytes that are read go through Take, which may hold them back for their wire time, to Feed. Feed
// stores records in the Meter and queues the AckPlanner's answers in output_. Flush writes those
// answers once they are due.
class Line {
public:
    Line(int fd, const Options& o) : fd_(fd), o_(o), planner_(o.faults) {}

    int Run();

private:
    void Take(const std::uint8_t* data, std::size_t count, Clock::time_point now);
    void Feed(const std::uint8_t* data, std::size_t count, Clock::time_point now);
    void Flush(Clock::time_point now);
    int Finish();

    int fd_;
    const Options& o_;
    Meter meter_;
    AckPlanner planner_;
    std::deque<Pending> output_;
    // Each received byte with the time it would have finished arriving at 9600 bit/s; Run feeds it
    // to the meter once that time has passed.
    std::deque<std::pair<Clock::time_point, std::uint8_t>> wire_; // line timing only
    // Arrival time of the latest byte queued on wire_, so a burst read in one go is spread out one
    // byte time apart.
    Clock::time_point lastArrival_{};
    // When the last queued answer is due to finish, so that a new answer never starts before an
    // earlier one.
    Clock::time_point lastOut_{};
    bool done_ = false;
    // max means the linger has not started; Run also treats it as "no deadline" when it works out
    // the poll timeout.
    Clock::time_point lingerUntil_ = Clock::time_point::max();
};

void Line::Take(const std::uint8_t* data, std::size_t count, Clock::time_point now) {
    if (!o_.lineTiming) {
        Feed(data, count, now);
        return;
    }
    // A byte counts as received only once its wire time has passed.
    for (std::size_t i = 0; i < count; ++i) {
        // Example: three bytes read together at time t arrive at t+1041, t+2082 and t+3123
        // microseconds, since kByteTime is 10,000,000/9600 = 1041 µs.
        lastArrival_ = std::max(lastArrival_, now) + kByteTime;
        wire_.emplace_back(lastArrival_, data[i]);
    }
}

void Line::Feed(const std::uint8_t* data, std::size_t count, Clock::time_point now) {
    for (const std::uint16_t address : meter_.Receive(data, count)) {
        // An answer waits for the answer delay and never starts before the previous answer's last
        // byte, so acknowledgements keep their order.
        auto at = std::max(now + std::chrono::milliseconds(o_.answerDelayMs), lastOut_);
        for (auto& w : planner_.Plan(address)) {
            // Pauses add up: writes with pauses 0 and 60 that start at T go out at T and T+60 ms,
            // plus the byte times under line timing.
            at += std::chrono::milliseconds(w.pauseMs);
            if (!o_.lineTiming) {
                output_.push_back({at, std::move(w.bytes)});
                continue;
            }
            // Example: a 5-byte acknowledgement due at T becomes five entries from T to T+4 byte
            // times, and lastOut_ ends at T+5 byte times.
            for (const std::uint8_t b : w.bytes) {
                output_.push_back({at, {b}});
                at += kByteTime;
            }
        }
        lastOut_ = at;
    }
    // The linger is set only once, by the first Feed that sees enough held slots.
    if (o_.records > 0 && meter_.SlotsHeld() >= o_.records &&
        lingerUntil_ == Clock::time_point::max())
        lingerUntil_ = now + kLinger; // let the last acknowledgements reach the program
}

// Writes the due entries in order. A short write keeps the rest at the front and returns; EAGAIN
// or EINTR keeps the whole entry for the next pass; any other error discards it.
void Line::Flush(Clock::time_point now) {
    while (!output_.empty() && output_.front().due <= now) {
        auto& p = output_.front();
        const ssize_t n = write(fd_, p.bytes.data(), p.bytes.size());
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n < 0) { // nobody on the other end: the answer is lost
            output_.pop_front();
            continue;
        }
        p.bytes.erase(p.bytes.begin(), p.bytes.begin() + n);
        if (!p.bytes.empty())
            return;
        output_.pop_front();
    }
}

// Each pass takes the earliest of the linger end, the next due output, the next wire byte and the
// peer retry as the poll timeout. It then reads, feeds the wire bytes whose time has come, and
// flushes.
int Line::Run() {
    std::uint8_t buf[4096];
    bool peerAbsent = false;
    while (!g_stop && !done_) {
        auto now = Clock::now();
        // Once the linger has passed, the loop ends only after every queued answer has been
        // written.
        if (now >= lingerUntil_ && output_.empty())
            break;
        Clock::time_point next = lingerUntil_;
        if (!output_.empty())
            next = std::min(next, output_.front().due);
        if (!wire_.empty())
            next = std::min(next, wire_.front().first);
        if (peerAbsent)
            next = std::min(next, now + kPeerRetry);
        int timeout = -1;
        // Rounded up so that poll never wakes before the deadline; a deadline already past becomes
        // 0.
        if (next != Clock::time_point::max())
            timeout = static_cast<int>(std::max<long long>(
                0, std::chrono::ceil<std::chrono::milliseconds>(next - now).count()));

        // POLLOUT is asked for only when the front entry is due; otherwise a writable descriptor
        // would wake poll at once with nothing to send.
        pollfd p{fd_,
                 static_cast<short>(POLLIN |
                                    (!output_.empty() && output_.front().due <= now ? POLLOUT : 0)),
                 0};
        int r = 0;
        if (peerAbsent) {
            // A pseudo-terminal without its other end reports a hang-up at
            // once; look again a little later instead of spinning.
            poll(nullptr, 0, timeout);
            peerAbsent = false;
            r = poll(&p, 1, 0);
        } else
            r = poll(&p, 1, timeout);
        if (r < 0 && errno != EINTR) {
            std::perror("vorlek-meter: poll");
            break;
        }
        now = Clock::now();
        if (r > 0 && (p.revents & POLLIN)) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n > 0) {
                Take(buf, static_cast<std::size_t>(n), now);
            } else if (n == 0) {
                break; // end of input
            } else if (errno == EIO && o_.device.empty()) {
                peerAbsent = true;
            } else if (errno != EAGAIN && errno != EINTR) {
                break;
            }
        } else if (r > 0 && (p.revents & (POLLHUP | POLLERR))) {
            if (!o_.device.empty())
                break;
            peerAbsent = true;
        }
        if (peerAbsent) {
            // Queued answers are dropped when the other end goes away, so a port that is opened
            // again does not receive acknowledgements left over from the earlier session.
            output_.clear();
            // A fresh pseudo-terminal shows no hang-up until its other end has
            // been opened, so this is the program closing the port.
            if (o_.exitOnClose)
                break;
        }
        // Each wire byte is fed on its own and timed at the loop's current time, so the answer
        // delay counts from when the loop took it.
        while (!wire_.empty() && wire_.front().first <= now) {
            const std::uint8_t b = wire_.front().second;
            wire_.pop_front();
            Feed(&b, 1, now);
        }
        Flush(now);
    }
    return Finish();
}

// Prints the listing and the counters, then writes the whole memory image if --dump was given.
// Returns 1 only when that write fails.
int Line::Finish() {
    for (const auto& line : Listing(meter_))
        std::printf("%s\n", line.c_str());
    std::printf("vorlek-meter: records stored %d (slots held %d), bad frames %d, "
                "acknowledgements sent %d, dropped %d\n",
                meter_.RecordsStored(), meter_.SlotsHeld(), meter_.BadFrames(), planner_.Sent(),
                planner_.Dropped());
    std::fflush(stdout);
    if (o_.dump.empty())
        return 0;
    // Whole or not at all: a test comparing the image never reads half of one.
    try {
        vorlek::os::ReplaceFile(vorlek::os::SystemFileSystem(), o_.dump,
                                [&](vorlek::os::File& file, const std::string&) {
                                    const auto& mem = meter_.Memory();
                                    file.WriteAt(0, {mem.data(), mem.size()});
                                });
    } catch (const vorlek::os::FileError& e) {
        std::fprintf(stderr, "vorlek-meter: cannot write %s: %s\n", o_.dump.c_str(),
                     e.Reason().c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);
    // sa_flags is left at 0, so SA_RESTART is not set and the handler simply sets g_stop.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Ignored so that a write to a vanished reader fails with an error in Flush instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    std::string path;
    const int fd = OpenLine(options, path);
    if (fd < 0) {
        std::fprintf(stderr, "vorlek-meter: cannot open %s: %s\n",
                     options.device.empty() ? "a pseudo-terminal" : options.device.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // A meter's line is a terminal device. Anything else (a file, /dev/zero) never waits for
    // a sender: its bytes would be read as fast as the disk gives them, forever.
    if (!options.device.empty() && !isatty(fd)) {
        std::fprintf(stderr,
                     "vorlek-meter: %s is not a serial line; --device takes one such as "
                     "/dev/ttyUSB0\n",
                     options.device.c_str());
        close(fd);
        return 1;
    }
    // On a pseudo-terminal this sets the far side: no echo of our own answers.
    MakeRaw(fd);
    // The path the program under test must open; for a pseudo-terminal it is the slave's name.
    std::printf("vorlek-meter: listening on %s\n", path.c_str());
    std::fflush(stdout);
    Line line(fd, options);
    const int rc = line.Run();
    close(fd);
    return rc;
}
