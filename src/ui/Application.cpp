#include "Application.h"

#include "ErrorBox.h"

#include <QEvent>
#include <QMetaEnum>

namespace {
int lastResortCatches = 0;
} // namespace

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
    // Taken first: the handler that failed may have deleted the receiver.
    const char* receiverClass = receiver->metaObject()->className();
    const auto type = event->type();
    const auto deliver = [&] { handled = QApplication::notify(receiver, event); };
    if (!vorlek::ui::RunShowingErrors(deliver, [&] {
            ++lastResortCatches;
            qWarning("vorlek: an error left the handler of a %s event for %s",
                     QMetaEnum::fromType<QEvent::Type>().valueToKey(type), receiverClass);
        })) {
        // The error has been shown: the event is used up.
        event->accept();
        handled = true;
    }
    return handled;
}

int VorlekApplication::LastResortCatches() {
    return lastResortCatches;
}
