#include "PtyPair.h"
#include "SerialLink.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <termios.h>

using namespace vorlek;

namespace {

// Leaves the far side of the terminal in settings the meter must not see, so
// reading them back shows what the link itself applied.
void Scramble(int master) {
    termios t{};
    tcgetattr(master, &t);
    cfsetispeed(&t, B2400);
    cfsetospeed(&t, B2400);
    t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
    t.c_iflag |= IXON | IXOFF;
    tcsetattr(master, TCSANOW, &t);
}

bool WriteAll(int fd, const QByteArray& bytes) {
    return ::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size();
}

// A frame as the upload writes it: its start byte marks it on the line.
const QByteArray kFrame = QByteArray::fromHex("FA2008004E45535300000000000000000000000023");

} // namespace

class TestSerialLink : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheMeterLineSettings() {
        PtyPair pty;
        QVERIFY(pty.Ok());
        Scramble(pty.master);
        const auto link = MakeSerialLink();
        QCOMPARE(link->PortName(), QStringLiteral("COM7"));
        QSignalSpy opened(link.get(), &SerialLink::OpenChanged);
        QVERIFY(link->Connect(pty.path));
        QVERIFY(link->IsOpen());
        QCOMPARE(link->PortName(), pty.path);
        QCOMPARE(link->DevicePath(), pty.path);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toBool(), true);

        // A master reads back the slave's settings.
        termios t{};
        QCOMPARE(tcgetattr(pty.master, &t), 0);
        QCOMPARE(cfgetospeed(&t), speed_t(B9600));
        QCOMPARE(cfgetispeed(&t), speed_t(B9600));
        QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(t.c_cflag & PARENB, tcflag_t(0));
        QCOMPARE(t.c_cflag & CSTOPB, tcflag_t(0));
        QCOMPARE(t.c_cflag & CRTSCTS, tcflag_t(0));
        QCOMPARE(t.c_iflag & (IXON | IXOFF), tcflag_t(0));
        QCOMPARE(t.c_lflag & (ICANON | ECHO), tcflag_t(0));
    }

    void deliversWaitingBytesAtTheTickInOneSignal() {
        PtyPair pty;
        QVERIFY(pty.Ok());
        const auto link = MakeSerialLink();
        QVERIFY(link->Connect(pty.path));
        QSignalSpy received(link.get(), &SerialLink::Received);
        const QByteArray frames = QByteArray::fromHex("FA21080029FA21081039FA2108");
        QVERIFY(WriteAll(pty.master, frames.left(3)));
        QVERIFY(WriteAll(pty.master, frames.mid(3, 7)));
        QVERIFY(WriteAll(pty.master, frames.mid(10)));
        QThread::msleep(20); // no event handled while the bytes come in
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 2000);
        QTest::qWait(3 * SerialLink::kReceiveTickMs); // and nothing more follows
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), frames);
    }

    // More than one tick hands over waits for the next, in order.
    void aFloodIsHandedOverAQueueAtATick() {
        PtyPair pty;
        QVERIFY(pty.Ok());
        const auto link = MakeSerialLink();
        QVERIFY(link->Connect(pty.path));
        QByteArray flood;
        for (int i = 0; i < 3000; ++i)
            flood += char(i % 251);
        QByteArray all;
        int chunks = 0;
        qsizetype largest = 0;
        connect(link.get(), &SerialLink::Received, this, [&](const QByteArray& bytes) {
            all += bytes;
            ++chunks;
            largest = std::max(largest, bytes.size());
        });
        QVERIFY(WriteAll(pty.master, flood));
        QTRY_COMPARE_WITH_TIMEOUT(all.size(), flood.size(), 2000);
        QCOMPARE(all, flood);
        QVERIFY(chunks >= 2);
        QCOMPARE(largest, SerialLink::kQueueSize);
    }

    void discardsWhatWaitedBeforeTheOpen() {
        PtyPair pty;
        QVERIFY(pty.Ok());
        QVERIFY(WriteAll(pty.master, QByteArray::fromHex("FA21080029")));
        const auto link = MakeSerialLink();
        QSignalSpy received(link.get(), &SerialLink::Received);
        QVERIFY(link->Connect(pty.path));
        QTest::qWait(4 * SerialLink::kReceiveTickMs);
        QCOMPARE(received.count(), 0);
    }

    void connectTwiceReopensAndStillDelivers() {
        PtyPair pty;
        QVERIFY(pty.Ok());
        const auto link = MakeSerialLink();
        QVERIFY(link->Connect(pty.path));
        QVERIFY(link->Connect(pty.path));
        QVERIFY(link->IsOpen());
        QSignalSpy received(link.get(), &SerialLink::Received);
        QVERIFY(WriteAll(pty.master, "ab"));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 2000);
    }

    void portInUseOrMissingStaysClosed() {
        PtyPair pty;
        QVERIFY(pty.Ok());
        const auto first = MakeSerialLink();
        QVERIFY(first->Connect(pty.path));
        const auto second = MakeSerialLink();
        QSignalSpy opened(second.get(), &SerialLink::OpenChanged);
        QVERIFY(!second->Connect(pty.path));
        QVERIFY(!second->IsOpen());
        QVERIFY(!second->LastError().isEmpty());
        QCOMPARE(opened.count(), 0);

        // A failed later attempt closes the port that was open.
        QSignalSpy firstChanged(first.get(), &SerialLink::OpenChanged);
        QVERIFY(!first->Connect(QStringLiteral("/dev/vorlek-no-such-port")));
        QVERIFY(!first->IsOpen());
        QCOMPARE(first->LastError(), QStringLiteral("No such file or directory"));
        QCOMPARE(firstChanged.count(), 1);
        QCOMPARE(firstChanged.at(0).at(0).toBool(), false);

        // Once the owner is gone the device is free again.
        {
            const auto owner = MakeSerialLink();
            QVERIFY(owner->Connect(pty.path));
        }
        QVERIFY(second->Connect(pty.path));
        QVERIFY(second->LastError().isEmpty());
    }

    void writeOnAClosedPortQueuesNothing() {
        PtyPair pty;
        QVERIFY(pty.Ok());
        const auto link = MakeSerialLink();
        QVERIFY(!link->Write(kFrame));
        QVERIFY(link->Connect(pty.path));
        QVERIFY(link->Write(kFrame));
        QByteArray seen;
        QTRY_COMPARE_WITH_TIMEOUT((seen += pty.ReadAll()).size(), kFrame.size(), 2000);
        QCOMPARE(seen, kFrame);
        link->Close();
        QVERIFY(!link->Write(kFrame));
        QTest::qWait(20);
        QCOMPARE(pty.ReadAll(), QByteArray());
    }

    // Nobody reads the far end, so the terminal's buffers fill and stay full. The write
    // returns at once and the link goes on delivering what arrives; half a second after the
    // line last took a byte, everything still queued is thrown away - the frame behind the
    // filler never reaches the far end, not even in part - and the line works again.
    void aStalledWriteIsAbandonedWhole() {
        PtyPair pty;
        QVERIFY(pty.Ok());
        const auto link = MakeSerialLink();
        QVERIFY(link->Connect(pty.path));
        QSignalSpy abandoned(link.get(), &SerialLink::WriteAbandoned);
        QSignalSpy received(link.get(), &SerialLink::Received);
        const QByteArray filler(4 << 20, 0x55);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(link->Write(filler));
        QVERIFY(link->Write(kFrame));
        QCOMPARE(abandoned.count(), 0);

        QVERIFY(WriteAll(pty.master, "ack"));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
        QCOMPARE(abandoned.count(), 0);
        QVERIFY(abandoned.wait(5000));
        QVERIFY2(clock.elapsed() >= SerialLink::kWriteStallMs,
                 qPrintable(QString::number(clock.elapsed())));
        const QByteArray seen = pty.ReadUntilQuiet();
        QVERIFY(seen.size() < filler.size());
        QVERIFY(!seen.contains(char(0xFA)));
        QCOMPARE(abandoned.count(), 1);

        QVERIFY(link->Write(kFrame));
        QByteArray after;
        QTRY_COMPARE_WITH_TIMEOUT((after += pty.ReadAll()).size(), kFrame.size(), 2000);
        QCOMPARE(after, kFrame);
        QTest::qWait(SerialLink::kWriteStallMs + 100);
        QCOMPARE(abandoned.count(), 1);
    }

    // A line that keeps taking bytes, however slowly, is never given up: the half second runs
    // from the last byte taken, not from the write.
    void aSlowLineIsNotAStalledOne() {
        PtyPair pty;
        QVERIFY(pty.Ok());
        const auto link = MakeSerialLink();
        QVERIFY(link->Connect(pty.path));
        QSignalSpy abandoned(link.get(), &SerialLink::WriteAbandoned);
        QByteArray bytes(512 << 10, 0x55);
        bytes += kFrame;
        QVERIFY(link->Write(bytes));
        QByteArray seen;
        QElapsedTimer clock;
        clock.start();
        while (seen.size() < bytes.size() && clock.elapsed() < 30000) {
            QTest::qWait(20);
            char chunk[4096];
            const ssize_t n = ::read(pty.master, chunk, sizeof chunk);
            if (n > 0)
                seen.append(chunk, qsizetype(n));
        }
        QVERIFY2(clock.elapsed() > 2 * SerialLink::kWriteStallMs,
                 "the far end read too fast to show a slow line");
        QCOMPARE(abandoned.count(), 0);
        QCOMPARE(seen, bytes);
    }

    void vanishedDeviceClosesThePort() {
        PtyPair pty;
        QVERIFY(pty.Ok());
        const auto link = MakeSerialLink();
        QVERIFY(link->Connect(pty.path));
        QSignalSpy lost(link.get(), &SerialLink::DeviceLost);
        QSignalSpy changed(link.get(), &SerialLink::OpenChanged);
        pty.CloseMaster();
        QTRY_VERIFY_WITH_TIMEOUT(!link->IsOpen(), 2000);
        QCOMPARE(lost.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), false);
        QVERIFY(!link->LastError().isEmpty());
        QVERIFY(!link->Write(kFrame));
    }
};

QTEST_GUILESS_MAIN(TestSerialLink)
#include "test_serial_link.moc"
