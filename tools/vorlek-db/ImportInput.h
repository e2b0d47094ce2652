// The file `import` reads, as rows: an .xlsx by its content, else CSV in whatever encoding and
// with whatever separator it was saved; refused with a message when it is neither, too large,
// or an older workbook.
#pragma once

#include "ImportSheet.h"
#include "os/File.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace vorlek::db {

struct ImportInput {
    store::ImportSheet sheet;
    bool csv = false; // read as text, so its encoding may be the wrong one
};

// Nothing, with the reason said on `err`, when the file cannot be read as rows.
std::optional<ImportInput> ReadImportInput(os::FileSystem& fs, const std::string& path,
                                           std::optional<store::TextEncoding> encoding,
                                           std::ostream& err);

} // namespace vorlek::db
