/*
 * Checks the simulated meter against the frames the editor builds. It stores only well-formed
 * record frames, reassembles frames that arrive in pieces and lays their payloads into its memory
 * image. It also checks the acknowledgement bytes it answers with, the listing that decodes stored
 * names, the vorlek-meter command line and the AckPlanner fault schedule. Helpers turn record
 * frames and acks into plain byte vectors, so they can be joined into one stream and compared.
 * Each test builds its own Meter or AckPlanner.
 */
#include "Meter.h"
#include "RecordFrames.h"
#include "codepage.h"
#include "support/Program.h"

#include <QTest>
#include <algorithm>
#include <vector>

using namespace vorlek;
using namespace vorlek::meter;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Names go through Windows-1254 first, because that is the encoding the frames carry. The UTF-8
// literals here are only for readability.
Bytes SatFrame(int slot, const char* utf8) {
    const auto f = BuildSatFrame(slot, Utf8ToWindows1254(utf8));
    return Bytes(f->begin(), f->end());
}

Bytes TPFrame(int slot, const char* utf8, int freq, int pol, int sr) {
    const std::string name = Utf8ToWindows1254(utf8);
    const auto f = BuildTPFrame(slot, {name, freq, pol, sr});
    return Bytes(f->begin(), f->end());
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Receive returns the address of each record stored from this chunk, in arrival order. Bytes that
// do not yet complete a frame stay pending for the next call.
std::vector<std::uint16_t> Feed(Meter& m, const Bytes& b) {
    return m.Receive(b.data(), b.size());
}

// The default is the current ack command, and the older one can be asked for. An ack is 0xFA, the
// command, the address high and low bytes, then the XOR of those three bytes.
Bytes Ackd(std::uint16_t address, std::uint8_t command = kAckCommand) {
    const Ack a = BuildAck(address, command);
    return Bytes(a.begin(), a.end());
}

} // namespace

Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(std::vector<std::uint16_t>)

class TestMeter : public QObject {
    Q_OBJECT
private slots:
    void storesValidFramesOnly_data() {
        QTest::addColumn<Bytes>("input");
        QTest::addColumn<std::vector<std::uint16_t>>("stored");
        QTest::addColumn<int>("bad");
        // Satellite slot 0 is stored at 0x0800. Transponder slot 9 is stored at 0x0A90, which is
        // 0x0A00 plus 9 records of 16 bytes.
        const Bytes sat0 = SatFrame(0, "Doğu 1");
        const Bytes tp9 = TPFrame(9, "", 11000, 1, 27500);
        Bytes badCheck = sat0;
        badCheck[kFrameSize - 1] ^= 1; // the check byte
        Bytes wrongCommand = sat0;
        // 0x21 is the command byte that acks carry (see acknowledgementBytes), so a frame with it
        // is not a record frame.
        wrongCommand[1] = 0x21;
        // The check byte is still right, so only the address rules it out.
        const auto readdress = [&](std::uint16_t a) {
            Bytes f = sat0;
            // The address is big-endian in bytes 2 and 3. The check byte is recomputed over
            // everything between the first byte and itself.
            f[2] = static_cast<std::uint8_t>(a >> 8);
            f[3] = static_cast<std::uint8_t>(a);
            f.back() = CheckByte(f.data() + 1, kFrameSize - 2);
            return f;
        };
        using V = std::vector<std::uint16_t>;
        QTest::newRow("satellite") << sat0 << V{0x0800} << 0;
        QTest::newRow("two frames in one chunk") << Join({sat0, tp9}) << V{0x0800, 0x0A90} << 0;
        // Garbage ahead of a good frame counts as 2 bad frames here, and the valid frame after it
        // is still found.
        QTest::newRow("garbage before")
            << Join({Bytes{0x00, 0x13, 0xFA, 0xFA}, tp9}) << V{0x0A90} << 2;
        QTest::newRow("bad check byte, then a good frame")
            << Join({badCheck, tp9}) << V{0x0A90} << 1;
        QTest::newRow("wrong command") << Join({wrongCommand, tp9}) << V{0x0A90} << 1;
        // Valid addresses run from 0x0800 to 0x19F0 in steps of 16: (0x19F0 - 0x0800) / 16 = 287,
        // the last of 288 records. 0x07F0 lies one record below the first, 0x1A00 one record past
        // the last, and 0x0805 falls between records.
        QTest::newRow("below memory") << Join({readdress(0x07F0), tp9}) << V{0x0A90} << 1;
        QTest::newRow("last record") << readdress(0x19F0) << V{0x19F0} << 0;
        QTest::newRow("past memory") << Join({readdress(0x1A00), tp9}) << V{0x0A90} << 1;
        QTest::newRow("not a record address") << Join({readdress(0x0805), tp9}) << V{0x0A90} << 1;
    }
    void storesValidFramesOnly() {
        QFETCH(Bytes, input);
        QFETCH(std::vector<std::uint16_t>, stored);
        QFETCH(int, bad);
        Meter m;
        QCOMPARE(Feed(m, input), stored);
        QCOMPARE(m.BadFrames(), bad);
        QCOMPARE(m.RecordsStored(), int(stored.size()));
        // Every row consumes its whole input, so nothing is left pending.
        QCOMPARE(m.Pending(), std::size_t(0));
    }

