#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace vorlek::ui {

// Tells when another program may have changed the database file. The file is watched, and its
// folder too: a file put in its place, or one that comes back after being gone, shows there. A
// writer changes the file in a burst (its journal, its pages, the sync); the burst is told
// once, when it has been quiet for a moment. The window's own writes are told as well: what
// was read is compared to find another program's change.
class DatabaseWatch : public QObject {
    Q_OBJECT
public:
    DatabaseWatch(const QString& path, QObject* parent = nullptr);

    // Told again later: the window was busy (a box open) when it was told.
    void TellAgainLater();

signals:
    void Changed();

private:
    void Noticed();

    QString path_;
    QFileSystemWatcher watcher_;
    QTimer quiet_;
};

} // namespace vorlek::ui
