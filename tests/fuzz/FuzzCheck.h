// A fuzz target's own assertion: a broken property is a crash, which the fuzzer reports and keeps.
#pragma once

#include <cstdlib>

namespace fuzzing {

inline void Check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace fuzzing
