// Every user table's rows in scan order: what a file holds, to compare before and after.
#pragma once

#include "jet/Database.h"

#include <map>
#include <string>
#include <vector>

namespace testing {

using TableContents = std::map<std::string, std::vector<std::vector<vorlek::jet::Value>>>;

inline TableContents ReadTables(const vorlek::jet::Database& db) {
    TableContents c;
    for (const auto& name : db.UserTables()) {
        auto& rows = c[name]; // a table without rows is there too
        for (auto& row : db.ReadRows(db.Table(name)))
            rows.push_back(std::move(row.values));
    }
    return c;
}

} // namespace testing
