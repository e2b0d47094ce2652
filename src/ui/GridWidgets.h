#pragma once

#include <QColor>
#include <Qt>

class QAbstractItemView;
class QKeyEvent;
class QStyle;
class QWidget;

// Small helpers the grid's widgets share.
namespace vorlek::ui {

class GridDelegate;

// The frame around the grid's tables and the border of its drop-down buttons.
inline const QColor kGridFrameColor(127, 157, 185);

// Gives a widget and every widget inside it the same style.
void UseStyleThroughout(QWidget* widget, QStyle* style);

// Whether `w` is `ancestor` or lies inside it, also across window boundaries,
// so that a drop-down list counts as part of its box.
bool IsWithin(const QWidget* w, const QWidget* ancestor);

// The settings both item views of the grid share.
void SetUpGridView(QAbstractItemView* view, GridDelegate* delegate, QStyle* style);

// Keys that would add or remove rows elsewhere; they do nothing here.
bool IsRowKey(const QKeyEvent* event);

// "+" and "-" on the main keyboard or the keypad (with Shift, where a layout needs it for "+"):
// they open and close a satellite when no editor is open.
enum class OpenCloseKey { None, Open, Close };
OpenCloseKey OpenCloseKeyOf(const QKeyEvent* event);

// Ctrl+Tab and Ctrl+Shift+Tab: they always leave the grid. Returns whether `event` is one,
// and in `forward` which way it goes.
bool IsLeaveGridKey(const QKeyEvent* event, bool& forward);

// Focus that comes back to where it was (the window activated again, as
// when an error box closes, or a drop-down list closing): it is no move of
// the user's to another row, so it must not write one.
bool IsFocusReturning(Qt::FocusReason reason);

} // namespace vorlek::ui
