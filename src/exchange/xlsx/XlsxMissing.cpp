// The .xlsx calls for a build without minizip or libxlsxwriter.
#include "Xlsx.h"

namespace vorlek::xlsx {
namespace {

[[noreturn]] void Refuse() {
    throw XlsxError("this build reads and writes no .xlsx (it was made without minizip and "
                    "libxlsxwriter); use CSV");
}

} // namespace

bool Available() {
    return false;
}

store::ImportSheet ReadFirstSheet(std::string_view) {
    Refuse();
}

void WriteWorkbook(const std::string&, const store::SpreadsheetTable&) {
    Refuse();
}

} // namespace vorlek::xlsx
