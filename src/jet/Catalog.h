// MSysObjects, the catalog: one row per database object. Its table definition is always on the
// same page (catalog::kTdefPage).
#pragma once

#include "EngineTypes.h"
#include "PageSource.h"

#include <map>
#include <memory>

namespace vorlek::jet {

struct CatalogEntry {
    std::string name;
    std::int64_t id = 0;
    std::int64_t parentId = 0;
    std::int64_t type = 0;
    std::int64_t flags = 0;
};

struct Catalog {
    std::vector<CatalogEntry> entries;                       // in the catalog's scan order
    std::map<std::string, std::unique_ptr<TableDef>> tables; // loaded on demand, by upper-case name
};

Catalog ReadCatalog(const PageSource& file);

} // namespace vorlek::jet
