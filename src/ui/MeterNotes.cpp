/*
 * Keeps one tooltip text per grid cell wherever the meter would get something other than what the
 * cell shows. The document's RowChanged and Reset signals both run Update. Update rebuilds the
 * whole map from the list's meter findings and emits RecordNotesChanged once for each row whose
 * notes differ. NoteAt is only a lookup in that map.
 */
#include "MeterNotes.h"

#include "ChannelDocument.h"
#include "GridModels.h"

#include <QLocale>
#include <set>

namespace vorlek::ui {

MeterNotes::MeterNotes(const ChannelDocument& document, const GridTableView& transponders,
                       QObject* parent)
    : QObject(parent), document_(document), transponders_(transponders) {
    connect(&document_, &ChannelDocument::RowChanged, this, &MeterNotes::Update);
    connect(&document_, &ChannelDocument::Reset, this, &MeterNotes::Update);
    // Run once now so the notes match the document before any signal arrives.
    Update();
}

MeterNotes::~MeterNotes() = default;

QString MeterNotes::NoteAt(channels::RowKey row, ListField field) const {
    const auto it = notes_.find({row, field});
    return it == notes_.end() ? QString() : it->second;
}

void MeterNotes::Update() {
    const channels::ChannelList& list = document_.List();
    // A change of open state alone also rebuilds, so a document that is closed ends with no notes.
    if (list.Revision() == revision_ && document_.IsOpen() == open_)
        return;
    revision_ = list.Revision();
    open_ = document_.IsOpen();
    std::map<Cell, QString> now;
    if (open_) {
        for (const MeterFinding& finding : MeterFindings(list)) {
            if (finding.missingRow)
                continue; // a row the file lacks has no cell
            for (const Cell& cell : CellsOf(list, finding)) {
                // Several findings on one cell share its note, one line each: the first goes in as
                // it is, and later ones follow a newline.
                QString& note = now[cell];
                if (!note.isEmpty())
                    note += QLatin1Char('\n');
                note += TextOf(finding, cell.second);
            }
        }
    }
    if (now == notes_)
        return;
    std::set<channels::RowKey> changed;
    // Each map is checked against the other, so a row is marked when a cell gained, lost or
    // changed its note. The set keeps each row once, however many of its cells changed.
    for (const auto* side : {&notes_, &now}) {
        const auto* other = side == &now ? &notes_ : &now;
        for (const auto& [cell, text] : *side) {
            const auto it = other->find(cell);
            if (it == other->end() || it->second != text)
                changed.insert(cell.first);
        }
    }
    // The map is replaced before the signals go out, so a slot calling NoteAt reads the new text.
    notes_ = std::move(now);
    for (const channels::RowKey row : changed)
        emit RecordNotesChanged(row);
}

// A polarisation has no cell of its own: its note is on each transponder that names it.
std::vector<MeterNotes::Cell> MeterNotes::CellsOf(const channels::ChannelList& list,
                                                  const MeterFinding& finding) {
    if (!finding.polarisation)
        return {CellOf(finding)};
    std::vector<Cell> cells;
    for (int t = 0; t < kTPSlots; ++t) {
        const channels::Transponder& tp = list.TransponderAt(t);
        // A polarisation that no present transponder uses yields no cell, and so no note.
        if (tp.present && tp.polarisation == finding.slot)
            cells.push_back({channels::TransponderRow(t), ListField::Polarisation});
    }
    return cells;
}

MeterNotes::Cell MeterNotes::CellOf(const MeterFinding& finding) {
    // A finding that is not about a transponder goes on its satellite's name cell.
    if (!finding.transponder)
        return {channels::SatelliteRow(finding.slot), ListField::SatelliteName};
    const channels::RowKey row = channels::TransponderRow(finding.slot);
    switch (finding.field) {
    case SentField::Descr:
        break;
    case SentField::Frequency:
    case SentField::Duplicate: // a channel is found by its frequency
        return {row, ListField::Frequency};
    case SentField::Polarisation:
        return {row, ListField::Polarisation};
    case SentField::SymbolRate:
        return {row, ListField::SymbolRate};
    }
    // Descr, and any field the switch does not return for, falls to the transponder's name cell.
    return {row, ListField::TransponderName};
}

QString MeterNotes::Number(ListField field, std::int32_t value) const {
    // The number is formatted as the transponder column for that field shows it, with the current
    // locale's symbols. A field with no such column gets a plain decimal.
    for (const GridColumn* column : transponders_.Columns) {
        if (column->Field == field)
            return QString::fromStdU16String(
                FormatDisplay(value, column->Number, SymbolsOf(QLocale())));
    }
    return QString::number(value);
}

QString MeterNotes::TextOf(const MeterFinding& f, ListField field) const {
    // The sent value is shown as the cell would show it: the name, the flag letter for a
    // polarisation, or the number formatted like its column.
    QString sent = QString::fromStdU16String(f.sentName);
    if (f.field == SentField::Polarisation)
        sent = QString::fromLatin1(FlagLetter(f.sentFlag));
    else if (f.field != SentField::Descr)
        sent = Number(field, f.sentNumber);
    switch (f.difference) {
    case Difference::DefaultName:
    case Difference::Clamped:
        return tr("sent as %1").arg(sent);
    case Difference::ChangedLetters:
        return tr("sent as \"%1\"").arg(sent);
    case Difference::CutName:
        return tr("cut to %1 letters: sent as \"%2\"")
            .arg(f.transponder ? kTPNameSize : kSatNameSize)
            .arg(sent);
    case Difference::ControlCharacter:
        return tr("holds a control character: type the name anew");
    case Difference::NullNumber:
        return tr("empty: sent as %1").arg(sent);
    case Difference::UnknownPolarisation:
        return tr("not in the polarisation list: sent as %1").arg(sent);
    case Difference::SameChannel:
        return tr("the same channel as transponder %1").arg(f.sameAs);
    case Difference::EmptyTransponder:
        return tr("an empty transponder: sent as \"%1\"").arg(sent);
    case Difference::OtherPolarisation:
        // Both the sent name and the flag letter are shown here, whatever field the finding names.
        return tr("named \"%1\", but sent as %2")
            .arg(QString::fromStdU16String(f.sentName),
                 QString::fromLatin1(FlagLetter(f.sentFlag)));
    }
    return {};
}

} // namespace vorlek::ui
