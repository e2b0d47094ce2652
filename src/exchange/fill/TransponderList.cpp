#include "TransponderList.h"

#include "XmlGuard.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <charconv>

namespace vorlek::fill {
namespace {

// satellites.xml nests three deep (satellites, sat, transponder); a receiver's own elements
// may add a few.
constexpr int kMaxDepth = 32;

int LineOf(const QXmlStreamReader& xml) {
    return static_cast<int>(xml.lineNumber());
}

[[noreturn]] void Fail(const QXmlStreamReader& xml, const std::string& problem) {
    throw ListError(LineOf(xml), problem);
}

std::string Element(const QXmlStreamReader& xml) {
    return xml.name().toString().toStdString();
}

QString Required(const QXmlStreamReader& xml, const char* attribute) {
    const QXmlStreamAttributes attributes = xml.attributes();
    if (!attributes.hasAttribute(QLatin1StringView(attribute)))
        Fail(xml, Element(xml) + " without " + attribute);
    return attributes.value(QLatin1StringView(attribute)).toString();
}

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

// Leaves the reader on the element's end.
ListedTransponder ReadTransponder(QXmlStreamReader& xml, xml::XmlGuard& guard) {
    ListedTransponder t;
    t.line = LineOf(xml);
    t.frequency = Number(xml, "frequency", false);
    t.symbolRate = Number(xml, "symbol_rate", false);
    t.polarisation = Number(xml, "polarization", false);
    guard.SkipCurrentElement();
    return t;
}

ListedSatellite ReadSatellite(QXmlStreamReader& xml, xml::XmlGuard& guard) {
    ListedSatellite s;
    s.line = LineOf(xml);
    s.name = Required(xml, "name").toStdU16String();
    s.position = Number(xml, "position", true);
    while (guard.NextStartElement()) {
        if (xml.name() == u"transponder")
            s.transponders.push_back(ReadTransponder(xml, guard));
        else
            guard.SkipCurrentElement();
    }
    return s;
}

TransponderList ReadList(QXmlStreamReader& xml, xml::XmlGuard& guard) {
    TransponderList list;
    if (guard.NextStartElement() && xml.name() != u"satellites")
        Fail(xml, "not a transponder list: the first element is <" + Element(xml) +
                      ">, not <satellites>");
    while (guard.NextStartElement()) {
        if (xml.name() == u"sat")
            list.satellites.push_back(ReadSatellite(xml, guard));
        else
            guard.SkipCurrentElement();
    }
    // To the end, so that anything after the list is seen too.
    while (!xml.atEnd())
        guard.Next();
    if (xml.hasError())
        Fail(xml, xml.errorString().toStdString());
    return list;
}

} // namespace

TransponderList ReadTransponderList(std::span<const std::uint8_t> bytes) {
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size()));
    QXmlStreamReader xml(data);
    xml::XmlGuard guard(xml, kMaxDepth, xml::DtdPolicy::WithoutEntities);
    try {
        return ReadList(xml, guard);
    } catch (const xml::XmlHazard& hazard) {
        Fail(xml, std::string("the list ") + hazard.what() + ", which no transponder list does");
    }
}

TransponderList ReadTransponderListFile(os::FileSystem& fs, const std::string& path) {
    const auto bytes = os::ReadWholeFileUpTo(fs, path, kMaxListBytes);
    if (!bytes)
        throw ListError("it is larger than " + std::to_string(kMaxListBytes >> 20) +
                        " MiB, far more than any transponder list");
    return ReadTransponderList(*bytes);
}

} // namespace vorlek::fill
