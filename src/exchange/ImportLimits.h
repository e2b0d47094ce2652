// How much of a file from elsewhere an import reads before it refuses it. The channel tables
// hold 32 and 256 rows of a few short fields; these bounds leave room for far more and keep a
// hostile file (a zip bomb, a million rows, one enormous cell) from taking the memory or the
// time of the machine.
#pragma once

#include <cstddef>

namespace vorlek::store {

inline constexpr std::size_t kMaxImportFileBytes = 16u << 20;
inline constexpr std::size_t kMaxImportRows = 10000;
inline constexpr std::size_t kMaxImportColumns = 64;

} // namespace vorlek::store
