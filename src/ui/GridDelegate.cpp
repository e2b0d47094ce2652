/*
 * Paints and edits the cells of a grid whose model is a GridModel, choosing per column from its
 * GridColumn the editor kind, width, alignment and number rules. createEditor builds a line edit,
 * a NumberEdit or a LookupEdit and records it in editing_. setEditorData loads it once, and
 * setModelData writes back only a changed, acceptable value. Key presses and focus loss reach
 * eventFilter: Return or leaving commits, Escape reverts, and an unacceptable number is refused
 * with the out-of-bounds error box while the editor keeps the focus. Entries leave editing_ when
 * the view closes their editor or it is destroyed.
 */
#include "GridDelegate.h"

#include "ChannelDocument.h"
#include "ErrorBox.h"
#include "GridEditors.h"
#include "GridWidgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

namespace vorlek::ui {
namespace {

const QColor kGridLine(208, 215, 229);
// Drawn while the grid has the focus; kIdleFocusFrame marks the current cell once the focus is
// elsewhere (see paint).
const QColor kFocusFrame(49, 106, 197);
const QColor kIdleFocusFrame(150, 150, 150);
const QColor kButtonFace(221, 236, 254);
// A cell whose value the meter would get otherwise: a corner, as a spreadsheet marks a remark.
const QColor kNoteMarker(220, 90, 0);
// The marker is a right triangle whose two legs are this many pixels, set in the cell's top-left
// corner.
constexpr int kNoteMarkerSize = 6;

// nullptr when the model is not a GridModel or has no column at the index; callers take that as a
// detail row or a cell with no editor.
const GridColumn* ColumnOf(const QModelIndex& index) {
    const auto* model = qobject_cast<const GridModel*>(index.model());
    return model ? model->ColumnAt(index) : nullptr;
}

// Both paint and editorEvent use this, so the drawn button and the clickable area agree. For a
// cell at x 100, width 100, top 20, height 22: right() is 199, so the button starts at 199 -
// kButtonWidth, at y 21, and is 20 high.
QRect ButtonRect(const QRect& cell) {
    return QRect(cell.right() - GridDelegate::kButtonWidth, cell.top() + 1,
                 GridDelegate::kButtonWidth, cell.height() - 2);
}

// Shift alone still counts, so "A" starts an edit while Ctrl+C or Alt+F do not; Backspace and
// Delete do too, since they change the text.
bool StartsEdit(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        return true;
    const QString text = e->text();
    return text.size() == 1 && text.at(0).isPrint() &&
           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// A refused editor keeps the focus with its text selected, ready to be typed over.
void TakeFocusBack(QWidget* editor) {
    editor->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->selectAll();
}

void DrawNoteMarker(QPainter* p, const QRect& cell) {
    const QPoint corner = cell.topLeft();
    const QPoint marker[] = {corner, corner + QPoint(kNoteMarkerSize, 0),
                             corner + QPoint(0, kNoteMarkerSize)};
    p->setPen(Qt::NoPen);
    p->setBrush(kNoteMarker);
    p->drawPolygon(marker, 3);
}

// The outline is shrunk by one pixel so it stays inside r; the arrow points down, from (cx-3,
// cy-1) and (cx+4, cy-1) to (cx, cy+3).
void DrawButton(QPainter* p, const QRect& r) {
    p->fillRect(r, kButtonFace);
    p->setPen(kGridFrameColor);
    p->drawRect(r.adjusted(0, 0, -1, -1));
    const QPoint c = r.center();
    const QPoint arrow[] = {{c.x() - 3, c.y() - 1}, {c.x() + 4, c.y() - 1}, {c.x(), c.y() + 3}};
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::black);
    p->drawPolygon(arrow, 3);
}

} // namespace

// Every editor the view closes leaves editing_, so events that still arrive for it find no entry
// in EditingOf and are ignored.
GridDelegate::GridDelegate(QWidget* grid, QStyle* style, QObject* parent)
    : QStyledItemDelegate(parent), grid_(grid), style_(style) {
    connect(this, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget* editor) { editing_.erase(editor); });
}

// A font whose metrics give a height of 16 yields rows 22 pixels high.
int GridDelegate::RowHeight(const QFont& font) {
    return QFontMetrics(font).height() + 6;
}

void GridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const GridColumn* column = ColumnOf(index);
    if (!column)
        return; // a detail row: its table covers it
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    p->save();
    const QVariant background = index.data(Qt::BackgroundRole);
    p->fillRect(opt.rect, background.isValid() ? background.value<QColor>()
                                               : opt.palette.color(QPalette::Base));
    // Text is inset 3 pixels on each side; a lookup cell also gives up kButtonWidth on the right
    // so its text never runs under the button.
    QRect textRect = opt.rect.adjusted(3, 0, -3, 0);
    if (column->Editor == ColumnEditor::Lookup) {
        textRect.setRight(textRect.right() - kButtonWidth);
        DrawButton(p, ButtonRect(opt.rect));
    }
    const QVariant foreground = index.data(Qt::ForegroundRole);
    p->setPen(foreground.isValid() ? foreground.value<QColor>()
                                   : opt.palette.color(QPalette::Text));
    p->setFont(opt.font);
    const QString text = opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width());
    p->drawText(textRect, static_cast<int>(column->Alignment), text);
    // A tooltip on the cell is what the note marker stands for.
    if (index.data(Qt::ToolTipRole).isValid())
        DrawNoteMarker(p, opt.rect);
    // Only the right and bottom edges are drawn; the neighbouring cells supply the top and left
    // lines.
    p->setPen(kGridLine);
    p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
    p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    // The focused cell keeps a frame while the grid is not focused too, so
    // the satellite an upload is sending stays visible.
    const auto* view = qobject_cast<const QAbstractItemView*>(opt.widget);
    if ((opt.state & QStyle::State_HasFocus) || (view && view->currentIndex() == index)) {
        p->setPen((opt.state & QStyle::State_HasFocus) ? kFocusFrame : kIdleFocusFrame);
        p->setBrush(Qt::NoBrush);
        // Shrunk by 2 so the frame stays inside the cell and does not cover its own grid lines.
        p->drawRect(opt.rect.adjusted(0, 0, -2, -2));
    }
    p->restore();
}

// The model's SizeHintRole wins; otherwise the column's width (0 for a row with no column) and
// RowHeight of the cell's own font.
QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant hint = index.data(Qt::SizeHintRole);
    if (hint.isValid())
        return hint.toSize();
    const QVariant font = index.data(Qt::FontRole);
    const QFont f = font.isValid() ? font.value<QFont>() : option.font;
    const GridColumn* column = ColumnOf(index);
    return QSize(column ? column->Width : 0, RowHeight(f));
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    const GridColumn* column = ColumnOf(index);
    // Returning nullptr makes the view open no editor, as for read-only and label columns.
    if (!column || !column->Editable())
        return nullptr;
    QWidget* editor = nullptr;
    switch (column->Editor) {
    case ColumnEditor::Text: {
        auto* edit = new QLineEdit(parent);
        // A MaxLength of zero or less sets no limit.
        if (column->MaxLength > 0)
            edit->setMaxLength(column->MaxLength);
        edit->setFrame(false);
        editor = edit;
        break;
    }
    case ColumnEditor::Number: {
        auto* edit = new NumberEdit(column->Number, SymbolsOf(QLocale()), parent);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        editor = edit;
        break;
    }
    case ColumnEditor::Lookup: {
        auto* box = new LookupEdit(parent);
        box->setFrame(false);
        box->lineEdit()->setAlignment(Qt::AlignCenter);
        box->setMaxVisibleItems(column->DropDownRows);
        const auto* model = qobject_cast<const GridModel*>(index.model());
        // One item per polarisation of the document's list: its name as text and its id as item
        // data, which SetKey and Key work with.
        if (model) {
            for (const channels::Polarisation& p : model->Document().List().Polarisations())
                box->addItem(QString::fromStdU16String(p.name), static_cast<qlonglong>(p.id));
        }
        // Key presses in the box's line and drop-down list reach eventFilter too; EditingOf finds
        // the box's entry by walking up their parents.
        box->lineEdit()->installEventFilter(const_cast<GridDelegate*>(this));
        box->view()->installEventFilter(const_cast<GridDelegate*>(this));
        // Picking an item commits and closes at once; the EditingOf check drops an activation that
        // arrives after the editor has already closed.
        connect(box, &QComboBox::activated, this, [this, box] {
            if (!EditingOf(box))
                return; // closed already
            emit const_cast<GridDelegate*>(this)->commitData(box);
            emit const_cast<GridDelegate*>(this)->closeEditor(box, NoHint);
        });
        editor = box;
        break;
    }
    case ColumnEditor::Label:
        return nullptr;
    }
    UseStyleThroughout(editor, style_);
    const QVariant font = index.data(Qt::FontRole);
    if (font.isValid())
        editor->setFont(font.value<QFont>());
    // The editor takes the cell's colours, as if typed into the cell itself.
    QPalette palette = editor->palette();
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.isValid()) {
        palette.setColor(QPalette::Base, background.value<QColor>());
        palette.setColor(QPalette::Window, background.value<QColor>());
    }
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (foreground.isValid())
        palette.setColor(QPalette::Text, foreground.value<QColor>());
    editor->setPalette(palette);
    editor->setAutoFillBackground(true);
    // The entry starts unloaded with empty initial values; setEditorData fills them once.
    editing_[editor] = Editing{editor, index, false, {}, {}};
    connect(editor, &QObject::destroyed, this, [this](QObject* gone) { editing_.erase(gone); });
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    Editing* e = EditingOf(editor);
    // The view reloads an open editor whenever its row changes; the text the
    // user is typing must survive that.
    if (!e || e->loaded)
        return;
    e->loaded = true;
    const GridColumn* column = ColumnOf(index);
    const QVariant value = index.data(Qt::EditRole);
    if (auto* box = qobject_cast<LookupEdit*>(editor)) {
        box->SetKey(value);
        // What was loaded is kept so Changed can compare the editor against it.
        e->initialKey = box->Key();
    } else if (auto* number = qobject_cast<NumberEdit*>(editor)) {
        const std::optional<std::int64_t> n =
            value.isNull() ? std::nullopt : std::optional<std::int64_t>(value.toLongLong());
        number->setText(
            QString::fromStdU16String(FormatEditing(n, column->Number, number->Symbols())));
        e->initialText = number->text();
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(value.toString());
        e->initialText = edit->text();
    }
}

