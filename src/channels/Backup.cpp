#include "Backup.h"

#include "jet/FileErrors.h"
#include "jet/Messages.h"

namespace vorlek::store {

std::string BackupPath(const std::string& path) {
    return path + ".bak";
}

namespace {

// Under the file's exclusive lock no other run is copying it: a copy not yet named is a killed
// run's. One that stays only takes room, so failing to remove it stops nothing.
void RemoveUnfinishedCopies(os::FileSystem& fs, const std::string& backup) {
    try {
        for (const std::string& left : fs.FilesStartingWith(backup + ".new-"))
            fs.Remove(left);
    } catch (const os::FileError&) {
    }
}

} // namespace

void MakeBackup(os::FileSystem& fs, const std::string& path, os::FolderSync folderSync) {
    // Beside the real file, as its journal is, when it is opened through a link. The copy is
    // made under a new name (never through a link) and synced before it is renamed over the
    // backup's, so a link in the backup's place is replaced, never followed, and the name never
    // holds half a copy.
    const std::string real = fs.RealPath(path);
    const std::string backup = BackupPath(real);
    RemoveUnfinishedCopies(fs, backup);
    try {
        const auto source = fs.Open(real, os::OpenMode::ReadOnly);
        os::ReplaceFile(
            fs, backup,
            [&](os::File& copy, const std::string&) {
                if (const auto permissions = source->Permissions())
                    copy.SetPermissions(*permissions);
                os::CopyContents(*source, copy);
            },
            folderSync);
    } catch (const os::FileError& e) {
        if (e.Problem() == os::FileProblem::NameTooLong)
            throw jet::AsJetError(e, {}, path);
        throw jet::JetError(std::string(jet::msg::kReadOnly) + " Its backup '" + backup +
                                "' could not be written: " + e.Reason(),
                            e.what());
    }
}

void BackUpBeforeFirstWrite(jet::Database& db, os::FileSystem& fs, const std::string& path) {
    db.SetBeforeFirstWrite([&fs, path, made = false]() mutable {
        if (made)
            return;
        // Its folder entry is synced with the journal's, which follows at once in the same
        // folder, before the file's first byte changes (Database::SetBeforeFirstWrite): one
        // sync of the folder where there were two, and of the costlier kind.
        MakeBackup(fs, path, os::FolderSync::ByCaller);
        made = true;
    });
}

} // namespace vorlek::store
