/*
 * Copies the database to its ".bak" path before the first write. The copy is made in a temporary
 * file beside the backup, synced, and then renamed over the backup path, so a copy that fails
 * before the rename leaves any earlier backup in place.
 */
#include "Backup.h"

#include "jet/Messages.h"

namespace vorlek::store {

std::string BackupPath(const std::string& path) {
    return path + ".bak";
}

void MakeBackup(os::FileSystem& fs, const std::string& path) {
    const std::string backup = BackupPath(path);
    std::string unfinished;
    try {
        const auto source = fs.Open(path, os::OpenMode::ReadOnly);
        auto [copy, name] = fs.CreateBeside(backup);
        // The temporary name is kept so that a failure can remove the half-written copy. It is
        // cleared after the rename, when that name no longer exists.
        unfinished = name;
        os::CopyContents(*source, *copy);
        copy->Sync();
        copy.reset();
        fs.RenameReplacing(unfinished, backup);
        unfinished.clear();
        fs.SyncFolderOf(backup);
    } catch (const os::FileError& e) {
        if (!unfinished.empty()) {
            try {
                fs.Remove(unfinished);
            } catch (const os::FileError&) {
                // Only a stray file beside the database; the refusal is what matters.
            }
        }
        // Any file failure becomes a JetError led by the read-only message, naming the backup and
        // the file error's reason.
        throw jet::JetError(std::string(jet::msg::kReadOnly) + " Its backup '" + backup +
                                "' could not be written: " + e.Reason(),
                            e.what());
    }
}

void BackUpBeforeFirstWrite(jet::Database& db, os::FileSystem& fs, const std::string& path) {
    // The flag lives in the callback. A backup that throws leaves it false, so the next write
    // tries the backup again.
    db.SetBeforeFirstWrite([&fs, path, made = false]() mutable {
        if (made)
            return;
        MakeBackup(fs, path);
        made = true;
    });
}

} // namespace vorlek::store
