// A zip archive held in memory, read entry by entry with every size bounded: the declared sizes
// of a hostile archive mean nothing, so the bytes are counted as they come out.
#pragma once

#include <QIODevice>
#include <memory>
#include <string>
#include <string_view>

namespace vorlek::xlsx {

class ZipArchive {
public:
    // Throws XlsxError when the bytes are no zip archive or list too many entries.
    explicit ZipArchive(std::string_view bytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Names compare without regard to case, as the parts of an .xlsx package do.
    bool Has(const std::string& name);

    // The entry as a stream of at most `limit` bytes; one entry at a time. Reading beyond the
    // limit, a damaged entry or a wrong checksum make the stream end with an error, which
    // Finish() throws as XlsxError naming the entry.
    QIODevice& Open(const std::string& name, std::size_t limit);
    void Finish();

private:
    struct Memory;
    class EntryDevice;
    std::unique_ptr<Memory> memory_;
    void* zip_ = nullptr;
    std::unique_ptr<EntryDevice> entry_;
};

} // namespace vorlek::xlsx
