#pragma once

#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

// Everything the error box would have shown while this lives.
//
// With `modal` set, each box is also shown for real, as a modal window that
// closes itself at once, so the focus leaves the window and comes back as it
// does when a user presses OK; a box that brings up the next one by itself
// shows as more texts. Past `kMostModal` boxes are only recorded, so that such
// a loop ends.
struct ShownErrors {
    static constexpr int kMostModal = 5;
    QStringList texts;
    bool modal = false;

    explicit ShownErrors(bool modalBoxes = false) : modal(modalBoxes) {
        previous_ = vorlek::ui::SetErrorBoxPresenter([this](const vorlek::ui::ErrorBoxContent& c) {
            texts << c.text;
            if (!modal || texts.size() > kMostModal)
                return;
            QPointer<QWidget> window = QApplication::activeWindow();
            QMessageBox box(c.icon, c.caption, c.text, c.buttons);
            QTimer::singleShot(10, &box, [&box] { box.accept(); });
            box.exec();
            // What a window manager does once the box has gone.
            if (window)
                window->activateWindow();
        });
    }
    ~ShownErrors() { vorlek::ui::SetErrorBoxPresenter(previous_); }
    ShownErrors(const ShownErrors&) = delete;
    ShownErrors& operator=(const ShownErrors&) = delete;

private:
    vorlek::ui::ErrorBoxPresenter previous_;
};
