#include "File.h"

namespace vorlek::os {

std::vector<std::uint8_t> ReadWholeFile(FileSystem& fs, const std::string& path) {
    auto file = fs.Open(path, OpenMode::ReadOnly);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->Size()));
    bytes.resize(file->ReadAt(0, bytes));
    return bytes;
}

} // namespace vorlek::os