    void reassemblesAFrameSplitByteByByte() {
        const Bytes tp0 = TPFrame(0, "Çay", 10700, 0, 2000);
        Meter m;
        // Every byte but the last returns no stored record, because the frame is not complete
        // until its final byte arrives.
        for (std::size_t i = 0; i + 1 < tp0.size(); ++i)
            QVERIFY(m.Receive(&tp0[i], 1).empty());
        QCOMPARE(m.Receive(&tp0.back(), 1), std::vector<std::uint16_t>{0x0A00});
        // Transponder 0 at 0x0A00 is record (0x0A00 - 0x0800) / 16 = 32, and its payload lands at
        // offset 0x200 of the memory image.
        QVERIFY(m.Holds(32));
        QCOMPARE(m.SlotsHeld(), 1);
        // The payload drops the four header bytes (start, command, address) and the trailing check
        // byte.
        const Bytes payload(tp0.begin() + 4, tp0.end() - 1);
        QVERIFY(std::equal(payload.begin(), payload.end(), m.Memory().begin() + 0x200));
        // Untouched memory stays erased.
        QCOMPARE(m.Memory()[0], kErased);
    }

    void acknowledgementBytes() {
        // 0x21 ^ 0x08 ^ 0x00 = 0x29. 0x21 ^ 0x19 ^ 0xF0 = 0xC8. 0x11 ^ 0x08 ^ 0x00 = 0x19.
        QCOMPARE(Ackd(0x0800), (Bytes{0xFA, 0x21, 0x08, 0x00, 0x29}));
        QCOMPARE(Ackd(0x19F0), (Bytes{0xFA, 0x21, 0x19, 0xF0, 0xC8}));
        QCOMPARE(Ackd(0x0800, kAckCommandOld), (Bytes{0xFA, 0x11, 0x08, 0x00, 0x19}));
    }

    void listingDecodesTheDeviceLetters() {
        Meter m;
        Feed(m, Join({SatFrame(0, "Doğu İŞÇ"), TPFrame(9, "Öz ü", 11000, 2, 27500)}));
        // Each listing line shows the slots 1-based, and a transponder line also gives its number
        // within its satellite. Names are decoded back from Windows-1254 to UTF-8.
        const auto lines = Listing(m);
        QCOMPARE(lines.size(), std::size_t(2));
        QCOMPARE(lines[0], std::string("sat  1  \"Doğu İŞÇ\""));
        QCOMPARE(lines[1], std::string("sat  2 tp 2  11000 MHz  pol 1  27500 kS/s  \"Öz ü\""));
    }

