// The upload on its own, over a link kept in memory: what it asks the frame source for, what
// it writes, and what it tells the window, in which order.
#include "SerialLink.h"
#include "Upload.h"
#include "support/ShownErrors.h"

#include <QApplication>
#include <QTest>
#include <stdexcept>

using vorlek::SerialLink;
using vorlek::UploadAction;
using vorlek::UploadStep;
using vorlek::ui::Upload;
using vorlek::ui::UploadProblem;

namespace {

// A second implementation of the link: what is written is kept, what arrives is handed in.
class MemoryLink final : public SerialLink {
public:
    bool Connect(const QString& portName) override {
        SetPortName(portName);
        SetOpen(true);
        return true;
    }
    void Close() override { SetOpen(false); }
    bool IsOpen() const override { return open_; }
    QString LastError() const override { return {}; }
    bool Write(const QByteArray& bytes) override {
        if (!open_)
            return false;
        written << bytes;
        return true;
    }

    void Arrive(const QByteArray& bytes) { emit Received(bytes); }
    void Lose() {
        SetOpen(false);
        emit DeviceLost();
    }

    QList<QByteArray> written;

private:
    void SetOpen(bool open) {
        if (open_ == open)
            return;
        open_ = open;
        emit OpenChanged(open);
    }
    bool open_ = false;
};

QByteArray Ack(std::uint16_t code) {
    const char hi = char(code >> 8), lo = char(code & 0xFF);
    const char frame[5] = {'\xFA', '\x21', hi, lo, char(0x21 ^ hi ^ lo)};
    return QByteArray(frame, 5);
}

QString Said(UploadProblem problem) {
    switch (problem) {
    case UploadProblem::NotConnected:
        return QStringLiteral("not connected");
    case UploadProblem::NoAnswer:
        return QStringLiteral("no answer");
    case UploadProblem::ConnectionLost:
        return QStringLiteral("connection lost");
    }
    return {};
}

// An upload over a memory link whose every signal, and every question to the frame source, is
// written into one log. The source answers a satellite or transponder slot with a frame that
// carries the slot in its third byte, as the window's does from its list; other slots have no
// record. It throws for a slot named in `failFor`.
struct Run {
    MemoryLink link;
    ShownErrors errors;
    QStringList log;
    int failFor = -1000;
    Upload upload{link, [this](const UploadStep& step) { return Frame(step); }};

    Run() {
        QObject::connect(&upload, &Upload::Started, [this] { log << "started"; });
        QObject::connect(&upload, &Upload::GoingOn, [this] { log << "going on"; });
        QObject::connect(&upload, &Upload::Progress, [this](int position) {
            log << QStringLiteral("progress %1").arg(position);
        });
        QObject::connect(&upload, &Upload::Problem, [this](UploadProblem p) { log << Said(p); });
        QObject::connect(&upload, &Upload::Finished, [this] { log << "finished"; });
    }

    std::optional<vorlek::RecordFrame> Frame(const UploadStep& step) {
        const bool sat = step.action == UploadAction::SendSatellite;
        log << QStringLiteral("%1 %2").arg(sat ? "sat" : "tp").arg(step.slot);
        if (step.slot == failFor)
            throw std::runtime_error("Cannot read the record.");
        if (step.slot < 0 || step.slot >= (sat ? vorlek::kSatSlots : vorlek::kTPSlots))
            return std::nullopt;
        vorlek::RecordFrame f{};
        f[0] = vorlek::kStartByte;
        f[2] = static_cast<std::uint8_t>(step.slot);
        return f;
    }
    QList<int> WrittenSlots() const {
        QList<int> sent;
        for (const QByteArray& w : link.written)
            sent << static_cast<std::uint8_t>(w.at(2));
        return sent;
    }
};

} // namespace

class TestUpload : public QObject {
    Q_OBJECT
private slots:
    // Nothing is asked for or sent on a closed port, and the check before the first record is
    // not made for an upload that cannot start.
    void startOnAClosedPort() {
        Run run;
        bool checked = false;
        run.upload.Start([&] { checked = true; });
        QCOMPARE(run.log, QStringList({"started", "not connected"}));
        QVERIFY(!checked);
        QVERIFY(run.link.written.isEmpty());
    }

