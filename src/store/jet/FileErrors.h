// The system's file errors as the user reads them: Jet's texts, the system's reason beside.
#pragma once

#include "Database.h"
#include "Messages.h"
#include "os/File.h"

namespace vorlek::jet {

// For a failed read, write, sync or lock of a file being written or read.
inline JetError AsJetError(const os::FileError& e) {
    return JetError(e.Problem() == os::FileProblem::Denied ? msg::kReadOnly : msg::kDiskError,
                    e.what());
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
