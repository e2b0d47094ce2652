// A way back from any change: before a run first writes to the file, the file as it was is
// copied to FILE.bak beside it, replacing the copy an earlier run left.
#pragma once

#include "jet/Database.h"

#include <string>

namespace vorlek::store {

std::string BackupPath(const std::string& path);

// Copies the file whole to BackupPath of the real file `path` names (links resolved), replacing it
// only once the copy is complete and synced (the folder synced after, or by the caller's next sync
// of it), with the file's permissions. Called under the file's exclusive lock, it first removes
// the unfinished copies of runs killed while copying. Throws JetError with Jet's read-only text and
// the system's reason; the file itself is never touched.
void MakeBackup(os::FileSystem& fs, const std::string& path,
                os::FolderSync folderSync = os::FolderSync::Now);

// Makes the backup before the first change `db` writes, under the write's exclusive lock, so
// that it holds the file exactly as the change found it; a backup that cannot be made refuses
// the change. Once per opening: one backup per run of the window or of a command.
void BackUpBeforeFirstWrite(jet::Database& db, os::FileSystem& fs, const std::string& path);

} // namespace vorlek::store