// Any editor of another kind counts as unchanged.
bool GridDelegate::Changed(const Editing& e) const {
    if (auto* box = qobject_cast<LookupEdit*>(e.editor))
        return box->Key() != e.initialKey;
    if (auto* edit = qobject_cast<QLineEdit*>(e.editor))
        return edit->text() != e.initialText;
    return false;
}

// An editor that was opened and left without a change writes nothing, so the model is not touched
// for that cell.
void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    Editing* e = EditingOf(editor);
    if (!e || !e->loaded || !Changed(*e) || !Acceptable(editor))
        return;
    if (auto* box = qobject_cast<LookupEdit*>(editor)) {
        model->setData(index, box->Key(), Qt::EditRole);
    } else if (auto* number = qobject_cast<NumberEdit*>(editor)) {
        const auto value =
            CheckedNumber(number->text().toStdU16String(), number->Rules(), number->Symbols());
        // Acceptable has just required CheckedNumber to give a value for this same text, so value
        // holds one here.
        model->setData(index, *value, Qt::EditRole);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, edit->text(), Qt::EditRole);
    }
}

// Only a changed NumberEdit can fail: text and lookup editors, and an unchanged number, always
// pass, so a value already stored is never refused.
bool GridDelegate::Acceptable(QWidget* editor) const {
    const Editing* e = EditingOf(editor);
    auto* number = qobject_cast<NumberEdit*>(editor);
    if (!e || !number || !Changed(*e))
        return true;
    return CheckedNumber(number->text().toStdU16String(), number->Rules(), number->Symbols())
        .has_value();
}

// The first recorded editor that is not hidden; nullptr when none is open.
QWidget* GridDelegate::OpenEditor() const {
    for (const auto& [object, e] : editing_) {
        if (e.editor && !e.editor->isHidden())
            return e.editor;
    }
    return nullptr;
}

// An unacceptable editor is closed with RevertModelCache, which drops its text without showing the
// error box.
void GridDelegate::FinishEditing() {
    QWidget* editor = OpenEditor();
    if (!editor)
        return;
    if (Acceptable(editor))
        emit commitData(editor);
    emit closeEditor(editor, Acceptable(editor) ? NoHint : RevertModelCache);
}

