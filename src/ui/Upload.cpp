#include "Upload.h"

#include "ErrorBox.h"
#include "SerialLink.h"

namespace vorlek::ui {

Upload::Upload(SerialLink& link, FrameSource frames, QObject* parent)
    : QObject(parent), link_(link), frames_(std::move(frames)) {
    noAnswer_.setSingleShot(true);
    noAnswer_.setInterval(kNoAnswerMs);
    // Each entry from Qt's dispatch shows its own errors: none may unwind through Qt.
    connect(&noAnswer_, &QTimer::timeout, this,
            [this] { RunShowingErrors([this] { Say(UploadProblem::NoAnswer); }); });
    connect(&link_, &SerialLink::Received, this,
            [this](const QByteArray& bytes) { RunShowingErrors([&] { Receive(bytes); }); });
    // A record sent before the port closed or opened anew is no longer waited for.
    connect(&link_, &SerialLink::OpenChanged, this, [this](bool open) {
        RunShowingErrors([&] {
            noAnswer_.stop();
            if (open)
                emit GoingOn();
        });
    });
    connect(&link_, &SerialLink::DeviceLost, this,
            [this] { RunShowingErrors([this] { Say(UploadProblem::ConnectionLost); }); });
}

void Upload::Start(const std::function<void()>& beforeFirstRecord) {
    emit Started();
    // A closed port would take the records without a word.
    if (!link_.IsOpen()) {
        Say(UploadProblem::NotConnected);
        return;
    }
    emit GoingOn();
    if (beforeFirstRecord)
        beforeFirstRecord();
    Send({UploadAction::SendSatellite, 0, 0});
}

void Upload::Receive(const QByteArray& bytes) {
    reader_.Receive(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                    static_cast<std::size_t>(bytes.size()),
                    [this](std::uint16_t code) { Dispatch(code); });
}

void Upload::Dispatch(std::uint16_t code) {
    const UploadStep step = DispatchCode(code);
    if (step.action == UploadAction::Ignore)
        return;
    noAnswer_.stop();
    emit GoingOn();
    if (step.action == UploadAction::Finish) {
        emit Finished();
        return;
    }
    Send(step);
    emit Progress(step.progress);
}

void Upload::Send(const UploadStep& step) {
    const std::optional<RecordFrame> frame = frames_(step);
    if (!frame)
        return;
    if (link_.Write(QByteArray(reinterpret_cast<const char*>(frame->data()),
                               static_cast<qsizetype>(frame->size()))))
        noAnswer_.start();
}

// Said where the user watches the upload, never in a box: an upload is not a thing to
// interrupt, and the next acknowledgement puts the percentage back.
void Upload::Say(UploadProblem problem) {
    noAnswer_.stop();
    emit Problem(problem);
}

} // namespace vorlek::ui
