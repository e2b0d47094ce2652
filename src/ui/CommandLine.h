#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vorlek::ui {

// vorlek [FILE], --help, --version.
struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    std::optional<QString> file;
    QString text; // the help, the version or the error, as printed
};

// `arguments` as QCoreApplication::arguments gives them, the program first.
// Unless `strict`, options the parser does not know are passed over: the
// toolkit's own (-platform, -style) are taken out only once its GUI starts.
CommandLine ParseCommandLine(const QStringList& arguments, bool strict = true);

// Help and version are answered on standard output without opening a window,
// so they work without a display. Returns the exit code when they were asked for.
std::optional<int> AnswerWithoutWindow(int argc, char** argv);

} // namespace vorlek::ui
