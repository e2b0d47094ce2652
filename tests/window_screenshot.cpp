// Saves a picture of the window in the middle of an upload, on the default
// channel list with the first satellite opened, in the language of the locale:
//   window_screenshot FILE.png
//   LANG=tr_TR.UTF-8 window_screenshot FILE.png
#include "ErrorBox.h"
#include "Fonts.h"
#include "MainWindow.h"
#include "Translations.h"
#include "support/ChannelFiles.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vorlek::ui::InstallTranslations(app, QLocale());
    if (argc != 2) {
        qCritical("usage: window_screenshot FILE.png");
        return 2;
    }
    vorlek::ui::LoadWindowFonts();
    vorlek::ui::SetErrorBoxPresenter(
        [](const vorlek::ui::ErrorBoxContent& e) { qWarning("%s", qPrintable(e.text)); });
    QTemporaryDir dir;
    testing::CreateChannelFile(dir.path());
    MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
    form.SetProgress(144);
    form.FinishLabel()->show();
    form.ChannelGrid()->SetExpanded(0, true);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form, 5000))
        return 1;
    QTest::qWait(200);
    return form.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
