// The first stage of an import: the bytes of a file as UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace vorlek::store {

// A spreadsheet's "CSV UTF-8" starts with a byte-order mark; it is not part of
// the header's first field.
std::string ImportTextOf(std::string_view bytes);

} // namespace vorlek::store
