/*
 * Parses satellites.xml text, from memory or from a file read piece by piece, into satellites and
 * their transponders, and throws ListError with the reader's line at the first fault. Both entry
 * points hand a QIODevice to ReadFrom, which puts an XmlGuard over a QXmlStreamReader and turns
 * the guard's hazards into ListError. ReadList walks the sat elements, ReadSatellite walks their
 * transponder elements, and Number checks each numeric attribute. A Keeper is given every
 * satellite's position in file order; it decides what a filtered read keeps and gathers the
 * nearest positions to each asked one. The document is read to its end, so a fault after the last
 * kept satellite still fails the read.
 */
#include "TransponderList.h"

#include "TransponderChoice.h"
#include "XmlGuard.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>

namespace vorlek::fill {
namespace {

// satellites.xml nests three deep (satellites, sat, transponder); a receiver's own elements
// may add a few.
constexpr int kMaxDepth = 32;

// The line the reader stands on, narrowed from qint64 to the int that ListError keeps.
int LineOf(const QXmlStreamReader& xml) {
    return static_cast<int>(xml.lineNumber());
}

// Every parse fault passes through here, so each ListError carries the line of the element being
// read.
[[noreturn]] void Fail(const QXmlStreamReader& xml, const std::string& problem) {
    throw ListError(LineOf(xml), problem);
}

std::string Element(const QXmlStreamReader& xml) {
    return xml.name().toString().toStdString();
}

// Throws, naming the element, when the attribute is absent; an attribute that is present but empty
// returns an empty string to the caller.
QString Required(const QXmlStreamReader& xml, const char* attribute) {
    const QXmlStreamAttributes attributes = xml.attributes();
    if (!attributes.hasAttribute(QLatin1StringView(attribute)))
        Fail(xml, Element(xml) + " without " + attribute);
    return attributes.value(QLatin1StringView(attribute)).toString();
}

// The trimmed text must be all digits, with a leading minus only when signedAllowed. " 420 " gives
// 420; "-50" fails for frequency but is a valid position; "12.5", "+3", "" and anything past int64
// fail.
std::int64_t Number(const QXmlStreamReader& xml, const char* attribute, bool signedAllowed) {
    const std::string text = Required(xml, attribute).trimmed().toStdString();
    std::int64_t n = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, n);
    if (text.empty() || ec != std::errc() || stop != end || (n < 0 && !signedAllowed))
        Fail(xml, Element(xml) + " " + attribute + " \"" + text + "\" is not a whole number" +
                      (signedAllowed ? "" : " of 0 or more"));
    return n;
}

// Which satellites a filtered read keeps, and the positions that name the nearest ones.
class Keeper {
public:
    // nearest_ gets one slot per asked position; without a filter it stays empty and nothing is
    // tracked.
    explicit Keeper(const ListFilter* filter) : filter_(filter) {
        if (filter_)
            nearest_.resize(filter_->near.size());
    }

    // Every asked position sees every satellite, even after a match, so the nearest sets are
    // complete when the file ends. A satellite is kept if any asked position lies within
    // kSamePositionWithin of it.
    bool Keep(std::int64_t position) {
        if (!filter_)
            return true;
        bool keep = false;
        for (std::size_t i = 0; i < filter_->near.size(); ++i) {
            const std::int64_t asked = filter_->near[i];
            keep = keep || PositionDistance(position, asked) <= kSamePositionWithin;
            Nearer(nearest_[i], asked, position);
        }
        return keep;
    }

    // The nearest positions of all the asked ones, merged, sorted ascending and deduplicated, so a
    // neighbour shared by two asked positions appears once.
    std::vector<std::int64_t> OtherPositions() const {
        std::vector<std::int64_t> positions;
        for (const auto& two : nearest_)
            positions.insert(positions.end(), two.begin(), two.end());
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        return positions;
    }

private:
    // The two nearest distinct positions to `asked`, of equals the one farther east first, as
    // FindSatellite names them.
    static void Nearer(std::vector<std::int64_t>& two, std::int64_t asked, std::int64_t position) {
        // Satellites at one position count once, so the two slots hold distinct positions.
        if (std::find(two.begin(), two.end(), position) != two.end())
            return;
        // Nearer to asked comes first; at equal distance the larger, more eastern position comes
        // first. For asked 420, both 400 and 440 are 20 away, and 440 precedes 400.
        const auto before = [asked](std::int64_t a, std::int64_t b) {
            const auto da = PositionDistance(a, asked), db = PositionDistance(b, asked);
            return da != db ? da < db : a > b;
        };
        // upper_bound keeps the order; a third entry is the farthest and is dropped, so no vector
        // holds more than two.
        two.insert(std::upper_bound(two.begin(), two.end(), position, before), position);
        if (two.size() > 2)
            two.pop_back();
    }

