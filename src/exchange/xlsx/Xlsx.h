// .xlsx workbooks, the form in which a spreadsheet keeps a name a name and a number a number.
// Built over minizip, Qt's XML reader and libxlsxwriter where they are available; elsewhere
// every call but Available() and IsZip() throws XlsxError saying so.
#pragma once

#include "ImportSheet.h"
#include "SpreadsheetTable.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace vorlek::xlsx {

class XlsxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool Available();

// An .xlsx is a zip archive; so is an .ods, which ReadFirstSheet refuses by name.
inline bool IsZip(std::string_view bytes) {
    return bytes.starts_with("PK\x03\x04");
}

// The first sheet's rows with a value, header first, each numbered as the spreadsheet numbers
// it. Text cells are quoted fields (an empty one an empty text), a missing cell an unquoted empty
// one, a number the text the sheet shows in the General format. Refuses, with XlsxError, a file
// that is not an .xlsx or that goes beyond the bounds of ImportLimits.h.
store::ImportSheet ReadFirstSheet(std::string_view bytes);

// One sheet: the header row, then the rows; text columns in the Text format, the columns'
// checks as data validation. Throws XlsxError.
void WriteWorkbook(const std::string& path, const store::SpreadsheetTable& table);

} // namespace vorlek::xlsx
