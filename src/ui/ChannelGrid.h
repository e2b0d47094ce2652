#pragma once

#include "ChannelDocument.h"
#include "GridView.h"
#include "GridViewHost.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <set>

class QAbstractItemView;
class QAction;
class QLabel;
class QStyle;
class QTableView;
class QMenu;
class QTreeView;

namespace vorlek::ui {

class GridDelegate;
class MasterModel;
class DetailModel;
class MasterView;
class DetailView;

// The channel list's grid: the satellites, each opening onto its transponders in an embedded
// table, edited in place and written back through the channel document. Rows are never added
// or removed. A record is a slot of the list: a move takes a row's values to another slot
// (Alt+Up, Alt+Down, a drag, the row's menu), written at once, and Ctrl+Z undoes the moves.
//
// It may be built before the document is opened and follows it when it is. It listens to the
// document, so it must be destroyed before it.
// Every handler catches its own errors and shows them in the application's
// error box, once per user action: a row that cannot be written stays in
// editing with the user's values and gets the focus back; a refused value
// keeps its editor open.
class ChannelGrid : public QWidget, private GridViewHost {
    Q_OBJECT
public:
    explicit ChannelGrid(ChannelDocument& document, QWidget* parent = nullptr);
    ~ChannelGrid() override;

    GridStyleRepository styles;
    GridStyle oddSatelliteRow;
    GridStyle evenSatelliteRow;
    GridStyle numberColumn;
    GridStyle transponderRow;
    GridStyle transponderName;

    GridColumn satelliteNumber;
    GridColumn satelliteName;
    GridColumn transponderSatellite;
    GridColumn transponderNumber;
    GridColumn transponderNameColumn;
    GridColumn frequency;
    GridColumn polarisation;
    GridColumn symbolRate;

    GridTableView satellites;
    GridTableView transponders;

    GridLevel satelliteLevel;
    GridLevel transponderLevel;

    // Writes an edit still open when the window closes: the editor's text
    // when it may be accepted, then the rows being edited. Throws what the
    // writing raises.
    void PostPendingEdits();

    // When the open editor holds a value it refuses: shows the refusal, and
    // the editor keeps the focus with its text selected. Returns whether it did.
    bool RefuseOpenEditor();

    // Opens or closes the transponder table under a satellite record.
    void SetExpanded(int satRecord, bool expanded);
    bool IsExpanded(int satRecord) const;

    QTreeView* SatelliteView() const;
    // The transponder table of a satellite record, once it has been expanded.
    QTableView* TransponderView(int satRecord) const;

    // Moves a row as the keys, a drag and the menu do: what the user typed is written first,
    // then the move, as one transaction; the opened satellites and the focus follow the moved
    // row, and a screen reader is told. A refusal is shown. Returns whether it was done.
    bool MoveRow(const ListMove& move);
    // Ctrl+Z: the last move of this opening undone the same way. Returns whether one was.
    bool UndoMove();
    // What a screen reader was last told of a move.
    QString MoveAnnouncement() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // GridViewHost
    void MasterRowFocused(const QModelIndex& index) override;
    void DetailRowFocused(int satRecord, int tpRecord) override;
    bool EnterDetail(int satRecord, bool firstRow) override;
    void LeaveDetail(int toSatRecord) override;
    void CloseSatellite(int satRecord) override;
    void LeaveGrid(bool forward) override;
    int DetailHeight(int satRecord) const override;
    bool MoveKey(const QKeyEvent* event, bool transponder, int record) override;
    void DropSatellite(int fromRecord, int toRecord) override;

    // The satellite row's context menu: "Fill from transponder list…", "Refresh all from
    // transponder list…" and the moves.
    void ShowSatelliteMenu(const QPoint& pos);
    // A transponder row's: its moves.
    void ShowTransponderMenu(DetailView* view, const QPoint& pos);
    // The moves of a menu on the record: Move up, Move down, Move to slot…, Swap with slot…,
    // Undo move; and the one chosen run.
    struct MoveActions {
        QAction* up = nullptr;
        QAction* down = nullptr;
        QAction* toSlot = nullptr;
        QAction* swap = nullptr;
        QAction* undo = nullptr;
    };
    MoveActions AddMoveActions(QMenu& menu, bool transponder, int record);
    void RunMoveAction(const MoveActions& actions, QAction* chosen, bool transponder, int record);
    // Asks for the slot to move the record to (or swap it with), 1 to 32 (1 to 8 in its
    // satellite) as the grid numbers them; nullopt when the dialog is cancelled.
    std::optional<int> AskSlot(bool transponder, int record, bool swap);
    // Runs a move, or the undo of one, which returns the move it made.
    bool Reordering(const std::function<std::optional<ListMove>()>& reorder, bool undo);
    // After a move: the opened satellites, the current rows and the focus go with the moved row.
    void FollowMove(const ListMove& move, const std::set<int>& expandedBefore);
    void AnnounceMove(const ListMove& move, bool undone);
    // The row's name as a screen reader is told it.
    QString RowName(bool transponder, int slot) const;
    void SetUpStyles();
    void SetUpColumns();
    DetailView* EnsureDetail(int satRecord);
    // The focus goes to the row, without a move of the user's.
    void FollowSatellite(int record);
    void FollowTransponder(int record);
    // The list was read again: the views show it, and the rows the user was on stay current.
    void ListReset();
    // Writes the rows being edited that `keep` is not, transponders first when `tpFirst`.
    void WriteRowsBut(std::optional<channels::RowKey> keep, bool tpFirst);
    // Focus moved to `w`; leaving the grid for another control writes the rows.
    void FocusMoved(QWidget* w);
    void PostRows();
    // Runs a step that may write rows. When a row cannot be written, it is
    // focused again, still in editing with the user's values, and the error
    // is shown. Returns whether the step ran to its end.
    bool WritingRows(const std::function<void()>& step);
    void ReturnToPendingRow();
    // The view showing the row that is being edited, if one does.
    QAbstractItemView* PendingRowView() const;
    static QAbstractItemView* ViewOf(QWidget* w);
    bool IsViewport(const QObject* watched) const;

    ChannelDocument& document_;
    // The rows the user is on: where the focus returns after the list is read again.
    int currentSat_ = 0;
    int currentTp_ = 0;
    std::unique_ptr<QStyle> style_;
    // One delegate per view: a view takes every editor its delegate closes for its own.
    GridDelegate* NewDelegate();
    GridDelegate* OpenEditorDelegate() const;
    std::vector<QPointer<GridDelegate>> delegates_;
    MasterModel* master_ = nullptr;
    MasterView* tree_ = nullptr;
    std::map<int, QPointer<DetailView>> details_;
    // Set while the grid moves its views itself: no move of the user's.
    bool following_ = false;
    bool hadFocus_ = false;
    // A row failed to be written in the user action still running.
    bool writeFailed_ = false;
    // The control whose click is not carried out: leaving the grid for it
    // failed to write a row, and the focus went back to that row.
    QPointer<QWidget> refusedClickOn_;
    // Holds the text of the last move told to a screen reader.
    QLabel* moveAnnouncement_ = nullptr;
};

} // namespace vorlek::ui
