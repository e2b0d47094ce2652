#pragma once

#include "RecordFrames.h"
#include "RequestReader.h"
#include "UploadSequencer.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

namespace vorlek {
class SerialLink;
}

namespace vorlek::ui {

// What keeps an upload from going on, for the window to say in its own words.
enum class UploadProblem {
    NotConnected,   // UPLOAD with no port open: nothing was sent
    NoAnswer,       // a record went out and the meter has not acknowledged it
    ConnectionLost, // the device went away under the link
};

// The upload of the channel list to the meter, which drives it: UPLOAD sends the first
// satellite, and every acknowledgement the link brings in is answered with the record after
// it, whenever it comes - the meter alone can drive a whole upload, and a repeated one is
// answered again. The upload keeps no position of its own; the acknowledgements carry it.
// It shows nothing itself: its signals tell the window what to show. Where the records come
// from is the frame source's business.
class Upload : public QObject {
    Q_OBJECT
public:
    // The record a step asks for: a satellite or a transponder slot. Empty where the list has
    // no record for the slot; nothing is sent then. What it throws reaches the error box, and
    // nothing is sent.
    using FrameSource = std::function<std::optional<RecordFrame>(const UploadStep& step)>;

    // How long after a record went out without an acknowledgement the upload says so. It only
    // says so: nothing is sent again by itself.
    static constexpr int kNoAnswerMs = 2000;

    // Listens to `link` from now on, which must outlive it.
    Upload(SerialLink& link, FrameSource frames, QObject* parent = nullptr);

    // Starts over from the first satellite. `beforeFirstRecord` runs once the link is found
    // open, before the first record is asked for. Throws what it or the frame source raises.
    void Start(const std::function<void()>& beforeFirstRecord = {});

    // Bytes the meter sent: each acknowledgement found in them is answered before the next
    // is looked at. Throws what the frame source raises; the acknowledgement it was answering
    // is used up, and the bytes behind it wait for the next call.
    void Receive(const QByteArray& bytes);

    // The acknowledgements' bytes not yet used: kept across uploads and connections.
    const RequestReader& Reader() const { return reader_; }

signals:
    // A new upload: whatever the one before ended with (FINISH) is over.
    void Started();
    // The upload goes on - started, answered, or connected anew: a problem said before is
    // over, and the percentage stands for itself again.
    void GoingOn();
    // The meter acknowledged the record at this overall position (satellite s at s,
    // transponder t at 32 + t); positions outside the bar's range come too, unclamped.
    void Progress(int position);
    void Problem(vorlek::ui::UploadProblem problem);
    // The meter acknowledged the last transponder.
    void Finished();

private:
    void Dispatch(std::uint16_t code);
    void Send(const UploadStep& step);
    void Say(UploadProblem problem);

    SerialLink& link_;
    FrameSource frames_;
    RequestReader reader_;
    QTimer noAnswer_;
};

} // namespace vorlek::ui
