/*
 * Applies a planned import row by row. When any update throws, the rows already updated are
 * reverted in reverse order and the first error is rethrown.
 */
#include "CsvImport.h"

namespace vorlek::store {

void ApplyImport(jet::Database& db, const ImportPlan& plan) {
    if (!plan.errors.empty() || !plan.table)
        throw jet::JetError("the import has errors; nothing was written");
    std::size_t done = 0;
    try {
        for (; done < plan.updates.size(); ++done)
            db.UpdateRow(*plan.table, plan.updates[done].before, plan.updates[done].after);
    } catch (...) {
        // Each written row is described as it now stands (the plan's before row with the after
        // values) and is updated back to its old values.
        while (done-- > 0) {
            jet::Row written = plan.updates[done].before;
            written.values = plan.updates[done].after;
            try {
                db.UpdateRow(*plan.table, written, plan.updates[done].before.values);
            } catch (...) {
                // Keep putting back the others; the first error is the one to report.
            }
        }
        throw;
    }
}

} // namespace vorlek::store
