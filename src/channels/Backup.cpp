#include "Backup.h"

#include "jet/Messages.h"

namespace vorlek::store {

std::string BackupPath(const std::string& path) {
    return path + ".bak";
}

void MakeBackup(os::FileSystem& fs, const std::string& path) {
    const std::string backup = BackupPath(path);
    try {
        const auto source = fs.Open(path, os::OpenMode::ReadOnly);
        os::ReplaceFile(fs, backup, [&](os::File& copy, const std::string&) {
            os::CopyContents(*source, copy);
        });
    } catch (const os::FileError& e) {
        throw jet::JetError(std::string(jet::msg::kReadOnly) + " Its backup '" + backup +
                                "' could not be written: " + e.Reason(),
                            e.what());
    }
}

void BackUpBeforeFirstWrite(jet::Database& db, os::FileSystem& fs, const std::string& path) {
    db.SetBeforeFirstWrite([&fs, path, made = false]() mutable {
        if (made)
            return;
        MakeBackup(fs, path);
        made = true;
    });
}

} // namespace vorlek::store
