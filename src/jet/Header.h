// Page 0: the database definition page. Part of it is hidden with a fixed RC4 key.
#pragma once

#include "Bytes.h"

#include <cstdint>
#include <string>

namespace vorlek::jet {

struct Header {
    std::uint16_t codePage = header::kWindows1252;       // what Access writes
    std::uint32_t sortOrder = column::kGeneralSortOrder; // "General"
    std::uint32_t databaseKey = 0; // non-zero: the other pages are RC4-encrypted
    double created = 0;            // days since 1899-12-30
};

// `head` is page 0 as stored, or as much of it as the file holds. Throws JetError:
// "Unrecognized database format" for anything but a Jet 4 file, with a hint that names what the
// file is instead (another Access version, no Access file, one cut short); "Not a valid
// password." when a database password is set.
Header ParseHeader(const Bytes& head, std::uint64_t fileSize, const std::string& path);

// A page 0 as Access writes it for a new database.
Bytes BuildHeaderPage(const Header& header);

} // namespace vorlek::jet
