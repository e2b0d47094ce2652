/*
 * Helpers the grid's item views share: one applies a style to a widget and everything inside it,
 * one sets the common look and behaviour of a view, and the rest sort key presses and focus
 * reasons into the cases the views handle specially.
 */
#include "GridWidgets.h"

#include "GridDelegate.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace vorlek::ui {

void UseStyleThroughout(QWidget* widget, QStyle* style) {
    widget->setStyle(style);
    // findChildren searches recursively by default, so widgets nested at any depth get the style,
    // not only direct children.
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setStyle(style);
}

bool IsWithin(const QWidget* w, const QWidget* ancestor) {
    // A null `w` ends the walk at once and gives false; otherwise each step climbs one parent
    // until the top-level widget.
    for (; w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

void SetUpGridView(QAbstractItemView* view, GridDelegate* delegate, QStyle* style) {
    view->setItemDelegate(delegate);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setDragDropMode(QAbstractItemView::NoDragDrop);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameStyle(QFrame::Box | QFrame::Plain);
    view->setLineWidth(1);
    view->setFocusPolicy(Qt::StrongFocus);
    UseStyleThroughout(view, style);
    QPalette palette = view->palette();
    // The Box | Plain frame is drawn in the foreground role, so this colour becomes the frame's
    // line.
    palette.setColor(QPalette::WindowText, kGridFrameColor);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);
    view->setForegroundRole(QPalette::WindowText); // the frame's colour
}

bool IsRowKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Insert || event->key() == Qt::Key_Delete;
}

OpenCloseKey OpenCloseKeyOf(const QKeyEvent* event) {
    // Any modifier besides Shift and Keypad rules the key out, so Ctrl+"+" is no open key while
    // Shift+"+" on the keypad still is.
    if (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return OpenCloseKey::None;
    switch (event->key()) {
    case Qt::Key_Plus:
        return OpenCloseKey::Open;
    case Qt::Key_Minus:
        return OpenCloseKey::Close;
    default:
        return OpenCloseKey::None;
    }
}

bool IsLeaveGridKey(const QKeyEvent* event, bool& forward) {
    if (!(event->modifiers() & Qt::ControlModifier) ||
        (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab))
        return false;
    // Shift+Tab arrives as Key_Backtab, so Ctrl+Shift+Tab gives forward false; on a false return
    // `forward` is left untouched.
    forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
    return true;
}

bool IsFocusReturning(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace vorlek::ui
