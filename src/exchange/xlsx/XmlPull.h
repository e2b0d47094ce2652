// Qt's XML reader over one entry of an archive, token by token, refusing what no workbook
// holds and a hostile one might: a DTD (entities that multiply), nesting without end.
#pragma once

#include "XmlGuard.h"
#include "ZipArchive.h"

#include <QXmlStreamReader>
#include <string>
#include <string_view>

namespace vorlek::xlsx {

class XmlPull {
public:
    XmlPull(ZipArchive& zip, const std::string& entry, std::size_t limit);

    // The next token; false after the end of the document. Throws XlsxError naming the entry
    // for XML that is not well-formed, a DTD, nesting deeper than a workbook's, and the entry's
    // own problems (too large, damaged).
    bool Next();

    bool IsStart(std::string_view localName) const;
    bool IsEnd(std::string_view localName) const;
    // Of the current start or end element; the document's root is 1.
    int Depth() const { return guard_.Depth(); }
    std::string Attribute(std::string_view localName) const;
    // r:id, whichever namespace prefix the workbook gives it.
    std::string RelationshipId() const;

    // At the start of an element: its text, up to its end. With `runs` only the text of its
    // <t> elements, leaving out phonetic guides (<rPh>), as in a shared or inline string.
    // Throws XlsxError beyond `maxChars` characters.
    std::string Text(bool runs, std::size_t maxChars);

    const std::string& Entry() const { return entry_; }

private:
    ZipArchive& zip_;
    std::string entry_;
    QXmlStreamReader xml_;
    xml::XmlGuard guard_;
};

} // namespace vorlek::xlsx
