/*
 * Reads one archive entry as XML for the workbook reader: Qt's reader pulls bytes from the entry
 * stream that ZipArchive::Open returns, and every token passes through an XmlGuard that counts
 * depth and refuses a DTD. Next turns the guard's hazards and the reader's errors into XlsxError
 * naming the entry, and calls Finish on the archive at the end or on error, so size, damage and
 * checksum problems surface from Next as well. Callers call Next and then ask about the current
 * token; Text consumes tokens up to the current element's end.
 */
#include "XmlPull.h"

#include "Xlsx.h"

namespace vorlek::xlsx {
namespace {

// A worksheet nests six deep (worksheet, sheetData, row, c, is, r, t); other parts less.
constexpr int kMaxDepth = 32;

bool Named(QStringView name, std::string_view wanted) {
    return name == QLatin1StringView(wanted.data(), static_cast<qsizetype>(wanted.size()));
}

} // namespace

// Members start in declaration order, so xml_ already reads the opened entry when guard_ takes a
// reference to it.
XmlPull::XmlPull(ZipArchive& zip, const std::string& entry, std::size_t limit)
    : zip_(zip), entry_(entry), xml_(&zip.Open(entry, limit)),
      guard_(xml_, kMaxDepth, xml::DtdPolicy::Refused) {}

bool XmlPull::Next() {
    QXmlStreamReader::TokenType token;
    try {
        token = guard_.Next();
    } catch (const xml::XmlHazard& hazard) {
        // The entry's name leads the hazard's own words, giving for instance "xl/workbook.xml
        // declares a DTD, which no workbook does".
        throw XlsxError(entry_ + " " + hazard.what() + ", which no workbook does");
    }
    if (xml_.hasError()) {
        zip_.Finish(); // a stream cut by the archive's own problem reports that problem
        throw XlsxError(entry_ + " is not well-formed XML (line " +
                        std::to_string(xml_.lineNumber()) + ": " +
                        xml_.errorString().toStdString() + ")");
    }
    // Finish here also checks the entry's checksum, and a mismatch is thrown from this call.
    if (token == QXmlStreamReader::EndDocument) {
        zip_.Finish();
        return false;
    }
    return true;
}

bool XmlPull::IsStart(std::string_view localName) const {
    return xml_.isStartElement() && Named(xml_.name(), localName);
}

bool XmlPull::IsEnd(std::string_view localName) const {
    return xml_.isEndElement() && Named(xml_.name(), localName);
}

std::string XmlPull::Attribute(std::string_view localName) const {
    for (const QXmlStreamAttribute& a : xml_.attributes()) {
        // Only attributes without a namespace match, so a prefixed r:id never answers
        // Attribute("id"); RelationshipId looks for that one instead.
        if (a.namespaceUri().isEmpty() && Named(a.name(), localName))
            return a.value().toString().toStdString();
    }
    return {};
}

std::string XmlPull::RelationshipId() const {
    for (const QXmlStreamAttribute& a : xml_.attributes()) {
        if (!a.namespaceUri().isEmpty() && Named(a.name(), "id"))
            return a.value().toString().toStdString();
    }
    return {};
}

// The loop ends on the end element at the starting depth. Every token goes through Next, which
// keeps the depth. For <si><t>ab</t><rPh><t>x</t></rPh></si> with runs this returns "ab": "x" lies
// inside rPh. The limit counts QString's UTF-16 units after each token.
std::string XmlPull::Text(bool runs, std::size_t maxChars) {
    const int depth = guard_.Depth();
    QString text;
    // Without runs every character token counts, as if always inside a <t>.
    bool inRun = !runs;
    int phonetic = 0; // the depth of the <rPh> the reader is in, or 0
    while (Next() && !(xml_.isEndElement() && guard_.Depth() == depth)) {
        // Only the outermost <rPh> is recorded, so an inner element's end does not clear it early.
        if (IsStart("rPh") && phonetic == 0)
            phonetic = guard_.Depth();
        else if (xml_.isEndElement() && guard_.Depth() == phonetic)
            phonetic = 0;
        else if (runs && (IsStart("t") || IsEnd("t")))
            inRun = xml_.isStartElement();
        else if (xml_.isCharacters() && inRun && phonetic == 0)
            text += xml_.text();
        if (static_cast<std::size_t>(text.size()) > maxChars)
            throw XlsxError(entry_ + " holds a text of more than " + std::to_string(maxChars) +
                            " characters, the most a cell holds");
    }
    return text.toStdString();
}

} // namespace vorlek::xlsx
