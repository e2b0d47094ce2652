#include "DatabaseFile.h"

#include "DatabaseLocation.h"
#include "DefaultChannels.h"
#include "jet/Database.h"
#include "os/File.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vorlek::ui {
namespace {

// Quoted for a shell, and ending in a quote so that the error box adds no
// full stop a user might copy along with the command.
QString ShellQuoted(QString path) {
    return QLatin1Char('\'') + path.replace(QLatin1Char('\''), QLatin1String("'\\''")) +
           QLatin1Char('\'');
}

std::string RestoreAdvice(const QString& path) {
    return QCoreApplication::translate(
               "DatabaseFile", "To start from the default channel list, run: vorlek-db create %1")
        .arg(ShellQuoted(path))
        .toStdString();
}

} // namespace

QString ProgramDir() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

DatabaseFile FileBesideProgram() {
    return ProgramDir() + QLatin1String(store::kDatabaseFileName);
}

DatabaseFile FindDatabase(const std::optional<QString>& namedFile, const QString& programDir) {
    store::DatabasePlaces places;
    places.programDir = programDir.toStdString();
    places.fileBesideProgram =
        QFileInfo::exists(programDir + QLatin1String(store::kDatabaseFileName));
    // Asked of the system itself: Qt answers from the read-only flag alone on Windows, where a
    // folder such as Program Files has none and still cannot be written.
    places.programDirWritable = os::SystemFileSystem().FolderOfIsWritable(
        (programDir + QLatin1String(store::kDatabaseFileName)).toStdString());
    places.userDataDir =
        (QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/'))
            .toStdString();
    std::optional<std::string> named;
    if (namedFile)
        named = QFileInfo(*namedFile).absoluteFilePath().toStdString();
    const store::DatabaseChoice choice = store::ChooseDatabase(named, places);
    return {QString::fromStdString(choice.path), choice.placeDefaultList};
}

void OpenDatabaseFile(ChannelDocument& document, const DatabaseFile& file) {
    const std::string path = file.path.toStdString();
    if (file.placeDefaultList && !QFileInfo::exists(file.path)) {
        // A folder that cannot be made shows as the file not being found.
        QDir().mkpath(QFileInfo(file.path).absolutePath());
        jet::CreateDatabase(path, store::ChannelTables(true));
    }
    try {
        document.Open(path);
    } catch (const jet::JetError& error) {
        // The advice makes the file where it is named; in a folder that is not there, the
        // command would fail too, and the name is more likely mistyped.
        const QFileInfo info(file.path);
        if (info.exists() || !info.absoluteDir().exists())
            throw;
        throw jet::JetError(std::string(error.what()) + ' ' + RestoreAdvice(file.path),
                            error.Detail());
    }
}

} // namespace vorlek::ui
