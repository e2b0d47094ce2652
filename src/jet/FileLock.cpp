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
        RecoverFromJournal(file_, warn);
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
    if (file_.ReadOnly() || !JournalPresent(file_))
        return;
    // Released rather than converted: two readers converting at once would wait on each other.
    Release(file_);
    try {
        Take(file_, os::LockMode::Exclusive, msg::kReadLocked);
        RecoverFromJournal(file_, warn);
        Take(file_, os::LockMode::Shared, msg::kReadLocked); // from exclusive: never waits
    } catch (...) {
        Release(file_);
        throw;
    }
}

ReadLock::~ReadLock() {
    Release(file_);
}

} // namespace vorlek::jet
