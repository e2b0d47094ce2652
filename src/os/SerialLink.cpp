/*
 * Builds the serial link base and turns its stored port name into the device path for the system
 * the program runs on.
 */
#include "SerialLink.h"

#include "PortName.h"

namespace vorlek {

SerialLink::SerialLink(QObject* parent) : QObject(parent) {}

QString SerialLink::DevicePath() const {
    // On Posix "COM3" becomes "/dev/ttyS2", but on Windows it, or any other name, passes
    // unchanged.
    return QString::fromStdString(PortDevicePath(portName_.toStdString()));
}

} // namespace vorlek
