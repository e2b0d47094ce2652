// The serial link on Windows' own calls, with the Qt link's pace: the port is opened for
// overlapped I/O, so that no call waits. A read is kept posted and looked at on the receive
// tick, which hands over what it brought; a write is posted at once, and the event that marks
// its end wakes the window's loop through a QWinEventNotifier. Nothing here blocks the
// window's thread beyond the moment it takes to cancel what is posted when the port closes.
#include "SerialLink.h"
#include "WindowsApi.h"

#include <QTimer>
#include <QWinEventNotifier>

namespace vorlek {
namespace {

// The system's words for `error` ("Access is denied."), without the line end it puts after them.
QString SystemWords(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString words;
    if (length > 0 && text)
        words = QString::fromWCharArray(text, static_cast<int>(length)).trimmed();
    if (text)
        ::LocalFree(text);
    return words.isEmpty() ? QStringLiteral("System error %1").arg(error) : words;
}

// "COM12" as CreateFileW takes it: "\\.\COM12" (COM10 and above only open that way, and every
// COM port does). A name that is a device path already is taken as it is.
std::wstring DeviceName(const QString& path) {
    QString name = path;
    if (!name.startsWith(QLatin1String("\\\\")))
        name.prepend(QLatin1String("\\\\.\\"));
    return name.toStdWString();
}

class WindowsSerialLink final : public SerialLink {
public:
    WindowsSerialLink();
    ~WindowsSerialLink() override;

    bool Connect(const QString& portName) override;
    void Close() override;
    bool IsOpen() const override { return port_ != INVALID_HANDLE_VALUE; }
    QString LastError() const override { return lastError_; }
    bool Write(const QByteArray& bytes) override;

private:
    bool OpenPort();
    void ClosePort();
    void Tick();
    bool PostRead();
    void PostWrite();
    void Written();
    void Stalled();
    void Lost(DWORD error);
    void SetOpen(bool open);

    HANDLE port_ = INVALID_HANDLE_VALUE;
    // Runs from the connect on, so that its ticks keep one rhythm: an acknowledgement that
    // arrives between two ticks is answered at the second, one tick after the frame before.
    QTimer tick_;
    // Started when bytes are handed to the system, restarted when it takes some; runs out only
    // on a line that takes none.
    QTimer stall_;

    // The read kept posted: the system fills the buffer as bytes arrive, and the tick collects.
    OVERLAPPED readIo_{};
    bool reading_ = false;
    char readBuffer_[kQueueSize];

    // The write in flight, its bytes kept here until the system is done with them, and what
    // was queued behind it.
    OVERLAPPED writeIo_{};
    bool writing_ = false;
    QByteArray inFlight_;
    QByteArray queued_;
    QWinEventNotifier* writeDone_ = nullptr;

