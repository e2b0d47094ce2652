/*
 * Writes an import plan's row updates in one UpdateRows call, refusing any plan that has errors or
 * no table.
 */
#include "CsvImport.h"

namespace vorlek::store {

void ApplyImport(jet::Database& db, const ImportPlan& plan) {
    if (!plan.errors.empty() || !plan.table)
        throw jet::JetError("the import has errors; nothing was written");
    std::vector<jet::RowChange> changes;
    changes.reserve(plan.updates.size());
    for (const RowUpdate& u : plan.updates)
        changes.push_back({plan.table, u.before, u.after});
    db.UpdateRows(changes);
}

} // namespace vorlek::store
