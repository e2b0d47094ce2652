#pragma once

#include "Application.h"
#include "MainWindow.h"

#include <QTest>

// The port typed into the box and Connect clicked, as a user does it.
inline void Connect(MainWindow& form, const QString& port) {
    form.PortBox()->setEditText(port);
    QTest::mouseClick(form.ConnectButton(), Qt::LeftButton);
}

// Runs a test class under the program's application object, which must
// exist. Every handler catches its own errors, so one that reached
// notify()'s last resort fails the run.
inline int ExecWindowTests(QObject& test, int argc, char** argv) {
    const int failed = QTest::qExec(&test, argc, argv);
    if (VorlekApplication::LastResortCatches() == 0)
        return failed;
    qCritical("%d error(s) left a handler and reached the application's last resort",
              VorlekApplication::LastResortCatches());
    return 1;
}
