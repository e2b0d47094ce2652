#pragma once

#include "ChannelFields.h"
#include "Csv.h"
#include "jet/Database.h"

#include <string>
#include <string_view>
#include <vector>

// Writing an edited export of a channel table back into the file's existing
// rows: keys must exist, nothing is inserted or deleted, and a changed value
// must be one the editor would accept. The way from a file to the changes runs
// in stages, each a function of its own: bytes to text (ImportText.h), text to
// records (Csv.h), records to typed values, typed values to changes.
namespace vorlek::store {

struct RowUpdate {
    jet::Row before;
    std::vector<jet::Value> after;
};

struct ImportPlan {
    const jet::TableDef* table = nullptr;
    std::vector<RowUpdate> updates; // only rows whose values change
    std::vector<CsvError> errors; // every bad value by its line; a plan with errors is not applied
};

// `bytes` is the CSV file as read; its header must be the table's.
ImportPlan PlanImport(const jet::Database& db, const ChannelTable& table, std::string_view bytes);

// The channel tables whose header the file's first line is (T_SatList and
// T_PolType share theirs); for a file that does not name its table.
std::vector<const ChannelTable*> TablesWithHeader(std::string_view bytes);

// All or nothing: when a write fails, the rows already written are put back.
void ApplyImport(jet::Database& db, const ImportPlan& plan);

} // namespace vorlek::store
