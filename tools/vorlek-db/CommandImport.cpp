#include "ChannelFields.h"
#include "Commands.h"
#include "CsvImport.h"
#include "Database.h"

#include <fstream>
#include <ostream>
#include <sstream>

namespace vorlek::db {

namespace {

// "T_SatList's and T_PolType's", "T_SatList's (ID,Descr), T_TPList's (...) or ...".
std::string Possessives(const std::vector<const store::ChannelTable*>& tables, const char* lastJoin,
                        bool withHeaders) {
    std::string s;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        s += i == 0 ? "" : i + 1 == tables.size() ? lastJoin : ", ";
        s += std::string(tables[i]->name) + "'s";
        if (withHeaders)
            s += " (" + store::HeaderOf(*tables[i]) + ")";
    }
    return s;
}

// The old form, without TABLE, only where the header names one table.
const store::ChannelTable* TableOfHeader(const std::string& bytes, const Args& args,
                                         std::ostream& err) {
    const std::string& csvPath = args.back();
    const auto tables = store::TablesWithHeader(bytes);
    if (tables.size() == 1)
        return tables[0];
    err << csvPath << ": line 1: ";
    if (tables.empty()) {
        err << "the header is none of "
            << Possessives({std::begin(store::kChannelTables), std::end(store::kChannelTables)},
                           " or ", true)
            << "\n";
        return nullptr;
    }
    err << "the header " << store::HeaderOf(*tables[0]) << " is both "
        << Possessives(tables, " and ", false)
        << "; name the table: vorlek-db import FILE TABLE CSV, as in\n";
    for (const store::ChannelTable* t : tables)
        err << "  vorlek-db import " << args[0] << " " << t->name << " " << csvPath << "\n";
    return nullptr;
}

} // namespace

int RunImport(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2 && args.size() != 3) {
        err << "usage: vorlek-db import FILE TABLE CSV\n";
        return 1;
    }
    const std::string& csvPath = args.back();
    std::ifstream in(csvPath, std::ios::binary);
    if (!in) {
        err << "vorlek-db: cannot read " << csvPath << "\n";
        return 1;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto db = jet::Database::Open(args[0]);
    const store::ChannelTable* table = nullptr;
    if (args.size() == 3) {
        const std::string& name = db->Table(args[1]).name; // Jet's text for a table it lacks
        table = store::FindChannelTable(name);
        if (!table) {
            err << "vorlek-db: " << name
                << " cannot be imported; import takes T_SatList, T_TPList or T_PolType\n";
            return 1;
        }
    } else if (!(table = TableOfHeader(bytes.str(), args, err))) {
        return 1;
    }
    const store::ImportPlan plan = store::PlanImport(*db, *table, bytes.str());
    if (!plan.errors.empty()) {
        for (const store::CsvError& e : plan.errors)
            err << csvPath << ": line " << e.line << ": " << e.message << "\n";
        err << "vorlek-db: nothing was written\n";
        return 1;
    }
    store::ApplyImport(*db, plan);
    out << plan.updates.size() << (plan.updates.size() == 1 ? " row" : " rows") << " changed\n";
    return 0;
}

} // namespace vorlek::db
