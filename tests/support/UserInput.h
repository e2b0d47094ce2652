#pragma once

// How the tests click and type in the grid, as a user would.

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

namespace user_input {

inline void Click(QAbstractItemView* view, const QModelIndex& index) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

inline void ClickExpandButton(QTreeView* tree, int record) {
    const QRect row = tree->visualRect(tree->model()->index(record, 0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(tree->indentation() / 2, row.center().y()));
}

// A click on the focused row opens the cell's editor only after the
// double-click time, so the tests that type at once focus the cell directly.
inline void FocusCell(QAbstractItemView* view, const QModelIndex& index) {
    view->setFocus(Qt::MouseFocusReason);
    view->setCurrentIndex(index);
}

// Lets delayed layouts (index widgets, column widths) take place.
inline void Settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

inline QWidget* Focus() {
    return QApplication::focusWidget();
}

inline void Type(const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(Focus(), c.toLatin1());
}

// Any character, as a keyboard of the user's language sends it: the key's text is the character.
inline void TypeChars(QWidget* w, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(Focus(), key, modifiers);
}

inline QLineEdit* OpenLineEdit() {
    return qobject_cast<QLineEdit*>(Focus());
}

} // namespace user_input
