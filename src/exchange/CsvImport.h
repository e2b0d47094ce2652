#pragma once

#include "ChannelFields.h"
#include "ImportSheet.h"
#include "jet/Database.h"

#include <string>
#include <string_view>
#include <vector>

// Writing an edited export of a channel table back into the file's existing
// rows: keys must exist, nothing is inserted or deleted, and a changed value
// must be one the editor would accept. The way from a file to the changes runs
// in stages, each a function of its own: bytes to text (ImportText.h), text to
// records (Csv.h, ImportSheet.h) or an .xlsx sheet to records, records to typed
// values, typed values to changes (here), the changes shown and checked for a
// spreadsheet's accidents (ImportChanges.h, SpreadsheetAccidents.h).
namespace vorlek::store {

struct RowUpdate {
    jet::Row before;
    std::vector<jet::Value> after;
    int line = 0; // of the file, where the row's new values were read
};

struct ImportPlan {
    const ChannelTable* rules = nullptr;
    const jet::TableDef* table = nullptr;
    std::vector<RowUpdate> updates; // only rows whose values change
    std::vector<CsvError> errors; // every bad value by its line; a plan with errors is not applied
};

// The sheet's header must be the table's; its errors become the plan's.
ImportPlan PlanImport(const jet::Database& db, const ChannelTable& table, const ImportSheet& sheet);

// The channel tables whose header the sheet's first row is (T_SatList and
// T_PolType share theirs); for a file that does not name its table.
std::vector<const ChannelTable*> TablesWithHeader(const ImportSheet& sheet);

// One transaction: every changed row is written, or none, across a crash too.
void ApplyImport(jet::Database& db, const ImportPlan& plan);

} // namespace vorlek::store
