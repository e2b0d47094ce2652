// A CSV file of any bytes, read in any encoding: the text is always UTF-8 where it was converted
// or found to be UTF-8 (UTF-8 forced or declared by a byte-order mark passes broken bytes on,
// for the field that holds them to be named), and the rows keep the import's bounds.
#include "FuzzCheck.h"
#include "ImportLimits.h"
#include "ImportSheet.h"
#include "Utf.h"

#include <cstdint>

using namespace vorlek;
using fuzzing::Check;
using namespace vorlek::store;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses the encoding: found from the bytes, or one of --encoding's.
    const std::optional<TextEncoding> choices[] = {std::nullopt, TextEncoding::Utf8,
                                                   TextEncoding::Utf16LE, TextEncoding::Utf16BE,
                                                   TextEncoding::Windows1254};
    const auto forced = choices[data[0] % 5];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const ImportSheet sheet = ReadCsvSheet(bytes, forced);
    const bool saidUtf8 =
        forced == TextEncoding::Utf8 || (!forced && bytes.starts_with("\xEF\xBB\xBF"));
    Check(sheet.rows.size() <= kMaxImportRows);
    int line = 0;
    for (const CsvRecord& row : sheet.rows) {
        Check(row.line > line);
        line = row.line;
        Check(!row.fields.empty() && row.fields.size() <= kMaxImportColumns);
        Check(row.quoted.size() == row.fields.size());
        for (const std::string& field : row.fields)
            Check(saidUtf8 || Utf8ToUtf16(field).has_value());
    }
    HeaderShown(sheet);
    return 0;
}
