/*
 * Reads the program's arguments into a CommandLine value: the action to take, the file to open and
 * the text to print. AnswerWithoutWindow builds a core application only when some argument starts
 * with '-', parses leniently, and prints help or version before any window exists.
 */
#include "CommandLine.h"

#include "Application.h"
#include "Translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

namespace vorlek::ui {

CommandLine ParseCommandLine(const QStringList& arguments, bool strict) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Edits the channel list of the satellite finder meter and uploads it."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QCoreApplication::translate("CommandLine",
                                    "The channel database to open (an Access .mdb file)."),
        QStringLiteral("[FILE]"));

    CommandLine line;
    const bool parsed = parser.parse(arguments);
    // Help is tested before version and before the strict error, so "--help" still prints help
    // when an unknown option comes with it.
    if (parser.isSet(help) || parser.optionNames().contains(QStringLiteral("help-all"))) {
        line.action = CommandLine::Action::Help;
        line.text = parser.helpText();
    } else if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        line.text = QCoreApplication::applicationName() + QLatin1Char(' ') +
                    QCoreApplication::applicationVersion() + QLatin1Char('\n');
    } else if (strict && !parsed) {
        line.action = CommandLine::Action::Error;
        line.text = parser.errorText();
    } else if (parser.positionalArguments().size() > 1) {
        line.action = strict ? CommandLine::Action::Error : CommandLine::Action::Run;
        line.text = QCoreApplication::translate("CommandLine", "Only one FILE can be opened.");
    } else if (!parser.positionalArguments().isEmpty()) {
        line.file = parser.positionalArguments().front();
    }
    return line;
}

std::optional<int> AnswerWithoutWindow(int argc, char** argv) {
    // Without an option there is nothing to answer: no need for a second application object.
    if (std::none_of(argv + 1, argv + argc, [](const char* a) { return a[0] == '-'; }))
        return std::nullopt;
    QCoreApplication probe(argc, argv);
    SetApplicationIdentity();
    InstallTranslations(probe, QLocale());
    // Not strict, so toolkit options such as -platform do not become an error here.
    const CommandLine line = ParseCommandLine(probe.arguments(), false);
    if (line.action != CommandLine::Action::Help && line.action != CommandLine::Action::Version)
        return std::nullopt;
    // The text is converted to the local 8-bit encoding, and exit code 0 is returned.
    std::fputs(line.text.toLocal8Bit().constData(), stdout);
    return 0;
}

} // namespace vorlek::ui
