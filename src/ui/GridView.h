#pragma once

#include "ChannelList.h"
#include "GridNumbers.h"
#include "GridStyles.h"

#include <QString>
#include <algorithm>
#include <vector>

// What the grid shows: levels, table views over the channel list, and their columns. The models,
// the delegate and the widgets read these descriptions.
namespace vorlek::ui {

class ChannelDocument;
class MeterNotes;

// What of a row of the channel list a column shows. The numbers are the row's keys, which are
// its slot's.
enum class ListField {
    SatelliteNumber,
    SatelliteName,
    TransponderSatellite,
    TransponderNumber,
    TransponderName,
    Frequency,
    Polarisation,
    SymbolRate,
};

enum class ColumnEditor { Label, Text, Number, Lookup };

struct GridColumn {
    QString Name;
    QString Caption;
    // What a screen reader calls the column, where the caption does not say it.
    QString AccessibleName;
    ListField Field = ListField::SatelliteName;
    ColumnEditor Editor = ColumnEditor::Label;
    int Width = 64;
    int MinWidth = 0;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    const GridStyle* Style = nullptr;
    bool Visible = true;
    int MaxLength = 0;
    NumberRules Number;
    // A lookup column shows the name of the polarisation whose ID is stored.
    int DropDownRows = 8;

    bool Editable() const { return Editor != ColumnEditor::Label; }
};

struct GridTableView {
    QString Name;
    ChannelDocument* Document = nullptr;
    // The transponders of a satellite, else the satellites.
    bool Transponders = false;
    std::vector<GridColumn*> Columns;
    // Rows alternate between these by record index (even, odd).
    const GridStyle* EvenRowStyle = nullptr;
    const GridStyle* OddRowStyle = nullptr;
    // What the meter would get other than a cell shows: a marker and a tooltip.
    const MeterNotes* Notes = nullptr;

    channels::RowKey RowOf(int record) const { return {Transponders, record}; }
    const GridStyle& RowStyle(int record) const {
        return *(record % 2 == 0 ? EvenRowStyle : OddRowStyle);
    }
};

struct GridLevel {
    QString Name;
    QString Caption;
    GridTableView* GridView = nullptr;
    GridLevel* Parent = nullptr;
};

} // namespace vorlek::ui

namespace vorlek::ui {

// Automatic column width: the widths scaled to fill `available`, each at
// least its minimum; the last column takes what rounding leaves.
inline std::vector<int> ShareWidths(const std::vector<int>& widths,
                                    const std::vector<int>& minimums, int available) {
    std::vector<int> out(widths.size(), 0);
    long long total = 0;
    for (int w : widths)
        total += w > 0 ? w : 0;
    if (widths.empty() || total <= 0 || available <= 0)
        return out;
    int used = 0;
    for (std::size_t i = 0; i + 1 < widths.size(); ++i) {
        const int scaled = static_cast<int>(static_cast<long long>(widths[i]) * available / total);
        out[i] = std::max(scaled, i < minimums.size() ? minimums[i] : 0);
        used += out[i];
    }
    out.back() = std::max(available - used, minimums.size() >= widths.size() ? minimums.back() : 0);
    return out;
}

} // namespace vorlek::ui
