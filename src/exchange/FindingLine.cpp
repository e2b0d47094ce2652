/*
 * Formats a meter finding as one line, keying a polarisation by its slot, a transponder by SatID
 * and ID, and a satellite by ID, then appending the finding's text.
 */
#include "FindingLine.h"

#include "FieldHead.h"

#include <vector>

namespace vorlek::store {

std::string FindingLine(const MeterFinding& finding) {
    std::vector<KeyPart> key;
    if (finding.polarisation)
        key = {{"ID", finding.slot}};
    else if (finding.transponder)
        key = {{"SatID", TPSatKey(finding.slot)}, {"ID", TPKey(finding.slot)}};
    else
        key = {{"ID", SatKey(finding.slot)}};
    return FieldHead(TableOf(finding), key, FieldNameOf(finding.field)) + finding.text;
}

} // namespace vorlek::store
