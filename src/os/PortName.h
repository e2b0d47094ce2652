#pragma once

#include <string>
#include <string_view>

namespace vorlek {

// The systems whose serial ports have names of their own.
enum class PortSystem { Posix, Windows };

#ifdef _WIN32
inline constexpr PortSystem kThisPortSystem = PortSystem::Windows;
#else
inline constexpr PortSystem kThisPortSystem = PortSystem::Posix;
#endif

// The port box offers the Windows names COM1 to COM8. On Windows they are its own ports, and
// stay as they are; elsewhere they stand for the first eight on-board serial ports. Any other
// text is a device's name already.
std::string PortDevicePath(std::string_view name, PortSystem system = kThisPortSystem);

} // namespace vorlek
