// fill's help, free of Qt: the tool's light build prints it too, and leaves the command itself
// to the full build.
#include "CommandFill.h"

namespace vorlek::db {

// WithLimits fills in the braced names from the editor's rules. The other numbers here, such as
// 11054, 11700, 5000 and 0.2, are plain text, so they do not follow the rules and must be edited
// by hand if the behaviour they describe changes. A new braced name must be one WithLimits knows.
// Each line after the first is indented six spaces and ends in "\n", except the last.
std::string FillDescription() {
    return WithLimits(
        "fill satellite SATID (its name and transponder rows 1, 2, ...) from the satellite at\n"
        "      POSITION (42, 42.0E, 30W; within 0.2 degrees where none is exactly there) of a\n"
        "      transponder list in satellites.xml form, in one transaction. PICK takes a channel\n"
        "      (11054, 11054H where both polarisations exist, 11054H27500 for the entry of\n"
        "      that symbol rate; L and R need --circular), in the order given;\n"
        "      without any, each channel once: the widest in each band (below and above 11700\n"
        "      MHz) and polarisation, then the widest of the rest, feeds under 5000 kS/s last,\n"
        "      written in frequency order. The meter takes {MinFrequency} to {MaxFrequency} MHz,\n"
        "      horizontal or vertical, {MinSymbolRate} to {MaxSymbolRate} kS/s. The satellite\n"
        "      is named from the list with its position; a row keeps its name where the same\n"
        "      satellite is refreshed and its channel is chosen again, the others are named\n"
        "      like \"11054 H\". Rows not written are left empty where the slot held another\n"
        "      satellite, and stay as they are where it holds the same one. --dry-run says what\n"
        "      would change and writes nothing. With --all (FILE LIST.xml --all), every\n"
        "      satellite whose name carries a position is refreshed from the list at once,\n"
        "      keeping its name and its channels the list still has");
}

} // namespace vorlek::db
