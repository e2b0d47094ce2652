// What the systems' implementations of the seam do alike, each with its own calls underneath.
#pragma once

#include "File.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace vorlek::os {

// Calls `attempt` until it returns true or `wait` has passed, pausing a little longer each
// time. Locks are polled rather than waited for, so that the wait has an end.
bool RetryUntil(std::chrono::milliseconds wait, const std::function<bool()>& attempt);

// A new file named after `path` with `processId` and a counter, so that two programs making
// one at once never meet; another name is tried while one is taken (a link under the name is
// one taken, never followed).
std::pair<std::unique_ptr<File>, std::string>
CreateNumberedBeside(FileSystem& fs, const std::string& path, unsigned long processId);

} // namespace vorlek::os
