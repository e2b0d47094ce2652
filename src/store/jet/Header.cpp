/*
 * Reads and builds the header page of a Jet 4 file. ParseHeader first checks the file size, the
 * bytes before the magic text, the magic itself and the version byte; only then does it copy the
 * page and reveal its hidden region with RC4 before reading the code page, database key, sort
 * order and creation date. The password bytes must match a mask made from the creation date, so
 * only a file with no password opens. BuildHeaderPage writes the same fields in plain form and
 * applies the same RC4 pass last; since RC4 is a symmetric XOR, Reveal both hides and reveals.
 */
#include "Header.h"

#include "Database.h"
#include "Messages.h"
#include "PageFile.h"
#include "Rc4.h"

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
    // The range check keeps the cast to int32 defined; values outside it give a mask of 0.
    if (!std::isfinite(created) || created < -2.0e9 || created > 2.0e9)
        return 0;
    // Truncates toward zero: 36526.75 gives 36526 (0x00008EAE), and -1.5 gives -1 (0xFFFFFFFF).
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(created));
}

// Why the page is no Jet 4 header; nullopt when it is one.
std::optional<std::string> NotJet4(const Bytes& raw, std::uint64_t fileSize) {
    // Only exact multiples of a page, and at least kMinPages of them, are accepted.
    if (raw.size() != kPageSize || fileSize < kMinPages * kPageSize || fileSize % kPageSize != 0)
        return "the file's " + std::to_string(fileSize) + " bytes are not at least " +
               std::to_string(kMinPages) + " whole pages of " + std::to_string(kPageSize);
    // Every byte before the magic must be zero except the page marker.
    std::uint8_t start[kMagicAt] = {};
    start[kPageMarkerAt] = kPageTypeMarker;
    if (std::memcmp(raw.data(), start, sizeof start) != 0 ||
        std::memcmp(raw.data() + kMagicAt, kMagic, sizeof kMagic) != 0)
        return std::string("no \"") + kMagic + "\" at the start of the file";
    if (raw[kVersion] != kJet4)
        return "Jet version byte " + std::to_string(raw[kVersion]) + " is not Jet 4's " +
               std::to_string(kJet4);
    return std::nullopt;
}

} // namespace

Header ParseHeader(const Bytes& raw, std::uint64_t fileSize, const std::string& path) {
    if (const auto why = NotJet4(raw, fileSize))
        throw JetError(msg::Unrecognized(path), "page 0: " + *why);
    // Works on a copy, so the caller's bytes stay hidden.
    Bytes page = raw;
    Reveal(page);
    Header h;
    h.codePage = Get16(page, kCodePage);
    h.databaseKey = Get32(page, kDatabaseKey);
    h.sortOrder = Get32(page, kSortOrder);
    std::uint64_t bits = Get64(page, kCreated);
    // memcpy reads the stored bits as a double without breaking aliasing rules.
    std::memcpy(&h.created, &bits, sizeof bits);
    const std::uint32_t mask = PasswordMask(h.created);
    for (std::size_t i = 0; i < kPasswordLength; ++i) {
        // Byte i uses byte i mod 4 of the mask, low byte first: 0x00008EAE repeats AE 8E 00 00.
        const auto m = static_cast<std::uint8_t>(mask >> (8 * (i % sizeof mask)));
        // Any byte that differs from the mask means a password is set, and this is refused.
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
    // Writes the mask four bytes at a time, the same pattern ParseHeader expects, so the page
    // reads as having no password.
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
    // Writes only every second byte from kTrailerOnes onward; the bytes between stay zero.
    for (std::size_t i = kTrailerOnes; i < kPageSize; i += 2)
        page[i] = kTrailerFill;
    // Must come last, after every field in the hidden region has been written.
    Reveal(page);
    return page;
}

} // namespace vorlek::jet
