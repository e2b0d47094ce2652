/*
 * Turns the bytes of a CSV file into rows: they are decoded to UTF-8, the separator is taken from
 * the text, and the records are parsed. The sheet's first row can also be shown, shortened, for
 * messages.
 */
#include "ImportSheet.h"

namespace vorlek::store {
namespace {

std::string SeparatorName(char separator) {
    return separator == '\t' ? "tab" : std::string("\"") + separator + "\"";
}

} // namespace

ImportSheet ReadCsvSheet(std::string_view bytes, std::optional<TextEncoding> forced) {
    const DecodedText text = DecodeText(bytes, forced);
    const char separator = SeparatorOf(text.utf8);
    ImportSheet sheet;
    // With Windows-1254 and a semicolon this reads `read as Windows-1254 with separator ";"`, and
    // a tab is named by the word tab.
    sheet.readAs = "read as " + text.readAs + " with separator " + SeparatorName(separator);
    sheet.separator = std::string(1, separator);
    sheet.formulaGuarded = true;
    if (!text.problem.empty())
        sheet.errors.push_back({1, text.problem});
    sheet.rows = ParseCsv(text.utf8, separator, sheet.errors);
    return sheet;
}

std::string HeaderShown(const ImportSheet& sheet) {
    constexpr std::size_t kShownAtMost = 120;
    std::string shown;
    if (!sheet.rows.empty()) {
        const auto& fields = sheet.rows[0].fields;
        for (std::size_t i = 0; i < fields.size(); ++i)
            shown += (i ? sheet.separator : "") + fields[i];
    }
    if (shown.size() > kShownAtMost) {
        shown.resize(kShownAtMost);
        // Cutting at 120 bytes can split a UTF-8 letter. Continuation bytes (10xxxxxx) go first,
        // then one more byte: either the split letter's lead byte or a whole one-byte character.
        while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80)
            shown.pop_back(); // not in the middle of a letter
        if (!shown.empty())
            shown.pop_back();
        shown += "...";
    }
    return shown;
}

} // namespace vorlek::store
