// What Jet writes into the system tables of a new database: their columns, the catalog's rows
// and the permissions of its default workgroup's accounts.
#pragma once

#include "EngineTypes.h"

#include <string>
#include <vector>

namespace vorlek::jet {

// The system tables, in the order of their definitions' pages; MSysObjects, the catalog, first.
inline const char* const kSystemTables[] = {"MSysObjects", "MSysACEs", "MSysQueries",
                                            "MSysRelationships"};

std::vector<Column> SystemTableColumns(const std::string& table);

struct CatalogTable {
    std::string name;
    std::uint32_t tdefPage = 0;
    bool system = false;
};

// MSysObjects' rows: the containers, the database object, then a row per table.
std::vector<std::vector<Value>> CatalogRows(const std::vector<CatalogTable>& tables, double now);

// MSysACEs' rows: who may do what with each object.
std::vector<std::vector<Value>> PermissionRows(const std::vector<CatalogTable>& tables);

} // namespace vorlek::jet
