#include "ErrorBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <exception>
#include <iostream>
#include <utility>

namespace vorlek::ui {

namespace {

ErrorBoxPresenter& Presenter() {
    static ErrorBoxPresenter presenter;
    return presenter;
}

void ShowModal(const ErrorBoxContent& content) {
    QMessageBox box(content.icon, content.caption, content.text, content.buttons);
    box.exec();
}

// Where the engine found what went wrong (the page, the offset, the system's words) is for
// whoever looks into it, never for the box.
void ReportDetail(const jet::JetError& error) {
    if (!error.Detail().empty())
        std::cerr << "vorlek: " << error.what() << "\n  " << error.Detail() << std::endl;
}

} // namespace

std::string ErrorBoxText(const std::string& message) {
    // Compared as a code unit: every byte of a multi-byte UTF-8 character sorts after '.'.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

QString ApplicationTitle(const QString& executablePath) {
    const QString name = QFileInfo(executablePath).completeBaseName();
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() + name.mid(1).toLower();
}

QString PlainReason(const jet::FileCause& cause) {
    const QString path = QString::fromStdString(cause.path);
    switch (cause.problem) {
    case os::FileProblem::NoSpace:
        return QCoreApplication::translate("ErrorBox", "No space left on the disk that holds %1.")
            .arg(path);
    case os::FileProblem::Folder:
        return QCoreApplication::translate("ErrorBox", "%1 is a folder, not a database file.")
            .arg(path);
    case os::FileProblem::NotAFile:
        return QCoreApplication::translate("ErrorBox", "%1 is not a database file.").arg(path);
    case os::FileProblem::Denied:
        return QCoreApplication::translate("ErrorBox", "You may not read %1.").arg(path);
    default:
        return {};
    }
}

// The developer's detail goes to standard error, never into the box. At most one plain sentence
// follows Jet's text: the engine's own where it has one, else the system's reason.
std::string ErrorBoxMessage(const std::exception& error) {
    std::string message = error.what();
    const auto* jet = dynamic_cast<const jet::JetError*>(&error);
    if (!jet)
        return message;
    ReportDetail(*jet);
    if (!jet->Hint().empty()) {
        message += ' ' + jet->Hint();
    } else if (jet->Cause()) {
        const QString reason = PlainReason(*jet->Cause());
        if (!reason.isEmpty())
            message += ' ' + reason.toStdString();
    }
    return message;
}

namespace {

void Show(const std::string& message, QMessageBox::Icon icon) {
    ErrorBoxContent content;
    content.text = QString::fromStdString(ErrorBoxText(message));
    content.caption = ApplicationTitle(QCoreApplication::applicationFilePath());
    content.icon = icon;
    if (Presenter())
        Presenter()(content);
    else
        ShowModal(content);
}

} // namespace

void ShowErrorBox(const std::string& message) {
    Show(message, QMessageBox::Critical);
}

void ShowWarningBox(const std::string& message) {
    Show(message, QMessageBox::Warning);
}

ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter presenter) {
    return std::exchange(Presenter(), std::move(presenter));
}

bool RunShowingErrors(const std::function<void()>& action) {
    return RunShowingErrors(action, {});
}

bool RunShowingErrors(const std::function<void()>& action,
                      const std::function<void()>& beforeShowing) {
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        const std::string message = ErrorBoxMessage(error);
        if (beforeShowing)
            beforeShowing();
        ShowErrorBox(message);
    }
    return false;
}

} // namespace vorlek::ui
