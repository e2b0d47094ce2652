/*
 * Gathers, for every satellite and transponder slot, the row an upload would read, either from the
 * file's three channel tables or from the window's open queries. Both sources become TableValues,
 * an accessor by record and by field in rule order, so Collect treats them alike. For each slot,
 * Collect picks the first record holding that slot's key, copies its values into fixed-size
 * satellite and transponder arrays, and collects the polarisation IDs. From these it builds the
 * ChannelList, and it keeps the chosen record indices beside it.
 */
#include "UploadRows.h"

#include "ChannelFields.h"
#include "ChannelRows.h"
#include "Dataset.h"

#include <functional>

namespace vorlek::store {
namespace {

// A channel table's values by record, and by field in the order of the table's rules.
struct TableValues {
    // Collect calls `at` only with a record in [0, records).
    int records = 0;
    std::function<const jet::Value&(int record, std::size_t field)> at;
};

// A key as the upload's locate compares it: whole numbers only.
std::optional<std::int64_t> KeyOf(const jet::Value& value) {
    // A null, text or other non-integer value gives no key, so its row fills no slot.
    const auto* n = std::get_if<std::int64_t>(&value);
    return n ? std::optional<std::int64_t>(*n) : std::nullopt;
}

UploadRows Collect(const TableValues& sats, const TableValues& tps, const TableValues& pols) {
    UploadRows r;
    channels::Satellites satellites{};
    channels::Transponders transponders{};
    std::vector<channels::Polarisation> polarisations;
    // -1 marks a slot that no row has the key of.
    r.satRecords.fill(-1);
    r.tpRecords.fill(-1);
    // Backwards, so that of several rows with one key the first one stays.
    for (int record = sats.records - 1; record >= 0; --record) {
        const auto id = KeyOf(sats.at(record, 0));
        // IDs are 1-based: ID 1 fills slot 0, and IDs outside 1..kSatSlots are ignored.
        if (id && *id >= 1 && *id <= kSatSlots)
            r.satRecords[static_cast<std::size_t>(*id - 1)] = record;
    }
    for (int record = tps.records - 1; record >= 0; --record) {
        const auto satId = KeyOf(tps.at(record, 0));
        const auto id = KeyOf(tps.at(record, 1));
        // A row with either key missing, or a pair for which TPSlotOf gives nothing, fills no
        // slot.
        if (const auto slot = satId && id ? TPSlotOf(*satId, *id) : std::nullopt)
            r.tpRecords[static_cast<std::size_t>(*slot)] = record;
    }

    for (std::size_t s = 0; s < r.satRecords.size(); ++s) {
        const int record = r.satRecords[s];
        channels::Satellite& row = satellites[s];
        row.present = record >= 0;
        if (row.present)
            row.name = TextOf(sats.at(record, 1));
    }
    for (std::size_t t = 0; t < r.tpRecords.size(); ++t) {
        const int record = r.tpRecords[t];
        channels::Transponder& row = transponders[t];
        row.present = record >= 0;
        if (!row.present)
            continue;
        row.name = TextOf(tps.at(record, 2));
        row.frequency = IntegerOf(tps.at(record, 3));
        row.polarisation = IntegerOf(tps.at(record, 4));
        row.symbolRate = IntegerOf(tps.at(record, 5));
    }
    // Every row with an integer ID is kept, in table order, duplicates included; the second member
    // is left value-initialised.
    for (int record = 0; record < pols.records; ++record) {
        if (const auto id = KeyOf(pols.at(record, 0)))
            polarisations.push_back({static_cast<std::int32_t>(*id), {}});
    }
    r.list = channels::ChannelList(satellites, transponders, std::move(polarisations));
    return r;
}

struct TableRead {
    std::vector<jet::Row> rows;
    std::vector<std::size_t> columns;

    // The accessor captures `this`, so the TableRead must outlive it; ReadUploadRows keeps all
    // three alive through Collect.
    TableValues Values() const {
        return {static_cast<int>(rows.size()),
                [this](int record, std::size_t field) -> const jet::Value& {
                    return rows[static_cast<std::size_t>(record)].values[columns[field]];
                }};
    }
};

TableRead ReadTable(const jet::Database& db, const ChannelTable& rules) {
    const jet::TableDef& def = db.Table(rules.name);
    // ColumnsOf gives, per rule field, the index of its column in def; `at` reads through it.
    TableRead read{{}, ColumnsOf(def, rules)};
    for (std::size_t i = 0; i < rules.fields.size(); ++i) {
        // A rule with a maximum length is text; any other is a whole number.
        const bool text = rules.fields[i].maxLength > 0;
        if (!KindAccepts(text ? FieldKind::WideString : FieldKind::Integer,
                         def.columns[read.columns[i]].type))
            throw jet::JetError(def.name + "'s field " + std::string(rules.fields[i].name) +
                                " is not " + (text ? "text" : "a whole number"));
    }
    // Rows are read only after every field's type has passed, so a mistyped database throws before
    // any read.
    read.rows = db.ReadRows(def);
    return read;
}

// `fields` in the order of the table's rules.
TableValues QueryValues(const Query& query, std::vector<const Field*> fields) {
    // The accessor holds `query` by reference, so the query must stay alive while Collect reads
    // it.
    return {
        query.RecordCount(),
        [&query, fields = std::move(fields)](int record, std::size_t field) -> const jet::Value& {
            return query.ValueAt(record, *fields[field]);
        }};
}

} // namespace

UploadRows ReadUploadRows(const jet::Database& db) {
    // A field of the wrong type throws JetError from ReadTable, and no rows are collected.
    const TableRead sats = ReadTable(db, kSatListRules);
    const TableRead tps = ReadTable(db, kTPListRules);
    const TableRead pols = ReadTable(db, kPolTypeRules);
    return Collect(sats.Values(), tps.Values(), pols.Values());
}

std::optional<UploadRows> ReadUploadRows(const ChannelComponents& db) {
    // If any one of the three queries is closed, nothing is read.
    for (const Query* q : {&db.ADOQ_SatList, &db.ADOQ_TPList, &db.ADOQ_PolType}) {
        if (!q->Active())
            return std::nullopt;
    }
    // The field pointers follow the rules' field order, the same order ReadTable's columns follow
    // for the file.
    return Collect(
        QueryValues(db.ADOQ_SatList, {&db.ADOQ_SatListID, &db.ADOQ_SatListDescr}),
        QueryValues(db.ADOQ_TPList, {&db.ADOQ_TPListSatID, &db.ADOQ_TPListID, &db.ADOQ_TPListDescr,
                                     &db.ADOQ_TPListFrequency, &db.ADOQ_TPListPolarisation,
                                     &db.ADOQ_TPListSymbolRate}),
        QueryValues(db.ADOQ_PolType, {&db.ADOQ_PolTypeID}));
}

} // namespace vorlek::store
