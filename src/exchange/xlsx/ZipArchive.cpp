#include "ZipArchive.h"

#include "Xlsx.h"

#include <algorithm>
#include <cstring>
#include <minizip/unzip.h>

namespace vorlek::xlsx {

namespace {

// Enough for any workbook a spreadsheet writes (a few dozen parts), far from a hostile archive's
// hundreds of thousands of tiny entries.
constexpr ZPOS64_T kMaxEntries = 10000;

// The longest text between two "<" an entry may hold: a cell's 32767 characters, each written
// as an entity at worst, with room to spare. The XML reader keeps such a text whole in memory,
// so a hostile entry of one endless text would otherwise take memory in proportion to its size.
constexpr std::size_t kMaxTextRun = 256u << 10;

} // namespace

// minizip reads through these functions, so the archive never touches the disk.
struct ZipArchive::Memory {
    std::string_view bytes;
    ZPOS64_T at = 0;

    static voidpf Open(voidpf opaque, const void*, int) { return opaque; }
    static uLong Read(voidpf, voidpf stream, void* into, uLong size) {
        auto* m = static_cast<Memory*>(stream);
        const ZPOS64_T n = std::min<ZPOS64_T>(size, m->bytes.size() - m->at);
        std::memcpy(into, m->bytes.data() + m->at, n);
        m->at += n;
        return static_cast<uLong>(n);
    }
    static uLong Write(voidpf, voidpf, const void*, uLong) { return 0; }
    static ZPOS64_T Tell(voidpf, voidpf stream) { return static_cast<Memory*>(stream)->at; }
    static long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
        auto* m = static_cast<Memory*>(stream);
        const ZPOS64_T base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? m->at
                              : origin == ZLIB_FILEFUNC_SEEK_END ? m->bytes.size()
                                                                 : 0;
        if (offset > m->bytes.size() - std::min<ZPOS64_T>(base, m->bytes.size()))
            return -1;
        m->at = base + offset;
        return 0;
    }
    static int Close(voidpf, voidpf) { return 0; }
    static int Error(voidpf, voidpf) { return 0; }
};

class ZipArchive::EntryDevice : public QIODevice {
public:
    EntryDevice(unzFile zip, std::string name, std::size_t limit)
        : zip_(zip), name_(std::move(name)), limit_(limit) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    const std::string& Name() const { return name_; }
    // Why the entry could not be read whole, or empty.
    std::string problem;

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (!problem.empty())
            return -1;
        const auto room = static_cast<qint64>(limit_ - read_) + 1; // one more tells it is over
        const int n = unzReadCurrentFile(
            zip_, data, static_cast<unsigned>(std::min<qint64>({maxSize, room, qint64{1} << 20})));
        if (n < 0) {
            problem = "is damaged";
            return -1;
        }
        read_ += static_cast<std::size_t>(n);
        if (read_ > limit_) {
            problem = "holds more than " + std::to_string(limit_ >> 20) + " MiB";
            return -1;
        }
        for (qint64 i = 0; i < n; ++i)
            run_ = data[i] == '<' ? 0 : run_ + 1;
        if (run_ > kMaxTextRun) {
            problem = "holds a text far longer than a cell's (" +
                      std::to_string(kMaxTextRun >> 10) + " KiB without markup)";
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    unzFile zip_;
    std::string name_;
    std::size_t limit_;
    std::size_t read_ = 0;
    std::size_t run_ = 0; // bytes since the last "<"
};

ZipArchive::ZipArchive(std::string_view bytes) : memory_(std::make_unique<Memory>()) {
    memory_->bytes = bytes;
    zlib_filefunc64_def io{};
    io.zopen64_file = &Memory::Open;
    io.zread_file = &Memory::Read;
    io.zwrite_file = &Memory::Write;
    io.ztell64_file = &Memory::Tell;
    io.zseek64_file = &Memory::Seek;
    io.zclose_file = &Memory::Close;
    io.zerror_file = &Memory::Error;
    io.opaque = memory_.get();
    zip_ = unzOpen2_64("memory", &io);
    if (!zip_)
        throw XlsxError("it is not a zip archive that can be read (damaged or cut short)");
    unz_global_info64 info{};
    if (unzGetGlobalInfo64(zip_, &info) != UNZ_OK || info.number_entry > kMaxEntries) {
        unzClose(zip_);
        throw XlsxError("it is a zip archive of more than " + std::to_string(kMaxEntries) +
                        " entries, not a workbook");
    }
}

ZipArchive::~ZipArchive() {
    if (entry_)
        unzCloseCurrentFile(zip_);
    unzClose(zip_);
}

bool ZipArchive::Has(const std::string& name) {
    return !name.empty() && unzLocateFile(zip_, name.c_str(), 2) == UNZ_OK;
}

QIODevice& ZipArchive::Open(const std::string& name, std::size_t limit) {
    if (entry_) {
        unzCloseCurrentFile(zip_);
        entry_.reset();
    }
    if (!Has(name))
        throw XlsxError("it has no " + name);
    if (unzOpenCurrentFile(zip_) != UNZ_OK)
        throw XlsxError(name + " cannot be read (compressed in a way zip readers do not know, "
                               "or with a password)");
    entry_ = std::make_unique<EntryDevice>(zip_, name, limit);
    return *entry_;
}

void ZipArchive::Finish() {
    if (!entry_)
        return;
    std::string problem = entry_->problem;
    const std::string name = entry_->Name();
    entry_.reset();
    // The checksum is known only once the whole entry came out.
    if (unzCloseCurrentFile(zip_) == UNZ_CRCERROR && problem.empty())
        problem = "is damaged (its checksum does not match)";
    if (!problem.empty())
        throw XlsxError(name + " " + problem);
}

} // namespace vorlek::xlsx
