// A workbook of any bytes: read, or refused with XlsxError, never a crash, a hang or a row
// beyond the import's bounds.
#include "FuzzCheck.h"
#include "ImportLimits.h"
#include "Xlsx.h"

#include <cstdint>

using namespace vorlek;
using fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const store::ImportSheet sheet =
            xlsx::ReadFirstSheet({reinterpret_cast<const char*>(data), size});
        Check(sheet.rows.size() <= store::kMaxImportRows);
        for (const store::CsvRecord& row : sheet.rows) {
            Check(row.line >= 1 && row.fields.size() <= store::kMaxImportColumns);
            Check(row.quoted.size() == row.fields.size());
        }
    } catch (const xlsx::XlsxError&) {
    }
    return 0;
}
