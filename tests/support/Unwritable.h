#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testing {

// Root can write any file, so as root a read-only file needs a read-only mount, made in a
// mount namespace of the test's own.
inline bool& PrivateMounts() {
    static bool entered = false;
    return entered;
}

// Called first in main, before any thread exists: a mount namespace cannot be entered later.
inline void EnterPrivateMounts() {
    if (geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
        PrivateMounts() = true;
}

// Makes the database file, or only the folder it lies in, unwritable for as
// long as it lives. Root writes anything its permissions forbid, so as root a
// read-only mount does it (the folder's, with the file mounted writable on
// top of it for the folder alone).
class Unwritable {
public:
    enum What { FileAndFolder, FolderOnly };

    Unwritable(const QString& dir, const QString& file, What what = FileAndFolder)
        : dir_(dir.toLocal8Bit()), file_(file.toLocal8Bit()) {
        if (geteuid() != 0) {
            ok_ = what == FolderOnly ? ::chmod(dir_.constData(), 0555) == 0
                                     : ::chmod(file_.constData(), 0444) == 0;
            restoreFolder_ = what == FolderOnly && ok_;
            return;
        }
        if (!PrivateMounts() || !writable_.isValid())
            return;
        const QByteArray writable = writable_.path().toLocal8Bit();
        const QByteArray writableFile = writable + '/' + QFileInfo(file).fileName().toLocal8Bit();
        ok_ = (what == FileAndFolder || Bind(dir_, writable)) && Bind(dir_, dir_) &&
              ::mount(nullptr, dir_.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                      nullptr) == 0 &&
              (what == FileAndFolder || Bind(writableFile, file_));
    }
    ~Unwritable() {
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
            ::umount2(it->constData(), MNT_DETACH);
        if (restoreFolder_)
            ::chmod(dir_.constData(), 0755);
    }
    bool Ok() const { return ok_; }

private:
    bool Bind(const QByteArray& from, const QByteArray& to) {
        if (::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        mounts_.push_back(to);
        return true;
    }

    QByteArray dir_;
    QByteArray file_;
    QTemporaryDir writable_;
    std::vector<QByteArray> mounts_;
    bool restoreFolder_ = false;
    bool ok_ = false;
};

} // namespace testing
