#pragma once

#include "ChannelDatabase.h"
#include "GridView.h"
#include "MeterView.h"
#include "UploadRows.h"

#include <QObject>
#include <QString>
#include <array>
#include <map>
#include <tuple>
#include <vector>

namespace vorlek::ui {

// Where the meter would get something else than a cell shows: the meter's view
// of the whole list, worked out again when the rows change (never while
// painting), as one tooltip text per cell.
class MeterNotes : public QObject {
    Q_OBJECT
public:
    // `transponders` is the view whose columns format the numbers sent.
    MeterNotes(store::ChannelComponents& db, const GridTableView& transponders,
               QObject* parent = nullptr);
    ~MeterNotes() override;

    // Empty where the meter gets what the cell shows.
    QString NoteAt(const store::Query& query, int record, const store::Field& field) const;

signals:
    // The notes of a row have changed: its cells are to be drawn again.
    void RecordNotesChanged(const store::Query* query, int record);

private:
    using Cell = std::tuple<const store::Query*, int, const store::Field*>;
    void Update();
    Cell CellOf(const MeterFinding& finding, const store::UploadRows& rows) const;
    QString TextOf(const MeterFinding& finding, const store::Field& field) const;
    QString Number(const store::Field& field, std::int32_t value) const;

    store::ChannelComponents& db_;
    const GridTableView& transponders_;
    std::vector<std::pair<store::Query*, int>> subscriptions_;
    std::map<Cell, QString> notes_;
    using Revisions = std::array<std::uint64_t, 3>;
    Revisions revisions_{}; // of the rows the notes were worked out from
};

} // namespace vorlek::ui
