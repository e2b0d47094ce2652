// The ports Windows has now: every serial port's driver enters its COM name under
// HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM (a value for each port, its data the name),
// a USB adapter while it is plugged in.
#include "SerialPorts.h"
#include "Utf.h"
#include "WindowsApi.h"

namespace vorlek {

std::vector<std::string> FoundSerialPorts() {
    std::vector<std::string> found;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                        &key) != ERROR_SUCCESS)
        return found; // no serial port at all: the key is made by the first driver
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[256];
        DWORD nameLength = sizeof valueName / sizeof valueName[0];
        wchar_t data[256] = {};
        DWORD dataSize = sizeof data - sizeof data[0]; // room for the end the data may lack
        DWORD type = 0;
        const LONG result = ::RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type,
                                            reinterpret_cast<BYTE*>(data), &dataSize);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue; // a name too long for any port, or not a name
        std::u16string name(reinterpret_cast<const char16_t*>(data), dataSize / sizeof data[0]);
        while (!name.empty() && name.back() == u'\0')
            name.pop_back();
        if (!name.empty())
            found.push_back(Utf16ToUtf8(name));
    }
    ::RegCloseKey(key);
    return found;
}

} // namespace vorlek
