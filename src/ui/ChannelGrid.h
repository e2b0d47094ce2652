#pragma once

#include "ChannelDatabase.h"
#include "GridView.h"
#include "GridViewHost.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class QAbstractItemView;
class QStyle;
class QTableView;
class QTreeView;

namespace vorlek::ui {

class GridDelegate;
class MasterModel;
class DetailModel;
class MasterView;
class DetailView;

// cxGrid1: the satellites, each opening onto its transponders in an embedded
// table, edited in place and written back through the channel queries. Rows
// are never added, removed or reordered.
//
// It may be built before the queries are opened and follows them when they
// are. It subscribes to the queries, so it must be destroyed before them: a
// window that inherits the components deletes the grid in its destructor.
// Every handler catches its own errors and shows them in the application's
// error box, once per user action: a row that cannot be written stays in
// editing with the user's values and gets the focus back; a refused value
// keeps its editor open.
class ChannelGrid : public QWidget, private GridViewHost {
    Q_OBJECT
public:
    explicit ChannelGrid(store::ChannelComponents& db, QWidget* parent = nullptr);
    ~ChannelGrid() override;

    GridStyleRepository cxStyleRepository1;
    GridStyle cxStyle1; // odd satellite rows
    GridStyle cxStyle2; // even satellite rows
    GridStyle cxStyle3; // ID columns
    GridStyle cxStyle4; // transponder rows
    GridStyle cxStyle5; // transponder name

    GridColumn cxGrid1DBTableView1ID;
    GridColumn cxGrid1DBTableView1Descr;
    GridColumn cxGrid1DBTableView2SatID;
    GridColumn cxGrid1DBTableView2ID;
    GridColumn cxGrid1DBTableView2Descr;
    GridColumn cxGrid1DBTableView2Frequency;
    GridColumn cxGrid1DBTableView2Polarisation;
    GridColumn cxGrid1DBTableView2SymbolRate;

    GridTableView cxGrid1DBTableView1;
    GridTableView cxGrid1DBTableView2;

    GridLevel cxGrid1Level1;
    GridLevel cxGrid1Level4;

    // Writes an edit still open when the window closes: the editor's text
    // when it may be accepted, then the pending rows of both queries. Throws
    // what the database raises.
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

    // The satellite row's context menu: "Fill from transponder list…".
    void ShowSatelliteMenu(const QPoint& pos);
    void SetUpStyles();
    void SetUpColumns();
    DetailView* EnsureDetail(int satRecord);
    // The query moved on its own (an upload): focus follows.
    void FollowSatellite(int record);
    void FollowTransponder(int record);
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

    store::ChannelComponents& db_;
    std::unique_ptr<QStyle> style_;
    // One delegate per view: a view takes every editor its delegate closes for its own.
    GridDelegate* NewDelegate();
    GridDelegate* OpenEditorDelegate() const;
    std::vector<QPointer<GridDelegate>> delegates_;
    MasterModel* master_ = nullptr;
    MasterView* tree_ = nullptr;
    std::map<int, QPointer<DetailView>> details_;
    int tpSubscription_ = 0;
    // Set while the grid moves its views itself: no move of the user's.
    bool following_ = false;
    bool hadFocus_ = false;
    // A row failed to be written in the user action still running.
    bool writeFailed_ = false;
    // The control whose click is not carried out: leaving the grid for it
    // failed to write a row, and the focus went back to that row.
    QPointer<QWidget> refusedClickOn_;
};

} // namespace vorlek::ui
