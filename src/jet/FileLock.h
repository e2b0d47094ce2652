// The database file's lock for the length of one reading or one transaction.
#pragma once

#include "EngineTypes.h"
#include "PageFile.h"

namespace vorlek::jet {

// The exclusive lock of a writer, after a journal left by a crashed one was rolled back.
// Throws JetError "currently locked" when another program holds the file past the wait, and
// Jet's read-only text when a journal of another database (or no journal) lies in its place.
class WriteLock {
public:
    WriteLock(PageFile& file, const WarningHandler& warn);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    PageFile& file_;
};

// The shared lock of a reader, so that it never sees a transaction half done. A journal seen
// under it was left by a crashed writer (a working one holds the exclusive lock): it is rolled
// back under the exclusive lock first, when the file can be written; where it cannot be (a
// file opened for reading, or other readers keep the exclusive lock away), the file is read
// through the journal, as the rollback would leave it, for as long as the lock is held.
class ReadLock {
public:
    ReadLock(PageFile& file, const WarningHandler& warn);
    ~ReadLock();
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

private:
    PageFile& file_;
};

} // namespace vorlek::jet
