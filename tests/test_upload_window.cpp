/*
 * Drives the main window end to end over a pseudo-terminal or a meter run by MeterRun. It covers
 * whole uploads checked against the expected meter memory, a missing database, a failed connect, a
 * stalled line, a silent meter and releasing the port on close. Each test builds its own window
 * over a channel file in a temporary directory and connects it to a port path with the shared
 * Connect helper. It then clicks UPLOAD or writes acknowledgements into the master end by hand.
 * ShownErrors collects what would go to the error box, so most tests end by checking it stays
 * empty.
 */
#include "Application.h"
#include "ErrorBox.h"
#include "MainWindow.h"
#include "Meter.h"
#include "PtyPair.h"
#include "support/ChannelFiles.h"
#include "support/MeterRun.h"
#include "support/ShownErrors.h"
#include "support/WindowTests.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Caption colour of the connect button while the port is open; the failed-connect test instead
// compares with the palette's own colour taken before connecting.
const QColor kLime(0, 255, 0);

} // namespace

class TestUploadWindow : public QObject {
    Q_OBJECT
private slots:
    // Both rows run the same upload: one over a freshly made default file, one over a shared
    // fixture whose rows were moved by their writer, and each must give the meter the image
    // expected from that file.
    void wholeUpload_data() {
        QTest::addColumn<QString>("source"); // empty: the default list, as vorlek-db makes it
        QTest::newRow("default list") << QString();
        QTest::newRow("rows moved by their writer") << testing::Fixture("access/channels-b.mdb");
    }
    void wholeUpload() {
        QFETCH(QString, source);
        QTemporaryDir dir;
        QString db;
        // An empty source means the default list is created here; a fixture absent from the
        // checkout skips the row rather than failing it.
        if (source.isEmpty()) {
            db = testing::CreateChannelFile(dir.path());
        } else {
            if (!QFile::exists(source))
                QSKIP("the shared fixtures are not here");
            db = testing::CopyChannelFile(source, dir.path());
        }
        MeterRun meter;
        // The meter keeps its memory in memory.bin inside dir; what Stop returns at the end is
        // compared with the image expected from db.
        QVERIFY(meter.Start(dir.filePath("memory.bin")));

        ShownErrors errors;
        MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
        form.show();
        Connect(form, meter.path);
        QVERIFY(form.SerialLink().IsOpen());
        // Lime is how the caption shows an open port; the failed-connect test checks it falls back
        // to the normal colour.
        QCOMPARE(form.ConnectButton()->palette().color(QPalette::ButtonText), kLime);

        // One click starts the exchange; after that the meter's acknowledgements pull each further
        // record, so the test only waits, up to a minute, for the finish blink timer to start.
        QTest::mouseClick(form.UploadButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form.FinishBlink()->isActive(), 60000);
        // The bar ends at 286, and its text must then read 100 %.
        QCOMPARE(form.ProgressBar()->value(), 286);
        QCOMPARE(form.ProgressBar()->text(), QStringLiteral("100 %"));
        QVERIFY(form.FinishLabel()->isVisible());
        // The label must first disappear and then reappear, each within a second, which fails if
        // the timer only hides or only shows it.
        QTRY_VERIFY_WITH_TIMEOUT(!form.FinishLabel()->isVisible(), 1000); // blinking
        QTRY_VERIFY_WITH_TIMEOUT(form.FinishLabel()->isVisible(), 1000);

        // A second UPLOAD click hides the label and stops the blink at once, before anything new
        // is acknowledged.
        QTest::mouseClick(form.UploadButton(), Qt::LeftButton);
        QVERIFY(!form.FinishLabel()->isVisible());
        QVERIFY(!form.FinishBlink()->isActive());
        form.close();
        QVERIFY(errors.texts.isEmpty());
        // Stop hands back the meter's memory, which must match the expected image byte for byte
        // for both rows.
        QCOMPARE(meter.Stop(), testing::ExpectedMeterImage(db));
    }

