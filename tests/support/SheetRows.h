// An import's rows as a test compares them.
#pragma once

#include "ImportSheet.h"

#include <QStringList>

namespace testing {

// "line: field|field", a field written as text (in quotes, or a text cell) shown in quotes;
// then the errors, "error line: message".
inline QStringList Shown(const vorlek::store::ImportSheet& sheet) {
    QStringList rows;
    for (const vorlek::store::CsvRecord& r : sheet.rows) {
        QStringList fields;
        for (std::size_t f = 0; f < r.fields.size(); ++f) {
            const QString text = QString::fromStdString(r.fields[f]);
            fields << (r.quoted[f] ? '"' + text + '"' : text);
        }
        rows << QString::number(r.line) + ": " + fields.join('|');
    }
    for (const vorlek::store::CsvError& e : sheet.errors)
        rows << "error " + QString::number(e.line) + ": " + QString::fromStdString(e.message);
    return rows;
}

} // namespace testing
