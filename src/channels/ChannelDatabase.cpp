/*
 * Binds three named queries, each with its typed fields and data source, to one connection, and
 * reads the channel tables through them. Each field and data source is built from a reference to
 * its query, so every query is declared, and so constructed, before the members that name it.
 * OpenChannelDatabase sets the path and then opens the queries, and RereadChannelDatabase
 * refreshes those that are open. ReadSatName and ReadTPRecord turn a slot into its keys, move a
 * query's cursor with Locate, and read the fields of the row it lands on.
 */
#include "ChannelDatabase.h"

#include "RecordFrames.h"

#include <algorithm>

namespace vorlek::store {
// The text widths 16, 16 and 12 equal kPolTypeNameSize, kSatNameSize and kTPNameSize in
// ChannelLimits.h.
ChannelComponents::ChannelComponents(Connection::Opener opener)
    : ADOConn(std::move(opener)), ADOQ_PolType(ADOConn, "T_PolType", "ADOQ_PolType"),
      ADOQ_PolTypeID(ADOQ_PolType, "ID", FieldKind::SmallInt),
      ADOQ_PolTypeDescr(ADOQ_PolType, "Descr", FieldKind::WideString, 16), DS_PolType(ADOQ_PolType),
      ADOQ_SatList(ADOConn, "T_SatList", "ADOQ_SatList"),
      ADOQ_SatListID(ADOQ_SatList, "ID", FieldKind::SmallInt),
      ADOQ_SatListDescr(ADOQ_SatList, "Descr", FieldKind::WideString, 16), DS_SatList(ADOQ_SatList),
      ADOQ_TPList(ADOConn, "T_TPList", "ADOQ_TPList"),
      ADOQ_TPListSatID(ADOQ_TPList, "SatID", FieldKind::SmallInt),
      ADOQ_TPListID(ADOQ_TPList, "ID", FieldKind::SmallInt),
      ADOQ_TPListDescr(ADOQ_TPList, "Descr", FieldKind::WideString, 12),
      ADOQ_TPListFrequency(ADOQ_TPList, "Frequency", FieldKind::Integer),
      ADOQ_TPListPolarisation(ADOQ_TPList, "Polarisation", FieldKind::Integer),
      ADOQ_TPListSymbolRate(ADOQ_TPList, "SymbolRate", FieldKind::Integer), DS_TPList(ADOQ_TPList) {
}

void ChannelComponents::OpenChannelDatabase(const std::string& databasePath) {
    ADOConn.Path = databasePath;
    for (Query* q : {&ADOQ_PolType, &ADOQ_SatList, &ADOQ_TPList})
        q->Open();
}

bool ChannelComponents::RereadChannelDatabase() {
    // Only values are compared, not row ids. The four-iterator std::equal also counts a change in
    // the number of rows as different: 3 rows before and 4 after compare unequal.
    const auto sameValues = [](const std::vector<jet::Row>& a, const std::vector<jet::Row>& b) {
        return std::equal(
            a.begin(), a.end(), b.begin(), b.end(),
            [](const jet::Row& x, const jet::Row& y) { return x.values == y.values; });
    };
    bool changed = false;
    for (Query* q : {&ADOQ_PolType, &ADOQ_SatList, &ADOQ_TPList}) {
        // A query that was never opened is skipped, so before OpenChannelDatabase this returns
        // false.
        if (!q->Active())
            continue;
        // Copied, not referenced, because Refresh replaces what Rows() returns.
        const std::vector<jet::Row> before = q->Rows();
        q->Refresh();
        // Refresh has already run above, so every active query is reread even after an earlier one
        // has reported a change.
        changed = changed || !sameValues(before, q->Rows());
    }
    return changed;
}

std::string ReadSatName(ChannelComponents& db, int slot) {
    // Slot 4 looks for ID 5.
    if (!db.ADOQ_SatList.Locate({{&db.ADOQ_SatListID, SatKey(slot)}}))
        return {};
    return db.ADOQ_SatListDescr.AsString();
}

TPRecord ReadTPRecord(ChannelComponents& db, int slot) {
    // Slot 10 looks for SatID 10 / 8 + 1 = 2 and ID 10 % 8 + 1 = 3.
    if (!db.ADOQ_TPList.Locate(
            {{&db.ADOQ_TPListSatID, TPSatKey(slot)}, {&db.ADOQ_TPListID, TPKey(slot)}}))
        return {};
    TPRecord r;
    // The fields read the row that Locate has just made current.
    r.name = db.ADOQ_TPListDescr.AsString();
    r.frequency = db.ADOQ_TPListFrequency.AsInteger();
    r.symbolRate = db.ADOQ_TPListSymbolRate.AsInteger();
    r.polarisation = db.ADOQ_TPListPolarisation.AsInteger();
    return r;
}

} // namespace vorlek::store
