#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace vorlek {

// The one serial connection to the meter, as the upload needs it; each platform implements it
// (MakeSerialLink gives the running one's). Everything runs on the window's thread and nothing
// here waits: bytes that arrive are handed over at the next receive tick, and a write only
// queues its bytes. The pace is the meter's: an acknowledgement is answered at the tick after it
// arrived, and a line that takes nothing for half a second loses what was queued for it.
class SerialLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kReceiveTickMs = 50;
    static constexpr int kWriteStallMs = 500;
    // What one tick hands over at most; the rest waits in the driver for the next tick.
    static constexpr qint64 kQueueSize = 2048;

    explicit SerialLink(QObject* parent = nullptr);

    // Closes the port if open, takes the new name (COM1..COM8 or a device path) and opens it at
    // 9600 bit/s, 8 data bits, no parity, 1 stop bit, DTR on, RTS off, no flow control, for
    // this program alone; whatever waited in the driver's queues is thrown away. A failure
    // leaves the port closed, the system's reason in LastError(). Returns IsOpen().
    virtual bool Connect(const QString& portName) = 0;
    // Releases the device; what was still queued for it is not sent.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Why the port is not open, in the system's words ("No such file or directory",
    // "Permission denied"): from the last failed connect or the device going away; empty
    // while open.
    virtual QString LastError() const = 0;

    // Queues the bytes for the meter and returns at once: false, with nothing queued, on a
    // closed port. When the line then takes nothing for kWriteStallMs, everything still
    // queued, in the link and in the driver, is thrown away, so that no part of a frame
    // reaches the meter later, and WriteAbandoned follows.
    virtual bool Write(const QByteArray& bytes) = 0;

    // The name the port was last connected by; "COM7" before the first connect.
    QString PortName() const { return portName_; }
    // The device the port name stands for on this system (COM1 is /dev/ttyS0 on Linux).
    QString DevicePath() const;

signals:
    // Everything that arrived since the tick before, at most kQueueSize bytes, at one tick.
    void Received(const QByteArray& bytes);
    void OpenChanged(bool open);
    // The device went away while open (unplugged, the other end of a pseudo-terminal closed);
    // the port has been closed.
    void DeviceLost();
    // A write was given up: the line took nothing for kWriteStallMs.
    void WriteAbandoned();

protected:
    void SetPortName(const QString& name) { portName_ = name; }

private:
    QString portName_ = QStringLiteral("COM7");
};

// The serial link of the system the program runs on.
std::unique_ptr<SerialLink> MakeSerialLink();

} // namespace vorlek
