/*
 * Reads the file `import` takes and turns it into rows. The whole file is read up to a size cap
 * and refused if it is a compound file; it is parsed as CSV when it is not a zip, and otherwise
 * read as the first sheet of an .xlsx. Each refusal writes its reason to err and yields nothing,
 * so the caller goes on to write nothing.
 */
#include "ImportInput.h"

#include "Database.h"
#include "ImportLimits.h"
#include "Xlsx.h"

#include <ostream>

namespace vorlek::db {
namespace {

// The whole file, or nothing when it cannot be read or is larger than any list.
std::optional<std::string> ReadInput(os::FileSystem& fs, const std::string& path,
                                     std::ostream& err) {
    try {
        // An empty result is taken to mean the file passed the cap; a failure to read arrives as
        // FileError instead.
        const auto bytes = os::ReadWholeFileUpTo(fs, path, store::kMaxImportFileBytes);
        if (bytes)
            return std::string(bytes->begin(), bytes->end());
        // The cap is shown in MiB by shifting out twenty bits.
        err << "vorlek-db: " << path << " is larger than " << (store::kMaxImportFileBytes >> 20)
            << " MiB, far more than a channel list; nothing was written\n";
    } catch (const os::FileError& e) {
        err << "vorlek-db: cannot read " << path << ": " << e.what() << "\n";
    }
    return std::nullopt;
}

// Excel's older binary workbooks and every workbook with a password are compound files.
bool IsCompoundFile(std::string_view bytes) {
    return bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

} // namespace

std::optional<ImportInput> ReadImportInput(os::FileSystem& fs, const std::string& path,
                                           std::optional<store::TextEncoding> encoding,
                                           std::ostream& err) {
    const auto read = ReadInput(fs, path, err);
    if (!read)
        return std::nullopt;
    const std::string& bytes = *read;
    // This test runs before the zip test, so an older or password-protected workbook gets its own
    // advice instead of being parsed as CSV.
    if (IsCompoundFile(bytes)) {
        err << "vorlek-db: " << path << " is an Excel 97-2003 workbook (.xls) or one with a "
            << "password; save it as .xlsx without a password, or as CSV UTF-8\n";
        return std::nullopt;
    }
    if (!xlsx::IsZip(bytes))
        return ImportInput{store::ReadCsvSheet(bytes, encoding), true};
    // An encoding given for a workbook is refused rather than ignored.
    if (encoding) {
        err << "vorlek-db: " << path << " is an .xlsx, which needs no --encoding\n";
        return std::nullopt;
    }
    try {
        // In the light build ReadFirstSheet throws NeedsFullTool, which is not an XlsxError and so
        // passes on up to main.
        return ImportInput{xlsx::ReadFirstSheet(bytes), false};
    } catch (const xlsx::XlsxError& e) {
        err << "vorlek-db: " << path << ": " << e.what() << "; nothing was written\n";
        return std::nullopt;
    }
}

} // namespace vorlek::db
