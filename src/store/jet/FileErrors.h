// The system's file errors as the user reads them: Jet's texts, the system's reason beside.
#pragma once

#include "Database.h"
#include "Messages.h"
#include "os/File.h"

#include <optional>

namespace vorlek::jet {

// For a failed read, write, sync or lock of a file being written or read; `where` (a page)
// goes before the system's words in the detail.
inline JetError AsJetError(const os::FileError& e, const std::string& where = {}) {
    return JetError(e.Problem() == os::FileProblem::Denied ? msg::kReadOnly : msg::kDiskError,
                    where.empty() ? std::string(e.what()) : where + ": " + e.what());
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