    bool open_ = false;
    bool lossPending_ = false;
    QString lastError_;
};

WindowsSerialLink::WindowsSerialLink() {
    readIo_.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    writeIo_.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    writeDone_ = new QWinEventNotifier(writeIo_.hEvent, this);
    writeDone_->setEnabled(false);
    connect(writeDone_, &QWinEventNotifier::activated, this, &WindowsSerialLink::Written);
    tick_.setInterval(kReceiveTickMs);
    connect(&tick_, &QTimer::timeout, this, &WindowsSerialLink::Tick);
    // Never early: half a second is what a line is given.
    stall_.setSingleShot(true);
    stall_.setTimerType(Qt::PreciseTimer);
    stall_.setInterval(kWriteStallMs);
    connect(&stall_, &QTimer::timeout, this, &WindowsSerialLink::Stalled);
}

// Quietly: the owner is going, and nobody is to be told of it.
WindowsSerialLink::~WindowsSerialLink() {
    tick_.stop();
    stall_.stop();
    ClosePort();
    delete writeDone_;
    ::CloseHandle(readIo_.hEvent);
    ::CloseHandle(writeIo_.hEvent);
}

bool WindowsSerialLink::Connect(const QString& portName) {
    Close();
    SetPortName(portName);
    if (OpenPort()) {
        lastError_.clear();
        tick_.start();
        SetOpen(true);
    }
    return IsOpen();
}

void WindowsSerialLink::Close() {
    lossPending_ = false;
    tick_.stop();
    stall_.stop();
    ClosePort();
    SetOpen(false);
}

bool WindowsSerialLink::OpenPort() {
    // For this program alone (no sharing), and overlapped, so that no read or write waits.
    port_ = ::CreateFileW(DeviceName(DevicePath()).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                          nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (port_ == INVALID_HANDLE_VALUE) {
        lastError_ = SystemWords(::GetLastError());
        return false;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    // Reads return at once with what has arrived, none waits for more; writes have no timeout
    // of the system's: the link gives a stalled line up itself.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    bool ok = ::SetupComm(port_, 4096, 4096) || ::GetLastError() == ERROR_INVALID_FUNCTION;
    ok = ok && ::GetCommState(port_, &dcb);
    if (ok) {
        dcb.BaudRate = CBR_9600;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = TRUE;
        dcb.fParity = FALSE;
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fTXContinueOnXoff = TRUE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fErrorChar = FALSE;
        dcb.fNull = FALSE;
        dcb.fRtsControl = RTS_CONTROL_DISABLE;
        dcb.fAbortOnError = FALSE;
        ok = ::SetCommState(port_, &dcb) && ::SetCommTimeouts(port_, &timeouts) &&
             ::PurgeComm(port_, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    }
    if (!ok || !PostRead()) {
        lastError_ = SystemWords(::GetLastError());
        ClosePort();
        return false;
    }
    return true;
}

// Whatever is posted is cancelled and waited for (the system writes into this object's
// buffers until it is done), and nothing queued is sent.
void WindowsSerialLink::ClosePort() {
    if (port_ == INVALID_HANDLE_VALUE)
        return;
    writeDone_->setEnabled(false);
    if (reading_ || writing_) {
        ::CancelIo(port_);
        DWORD n = 0;
        if (reading_)
            ::GetOverlappedResult(port_, &readIo_, &n, TRUE);
        if (writing_)
            ::GetOverlappedResult(port_, &writeIo_, &n, TRUE);
    }
    reading_ = false;
    writing_ = false;
    inFlight_.clear();
    queued_.clear();
    ::CloseHandle(port_);
    port_ = INVALID_HANDLE_VALUE;
}

// Posts the read that the next ticks look at. False with the system's error where it cannot.
bool WindowsSerialLink::PostRead() {
    ::ResetEvent(readIo_.hEvent);
    if (!::ReadFile(port_, readBuffer_, sizeof readBuffer_, nullptr, &readIo_) &&
        ::GetLastError() != ERROR_IO_PENDING)
        return false;
    reading_ = true;
    return true;
}

// What the read brought since the tick before is handed over, at most kQueueSize bytes; a read
// that completes at once is posted again, until the system has nothing more.
void WindowsSerialLink::Tick() {
    if (!IsOpen() || lossPending_)
        return;
    QByteArray data;
    while (data.size() < kQueueSize) {
        if (!reading_ && !PostRead()) {
            Lost(::GetLastError());
            break;
        }
        DWORD n = 0;
        if (!::GetOverlappedResult(port_, &readIo_, &n, FALSE)) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_IO_INCOMPLETE) {
                reading_ = false;
                Lost(error);
            }
            break;
        }
        reading_ = false;
        if (n == 0)
            break;
        data.append(readBuffer_, static_cast<int>(n));
    }
    if (!data.isEmpty())
        emit Received(data);
}

bool WindowsSerialLink::Write(const QByteArray& bytes) {
    if (!IsOpen() || lossPending_)
        return false;
    if (bytes.isEmpty())
        return true;
    queued_.append(bytes);
    // Handed to the system now, by the handler that answers the meter, so that the answer
    // makes the meter's next tick; behind a write in flight it goes when that one is done.
    if (!writing_)
        PostWrite();
    if (writing_ && !stall_.isActive())
        stall_.start();
    return true;
}

void WindowsSerialLink::PostWrite() {
    if (queued_.isEmpty())
        return;
    inFlight_ = queued_;
    queued_.clear();
    ::ResetEvent(writeIo_.hEvent);
    if (!::WriteFile(port_, inFlight_.constData(), static_cast<DWORD>(inFlight_.size()), nullptr,
                     &writeIo_) &&
        ::GetLastError() != ERROR_IO_PENDING) {
        // The line refuses the bytes: they are lost, as on a line that takes nothing.
        inFlight_.clear();
        return;
    }
    writing_ = true;
    // Done at once or later, the event is set, and its notifier says so from the event loop.
    writeDone_->setEnabled(true);
}

void WindowsSerialLink::Written() {
    if (!writing_ || !IsOpen())
        return;
    DWORD n = 0;
    const bool done = ::GetOverlappedResult(port_, &writeIo_, &n, FALSE);
    if (!done && ::GetLastError() == ERROR_IO_INCOMPLETE)
        return;
    writeDone_->setEnabled(false);
    writing_ = false;
    // What the system did not take goes first in the next write; what a failing line refused
    // is lost, as on a line that takes nothing (a device gone shows at the next read).
    if (done && n < static_cast<DWORD>(inFlight_.size()))
        queued_.prepend(inFlight_.mid(static_cast<int>(n)));
    inFlight_.clear();
    PostWrite();
    // Only bytes taken restart the clock: a line that takes none runs it out.
    if (!writing_)
        stall_.stop();
    else if (n > 0 || !stall_.isActive())
        stall_.start();
}

// Thrown away in the link's queue and in the driver's alike: a frame cut short and sent on
// later would run into the next one, and the meter would store a record made of both.
void WindowsSerialLink::Stalled() {
    if (!IsOpen() || (!writing_ && queued_.isEmpty()))
        return;
    queued_.clear();
    if (writing_) {
        ::PurgeComm(port_, PURGE_TXABORT | PURGE_TXCLEAR);
        ::CancelIoEx(port_, &writeIo_);
        DWORD n = 0;
        ::GetOverlappedResult(port_, &writeIo_, &n, TRUE);
        writeDone_->setEnabled(false);
        writing_ = false;
        inFlight_.clear();
    }
    emit WriteAbandoned();
}

// The device went away (unplugged, the other end of a pseudo-terminal closed under Wine).
void WindowsSerialLink::Lost(DWORD error) {
    if (lossPending_)
        return;
    lossPending_ = true;
    lastError_ = SystemWords(error);
    tick_.stop();
    stall_.stop();
    // Closed from the event loop, not from inside the tick.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!lossPending_)
                return;
            Close();
            emit DeviceLost();
        },
        Qt::QueuedConnection);
}

void WindowsSerialLink::SetOpen(bool open) {
    if (open_ == open)
        return;
    open_ = open;
    emit OpenChanged(open);
}

} // namespace

std::unique_ptr<SerialLink> MakeSerialLink() {
    return std::make_unique<WindowsSerialLink>();
}

} // namespace vorlek
