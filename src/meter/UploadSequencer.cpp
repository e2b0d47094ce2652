/*
 * Turns each acknowledged address into the next record to send, and formats the upload's progress.
 */
#include "UploadSequencer.h"

#include "RecordFrames.h"

#include <algorithm>

namespace vorlek {

UploadStep DispatchCode(std::uint16_t code) {
    const int c = code;
    if (c < kFirstTPAck) {
        const int k = (c - kSatBase) / kSlotStride; // truncates toward zero, as the meter expects
        return {UploadAction::SendSatellite, k + 1, k};
    }
    if (c < kFinishAck) {
        const int k = (c - kTPBase) / kSlotStride;
        // The last satellite's ack 0x09F0 gives k = -1: transponder slot 0, progress 31.
        return {UploadAction::SendTransponder, k + 1, k + kSatSlots};
    }
    if (c < kIgnoredFromAck)
        return {UploadAction::Finish, 0, 0};
    return {};
}

int ClampProgress(int position) {
    return std::clamp(position, 0, kProgressMax);
}

std::string ProgressText(int position) {
    const int p = ClampProgress(position);
    // Rounds half up: position 143 gives 28887 / 574 = 50.
    const int percent = std::min(100, (p * 200 + kProgressMax) / (2 * kProgressMax));
    return std::to_string(percent) + " %";
}

} // namespace vorlek
