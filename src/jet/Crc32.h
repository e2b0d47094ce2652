// CRC-32 (the IEEE polynomial of zip and PNG), for the journal's checksums.
#pragma once

#include "Bytes.h"

#include <cstdint>

namespace vorlek::jet {

std::uint32_t Crc32(ByteSpan bytes, std::uint32_t seed = 0);

} // namespace vorlek::jet
