#pragma once

#include <QString>
#include <exception>

// The text of the error `f` throws, or "(no error)": a table of cases compares one column.
template <class F> QString ErrorOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
    return QStringLiteral("(no error)");
}