    void startChecksBeforeTheFirstRecord() {
        Run run;
        run.link.Connect("memory");
        run.log.clear();
        run.upload.Start([&] { run.log << "checked"; });
        QCOMPARE(run.log, QStringList({"started", "going on", "checked", "sat 0"}));
        QCOMPARE(run.WrittenSlots(), QList<int>{0});
        QCOMPARE(run.link.written.at(0).size(), qsizetype(vorlek::kFrameSize));

        // A check that fails sends nothing.
        run.link.written.clear();
        run.log.clear();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, run.upload.Start([] {
            throw std::runtime_error("The file is damaged.");
        }));
        QCOMPARE(run.log, QStringList({"started", "going on"}));
        QVERIFY(run.link.written.isEmpty());
    }

    // Each acknowledgement, without UPLOAD pressed, is answered: the words make way for the
    // percentage, the next record goes out, then the bar moves.
    void acknowledgementsAreAnswered_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QList<int>>("written");
        QTest::newRow("first satellite stored")
            << Ack(0x0800) << QStringList({"going on", "sat 1", "progress 0"}) << QList<int>{1};
        QTest::newRow("two in one chunk, in order")
            << Ack(0x09E0) + Ack(0x09F0)
            << QStringList({"going on", "sat 31", "progress 30", "going on", "tp 0", "progress 31"})
            << QList<int>{31, 0};
        QTest::newRow("last transponder stored")
            << Ack(0x19F0) << QStringList({"going on", "finished"}) << QList<int>{};
        QTest::newRow("outside every region") << Ack(0x1DF0) << QStringList{} << QList<int>{};
        QTest::newRow("a slot the list has no record for")
            << Ack(0x0000) << QStringList({"going on", "sat -127", "progress -128"})
            << QList<int>{};
        QTest::newRow("half a frame") << Ack(0x0800).left(3) << QStringList{} << QList<int>{};
    }
    void acknowledgementsAreAnswered() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, log);
        QFETCH(QList<int>, written);
        Run run;
        run.link.Connect("memory");
        run.log.clear();
        run.link.Arrive(bytes);
        QCOMPARE(run.log, log);
        QCOMPARE(run.WrittenSlots(), written);
        QVERIFY(run.errors.texts.isEmpty());
    }

    // A record that cannot be read is shown in the error box, once, and nothing is sent for
    // it; the acknowledgement behind it waits for the next bytes and is answered then.
    void aFailingRecordUsesUpOnlyItsAcknowledgement() {
        Run run;
        run.link.Connect("memory");
        run.failFor = 1;
        run.log.clear();
        run.link.Arrive(Ack(0x0800) + Ack(0x0810));
        QCOMPARE(run.errors.texts, QStringList{"Cannot read the record."});
        QCOMPARE(run.log, QStringList({"going on", "sat 1"}));
        QVERIFY(run.link.written.isEmpty());
        QCOMPARE(run.upload.Reader().RxCount, 5);

        run.log.clear();
        run.link.Arrive(Ack(0x0820).left(2));
        QCOMPARE(run.log, QStringList({"going on", "sat 2", "progress 1"}));
        QCOMPARE(run.WrittenSlots(), QList<int>{2});
        QCOMPARE(run.upload.Reader().RxCount, 2);
    }

    // The silence after a record is said once, and only while the record is waited for: a
    // port closed or opened anew forgets it, and so does an acknowledgement.
    void silenceIsSaidOnlyWhileARecordIsWaitedFor() {
        Run run;
        run.link.Connect("memory");
        run.upload.Start();
        run.link.Close();
        run.link.Connect("memory");
        run.log.clear();
        QTest::qWait(Upload::kNoAnswerMs + 200);
        QCOMPARE(run.log, QStringList{});

        run.upload.Start();
        run.link.Arrive(Ack(0x0800));
        run.log.clear();
        QTRY_COMPARE_WITH_TIMEOUT(run.log, QStringList{"no answer"}, Upload::kNoAnswerMs * 2);
        QTest::qWait(Upload::kNoAnswerMs + 200);
        QCOMPARE(run.log, QStringList{"no answer"});
    }

    void aLostDeviceIsSaidAndANewConnectionGoesOn() {
        Run run;
        run.link.Connect("memory");
        run.upload.Start();
        run.log.clear();
        run.link.Lose();
        QCOMPARE(run.log, QStringList{"connection lost"});
        run.upload.Start();
        QCOMPARE(run.log, QStringList({"connection lost", "started", "not connected"}));
        run.log.clear();
        run.link.Connect("memory");
        QCOMPARE(run.log, QStringList{"going on"});
        QTest::qWait(Upload::kNoAnswerMs + 200); // nothing was waited for across the loss
        QCOMPARE(run.log, QStringList{"going on"});
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestUpload test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_upload.moc"
