// Any bytes as a database file: open it, read every table, update a row. Only JetError may
// come out; the sanitizers catch the rest.
#include "Database.h"
#include "support/MemoryFileSystem.h"

#include <cstdint>
#include <string>

namespace jet = vorlek::jet;

namespace {

// Files in memory, journal included: nothing is left behind.
void Exercise(testing::MemoryFileSystem& fs, const std::string& path) {
    auto db = jet::Database::Open(path, fs);
    auto tables = db->UserTables();
    tables.push_back("MSysObjects");
    bool updated = false;
    for (const auto& name : tables) {
        const jet::TableDef& t = db->Table(name);
        const auto rows = db->ReadRows(t);
        if (updated || rows.empty())
            continue;
        auto after = rows[0].values;
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            if (t.columns[i].indexed)
                continue;
            if (t.columns[i].type == jet::ColumnType::Text)
                after[i] = std::u16string(t.columns[i].length / 2, u'Z');
            else if (t.columns[i].type == jet::ColumnType::Long)
                after[i] = std::int64_t{7};
            else if (t.columns[i].type == jet::ColumnType::Memo)
                after[i] = std::u16string(300, u'M'); // onto a long-value page
        }
        db->UpdateRow(t, rows[0], after);
        updated = true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing::MemoryFileSystem fs;
    const std::string path = "fuzz.mdb";
    fs.Put(path, testing::FileBytes(data, data + size));
    try {
        Exercise(fs, path);
    } catch (const jet::JetError&) {
    }
    return 0;
}