    // Help asked for is an answer; a mistake says what is wrong with which option.
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Exit status 0 means help was asked for, 2 means the arguments were wrong, and 1 means
        // the device could not be used.
        QTest::newRow("--help") << QStringList{"--help"} << 0
                                << QStringLiteral("usage: vorlek-meter") << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << QStringLiteral("usage: vorlek-meter")
                            << QString();
        QTest::newRow("not a number")
            << QStringList{"--drop-every", "abc"} << 2 << QString()
            << QStringLiteral(
                   "vorlek-meter: --drop-every: 'abc' is not a number\nusage: vorlek-meter");
        QTest::newRow("trailing letters")
            << QStringList{"--records", "12x"} << 2 << QString()
            << QStringLiteral("vorlek-meter: --records: '12x' is not a number");
        QTest::newRow("out of range")
            << QStringList{"--records", "289"} << 2 << QString()
            << QStringLiteral("vorlek-meter: --records: 289 is out of range (0 to 288)");
        QTest::newRow("negative") << QStringList{"--drop-once", "-1"} << 2 << QString()
                                  << QStringLiteral(
                                         "vorlek-meter: --drop-once: -1 is out of range");
        QTest::newRow("missing") << QStringList{"--answer-delay"} << 2 << QString()
                                 << QStringLiteral("vorlek-meter: --answer-delay needs a number");
        QTest::newRow("a device that is no serial line")
            << QStringList{"--device", "/dev/zero"} << 1 << QString()
            << QStringLiteral("vorlek-meter: /dev/zero is not a serial line; --device takes one "
                              "such as /dev/ttyUSB0\n");
        QTest::newRow("unknown") << QStringList{"--bogus"} << 2 << QString()
                                 << QStringLiteral("vorlek-meter: unknown option");
    }
    // The test runs the built binary as a separate process. Each output only needs to start with
    // the expected text, but it must be empty exactly when that text is empty.
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const ProgramRun run =
            RunProgram(QStringLiteral(VORLEK_BINARY_DIR "/bin/vorlek-meter"), args);
        QCOMPARE(run.status, status);
        QVERIFY2(QString::fromUtf8(run.out).startsWith(out), run.out.constData());
        QVERIFY2(QString::fromUtf8(run.err).startsWith(err), run.err.constData());
        QCOMPARE(run.out.isEmpty(), out.isEmpty());
        QCOMPARE(run.err.isEmpty(), err.isEmpty());
    }

    void faultsFollowTheirCounts() {
        Faults f;
        f.dropEvery = 3;
        f.repeatEvery = 2;
        // Counts run over every Plan call: every 2nd ack is sent twice and every 3rd is dropped.
        AckPlanner p(f);
        const Bytes ack = Ackd(0x0800);
        QCOMPARE(p.Plan(0x0800).size(), std::size_t(1)); // 1
        const auto repeated = p.Plan(0x0800);            // 2: twice
        QCOMPARE(repeated.size(), std::size_t(2));
        QCOMPARE(repeated[1].bytes, ack);
        // The third call is dropped, yet Sent still counts 3 plans.
        QVERIFY(p.Plan(0x0800).empty()); // 3: dropped
        QCOMPARE(p.Sent(), 3);
        QCOMPARE(p.Dropped(), 1);
    }

    void dropOnceLosesOnlyThatAcknowledgement() {
        Faults f;
        f.dropOnce = 2;
        AckPlanner p(f);
        QCOMPARE(p.Plan(0x0800).size(), std::size_t(1));
        // dropOnce = 2 loses only the second ack, whatever its address. The 300 calls after it are
        // all sent.
        QVERIFY(p.Plan(0x0810).empty());
        for (int i = 0; i < 300; ++i)
            QCOMPARE(p.Plan(0x0800).size(), std::size_t(1));
        QCOMPARE(p.Dropped(), 1);
    }

    void splitAcknowledgementPausesBetweenItsHalves() {
        Faults f;
        f.split = true;
        f.command = kAckCommandOld;
        AckPlanner p(f);
        // A split ack goes out in two writes: the first at once, the second after a pause of more
        // than 50 ms. Together they are the whole ack.
        const auto w = p.Plan(0x0A00);
        QCOMPARE(w.size(), std::size_t(2));
        QCOMPARE(w[0].pauseMs, 0);
        QVERIFY(w[1].pauseMs > 50);
        QCOMPARE(Join({w[0].bytes, w[1].bytes}), Ackd(0x0A00, kAckCommandOld));
    }

    // With noiseEvery = 1, every ack is preceded by junk bytes. The junk never contains the start
    // byte, so a receiver resyncing on the start byte cannot mistake it for a frame. 2000 rounds
    // give the randomness room to fail.
    void noiseNeverHoldsAStartByte() {
        Faults f;
        f.noiseEvery = 1;
        AckPlanner p(f);
        for (int i = 0; i < 2000; ++i) {
            const auto w = p.Plan(0x0800);
            QCOMPARE(w.size(), std::size_t(1));
            const Bytes& b = w[0].bytes;
            QVERIFY(b.size() > kAckSize);
            // The ack itself is always the last kAckSize bytes, intact.
            QCOMPARE(Bytes(b.end() - kAckSize, b.end()), Ackd(0x0800));
            QVERIFY(std::find(b.begin(), b.end() - kAckSize, kStartByte) == b.end() - kAckSize);
        }
    }
};

QTEST_APPLESS_MAIN(TestMeter)
#include "test_meter.moc"
