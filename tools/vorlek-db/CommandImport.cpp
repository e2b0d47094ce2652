#include "Commands.h"
#include "CsvImport.h"
#include "Database.h"

#include <ostream>

namespace vorlek::db {

int RunImport(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) {
        err << "usage: vorlek-db import FILE CSV\n";
        return 1;
    }
    std::string text;
    try {
        const auto bytes = os::ReadWholeFile(os::SystemFileSystem(), args[1]);
        text.assign(bytes.begin(), bytes.end());
    } catch (const os::FileError& e) {
        err << "vorlek-db: cannot read " << args[1] << ": " << e.what() << "\n";
        return 1;
    }
    auto db = OpenDatabase(args[0], err);
    const store::ImportPlan plan = store::PlanImport(*db, text);
    if (!plan.errors.empty()) {
        for (const store::CsvError& e : plan.errors)
            err << args[1] << ": line " << e.line << ": " << e.message << "\n";
        err << "vorlek-db: nothing was written\n";
        return 1;
    }
    store::ApplyImport(*db, plan);
    out << plan.updates.size() << (plan.updates.size() == 1 ? " row" : " rows") << " changed\n";
    return 0;
}

} // namespace vorlek::db
