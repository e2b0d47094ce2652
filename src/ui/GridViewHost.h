#pragma once

#include <QModelIndex>

class QKeyEvent;

namespace vorlek::ui {

// What the grid's two item views need of the grid they are part of. The
// views report the user's moves; the grid decides what is written and
// where the focus goes.
class GridViewHost {
public:
    // The user focused a satellite row, or a transponder row (its record is
    // its transponder slot) in the table of satellite record `satRecord`.
    virtual void MasterRowFocused(const QModelIndex& index) = 0;
    virtual void DetailRowFocused(int satRecord, int tpRecord) = 0;
    // Keyboard moves between the satellite list and an opened table: false
    // when the satellite is not opened or has no transponders.
    virtual bool EnterDetail(int satRecord, bool firstRow) = 0;
    virtual void LeaveDetail(int toSatRecord) = 0;
    // Closes an opened satellite from inside its table; the focus goes to its row.
    virtual void CloseSatellite(int satRecord) = 0;
    // Tab past a view's last cell (Shift+Tab before its first): the focus goes on to the
    // window's next control (the previous one), out of the grid.
    virtual void LeaveGrid(bool forward) = 0;
    // The height of the opened table of a satellite: all its rows.
    virtual int DetailHeight(int satRecord) const = 0;
    // A key pressed in a view on its current record (-1: none): Alt+Up and Alt+Down move the
    // row, Ctrl+Z undoes the last move; they act only while no editor is open. Returns whether
    // the grid took the key.
    virtual bool MoveKey(const QKeyEvent* event, bool transponder, int record) = 0;
    // A satellite row dragged onto another satellite's row (or its table).
    virtual void DropSatellite(int fromRecord, int toRecord) = 0;

protected:
    ~GridViewHost() = default;
};

} // namespace vorlek::ui
