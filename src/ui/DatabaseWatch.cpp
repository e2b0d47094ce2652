/*
 * Turns file notices about one database path into one delayed Changed signal: the folder is
 * watched, and the file too when it exists, and each notice restarts a single-shot timer whose
 * timeout emits Changed.
 */
#include "DatabaseWatch.h"

#include <QFileInfo>

namespace vorlek::ui {

namespace {
constexpr int kQuietMs = 250;
} // namespace

DatabaseWatch::DatabaseWatch(const QString& path, QObject* parent)
    : QObject(parent), path_(QFileInfo(path).absoluteFilePath()) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMs);
    connect(&quiet_, &QTimer::timeout, this, &DatabaseWatch::Changed);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &DatabaseWatch::Noticed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &DatabaseWatch::Noticed);
    const QString folder = QFileInfo(path_).absolutePath();
    if (QFileInfo(folder).isDir())
        watcher_.addPath(folder);
    if (QFileInfo::exists(path_))
        watcher_.addPath(path_);
}

void DatabaseWatch::Noticed() {
    // A file replaced or removed is no longer watched; the one now under its name is.
    if (!watcher_.files().contains(path_) && QFileInfo::exists(path_))
        watcher_.addPath(path_);
    // Restarting rather than starting once pushes Changed back until 250 ms pass with no further
    // notice; TellAgainLater reuses the same timer.
    quiet_.start();
}

void DatabaseWatch::TellAgainLater() {
    quiet_.start();
}

} // namespace vorlek::ui
