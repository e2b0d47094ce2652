// The system's file errors as the user reads them: Jet's texts, the system's reason beside.
#pragma once

#include "EngineTypes.h"
#include "Messages.h"
#include "os/File.h"

#include <optional>

namespace vorlek::jet {

// For a failed read, write, sync or lock of a file being written or read; `where` (a page)
// goes before the system's words in the detail. A full disk carries its cause, naming
// `database` (the file the user knows) when the file was its journal; a refusal says all there
// is to say as Jet's read-only text.
inline JetError AsJetError(const os::FileError& e, const std::string& where = {},
                           const std::string& database = {}) {
    std::string detail = where.empty() ? std::string(e.what()) : where + ": " + e.what();
    if (e.Problem() == os::FileProblem::Denied)
        return JetError(msg::kReadOnly, std::move(detail));
    // Not read-only: the file may be written, only the names beside it cannot be made.
    if (e.Problem() == os::FileProblem::NameTooLong)
        return JetError(msg::kDiskError, std::move(detail), std::nullopt,
                        msg::NameTooLong(database.empty() ? e.Path() : database));
    std::optional<FileCause> cause;
    if (e.Problem() == os::FileProblem::NoSpace)
        cause = FileCause{e.Problem(), database.empty() ? e.Path() : database};
    return JetError(msg::kDiskError, std::move(detail), std::move(cause));
}

// Runs `f`, turning the system's file errors into Jet's; with `page`, the page `f` reads or
// writes is named in the detail.
template <typename F>
auto WithJetErrors(F&& f, std::optional<std::uint32_t> page = std::nullopt) -> decltype(f()) {
    try {
        return f();
    } catch (const os::FileError& e) {
        throw AsJetError(e, page ? "page " + std::to_string(*page) : std::string());
    }
}

} // namespace vorlek::jet