    // Null for an unfiltered read; it points at the caller's filter.
    const ListFilter* filter_;
    std::vector<std::vector<std::int64_t>> nearest_; // for each position asked for
};

// Leaves the reader on the element's end.
ListedTransponder ReadTransponder(QXmlStreamReader& xml, xml::XmlGuard& guard) {
    // Taken before the attributes, so it is the transponder's start line.
    ListedTransponder t;
    t.line = LineOf(xml);
    t.frequency = Number(xml, "frequency", false);
    t.symbolRate = Number(xml, "symbol_rate", false);
    t.polarisation = Number(xml, "polarization", false);
    guard.SkipCurrentElement();
    return t;
}

// A satellite not kept is read all the same, for its faults, and left.
std::optional<ListedSatellite> ReadSatellite(QXmlStreamReader& xml, xml::XmlGuard& guard,
                                             Keeper& keeper) {
    ListedSatellite s;
    s.line = LineOf(xml);
    s.name = Required(xml, "name").toStdU16String();
    s.position = Number(xml, "position", true);
    // Keep is asked before the children are read, and its answer only decides whether transponders
    // are stored. Each transponder is still parsed, so its attribute faults throw.
    const bool keep = keeper.Keep(s.position);
    while (guard.NextStartElement()) {
        // Other child elements, including a receiver's own, are skipped whole.
        if (xml.name() != u"transponder")
            guard.SkipCurrentElement();
        else if (ListedTransponder t = ReadTransponder(xml, guard); keep)
            s.transponders.push_back(t);
    }
    return keep ? std::optional(std::move(s)) : std::nullopt;
}

TransponderList ReadList(QXmlStreamReader& xml, xml::XmlGuard& guard, const ListFilter* filter) {
    TransponderList list;
    Keeper keeper(filter);
    // Only the root's name is checked; if no first element is found, this test is passed over.
    if (guard.NextStartElement() && xml.name() != u"satellites")
        Fail(xml, "not a transponder list: the first element is <" + Element(xml) +
                      ">, not <satellites>");
    // Root children other than sat are skipped whole; kept satellites stay in file order.
    while (guard.NextStartElement()) {
        if (xml.name() != u"sat")
            guard.SkipCurrentElement();
        else if (auto s = ReadSatellite(xml, guard, keeper))
            list.satellites.push_back(std::move(*s));
    }
    // To the end, so that anything after the list is seen too.
    while (!xml.atEnd())
        guard.Next();
    // The reader's own faults, such as malformed XML, are checked only after the drain, so they
    // throw with the line where reading stopped.
    if (xml.hasError())
        Fail(xml, xml.errorString().toStdString());
    // Empty when filter is null, since the keeper tracked nothing.
    list.otherPositions = keeper.OtherPositions();
    return list;
}

// A file of the file seam as Qt's reader reads a device: a piece at a time, as it needs them.
// A fault of the file is kept for the reader's caller: nothing may unwind through Qt.
class FileDevice final : public QIODevice {
public:
    // The size is taken once; the device is opened unbuffered, so each read goes straight to
    // ReadAt.
    explicit FileDevice(os::File& file) : file_(file), size_(file.Size()) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return static_cast<qint64>(size_); }
    // Called after the parse both on success and on ListError, so a stored file fault is what the
    // caller sees.
    void RethrowFault() const {
        if (fault_)
            std::rethrow_exception(fault_);
    }

protected:
    // Reads on from offset_ and advances it by what ReadAt returns.
    qint64 readData(char* data, qint64 max) override {
        try {
            const std::size_t n = file_.ReadAt(
                offset_, {reinterpret_cast<std::uint8_t*>(data), static_cast<std::size_t>(max)});
            offset_ += n;
            return static_cast<qint64>(n);
        } catch (...) {
            fault_ = std::current_exception();
            return -1;
        }
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    os::File& file_;
    std::uint64_t size_;
    std::uint64_t offset_ = 0;
    std::exception_ptr fault_;
};

TransponderList ReadFrom(QIODevice& device, const ListFilter* filter) {
    QXmlStreamReader xml(&device);
    // Nesting is bounded by kMaxDepth and a DTD that declares entities is refused; either raises
    // XmlHazard.
    xml::XmlGuard guard(xml, kMaxDepth, xml::DtdPolicy::WithoutEntities);
    try {
        return ReadList(xml, guard, filter);
    } catch (const xml::XmlHazard& hazard) {
        // The hazard becomes a ListError at the reader's line, with the hazard's own text set
        // between the two phrases.
        Fail(xml, std::string("the list ") + hazard.what() + ", which no transponder list does");
    }
}

} // namespace

TransponderList ReadTransponderList(std::span<const std::uint8_t> bytes, const ListFilter* filter) {
    // fromRawData wraps the bytes without copying, so the span only has to live until this call
    // returns.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return ReadFrom(buffer, filter);
}

TransponderList ReadTransponderListFile(os::FileSystem& fs, const std::string& path,
                                        const ListFilter* filter) {
    const auto file = fs.Open(path, os::OpenMode::ReadOnly);
    // Checked before any parsing, so an oversized file gets a ListError without a line;
    // kMaxListBytes >> 20 puts 64 in the message.
    if (file->Size() > kMaxListBytes)
        throw ListError("it is larger than " + std::to_string(kMaxListBytes >> 20) +
                        " MiB, far more than any transponder list");
    FileDevice device(*file);
    try {
        TransponderList list = ReadFrom(device, filter);
        // A fault stored during a read that still parsed is rethrown on this path too, rather than
        // a list being returned.
        device.RethrowFault();
        return list;
    } catch (const ListError&) {
        // A file that failed part-way reads as a list cut short: the file's fault is the one.
        device.RethrowFault();
        throw;
    }
}

} // namespace vorlek::fill
