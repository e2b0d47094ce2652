#include "Translations.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace vorlek::ui {
namespace {

void Install(QCoreApplication& app, const QLocale& locale, const QString& name,
             const QString& folder) {
    auto* translator = new QTranslator(&app);
    if (translator->load(locale, name, QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void InstallTranslations(QCoreApplication& app, const QLocale& locale) {
    // Buttons of the toolkit's own boxes (OK) in the same language as the window.
    Install(app, locale, QStringLiteral("qtbase"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    Install(app, locale, QStringLiteral("vorlek"), QStringLiteral(":/i18n"));
}

} // namespace vorlek::ui
