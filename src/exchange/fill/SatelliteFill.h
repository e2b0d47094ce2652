// Filling one satellite's rows from a transponder list: its name and its transponder rows
// 1, 2, ... in one transaction of the engine, all of them or none.
#pragma once

#include "TransponderChoice.h"
#include "jet/Database.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vorlek::fill {

// A table and its rows, as the file holds them or as a query read them.
struct TableRows {
    const jet::TableDef* table = nullptr;
    const std::vector<jet::Row>* rows = nullptr;
};

// What the file holds for the satellite to fill.
struct FillTarget {
    std::int64_t satId = 0;
    const jet::TableDef* satTable = nullptr;
    jet::Row satellite;
    std::u16string satelliteName; // as it stands
    const jet::TableDef* tpTable = nullptr;
    std::vector<jet::Row> transponders; // the satellite's, in table order
    PolarisationIds polarisations;
    std::set<std::int64_t> polarisationIds; // every T_PolType ID
};

// Throws FillError when T_SatList has no row `satId`, JetError when a table lacks a field.
FillTarget TargetOf(std::int64_t satId, TableRows satellites, TableRows transponders,
                    TableRows polarisations);
// The same, reading the three tables from the file.
FillTarget ReadTarget(const jet::Database& db, std::int64_t satId);

struct FillRequest {
    std::u16string satelliteName;
    std::vector<Fit> transponders; // for rows 1, 2, ... in this order; the rows after stay
    // Where the slot holds the same satellite (its name carries the listed position) and a
    // current row has the frequency and polarisation of a chosen transponder, that row's name
    // goes with it; otherwise, and without this, "11054 H". A name belongs to a channel of
    // one satellite: another satellite's channel at that frequency is another programme.
    bool keepMatchingNames = true;
    std::optional<std::int64_t> position; // of the listed satellite, in tenths of a degree
    // Chosen by hand: on the same satellite a channel that is already one of its rows is
    // refreshed in its row, the others take rows from row 1 on, skipping those. Otherwise the
    // rows are 1, 2, ... in this order.
    bool inPlace = false;
};

// Whether the slot's satellite, by the position its name carries, is the listed one.
bool SameSatellite(const std::u16string& slotName, std::optional<std::int64_t> listedPosition);

// A transponder row as the fill leaves it.
struct FilledRow {
    std::int64_t id = 0;
    std::u16string name;
    Fit values;
};
// In the order of their IDs.
std::vector<FilledRow> FilledRows(const FillTarget& target, const FillRequest& request);

// The rows a fill leaves empty (no name, no numbers), by ID: where the slot held another
// satellite, every row it does not write, so that nothing of that satellite is uploaded as
// this one's; on the same satellite none, the rows not written stay as they are.
std::vector<std::int64_t> EmptiedRows(const FillTarget& target, const FillRequest& request);

// Refreshing the slot's own satellite from the list: the user's channels the list still has
// stay in their rows under their names (kept), those it no longer has are named (gone), and
// the fill's own choice takes the other rows. The satellite keeps its name.
struct Refresh {
    FillRequest request;
    std::vector<std::pair<std::int64_t, std::string>> kept, gone; // row ID, "11054 H \"Kanal D\""
};
Refresh RefreshOf(const FillTarget& target, const ListedSatellite& listed,
                  const std::vector<Fit>& fits);

// Every satellite of the file whose name carries a position, refreshed from the list: a line
// per row for the user to see first ("satellite 1 \"Türksat 42E\": from ...", "  transponder
// 3: 11054 H \"Kanal D\" kept"), satellites left as they are with the reason, and the changes
// to write in one transaction.
struct RefreshAll {
    std::vector<std::string> lines;
    std::vector<jet::RowChange> changes;
};
// What PlanRefreshAll needs of a list: the satellites near the positions the file's names carry.
ListFilter RefreshAllFilter(TableRows satellites);
RefreshAll PlanRefreshAll(const TransponderList& list, TableRows satellites, TableRows transponders,
                          TableRows polarisations, bool circular);

// The changes to write: only rows whose values change. Throws FillError for a transponder
// that does not fit, for more than the rows a satellite has, for a row the file lacks and
// for a value the editor would refuse.
std::vector<jet::RowChange> PlanFill(const FillTarget& target, const FillRequest& request);

} // namespace vorlek::fill
