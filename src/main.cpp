/*
 * Command lines that can be answered without a window return at once; otherwise the application
 * installs translations, parses its arguments, loads fonts and shows the main window on the
 * database found for the given file.
 */
#include "Application.h"
#include "CommandLine.h"
#include "DatabaseFile.h"
#include "Fonts.h"
#include "MainWindow.h"
#include "Translations.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace vorlek::ui;
    if (const std::optional<int> answered = AnswerWithoutWindow(argc, argv))
        return *answered;
    VorlekApplication app(argc, argv);
    InstallTranslations(app, QLocale());
    const CommandLine line = ParseCommandLine(VorlekApplication::arguments());
    if (line.action == CommandLine::Action::Error) {
        std::fprintf(stderr, "vorlek: %s\n", line.text.toLocal8Bit().constData());
        return 2;
    }
    LoadWindowFonts();
    MainWindow form(nullptr, FindDatabase(line.file));
    form.show();
    return app.exec();
}
