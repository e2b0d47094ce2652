// Started from a folder of a test's choosing, prints the database the program
// would open from there and what opening it gave: the path, then the first
// satellite's name or the error.
#include "Application.h"
#include "DatabaseFile.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vorlek::ui::SetApplicationIdentity();
    const vorlek::ui::DatabaseFile file = vorlek::ui::FindDatabase(std::nullopt);
    std::printf("%s\n", file.path.toUtf8().constData());
    vorlek::ui::ChannelDocument db;
    try {
        vorlek::ui::OpenDatabaseFile(db, file);
        std::printf("%s\n", QString::fromStdU16String(db.List().SatelliteAt(0).name.value_or(u""))
                                .toUtf8()
                                .constData());
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
    }
    return 0;
}
