/*
 * Sends a warning text to the caller's handler, or else to standard error.
 */
#include "Warnings.h"

#include <iostream>

namespace vorlek::jet {

void Warn(const WarningHandler& handler, const std::string& text) {
    if (handler)
        handler(text);
    else
        std::cerr << "warning: " << text << '\n';
}

} // namespace vorlek::jet
