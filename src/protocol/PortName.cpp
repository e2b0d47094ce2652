/*
 * Turns the names COM1 to COM8 into the device path each system opens; any other name passes
 * through unchanged.
 */
#include "PortName.h"

namespace vorlek {

std::string PortDevicePath(std::string_view name, PortSystem system) {
    if (name.size() != 4 || name.substr(0, 3) != "COM" || name[3] < '1' || name[3] > '8')
        return std::string(name);
    if (system == PortSystem::Windows)
        return "\\\\.\\" + std::string(name);
    // COM3 gives /dev/ttyS2, because the digit is lowered by one.
    return "/dev/ttyS" + std::string(1, static_cast<char>(name[3] - 1));
}

} // namespace vorlek
