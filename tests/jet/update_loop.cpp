// One of the programs of the concurrent-writers test: opens the file afresh for each update,
// as `vorlek-db set` does, and gives the transponders of its own satellites names that grow
// (Ş takes two bytes, so rows move). Prints the last name of each row it changed.
// A lock that stays busy past the engine's bounded wait (a loaded machine, slow syncs) is an
// honest refusal, not a fault: that update is tried again, and the retries are counted.
// Usage: jet_update_loop FILE FIRST_SAT LAST_SAT UPDATES
#include "Database.h"
#include "Messages.h"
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
    int retries = 0;
    const auto update = [&](int sat, int tp, const std::u16string& name) {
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
            return;
        }
    };
    try {
        for (int i = 0; i < updates; ++i) {
            const int sat = first + (i % perRound) / 8;
            const int tp = 1 + i % 8;
            std::u16string name = vorlek::Utf8ToUtf16OrReplace(std::to_string(i));
            name.resize(std::min<std::size_t>(12, 4 + static_cast<std::size_t>(i / perRound)),
                        u'\u015E');
            for (int attempt = 0;; ++attempt) {
                try {
                    update(sat, tp, name);
                    break;
                } catch (const jet::JetError& e) {
                    const std::string what = e.what();
                    const bool busy = what == jet::msg::kLocked || what == jet::msg::kReadLocked;
                    if (!busy || attempt == 20)
                        throw;
                    ++retries;
                }
            }
        }
    } catch (const jet::JetError& e) {
        std::fprintf(stderr, "jet_update_loop: %s\n", e.what());
        return 1;
    }
    if (retries > 0)
        std::fprintf(stderr, "jet_update_loop: %d updates waited past the lock's time-out\n",
                     retries);
    for (const auto& [key, name] : final)
        std::printf("%d,%d,%s\n", key.first, key.second, name.c_str());
    return 0;
}
