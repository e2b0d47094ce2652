// The parts of a workbook that hold its first sheet.
#pragma once

#include "ZipArchive.h"

#include <string>
#include <vector>

namespace vorlek::xlsx {

inline constexpr std::size_t kMaxCellChars = 32767; // the most a spreadsheet's cell holds

struct FirstSheet {
    std::string name; // as its tab shows it
    std::string part; // in the archive
    std::vector<std::string> sharedStrings;
};

// Throws XlsxError for a zip archive that is no workbook (an .ods is named as one) or whose
// parts go beyond the import's bounds.
FirstSheet FindFirstSheet(ZipArchive& zip);

} // namespace vorlek::xlsx
