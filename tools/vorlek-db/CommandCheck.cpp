/*
 * Runs the check command: opens one database, reads its channel list and prints one line per meter
 * finding. The exit code is 0 for no findings, 1 for any, and 2 for wrong arguments or a file that
 * cannot be read.
 */
#include "ChannelList.h"
#include "Commands.h"
#include "Database.h"
#include "FindingLine.h"
#include "MeterView.h"

#include <ostream>

namespace vorlek::db {

namespace {

constexpr int kNoFindings = 0;
constexpr int kFindings = 1;
constexpr int kNotReadable = 2;

} // namespace

int RunCheck(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs) {
    if (args.size() != 1) {
        err << "usage: vorlek-db check FILE\n";
        return kNotReadable;
    }
    std::vector<MeterFinding> findings;
    try {
        const auto db = OpenDatabase(fs, args[0], err);
        findings = MeterFindings(channels::ChannelList::Read(*db));
    } catch (const std::exception& e) {
        ReportError(e, err);
        return kNotReadable;
    }
    // Lines are printed only after the whole read succeeds, so a failing file prints none.
    for (const MeterFinding& f : findings)
        out << store::FindingLine(f) << "\n";
    return findings.empty() ? kNoFindings : kFindings;
}

} // namespace vorlek::db
