// Warnings: what went wrong after the work was done, reported beside success.
#pragma once

#include "EngineTypes.h"

namespace vorlek::jet {

// To `handler`, or to standard error when there is none, so that nothing goes unsaid.
void Warn(const WarningHandler& handler, const std::string& text);

} // namespace vorlek::jet
