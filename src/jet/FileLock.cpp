#include "FileLock.h"

#include "Journal.h"
#include "Messages.h"

namespace vorlek::jet {

namespace {

void Take(PageFile& file, os::LockMode mode, const char* lockedText) {
    if (!file.Lock(mode))
        throw JetError(lockedText, "another program held the lock on '" + file.Path() +
                                       "' for longer than " + std::to_string(kLockWait.count()) +
                                       " ms");
}

// Closing the file releases its locks in any case.
void Release(PageFile& file) noexcept {
    try {
        file.Unlock();
    } catch (...) {
    }
}

} // namespace

WriteLock::WriteLock(PageFile& file, const WarningHandler& warn) : file_(file) {
    Take(file_, os::LockMode::Exclusive, msg::kLocked);
    try {
        const auto kind = RecoverFromJournal(file_, warn);
        if (kind == FoundJournal::kForeign || kind == FoundJournal::kNotAFile)
            RefuseWriteBeside(file_, FindJournal(file_));
    } catch (...) {
        Release(file_);
        throw;
    }
}

WriteLock::~WriteLock() {
    Release(file_);
}

ReadLock::ReadLock(PageFile& file, const WarningHandler& warn) : file_(file) {
    Take(file_, os::LockMode::Shared, msg::kReadLocked);
    if (!JournalPresent(file_))
        return;
    try {
        if (!file_.ReadOnly()) {
            // Released rather than converted: two readers converting at once would wait on
            // each other.
            Release(file_);
            if (file_.Lock(os::LockMode::Exclusive)) {
                const auto kind = RecoverFromJournal(file_, warn);
                Take(file_, os::LockMode::Shared, msg::kReadLocked); // from exclusive: never waits
                if (kind == FoundJournal::kOwn)
                    return; // rolled back, even where the journal could not be removed
            } else {
                // Other readers stay: the journal is a crashed writer's still (a working one
                // holds the exclusive lock), read through as a reader that may not write would.
                Take(file_, os::LockMode::Shared, msg::kReadLocked);
            }
        }
        ReadThroughJournal(file_, warn);
    } catch (...) {
        file_.ClearOverlay();
        Release(file_);
        throw;
    }
}

ReadLock::~ReadLock() {
    file_.ClearOverlay();
    Release(file_);
}

} // namespace vorlek::jet
