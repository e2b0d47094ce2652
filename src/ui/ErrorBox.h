#pragma once

#include "jet/Database.h"

#include <QMessageBox>
#include <QString>
#include <functional>
#include <string>

namespace vorlek::ui {

// The message of an error as the user reads it: a full stop is added when the
// last character sorts after the full stop ("Value out of bounds" gets one,
// "Done." and "Done?" do not).
std::string ErrorBoxText(const std::string& message);

// The application's title: the executable's file name without its extension,
// with the first letter in upper case and all after it in lower case.
QString ApplicationTitle(const QString& executablePath);

// The one plain sentence that follows Jet's text: what the system said about a file, in plain
// words; empty where it has nothing to add.
QString PlainReason(const jet::FileCause& cause);

// What the box shows for an error: its text, then the plain reason where there is one.
std::string ErrorBoxMessage(const std::exception& error);

struct ErrorBoxContent {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::Critical;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

// Shows an error's message the way the application shows every error that
// reaches it: a modal box with an error icon, OK, and the application's title.
void ShowErrorBox(const std::string& message);

// The same box with a warning icon, for what went wrong after the work was done.
void ShowWarningBox(const std::string& message);

// Replaces the modal box, so tests can see what would be shown. An empty
// function restores the box. Returns the one it replaced.
using ErrorBoxPresenter = std::function<void(const ErrorBoxContent&)>;
ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter presenter);

// Runs `action`; an exception leaving it is shown with ShowErrorBox and goes no further. The
// engine's detail beside its text goes to standard error.
// Returns whether `action` ran to its end. Every entry point from Qt into the
// program's code runs its work this way: an exception must never unwind
// through Qt's own frames.
bool RunShowingErrors(const std::function<void()>& action);

// The same, with `beforeShowing` run first when `action` fails: it puts the
// window back into a state the user can go on from (the row that could not
// be written focused) before the box takes over.
bool RunShowingErrors(const std::function<void()>& action,
                      const std::function<void()>& beforeShowing);

} // namespace vorlek::ui
