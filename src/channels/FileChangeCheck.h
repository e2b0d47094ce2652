#pragma once

#include "os/File.h"

#include <chrono>
#include <optional>
#include <string>

// Whether the database file may have changed since it was last read, told from its stamp
// without reading it, so that it can be asked before every upload.
namespace vorlek::store {

using WallClock = std::chrono::system_clock;

// A change within this long of a reading may share its time stamp with a change made just
// after the reading (a coarse clock, a FAT disk's two seconds): such a stamp proves nothing.
inline constexpr std::chrono::seconds kStampResolution{2};

// Whether the file is still as it was read at `readAt`, when its stamp then was `read` and is
// `now`. Missing stamps, and one too close to the reading to tell, count as a change.
bool UnchangedSince(const std::optional<os::FileStamp>& read, WallClock::time_point readAt,
                    const std::optional<os::FileStamp>& now);

class FileChangeCheck {
public:
    FileChangeCheck(os::FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

    // Called just before the file is read: a change after this one is found by the next check.
    void Reading();
    // The next check says the file changed (a reading failed, or none was made).
    void Forget() { read_.reset(); }
    bool MayHaveChanged() const;

private:
    os::FileSystem& fs_;
    std::string path_;
    std::optional<os::FileStamp> read_;
    WallClock::time_point readAt_;
};

} // namespace vorlek::store
