/*
 * Implements the grid's number and lookup editors and a counted beep. Keys that type a single
 * printable character are taken over by each editor. NumberEdit sends such a key through
 * FilterNumberKey together with the range it would replace, then inserts the character that comes
 * back or beeps. LookupEdit adds each such key to a typed prefix and chooses the first entry that
 * starts with it, comparing both after TypeAheadFold. The popup opens on a match and the rest of
 * the entry's text is shown selected.
 */
#include "GridEditors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

namespace vorlek::ui {
namespace {

// Counts every GridBeep call for GridBeepCount; nothing resets it.
int beeps = 0;

// Shift is allowed, so "A" counts as typed; Ctrl, Alt or Meta combinations and non-printing keys
// such as arrows do not.
bool IsTyped(const QKeyEvent* e) {
    const QString text = e->text();
    return text.size() == 1 && text.at(0).isPrint() &&
           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

QString TypeAheadFold(const QString& text, QLocale::Language language) {
    // Example: "IT" folds to "ıt" in Turkish but to "it" in English, and lowercase "i" folds to
    // itself through toCaseFolded.
    const bool dotless = language == QLocale::Turkish || language == QLocale::Azerbaijani;
    constexpr char16_t kDottedCapitalI = u'\u0130', kDotlessI = u'\u0131';
    QString folded;
    folded.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'I' || c == kDotlessI)
            folded += QChar(dotless ? kDotlessI : u'i');
        else if (c == kDottedCapitalI)
            folded += QChar(u'i');
        else
            folded += c.toCaseFolded();
    }
    return folded;
}

void GridBeep() {
    ++beeps;
    QApplication::beep();
}

int GridBeepCount() {
    return beeps;
}

// --- NumberEdit ---

NumberEdit::NumberEdit(const NumberRules& rules, const NumberSymbols& symbols, QWidget* parent)
    : QLineEdit(parent), rules_(rules), symbols_(symbols) {}

void NumberEdit::keyPressEvent(QKeyEvent* event) {
    if (!IsTyped(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The range FilterNumberKey judges is the selection when there is one, else an empty range at
    // the cursor; insert below replaces that same range.
    int start = cursorPosition();
    int length = 0;
    if (hasSelectedText()) {
        start = selectionStart();
        length = static_cast<int>(selectedText().size());
    }
    const auto typed = FilterNumberKey(text().toStdU16String(), start, length,
                                       event->text().at(0).unicode(), rules_, symbols_);
    // Accepted even when refused, so the key does not travel on to the grid's view.
    event->accept();
    if (!typed) {
        GridBeep();
        return;
    }
    insert(QString(QChar(*typed)));
}

// --- LookupEdit ---

LookupEdit::LookupEdit(QWidget* parent) : QComboBox(parent) {
    // Editable only so a line edit exists to show the chosen text with its untyped rest selected;
    // being read-only, it changes only through SetKey and ShowChoice.
    setEditable(true);
    // The text is only ever set from the list, never typed.
    lineEdit()->setReadOnly(true);
    // Keys reaching the line edit or the open popup list are caught here and sent to TypeKey, not
    // to their own handling.
    lineEdit()->installEventFilter(this);
    view()->installEventFilter(this);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(8);
}

void LookupEdit::SetKey(const QVariant& key) {
    // A null key, or one no entry holds (findData gives -1), leaves no entry chosen, and the shown
    // text is cleared. The prefix is reset so the next typed key starts a new match.
    setCurrentIndex(key.isNull() ? -1 : findData(key));
    if (currentIndex() < 0)
        setEditText(QString());
    prefix_.clear();
}

QVariant LookupEdit::Key() const {
    return currentIndex() < 0 ? QVariant() : currentData();
}

void LookupEdit::showPopup() {
    QComboBox::showPopup();
    if (currentIndex() >= 0)
        view()->setCurrentIndex(model()->index(currentIndex(), modelColumn()));
}

bool LookupEdit::TypeKey(const QString& text) {
    // Example: entries "Horizontal" and "Vertical". Typing "v" matches "Vertical" and the prefix
    // becomes "v". Typing "x" next finds nothing for "vx", so the prefix and the choice stay as
    // they were.
    const QString wanted = prefix_ + text;
    const QLocale::Language language = QLocale().language();
    const QString folded = TypeAheadFold(wanted, language);
    for (int i = 0; i < count(); ++i) {
        if (TypeAheadFold(itemText(i), language).startsWith(folded)) {
            // The prefix grows only on a match, so a dropped key leaves no trace.
            prefix_ = wanted;
            setCurrentIndex(i);
            if (!view()->isVisible())
                showPopup();
            view()->setCurrentIndex(model()->index(i, modelColumn()));
            ShowChoice();
            return true;
        }
    }
    return false;
}

void LookupEdit::ShowChoice() {
    lineEdit()->setText(currentText());
    // A negative length selects backwards from the end. Example: "Vertical" with prefix "ve" gives
    // setSelection(8, -6), which selects "rtical".
    const auto typed = static_cast<int>(prefix_.size());
    lineEdit()->setSelection(static_cast<int>(currentText().size()),
                             typed - static_cast<int>(currentText().size()));
}

bool LookupEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsTyped(key)) {
            TypeKey(key->text());
            return true;
        }
        // Backspace in the line edit shortens the prefix and selects more of the same entry; the
        // choice itself never changes. It is consumed even when the prefix is already empty.
        if (key->key() == Qt::Key_Backspace && watched == lineEdit()) {
            if (!prefix_.isEmpty()) {
                prefix_.chop(1);
                ShowChoice();
            }
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

// Covers typed keys that arrive while the combo box itself has the focus rather than its line
// edit.
void LookupEdit::keyPressEvent(QKeyEvent* event) {
    if (IsTyped(event)) {
        TypeKey(event->text());
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

} // namespace vorlek::ui
