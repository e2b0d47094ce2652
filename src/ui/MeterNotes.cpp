#include "MeterNotes.h"

#include "GridModels.h"

#include <QLocale>
#include <set>

namespace vorlek::ui {

MeterNotes::MeterNotes(store::ChannelComponents& db, const GridTableView& transponders,
                       QObject* parent)
    : QObject(parent), db_(db), transponders_(transponders) {
    for (store::Query* q : {&db_.ADOQ_SatList, &db_.ADOQ_TPList, &db_.ADOQ_PolType}) {
        // A move of the cursor changes no value; anything else may.
        const int id = q->Subscribe([this](store::DataEvent e) {
            if (e != store::DataEvent::Scrolled)
                Update();
        });
        subscriptions_.emplace_back(q, id);
    }
    Update();
}

MeterNotes::~MeterNotes() {
    for (const auto& [query, id] : subscriptions_)
        query->Unsubscribe(id);
}

QString MeterNotes::NoteAt(const store::Query& query, int record, const store::Field& field) const {
    const auto it = notes_.find({&query, record, &field});
    return it == notes_.end() ? QString() : it->second;
}

void MeterNotes::Update() {
    // An upload releases a freeze with every record it sends; the values stay as they were.
    const Revisions revisions{db_.ADOQ_SatList.Revision(), db_.ADOQ_TPList.Revision(),
                              db_.ADOQ_PolType.Revision()};
    if (revisions == revisions_)
        return;
    revisions_ = revisions;
    std::map<Cell, QString> now;
    if (const auto rows = store::ReadUploadRows(db_)) {
        for (const MeterFinding& finding : MeterFindings(rows->list)) {
            const Cell cell = CellOf(finding, *rows);
            if (std::get<1>(cell) < 0)
                continue; // a row the file lacks has no cell
            QString& note = now[cell];
            if (!note.isEmpty())
                note += QLatin1Char('\n');
            note += TextOf(finding, *std::get<2>(cell));
        }
    }
    if (now == notes_)
        return;
    std::set<std::pair<const store::Query*, int>> changed;
    for (const auto* side : {&notes_, &now}) {
        const auto* other = side == &now ? &notes_ : &now;
        for (const auto& [cell, text] : *side) {
            const auto it = other->find(cell);
            if (it == other->end() || it->second != text)
                changed.emplace(std::get<0>(cell), std::get<1>(cell));
        }
    }
    notes_ = std::move(now);
    for (const auto& [query, record] : changed)
        emit RecordNotesChanged(query, record);
}

MeterNotes::Cell MeterNotes::CellOf(const MeterFinding& finding,
                                    const store::UploadRows& rows) const {
    const auto slot = static_cast<std::size_t>(finding.slot);
    if (!finding.transponder)
        return {&db_.ADOQ_SatList, rows.satRecords[slot], &db_.ADOQ_SatListDescr};
    const store::Field* field = &db_.ADOQ_TPListDescr;
    switch (finding.field) {
    case SentField::Descr:
        break;
    case SentField::Frequency:
    case SentField::Duplicate: // a channel is found by its frequency
        field = &db_.ADOQ_TPListFrequency;
        break;
    case SentField::Polarisation:
        field = &db_.ADOQ_TPListPolarisation;
        break;
    case SentField::SymbolRate:
        field = &db_.ADOQ_TPListSymbolRate;
        break;
    }
    return {&db_.ADOQ_TPList, rows.tpRecords[slot], field};
}

QString MeterNotes::Number(const store::Field& field, std::int32_t value) const {
    for (const GridColumn* column : transponders_.Columns) {
        if (column->Field == &field)
            return QString::fromStdU16String(
                FormatDisplay(value, column->Number, SymbolsOf(QLocale())));
    }
    return QString::number(value);
}

QString MeterNotes::TextOf(const MeterFinding& f, const store::Field& field) const {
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
    case Difference::NullNumber:
        return tr("empty: sent as %1").arg(sent);
    case Difference::UnknownPolarisation:
        return tr("not in the polarisation list: sent as %1").arg(sent);
    case Difference::SameChannel:
        return tr("the same channel as transponder %1").arg(f.sameAs);
    }
    return {};
}

} // namespace vorlek::ui
