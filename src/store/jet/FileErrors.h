// The system's file errors as the user reads them: Jet's texts, the system's reason beside.
#pragma once

#include "Database.h"
#include "Messages.h"
#include "os/File.h"

namespace vorlek::jet {

// For a failed read, write, sync or lock of a file being written or read. A full disk carries
// its cause, naming `database` (the file the user knows) when the file was its journal; a
// refusal says all there is to say as Jet's read-only text.
inline JetError AsJetError(const os::FileError& e, const std::string& database = {}) {
    if (e.Problem() == os::FileProblem::Denied)
        return JetError(msg::kReadOnly, e.what());
    std::optional<FileCause> cause;
    if (e.Problem() == os::FileProblem::NoSpace)
        cause = FileCause{e.Problem(), database.empty() ? e.Path() : database};
    return JetError(msg::kDiskError, e.what(), std::move(cause));
}

// Runs `f`, turning the system's file errors into Jet's.
template <typename F> auto WithJetErrors(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const os::FileError& e) {
        throw AsJetError(e);
    }
}

} // namespace vorlek::jet