    // The meter alone drives the exchange: an acknowledgement of the address
    // below the first record starts it, and UPLOAD is never pressed.
    void meterDrivesAWholeUpload() {
        QTemporaryDir dir;
        const QString db = testing::CreateChannelFile(dir.path());
        PtyPair pty;
        QVERIFY(pty.Ok());
        MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
        Connect(form, pty.path);
        QVERIFY(form.SerialLink().IsOpen());

        vorlek::meter::Meter meter;
        // Writes the meter's acknowledgement for an address into the master end, where the window
        // reads it as if from the device; a short write fails the test.
        const auto ack = [&](std::uint16_t address) {
            const auto a = vorlek::meter::BuildAck(address);
            QCOMPARE(::write(pty.master, a.data(), a.size()), static_cast<ssize_t>(a.size()));
        };
        ack(0x07F0);
        QElapsedTimer clock;
        clock.start();
        // The loop plays the meter: every few milliseconds it reads what the window wrote, lets
        // Meter parse it, and acknowledges each address Meter returns, until the finish blink
        // starts or a minute passes.
        while (!form.FinishBlink()->isActive() && clock.elapsed() < 60000) {
            QTest::qWait(5);
            const QByteArray in = pty.ReadAll();
            for (std::uint16_t address :
                 meter.Receive(reinterpret_cast<const std::uint8_t*>(in.constData()),
                               static_cast<std::size_t>(in.size())))
                ack(address);
        }
        QVERIFY(form.FinishBlink()->isActive());
        // The meter must hold all 288 slots and have stored exactly as many records.
        QCOMPARE(meter.SlotsHeld(), 288);
        QCOMPARE(meter.RecordsStored(), 288);
        const auto& memory = meter.Memory();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(memory.data()),
                            static_cast<qsizetype>(memory.size())),
                 testing::ExpectedMeterImage(db));
    }

    // With no channel file the window still opens and reports the missing database once; UPLOAD
    // then fails on the closed dataset with a box and writes nothing to the port.
    void startWithoutTheDatabase() {
        QTemporaryDir dir;
        ShownErrors errors;
        MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(errors.texts,
                 QStringList{testing::MissingDatabaseText(dir.filePath("VorlekII.mdb"))});

        PtyPair pty;
        QVERIFY(pty.Ok());
        Connect(form, pty.path);
        QVERIFY(form.SerialLink().IsOpen());

        errors.texts.clear();
        QTest::mouseClick(form.UploadButton(), Qt::LeftButton);
        QCOMPARE(errors.texts, QStringList{"Cannot perform this operation on a closed dataset."});
        // A short wait gives any stray write time to reach the master end before it is read as
        // empty.
        QTest::qWait(100);
        QCOMPARE(pty.ReadAll(), QByteArray());
    }

    void aFailedConnectShowsTheCaptionAsNotConnected() {
        QTemporaryDir dir;
        testing::CreateChannelFile(dir.path());
        PtyPair pty;
        MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
        // The colour before any connection is what the caption must return to after the failed
        // attempt.
        const QColor normal = form.ConnectButton()->palette().color(QPalette::ButtonText);
        Connect(form, pty.path);
        QCOMPARE(form.ConnectButton()->palette().color(QPalette::ButtonText), kLime);
        QCOMPARE(form.ConnectButton()->toolTip(), "Connected to " + pty.path);
        // No box: the caption and the tooltip say it, the tooltip in the system's words.
        ShownErrors errors;
        // errors is made only after the successful connect, so only boxes raised by this failed
        // attempt would be counted.
        Connect(form, "/dev/does-not-exist");
        QVERIFY(!form.SerialLink().IsOpen());
        QCOMPARE(form.ConnectButton()->palette().color(QPalette::ButtonText), normal);
        QCOMPARE(form.ConnectButton()->toolTip(),
                 QStringLiteral("Not connected: No such file or directory"));
        QVERIFY(errors.texts.isEmpty());
    }

    // A frame the stalled line does not take is given up whole, with what the
    // driver still holds: no part of it reaches the meter later. No box, and
    // the window is not held up meanwhile: it answers the meter as always.
    void aStalledFrameIsThrownAway() {
        QTemporaryDir dir;
        testing::CreateChannelFile(dir.path());
        PtyPair pty;
        QVERIFY(pty.Ok());
        ShownErrors errors;
        MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
        Connect(form, pty.path);
        QSignalSpy abandoned(&form.SerialLink(), &vorlek::SerialLink::WriteAbandoned);
        // Nobody reads the meter's end: the line fills and stays full.
        const QByteArray waiting(4 << 20, 0x55);
        // Four MiB of 0x55 bytes fill the pty while nobody reads the master; the filler must
        // differ from kStartByte, or the check below could not tell a frame's remains from it.
        QVERIFY(form.SerialLink().Write(waiting));
        QTest::mouseClick(form.UploadButton(), Qt::LeftButton);
        // UPLOAD queues its frame behind the filler without anything being given up yet.
        QCOMPARE(abandoned.count(), 0);
        const auto ack = vorlek::meter::BuildAck(0x0810); // satellite 2 stored: 3 goes out
        QCOMPARE(::write(pty.master, ack.data(), ack.size()), ssize_t(ack.size()));
        // The bar moves to 1 even though the frames are stuck, showing the window still answers
        // acknowledgements while its writes wait.
        QTRY_COMPARE_WITH_TIMEOUT(form.ProgressBar()->value(), 1, 5000);
        QCOMPARE(abandoned.count(), 0);

        // Within five seconds the link gives the stalled write up and reports it once through
        // WriteAbandoned.
        QVERIFY(abandoned.wait(5000));
        // Draining the master now yields less than the filler and no start byte: the queued frames
        // and what the driver held were dropped together, not delivered late.
        const QByteArray received = pty.ReadUntilQuiet();
        QVERIFY(received.size() < waiting.size());
        QVERIFY(!received.contains(char(vorlek::kStartByte)));
        QCOMPARE(abandoned.count(), 1);
        QVERIFY(errors.texts.isEmpty());
    }

    // UPLOAD with no port open sends nothing and says so in the bar; a
    // connection puts the percentage back.
    void uploadWithoutAConnection() {
        QTemporaryDir dir;
        testing::CreateChannelFile(dir.path());
        ShownErrors errors;
        MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
        form.show();
        // The bar is set to 144 first so the test can see the value survives the Not connected
        // text.
        form.SetProgress(144);
        QTest::mouseClick(form.UploadButton(), Qt::LeftButton);
        QCOMPARE(form.ProgressBar()->text(), QStringLiteral("Not connected"));
        QCOMPARE(form.ProgressBar()->value(), 144);
        QVERIFY(errors.texts.isEmpty());

        PtyPair pty;
        QVERIFY(pty.Ok());
        Connect(form, pty.path);
        // Once connected the same 144 reads as 50 %, and nothing was queued to go out.
        QCOMPARE(form.ProgressBar()->text(), QStringLiteral("50 %"));
        QCOMPARE(pty.ReadAll(), QByteArray());
    }

    // A meter that never answers: after about two seconds the bar says so,
    // and nothing is sent again by itself. The next acknowledgement puts the
    // percentage back and is answered as always.
    void aMeterThatNeverAnswers() {
        QTemporaryDir dir;
        testing::CreateChannelFile(dir.path());
        PtyPair pty;
        QVERIFY(pty.Ok());
        ShownErrors errors;
        MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
        form.show();
        Connect(form, pty.path);
        QTest::mouseClick(form.UploadButton(), Qt::LeftButton);
        QElapsedTimer clock;
        clock.start();
        QByteArray sent;
        // sent accumulates because the first frame may arrive in pieces; it must be whole within a
        // second of the click.
        QTRY_COMPARE_WITH_TIMEOUT((sent += pty.ReadAll()).size(), qsizetype(vorlek::kFrameSize),
                                  1000);
        // Waits until three quarters of kNoAnswerMs after the click; the bar must still read 0 %
        // then, so the timeout has not fired early.
        QTest::qWait(vorlek::ui::Upload::kNoAnswerMs * 3 / 4 - static_cast<int>(clock.elapsed()));
        QCOMPARE(form.ProgressBar()->text(), QStringLiteral("0 %"));
        QTRY_COMPARE_WITH_TIMEOUT(form.ProgressBar()->text(),
                                  QStringLiteral("No answer from the meter"),
                                  vorlek::ui::Upload::kNoAnswerMs);
        // A further full timeout passes with nothing read, so the silence is reported once and the
        // frame is not sent again.
        QTest::qWait(vorlek::ui::Upload::kNoAnswerMs);
        QCOMPARE(pty.ReadAll(), QByteArray()); // no resending

        // This acknowledgement brings the percentage back and sends the next record, after which
        // the silence is reported again.
        const auto ack = vorlek::meter::BuildAck(0x0800);
        QCOMPARE(::write(pty.master, ack.data(), ack.size()), ssize_t(ack.size()));
        QTRY_COMPARE(form.ProgressBar()->text(), QStringLiteral("0 %"));
        sent.clear();
        QTRY_COMPARE((sent += pty.ReadAll()).size(), qsizetype(vorlek::kFrameSize)); // satellite 2
        QTRY_COMPARE_WITH_TIMEOUT(form.ProgressBar()->text(),
                                  QStringLiteral("No answer from the meter"),
                                  vorlek::ui::Upload::kNoAnswerMs * 2);
        QVERIFY(errors.texts.isEmpty());
    }

    // Closing the window must close its serial link, so a second link from MakeSerialLink can open
    // the same pty path while the form still exists.
    void closingTheWindowReleasesThePort() {
        QTemporaryDir dir;
        testing::CreateChannelFile(dir.path());
        PtyPair pty;
        {
            MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
            form.show();
            Connect(form, pty.path);
            QVERIFY(form.SerialLink().IsOpen());
            form.close();
            QVERIFY(!form.SerialLink().IsOpen());
            const auto other = vorlek::MakeSerialLink();
            QVERIFY(other->Connect(pty.path));
        }
    }
};

// The program's own application object and ExecWindowTests run the tests instead of QTest's stock
// main.
int main(int argc, char** argv) {
    VorlekApplication app(argc, argv);
    TestUploadWindow test;
    return ExecWindowTests(test, argc, argv);
}
#include "test_upload_window.moc"
