#include "Application.h"

#include "ErrorBox.h"

#include <QEvent>

namespace vorlek::ui {

void SetApplicationIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("vorlek"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VORLEK_VERSION));
}

} // namespace vorlek::ui

VorlekApplication::VorlekApplication(int& argc, char** argv) : QApplication(argc, argv) {
    vorlek::ui::SetApplicationIdentity();
    // Lets the desktop match the window to its menu entry and icon.
    setDesktopFileName(QStringLiteral(VORLEK_APP_ID));
}

bool VorlekApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    if (!vorlek::ui::RunShowingErrors([&] { handled = QApplication::notify(receiver, event); })) {
        // The handler failed and the error has been shown: the event is used up.
        event->accept();
        handled = true;
    }
    return handled;
}
