#pragma once

#include "GridView.h"
#include "MeterView.h"

#include <QObject>
#include <QString>
#include <array>
#include <map>
#include <tuple>
#include <vector>

namespace vorlek::ui {

class ChannelDocument;

// Where the meter would get something else than a cell shows: the meter's view
// of the whole list, worked out again when the rows change (never while
// painting), as one tooltip text per cell.
class MeterNotes : public QObject {
    Q_OBJECT
public:
    // `transponders` is the view whose columns format the numbers sent.
    MeterNotes(const ChannelDocument& document, const GridTableView& transponders,
               QObject* parent = nullptr);
    ~MeterNotes() override;

    // Empty where the meter gets what the cell shows.
    QString NoteAt(channels::RowKey row, ListField field) const;

signals:
    // The notes of a row have changed: its cells are to be drawn again.
    void RecordNotesChanged(channels::RowKey row);

private:
    using Cell = std::pair<channels::RowKey, ListField>;
    void Update();
    static std::vector<Cell> CellsOf(const channels::ChannelList& list,
                                     const MeterFinding& finding);
    static Cell CellOf(const MeterFinding& finding);
    QString TextOf(const MeterFinding& finding, ListField field) const;
    QString Number(ListField field, std::int32_t value) const;

    const ChannelDocument& document_;
    const GridTableView& transponders_;
    std::map<Cell, QString> notes_;
    std::uint64_t revision_ = ~std::uint64_t{0}; // of the list the notes were worked out from
    bool open_ = false;
};

} // namespace vorlek::ui
