/*
 * Reads XML token by token while keeping the element depth, refusing documents nested past
 * maxDepth_ and DTDs as the policy says. An end element reports the same depth as its start,
 * because the decrement waits for the following call. NextStartElement and SkipCurrentElement
 * route each token through Next, so the depth stays right.
 */
#include "XmlGuard.h"

#include <string>

namespace vorlek::xml {

QXmlStreamReader::TokenType XmlGuard::Next() {
    if (leave_)
        --depth_;
    leave_ = false;
    const auto token = xml_.readNext();
    switch (token) {
    case QXmlStreamReader::StartElement:
        if (++depth_ > maxDepth_)
            throw XmlHazard("nests its XML deeper than " + std::to_string(maxDepth_) + " levels");
        break;
    case QXmlStreamReader::EndElement:
        leave_ = true;
        break;
    case QXmlStreamReader::DTD:
        if (dtd_ == DtdPolicy::Refused)
            throw XmlHazard("declares a DTD");
        // Qt expands each entity up to a limit, but a document may name them without end.
        if (!xml_.entityDeclarations().isEmpty())
            throw XmlHazard("declares entities in its DTD");
        break;
    default:
        break;
    }
    return token;
}

bool XmlGuard::NextStartElement() {
    while (Next() != QXmlStreamReader::Invalid) {
        if (xml_.isEndElement() || xml_.isEndDocument())
            return false;
        if (xml_.isStartElement())
            return true;
    }
    return false;
}

void XmlGuard::SkipCurrentElement() {
    // Assumes the current token is a start element: the loop stops after its matching end, or on a
    // reader error.
    for (int open = 1; open > 0 && Next() != QXmlStreamReader::Invalid;) {
        if (xml_.isEndElement())
            --open;
        else if (xml_.isStartElement())
            ++open;
    }
}

} // namespace vorlek::xml
