// Usage maps: the pages that belong to something (a table, its pages with room, a long-value
// column's pages, the database's free pages). An inline map keeps a start page and a bitmap in
// its row; a reference map lists map pages of their own, each the bitmap of one range of pages.
// One type reads both kinds and sets or clears a page in either.
#pragma once

#include "Bytes.h"
#include "DataPage.h"
#include "PageSource.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace vorlek::jet {

struct PageImage {
    std::uint32_t page = 0;
    Bytes bytes;
};

class UsageMap {
public:
    // The map kept in the row `pointer` names (a table definition's map pointer), read through
    // `pages`, which must outlive it. Throws FormatError when the pointer names no row.
    UsageMap(const PageSource& pages, std::uint32_t pointer);
    // A new inline map covering 8 pages per bitmap byte from `start`, none marked.
    static UsageMap NewInline(std::uint32_t start,
                              std::size_t bitmapBytes = usagemap::kAccessBitmapBytes);
    // A new reference map whose k-th map page, covering the k-th range of pages, is
    // `mapPages[k]` (0: that range is not mapped), none marked.
    static UsageMap NewReference(const std::vector<std::uint32_t>& mapPages);

    // The marked pages, ascending. A marked page beyond the end of the file is damage.
    void ForEachPage(const std::function<void(std::uint32_t page)>& visit) const;
    std::vector<std::uint32_t> Pages() const;

    // Marks `page` used or not; false, changing nothing, when the map does not cover it.
    bool SetPage(std::uint32_t page, bool used);

    // The map's record, as its row keeps it.
    const Bytes& Record() const { return record_; }
    // The pages SetPage wrote to, as they are to be written: the row's page for an inline map
    // read from a file, the map pages for a reference map.
    std::vector<PageImage> Images() const;

private:
    UsageMap() = default;
    std::uint8_t Kind() const;
    Bytes& MapPage(std::uint32_t number);

    const PageSource* pages_ = nullptr; // none for a new map
    std::uint32_t pointer_ = 0;
    Bytes rowPage_;
    RowSlot slot_;
    Bytes record_;
    bool recordWritten_ = false;
    std::map<std::uint32_t, Bytes> mapPages_; // reference maps: the map pages SetPage wrote to
};

} // namespace vorlek::jet