// Walking up the parents maps a part of an editor (a drop-down box's line) to the editor's entry;
// an entry whose editor pointer is null counts as none.
GridDelegate::Editing* GridDelegate::EditingOf(QObject* watched) const {
    for (QObject* o = watched; o; o = o->parent()) {
        const auto it = editing_.find(o);
        if (it != editing_.end())
            return it->second.editor ? &it->second : nullptr;
    }
    return nullptr;
}

// True when the open editor was refused and given the focus back.
bool GridDelegate::RefuseOpenEditor() {
    QWidget* editor = OpenEditor();
    if (!editor || Acceptable(editor))
        return false;
    Refuse(editor);
    return true;
}

void GridDelegate::Refuse(QWidget* editor) const {
    TakeFocusBack(editor);
    ShowErrorBox(kValueOutOfBounds);
}

bool GridDelegate::eventFilter(QObject* watched, QEvent* event) {
    Editing* e = EditingOf(watched);
    if (!e)
        return false; // an editor already closed: nothing more to commit
    if (event->type() == QEvent::KeyPress)
        return KeyPressed(watched, *e, static_cast<QKeyEvent*>(event));
    // Only the editor's own focus loss counts; its parts losing focus to each other do not.
    if (event->type() == QEvent::FocusOut && watched == e->editor) {
        FocusLeft(e->editor, static_cast<QFocusEvent*>(event)->reason());
        return false;
    }
    // The editor's own parts (a drop-down box's line) are not editors themselves.
    return watched == e->editor && QStyledItemDelegate::eventFilter(watched, event);
}

bool GridDelegate::KeyPressed(QObject* watched, const Editing& e, QKeyEvent* key) {
    QWidget* editor = e.editor;
    auto* model = qobject_cast<GridModel*>(const_cast<QAbstractItemModel*>(e.index.model()));
    // A row that cannot be put into editing takes no keystroke.
    if (StartsEdit(key) && model && !RunShowingErrors([&] { model->BeginEdit(e.index); }))
        return true;
    if (watched != editor)
        return false; // the editor's own parts; what they leave comes back here
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!Acceptable(editor)) {
            Refuse(editor);
            return true;
        }
        emit commitData(editor);
        emit closeEditor(editor, NoHint);
        return true;
    // Escape reverts without checking the value, so an out-of-range number can always be
    // abandoned.
    case Qt::Key_Escape:
        emit closeEditor(editor, RevertModelCache);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Moving away is refused like Return; an acceptable value goes on to the base class, which
        // handles the move.
        if (!Acceptable(editor)) {
            Refuse(editor);
            return true;
        }
        return QStyledItemDelegate::eventFilter(watched, key);
    default:
        return QStyledItemDelegate::eventFilter(watched, key);
    }
}

void GridDelegate::FocusLeft(QWidget* editor, Qt::FocusReason reason) {
    QWidget* now = QApplication::focusWidget();
    // A drop-down list opening, another window being activated (such as
    // the error box itself) or focus moving inside the editor keeps it open.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason ||
        QApplication::activePopupWidget() || !now || IsWithin(now, editor) || !editor->isVisible())
        return;
    if (!Acceptable(editor)) {
        // A click elsewhere in the grid is refused where it arrives (see
        // RefuseOpenEditor); leaving the grid is refused here. Either way
        // the editor gets the focus back.
        if (!IsWithin(now, grid_))
            ShowErrorBox(kValueOutOfBounds);
        QPointer<QWidget> back = editor;
        // The focus is taken back on the next pass of the event loop, once the current focus
        // change has finished; the QPointer skips this if the editor was deleted meanwhile.
        QTimer::singleShot(0, editor, [back] {
            if (back)
                TakeFocusBack(back);
        });
        return;
    }
    emit commitData(editor);
    emit closeEditor(editor, NoHint);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
    const GridColumn* column = ColumnOf(index);
    if (column && column->Editor == ColumnEditor::Lookup &&
        event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
        if (view && mouse->button() == Qt::LeftButton &&
            ButtonRect(option.rect).contains(mouse->position().toPoint())) {
            view->setCurrentIndex(index);
            // The editor opens only if the view actually made this cell current; the press is
            // consumed either way.
            if (view->currentIndex() == index) {
                view->edit(index);
                if (auto* box = qobject_cast<LookupEdit*>(view->indexWidget(index)))
                    box->showPopup();
            }
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace vorlek::ui
