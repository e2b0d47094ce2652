// Qt's streaming XML reader over a file from elsewhere, token by token, refusing what a hostile
// one may hold and none that this program reads needs: entities that multiply (declared in a
// DTD) and nesting without end. Qt's reader itself keeps no other bound.
#pragma once

#include <QXmlStreamReader>
#include <stdexcept>

namespace vorlek::xml {

// what() says what the document does, to follow its name: "declares a DTD", "nests its XML
// deeper than 32 levels".
class XmlHazard : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class DtdPolicy {
    Refused,         // any DTD
    WithoutEntities, // a DOCTYPE is passed over unless it declares entities
};

class XmlGuard {
public:
    XmlGuard(QXmlStreamReader& xml, int maxDepth, DtdPolicy dtd)
        : xml_(xml), maxDepth_(maxDepth), dtd_(dtd) {}

    // Reads the next token and checks it; throws XmlHazard. XML that is not well-formed is left
    // for the reader to say (hasError()).
    QXmlStreamReader::TokenType Next();
    // QXmlStreamReader's readNextStartElement and skipCurrentElement, each token through Next().
    bool NextStartElement();
    void SkipCurrentElement();

    // Of the current start or end element; the document's root is 1.
    int Depth() const { return depth_; }

private:
    QXmlStreamReader& xml_;
    int maxDepth_;
    DtdPolicy dtd_;
    int depth_ = 0;
    bool leave_ = false; // the last token was an end element: the next one is a level up
};

} // namespace vorlek::xml
