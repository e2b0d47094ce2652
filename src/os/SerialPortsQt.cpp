// The ports Qt's serial port finds (on Linux, from sysfs).
#include "SerialPorts.h"

#include <QSerialPortInfo>

namespace vorlek {

std::vector<std::string> FoundSerialPorts() {
    std::vector<std::string> found;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        found.push_back(port.systemLocation().toStdString());
    return found;
}

} // namespace vorlek
