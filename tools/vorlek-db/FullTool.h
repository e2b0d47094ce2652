// The tool comes in two builds where Qt is at hand. `vorlek-db` itself links neither Qt nor
// the workbook libraries, whose loading took two thirds of a one-row set; `vorlek-db-full`
// links them. The light build hands what needs them - fill, and an .xlsx written or read - to
// the full one, which runs the same command line afresh.
#pragma once

#include <string>

namespace vorlek::db {

// Thrown, before anything is written or printed, by what the light build leaves to the full
// one; not a std::exception, so that no command takes it for an error of its own.
struct NeedsFullTool {};

// The full build's file name, and where it lies from the light one's folder: beside it in the
// build folder, in the libexec folder once installed.
inline constexpr const char* kFullToolName = "vorlek-db-full";

} // namespace vorlek::db
