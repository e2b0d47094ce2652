// A finding of the meter's view as one line: "T_TPList SatID=3 ID=2 Frequency: 9750 is sent
// as 10700".
#pragma once

#include "MeterView.h"

#include <string>

namespace vorlek::store {

std::string FindingLine(const MeterFinding& finding);

} // namespace vorlek::store
