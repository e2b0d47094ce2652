#pragma once

#include <QApplication>

namespace vorlek::ui {

// The name the user's data folder is called after, whatever the executable's
// name, and the version --version prints.
void SetApplicationIdentity();

} // namespace vorlek::ui

// The application object. Every handler of the program catches its own
// errors and shows them in the error box; an exception that still leaves one
// would unwind through Qt's frames, which Qt does not support. notify()
// catches it all the same, as a last resort: it shows the error, counts it
// and names the receiver on standard error, so the tests can prove that no
// path relies on it.
class VorlekApplication : public QApplication {
    Q_OBJECT
public:
    VorlekApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // How often notify() had to catch an error since the start.
    static int LastResortCatches();
};
