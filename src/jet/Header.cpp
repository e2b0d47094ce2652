/*
 * Reads and writes page 0 of a Jet 4 file. ParseHeader first rules out empty, cut-short, foreign,
 * Access 97 and Access 2007 files by their first bytes. It then decrypts the hidden range and
 * takes the code page, key, sort order and creation date from it. Any stored password is refused.
 * BuildHeaderPage writes the same fields in clear and encrypts the range with the same RC4 call.
 * Because RC4 is symmetric, one function, Reveal, both hides and reveals.
 */
#include "Header.h"

#include "EngineTypes.h"
#include "Messages.h"
#include "PageFile.h"
#include "Rc4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace vorlek::jet {

namespace {

using namespace header;

void Reveal(Bytes& page) {
    Rc4Apply(kHiddenKey, std::span(page).subspan(kHiddenStart, kHiddenLength));
}

// An empty password is stored as the whole days of the creation date, repeated.
std::uint32_t PasswordMask(double created) {
    // The bounds keep the cast inside int32 range. A NaN, an infinity or a date past ±2e9 days
    // gives mask 0.
    if (!std::isfinite(created) || created < -2.0e9 || created > 2.0e9)
        return 0;
    // Truncates toward zero. 36526.75 gives 36526, and -1.5 gives -1, which becomes 0xFFFFFFFF.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(created));
}

// Why a file is no Jet 4 database: for the user, and for whoever looks into it.
struct NotJet4 {
    std::string hint;
    std::string detail;
};

// The first bytes every Access file starts with, up to the version byte: the page marker and
// the magic text with its NUL.
Bytes AccessStart(const char* magic) {
    // kVersion bytes long, so a comparison stops just before the version byte, which is checked on
    // its own.
    Bytes start(kVersion, 0);
    start[kPageMarkerAt] = kPageTypeMarker;
    std::memcpy(start.data() + kMagicAt, magic, std::strlen(magic) + 1);
    return start;
}

bool StartsWith(ByteSpan bytes, const Bytes& start) {
    // Only the bytes both have are compared. A 10-byte head that agrees with the first 10 bytes of
    // start counts as a match, which is how a cut-short Access file is recognized.
    const std::size_t n = std::min(bytes.size(), start.size());
    return std::equal(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(n), bytes.begin());
}

// What the first bytes say the file is, when it is no Jet 4 file; nullopt when it is one.
std::optional<NotJet4> WhatElse(ByteSpan head, std::uint64_t fileSize) {
    if (fileSize == 0)
        return NotJet4{msg::kEmptyFile, "the file is empty"};
    const std::string size = std::to_string(fileSize);
    const Bytes jet = AccessStart(kMagic), ace = AccessStart(kAceMagic);
    // The head ends before the version byte, so only the magic can be judged.
    if (head.size() <= kVersion) {
        if (StartsWith(head, jet) || StartsWith(head, ace))
            return NotJet4{msg::CutShort(fileSize),
                           "the file's " + size + " bytes end inside the header"};
        return NotJet4{msg::kNotAccessFile, "no \"" + std::string(kMagic) + "\" at its start"};
    }
    const std::uint8_t version = head[kVersion];
    const std::string versionByte = "version byte " + std::to_string(version);
    // The Access 2007 magic is tried before the Jet magic, so such a file gets its own message
    // rather than "not an Access file".
    if (StartsWith(head, ace))
        return NotJet4{msg::kAccess2007File, "\"" + std::string(kAceMagic) + "\", " + versionByte +
                                                 ": Access 2007 or later"};
    if (!StartsWith(head, jet))
        return NotJet4{msg::kNotAccessFile, "no \"" + std::string(kMagic) + "\" at its start"};
    if (version == kJet3)
        return NotJet4{msg::kAccess97File, "Jet " + versionByte + ": Jet 3, Access 97"};
    if (version != kJet4)
        return NotJet4{msg::kUnknownAccessVersion,
                       "Jet " + versionByte + " is not Jet 4's " + std::to_string(kJet4)};
    // A file cut while it was read is as short as one stored so.
    if (fileSize < kMinPages * kPageSize || fileSize % kPageSize != 0 || head.size() < kPageSize)
        return NotJet4{msg::CutShort(fileSize), "the file's " + size + " bytes are not at least " +
                                                    std::to_string(kMinPages) + " whole pages of " +
                                                    std::to_string(kPageSize)};
    return std::nullopt;
}

} // namespace

Header ParseHeader(const Bytes& head, std::uint64_t fileSize, const std::string& path) {
    if (const auto other = WhatElse(head, fileSize))
        throw JetError(msg::Unrecognized(path), "page 0: " + other->detail, std::nullopt,
                       other->hint);
    // Decrypted in a copy; the caller's head keeps its encrypted bytes.
    Bytes page = head;
    Reveal(page);
    Header h;
    h.codePage = Get16(page, kCodePage);
    h.databaseKey = Get32(page, kDatabaseKey);
    h.sortOrder = Get32(page, kSortOrder);
    std::uint64_t bits = Get64(page, kCreated);
    std::memcpy(&h.created, &bits, sizeof bits);
    const std::uint32_t mask = PasswordMask(h.created);
    // Byte i is compared with byte i mod 4 of the mask, counting from its low end. Any byte that
    // differs throws kBadPassword.
    for (std::size_t i = 0; i < kPasswordLength; ++i) {
        const auto m = static_cast<std::uint8_t>(mask >> (8 * (i % sizeof mask)));
        if ((page[kPassword + i] ^ m) != 0)
            throw JetError(msg::kBadPassword);
    }
    return h;
}

Bytes BuildHeaderPage(const Header& h) {
    Bytes page(kPageSize, 0);
    page[kPageMarkerAt] = kPageTypeMarker;
    std::memcpy(page.data() + kMagicAt, kMagic, sizeof kMagic);
    page[kVersion] = kJet4;
    std::memcpy(page.data() + kHiddenStart, kHiddenLeading, sizeof kHiddenLeading);
    Put16(page, kCodePage, h.codePage);
    Put32(page, kDatabaseKey, h.databaseKey);
    const std::uint32_t mask = PasswordMask(h.created);
    // The mask is repeated every 4 bytes across the password field, which is what ParseHeader
    // compares against.
    for (std::size_t i = 0; i < kPasswordLength; i += sizeof mask)
        Put32(page, kPassword + i, mask);
    Put32(page, kUnknown6A, kUnknown6AValue);
    Put32(page, kSortOrder, h.sortOrder);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &h.created, sizeof bits);
    Put64(page, kCreated, bits);
    Put32(page, kUnknown98, kUnknown98Value);
    std::memcpy(page.data() + kEngineVersion, kEngineVersionText, sizeof kEngineVersionText);
    std::memcpy(page.data() + kTrailer, kTrailerLeading, sizeof kTrailerLeading);
    for (std::size_t i = kTrailerOnes; i < kPageSize; i += 2)
        page[i] = kTrailerFill;
    // Encrypts the hidden range last, after all its fields are in place.
    Reveal(page);
    return page;
}

} // namespace vorlek::jet
