// An import's changes field by field, in the form a user reads before anything is written:
// T_TPList SatID=3 ID=2 Descr: "Show TV" -> "Şov TV"
#pragma once

#include "CsvImport.h"

#include <string>
#include <vector>

namespace vorlek::store {

struct FieldChange {
    int line = 0;     // where the new value was read
    std::string head; // the row and the field (FieldHead)
    const FieldRule* field = nullptr;
    jet::Value before, after;
};

// In the order of the file's lines, each row's fields in the table's order.
std::vector<FieldChange> ChangesOf(const ImportPlan& plan);

// A name in double quotes (a null name is the empty name), a number as it is, a null number as
// NULL; quotes, backslashes and control characters escaped as in C.
std::string ValueShown(const FieldRule& field, const jet::Value& value);

// The head, then `old -> new`.
std::string ChangeLine(const FieldChange& change);

} // namespace vorlek::store
