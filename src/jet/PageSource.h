// Where the decoders read pages from: the file itself, or a transaction's view of it, which
// shows the pages it has changed but not yet written.
#pragma once

#include "Bytes.h"

#include <cstdint>

namespace vorlek::jet {

inline std::uint8_t PageType(ByteSpan page) {
    return Get8(page, kPageTypeAt);
}

class PageSource {
public:
    // Decrypted. Throws FormatError for a page beyond the end.
    virtual Bytes Read(std::uint32_t page) const = 0;
    virtual std::uint32_t PageCount() const = 0;

protected:
    ~PageSource() = default;
};

} // namespace vorlek::jet
