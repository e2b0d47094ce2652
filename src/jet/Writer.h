// Writing changed rows back into the file.
#pragma once

#include "EngineTypes.h"
#include "PageTransaction.h"

namespace vorlek::jet {

// Stages the change of one row on `tx`, reading the file as the transaction has changed it so
// far, so that several rows build on each other. Throws JetError (row changed meanwhile,
// indexed field, value unsuited to its field) before staging anything for this row.
void StageRowUpdate(PageTransaction& tx, const TableDef& table, const Row& before,
                    const std::vector<Value>& after);

} // namespace vorlek::jet
