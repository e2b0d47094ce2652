// One of the programs of the concurrent-writers test: opens the file afresh for each update,
// as `vorlek-db set` does, and gives the transponders of its own satellites names that grow
// (Ş takes two bytes, so rows move). Prints the last name of each row it changed.
// Usage: jet_update_loop FILE FIRST_SAT LAST_SAT UPDATES
#include "Database.h"
#include "Utf.h"

#include <cstdio>
#include <map>
#include <string>

namespace jet = vorlek::jet;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: jet_update_loop FILE FIRST_SAT LAST_SAT UPDATES\n");
        return 2;
    }
    const std::string path = argv[1];
    const int first = std::stoi(argv[2]);
    const int last = std::stoi(argv[3]);
    const int updates = std::stoi(argv[4]);
    const int perRound = (last - first + 1) * 8;
    std::map<std::pair<int, int>, std::string> final;
    try {
        for (int i = 0; i < updates; ++i) {
            const int sat = first + (i % perRound) / 8;
            const int tp = 1 + i % 8;
            std::u16string name = vorlek::Utf8ToUtf16OrReplace(std::to_string(i));
            name.resize(std::min<std::size_t>(12, 4 + static_cast<std::size_t>(i / perRound)),
                        u'\u015E');
            auto db = jet::Database::Open(path);
            const auto& table = db->Table("T_TPList");
            for (const auto& row : db->ReadRows(table)) {
                if (row.values[0] != jet::Value{std::int64_t{sat}} ||
                    row.values[1] != jet::Value{std::int64_t{tp}})
                    continue;
                auto after = row.values;
                after[2] = name;
                db->UpdateRow(table, row, after);
                final[{sat, tp}] = vorlek::Utf16ToUtf8(name);
                break;
            }
        }
    } catch (const jet::JetError& e) {
        std::fprintf(stderr, "jet_update_loop: %s\n", e.what());
        return 1;
    }
    for (const auto& [key, name] : final)
        std::printf("%d,%d,%s\n", key.first, key.second, name.c_str());
    return 0;
}
