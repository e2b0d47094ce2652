// The channel tables as the engine reads them, matched with their rules.
#pragma once

#include "ChannelFields.h"
#include "jet/Database.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vorlek::store {

// The column of each of the rules' fields, in the rules' order; throws JetError
// when the file's table lacks one of them.
std::vector<std::size_t> ColumnsOf(const jet::TableDef& def, const ChannelTable& rules);

// The IDs a transponder's Polarisation may hold.
std::set<std::int64_t> PolarisationIds(const jet::Database& db);

// T_PolType's rows: each ID with its name (empty where it has none), as the editor lists them.
std::map<std::int64_t, std::u16string> PolarisationNames(const jet::Database& db);

} // namespace vorlek::store
