// The serial link on Qt's serial port, whose own notifications carry all the I/O: the port
// reads what arrives as it arrives and writes as the driver takes it, and the link only
// decides when the arrived bytes are handed over and when a write is given up.
#include "SerialLink.h"

#include <QSerialPort>
#include <QTimer>

namespace vorlek {
namespace {

class QtSerialLink final : public SerialLink {
public:
    QtSerialLink();
    ~QtSerialLink() override;

    bool Connect(const QString& portName) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    QString LastError() const override { return lastError_; }
    bool Write(const QByteArray& bytes) override;

private:
    bool OpenPort();
    void Tick();
    void Written();
    void Stalled();
    void OnError(QSerialPort::SerialPortError error);
    void SetOpen(bool open);
    void KeepError();

    QSerialPort port_;
    // Runs from the connect on, so that its ticks keep one rhythm: an acknowledgement that
    // arrives between two ticks is answered at the second, one tick after the frame before.
    QTimer tick_;
    // Restarted whenever the driver takes bytes; runs out only on a line that takes none.
    QTimer stall_;
    bool open_ = false;
    bool arrived_ = false;
    bool lossPending_ = false;
    QString lastError_;
};

QtSerialLink::QtSerialLink() {
    tick_.setInterval(kReceiveTickMs);
    connect(&tick_, &QTimer::timeout, this, &QtSerialLink::Tick);
    // Never early: half a second is what a line is given.
    stall_.setSingleShot(true);
    stall_.setTimerType(Qt::PreciseTimer);
    stall_.setInterval(kWriteStallMs);
    connect(&stall_, &QTimer::timeout, this, &QtSerialLink::Stalled);
    connect(&port_, &QSerialPort::readyRead, this, [this] { arrived_ = true; });
    connect(&port_, &QSerialPort::bytesWritten, this, &QtSerialLink::Written);
    connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialLink::OnError);
}

// Quietly: the owner is going, and nobody is to be told of it.
QtSerialLink::~QtSerialLink() {
    disconnect(&port_, nullptr, this, nullptr);
    tick_.stop();
    stall_.stop();
    port_.close();
}

bool QtSerialLink::Connect(const QString& portName) {
    Close();
    SetPortName(portName);
    if (OpenPort()) {
        lastError_.clear();
        tick_.start();
        SetOpen(true);
    }
    return IsOpen();
}

void QtSerialLink::Close() {
    lossPending_ = false;
    arrived_ = false;
    tick_.stop();
    stall_.stop();
    if (port_.isOpen())
        port_.close();
    port_.clearError();
    SetOpen(false);
}

void QtSerialLink::KeepError() {
    lastError_ = port_.errorString();
    port_.clearError();
}

bool QtSerialLink::OpenPort() {
    port_.setPortName(DevicePath());
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.setReadBufferSize(kQueueSize);
    if (!port_.open(QIODevice::ReadWrite)) {
        KeepError();
        return false;
    }
    // A pseudo-terminal has no modem-control lines; only there may DTR and
    // RTS be missing.
    const auto lineSet = [this](bool ok) {
        if (ok || port_.error() == QSerialPort::UnsupportedOperationError) {
            port_.clearError();
            return true;
        }
        return false;
    };
    if (!lineSet(port_.setDataTerminalReady(true)) || !lineSet(port_.setRequestToSend(false)) ||
        !port_.clear(QSerialPort::AllDirections)) {
        KeepError();
        port_.close();
        return false;
    }
    return true;
}

// The port has read what arrived already; the meter hears the answer at the tick's pace, not
// at the pace of the bytes.
void QtSerialLink::Tick() {
    if (!arrived_ || !port_.isOpen())
        return;
    const QByteArray data = port_.read(kQueueSize);
    arrived_ = port_.bytesAvailable() > 0;
    if (!data.isEmpty())
        emit Received(data);
}

bool QtSerialLink::Write(const QByteArray& bytes) {
    if (!open_)
        return false;
    if (bytes.isEmpty())
        return true;
    const bool lineFree = port_.bytesToWrite() == 0;
    if (port_.write(bytes) != bytes.size()) {
        port_.clearError();
        return false;
    }
    // Handed to the driver now, by the handler that answers the meter: left to the port's
    // notification it would wait behind the window's repaint, and the answer could miss the
    // meter's next tick. A wait of zero never blocks; what a full line does not take now
    // goes with the notification.
    if (lineFree && !port_.waitForBytesWritten(0))
        port_.clearError();
    if (port_.bytesToWrite() > 0 && !stall_.isActive())
        stall_.start();
    return true;
}

void QtSerialLink::Written() {
    if (port_.bytesToWrite() > 0)
        stall_.start();
    else
        stall_.stop();
}

// Thrown away in the port's buffer and in the driver's queue alike: a frame cut short and sent
// on later would run into the next one, and the meter would store a record made of both.
void QtSerialLink::Stalled() {
    if (!port_.isOpen() || port_.bytesToWrite() == 0)
        return;
    if (!port_.clear(QSerialPort::Output))
        port_.clearError();
    emit WriteAbandoned();
}

void QtSerialLink::OnError(QSerialPort::SerialPortError error) {
    // A read that fails on a readable device means it is gone; left open,
    // the port would report the same failure over and over.
    if (!open_ || lossPending_ ||
        (error != QSerialPort::ResourceError && error != QSerialPort::ReadError))
        return;
    lossPending_ = true;
    lastError_ = port_.errorString();
    tick_.stop();
    stall_.stop();
    // Closed from the event loop, not from inside the port's own notification.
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

void QtSerialLink::SetOpen(bool open) {
    if (open_ == open)
        return;
    open_ = open;
    emit OpenChanged(open);
}

} // namespace

std::unique_ptr<SerialLink> MakeSerialLink() {
    return std::make_unique<QtSerialLink>();
}

} // namespace vorlek
