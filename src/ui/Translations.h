#pragma once

#include <QCoreApplication>
#include <QLocale>

namespace vorlek::ui {

// Installs the window's translation for `locale` where there is one (Turkish),
// with the toolkit's own where the system has it; any other locale keeps the
// English texts.
void InstallTranslations(QCoreApplication& app, const QLocale& locale);

} // namespace vorlek::ui
