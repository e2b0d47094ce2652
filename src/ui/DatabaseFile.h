#pragma once

#include "ChannelDocument.h"

#include <QString>
#include <optional>

namespace vorlek::ui {

// The channel database the window opens.
struct DatabaseFile {
    // A path alone names a file that must already be there.
    DatabaseFile(QString path, bool placeDefaultList = false)
        : path(std::move(path)), placeDefaultList(placeDefaultList) {}

    QString path;
    // In the user's data folder a missing list is replaced by the default one.
    bool placeDefaultList;
};

// The program's own folder, with its trailing separator.
QString ProgramDir();

// "VorlekII.mdb" in the program's own folder.
DatabaseFile FileBesideProgram();

// The file named on the command line (taken from the working folder when
// relative), else the one the location rules choose, looked for from `programDir`.
DatabaseFile FindDatabase(const std::optional<QString>& namedFile,
                          const QString& programDir = ProgramDir());

// Opens the database, first placing the default list where that is asked for.
// A missing file fails with Jet's text and how to get the default list back.
void OpenDatabaseFile(ChannelDocument& document, const DatabaseFile& file);

} // namespace vorlek::ui
