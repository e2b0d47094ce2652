/*
 * Tells from stamps alone whether the file may have changed: Reading keeps the clock and the stamp
 * taken before a read, and MayHaveChanged compares them with a fresh stamp.
 */
#include "FileChangeCheck.h"

namespace vorlek::store {

bool UnchangedSince(const std::optional<os::FileStamp>& read, WallClock::time_point readAt,
                    const std::optional<os::FileStamp>& now) {
    if (!read || !now || *read != *now)
        return false;
    const auto ns = [](WallClock::time_point t) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    };
    // With a read at 10.0 s, only stamps earlier than 8.0 s prove that the read saw the change.
    const std::int64_t trusted = ns(readAt - kStampResolution);
    return now->modifiedNs < trusted && now->changedNs < trusted;
}

void FileChangeCheck::Reading() {
    readAt_ = WallClock::now();
    read_ = fs_.Stamp(path_);
}

bool FileChangeCheck::MayHaveChanged() const {
    return !UnchangedSince(read_, readAt_, fs_.Stamp(path_));
}

} // namespace vorlek::store
