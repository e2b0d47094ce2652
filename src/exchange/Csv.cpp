/*
 * Splits delimited text as spreadsheets write it into records. SeparatorOf picks the separator
 * from the header line. ParseCsv walks the text once by index, counting lines across quoted line
 * breaks, and WithoutFormulaGuard strips the apostrophe an export put before a formula-like cell.
 */
#include "Csv.h"

#include "ImportLimits.h"

namespace vorlek::store {

std::string_view WithoutFormulaGuard(std::string_view cell) {
    // Only an apostrophe followed by a formula-start character is removed: "'=x" gives "=x", while
    // "'abc" stays as it is.
    if (cell.size() >= 2 && cell[0] == '\'' &&
        SpreadsheetMayRun(static_cast<unsigned char>(cell[1])))
        cell.remove_prefix(1);
    return cell;
}

char SeparatorOf(std::string_view text) {
    bool quoted = false;
    // Quotes toggle a flag so that a separator inside a quoted header field is passed over; the
    // first line break outside quotes ends the search.
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == ',' || c == ';' || c == '\t'))
            return c;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
    }
    return ',';
}

std::vector<CsvRecord> ParseCsv(std::string_view text, char separator,
                                std::vector<CsvError>& errors) {
    std::vector<CsvRecord> records;
    std::size_t i = 0;
    int line = 1;
    // Consumes CRLF, LF or a lone CR as one break and counts the line.
    const auto endOfLine = [&] {
        if (i < text.size() && text[i] == '\r')
            ++i;
        if (i < text.size() && text[i] == '\n')
            ++i;
        ++line;
    };
    while (i < text.size()) {
        // Checked before each record, so an overlong text ends with one error and the records read
        // so far.
        if (static_cast<std::size_t>(line) > kMaxImportRows) {
            errors.push_back({line, "more than " + std::to_string(kMaxImportRows) +
                                        " lines; a channel table has a few hundred rows"});
            return records;
        }
        CsvRecord record;
        record.line = line;
        bool bad = false;
        bool tooWide = false; // its fields are not kept: a hostile line may hold millions
        bool endOfRecord = false;
        while (!endOfRecord) {
            std::string field;
            bool quoted = false;
            if (i < text.size() && text[i] == '"') {
                quoted = true;
                ++i;
                for (;;) {
                    if (i >= text.size()) {
                        // An unclosed quote would swallow the rest of the text, so parsing stops
                        // with what was read.
                        errors.push_back({record.line, "unterminated quoted field"});
                        return records;
                    }
                    const char c = text[i++];
                    if (c == '"') {
                        // A doubled quote is one literal quote; a single quote closes the field.
                        if (i < text.size() && text[i] == '"') {
                            field += '"';
                            ++i;
                            continue;
                        }
                        break;
                    }
                    // A line break inside quotes counts as one line, however it is written.
                    if (c == '\n' || (c == '\r' && !(i < text.size() && text[i] == '\n')))
                        ++line;
                    field += c;
                }
            }
            // Text after a closing quote, or a quote in an unquoted field, marks the record bad
            // but is still consumed up to the separator.
            while (i < text.size() && text[i] != separator && text[i] != '\n' && text[i] != '\r') {
                if (quoted || text[i] == '"')
                    bad = true;
                field += text[i++];
            }
            // Once a record holds kMaxImportColumns fields, later ones are read but dropped, so
            // memory stays bounded.
            tooWide = tooWide || record.fields.size() == kMaxImportColumns;
            if (!tooWide) {
                record.fields.push_back(std::move(field));
                record.quoted.push_back(quoted);
            }
            if (i < text.size() && text[i] == separator) {
                ++i;
                continue;
            }
            // A separator at the very end of the text also ends here, after an empty last field.
            endOfLine();
            endOfRecord = true;
        }
        if (tooWide)
            errors.push_back(
                {record.line, "more than " + std::to_string(kMaxImportColumns) + " fields"});
        else if (bad)
            errors.push_back(
                {record.line, "a quote inside an unquoted field, or text after a closing quote"});
        else if (!(record.fields.size() == 1 && record.fields[0].empty() && !record.quoted[0]))
            records.push_back(std::move(record)); // blank lines are skipped
    }
    return records;
}

} // namespace vorlek::store
