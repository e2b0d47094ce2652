/*
 * Reads and edits a usage map, the bitmap record marking which pages belong to an owner. The
 * record is copied out of its row on construction, or built empty by NewInline or NewReference
 * with no file behind it. An inline record holds the bitmap itself after a start page; a reference
 * record lists map pages whose bitmaps cover consecutive blocks of pages. SetPage edits the record
 * copy or a cached map page, ForEachPage sees those edits, and Images returns the changed pages
 * for writing.
 */
#include "UsageMap.h"

#include <string>

namespace vorlek::jet {

namespace {

using namespace usagemap;

// Bit n is bit n % 8 of byte n / 8: bit 10 is mask 1 << 2 in byte 1.
void MarkBit(std::uint8_t* bitmap, std::size_t bit, bool used) {
    const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
    if (used)
        bitmap[bit / 8] |= mask;
    else
        bitmap[bit / 8] &= static_cast<std::uint8_t>(~mask);
}

void CheckMapPage(std::uint32_t number, ByteSpan page) {
    if (PageType(page) != kUsageMapPageType)
        DamagedAt(number, "a usage map names this page as its map page, but its type is " +
                              std::to_string(PageType(page)));
}

// Used when there is no file to read a map page from: all bits clear, with the page type
// CheckMapPage requires.
Bytes EmptyMapPage() {
    Bytes page(kPageSize, 0);
    page[kPageTypeAt] = kUsageMapPageType;
    page[kPageMarkerAt] = kPageTypeMarker;
    return page;
}

} // namespace

UsageMap::UsageMap(const PageSource& pages, std::uint32_t pointer)
    : pages_(&pages), pointer_(pointer) {
    // The pointer names a row on a data page; the whole page is kept so Images can copy the edited
    // record back over its slot.
    const std::uint32_t page = PointerPage(pointer);
    OnPage(page, [&] {
        rowPage_ = pages.Read(page);
        if (PageType(rowPage_) != kDataPageType)
            Damaged("a usage map is named here, but the page's type is " +
                    std::to_string(PageType(rowPage_)));
        slot_ = RowAt(rowPage_, PointerRow(pointer));
        Need(slot_.size() >= 1, "a usage map's row is empty");
    });
    record_.assign(rowPage_.begin() + static_cast<std::ptrdiff_t>(slot_.start),
                   rowPage_.begin() + static_cast<std::ptrdiff_t>(slot_.end));
}

UsageMap UsageMap::NewInline(std::uint32_t start, std::size_t bitmapBytes) {
    UsageMap m;
    m.record_.assign(kBitmap + bitmapBytes, 0);
    m.record_[kKind] = kInlineMap;
    Put32(m.record_, kStart, start);
    return m;
}

UsageMap UsageMap::NewReference(const std::vector<std::uint32_t>& mapPages) {
    UsageMap m;
    m.record_.assign(kMapPages, 0);
    m.record_[kKind] = kReferenceMap;
    for (std::uint32_t page : mapPages)
        Append32(m.record_, page);
    return m;
}

std::uint8_t UsageMap::Kind() const {
    return record_[kKind];
}

void UsageMap::ForEachPage(const std::function<void(std::uint32_t page)>& visit) const {
    // A map with no file accepts any page number up to kLastPage.
    const std::uint64_t count = pages_ ? pages_->PageCount() : std::uint64_t{kLastPage} + 1;
    const auto bitmap = [&](ByteSpan bits, std::uint64_t first, std::uint32_t where) {
        for (std::size_t i = 0; i < bits.size(); ++i) {
            if (bits[i] == 0)
                continue;
            for (unsigned b = 0; b < 8; ++b) {
                if (((bits[i] >> b) & 1) == 0)
                    continue;
                // Computed in 64 bits so a large start cannot wrap; start 100, byte 1, bit 2 gives
                // page 110.
                const std::uint64_t p = first + i * 8 + b;
                if (p >= count) // a page past the end: the file was cut short
                    DamagedAt(where, "the usage map marks page " + std::to_string(p) +
                                         ", past the end of the file (" + std::to_string(count) +
                                         " pages)");
                visit(static_cast<std::uint32_t>(p));
            }
        }
    };
    const std::uint32_t rowPage = PointerPage(pointer_);
    if (Kind() == kInlineMap) {
        if (record_.size() < kBitmap)
            DamagedAt(rowPage, "an inline usage map of " + std::to_string(record_.size()) +
                                   " bytes has no room for its start page");
        bitmap(ByteSpan(record_).subspan(kBitmap), Get32(record_, kStart), rowPage);
    } else if (Kind() == kReferenceMap) {
        // Entry k covers pages from k * kBitsPerMapPage onward; a 0 entry covers nothing.
        for (std::size_t k = 0; kMapPages + kMapPageEntry * (k + 1) <= record_.size(); ++k) {
            const std::uint32_t number = Get32(record_, kMapPages + kMapPageEntry * k);
            if (number == 0)
                continue;
            Bytes read;
            const Bytes* page = nullptr;
            // Map pages already edited come from the cache, so the walk reflects changes not yet
            // written.
            if (const auto written = mapPages_.find(number); written != mapPages_.end())
                page = &written->second;
            else if (pages_)
                page = &(read = OnPage(number, [&] { return pages_->Read(number); }));
            if (!page)
                continue; // a new map's page that nothing was marked on
            CheckMapPage(number, *page);
            bitmap(ByteSpan(*page).subspan(kMapPageBitmap), k * kBitsPerMapPage, number);
        }
    } else {
        DamagedAt(rowPage, "a usage map of unknown kind " + std::to_string(Kind()));
    }
}

std::vector<std::uint32_t> UsageMap::Pages() const {
    std::vector<std::uint32_t> pages;
    ForEachPage([&](std::uint32_t p) { pages.push_back(p); });
    return pages;
}

Bytes& UsageMap::MapPage(std::uint32_t number) {
    if (const auto it = mapPages_.find(number); it != mapPages_.end())
        return it->second;
    // The first edit of a map page reads it once, or starts it empty without a file, and later
    // edits build on that copy.
    Bytes page = pages_ ? OnPage(number, [&] { return pages_->Read(number); }) : EmptyMapPage();
    CheckMapPage(number, page);
    return mapPages_.emplace(number, std::move(page)).first->second;
}

bool UsageMap::SetPage(std::uint32_t page, bool used) {
    if (Kind() == kInlineMap) {
        if (record_.size() < kBitmap)
            return false;
        const std::uint32_t start = Get32(record_, kStart);
        // An inline map covers pages start to start + 8 * bitmap bytes - 1; any page outside the
        // covered range returns false with nothing changed.
        if (page < start || page - start >= (record_.size() - kBitmap) * 8)
            return false;
        MarkBit(record_.data() + kBitmap, page - start, used);
        recordWritten_ = true;
        return true;
    }
    if (Kind() != kReferenceMap)
        return false;
    const std::size_t k = page / kBitsPerMapPage;
    if (kMapPages + kMapPageEntry * (k + 1) > record_.size())
        return false;
    const std::uint32_t number = Get32(record_, kMapPages + kMapPageEntry * k);
    if (number == 0)
        return false;
    MarkBit(MapPage(number).data() + kMapPageBitmap, page % kBitsPerMapPage, used);
    return true;
}

std::vector<PageImage> UsageMap::Images() const {
    std::vector<PageImage> images;
    // The row page is returned only when an inline bit changed and the map was read from a file;
    // reference edits leave the record unchanged.
    if (recordWritten_ && pages_) {
        Bytes page = rowPage_;
        std::copy(record_.begin(), record_.end(),
                  page.begin() + static_cast<std::ptrdiff_t>(slot_.start));
        images.push_back({PointerPage(pointer_), std::move(page)});
    }
    for (const auto& [number, bytes] : mapPages_)
        images.push_back({number, bytes});
    return images;
}

} // namespace vorlek::jet
