/*
 * Drops a leading UTF-8 byte-order mark and returns the other bytes unchanged, without checking
 * them.
 */
#include "ImportText.h"

namespace vorlek::store {

std::string ImportTextOf(std::string_view bytes) {
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (bytes.starts_with(kUtf8Bom))
        bytes.remove_prefix(kUtf8Bom.size());
    return std::string(bytes);
}

} // namespace vorlek::store
