#pragma once

#include <string>
#include <vector>

namespace vorlek {

// The serial ports this machine has now, by the names the serial link opens them by, in the
// system's own order: device paths on Linux ("/dev/ttyUSB0", from Qt's serial port), COM names
// on Windows ("COM12", from the registry's HARDWARE\DEVICEMAP\SERIALCOMM). The port box puts
// them after COM1 to COM8 (ui::PortChoices).
std::vector<std::string> FoundSerialPorts();

} // namespace vorlek
