// Writes the seeds of fuzz_jet_file: small databases made by our own creator (plain, with
// encrypted pages, one whose row was moved to another page by an update, and one whose empty
// text reads as a number, which once passed a null pointer to memcpy).
// Usage: make_jet_seeds DIR
#include "Creator.h"
#include "Database.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace jet = vorlek::jet;

namespace {

jet::NewTable Small(int rows, std::size_t nameLength) {
    jet::NewTable t{
        "T",
        {{.name = "ID", .type = jet::ColumnType::Integer, .indexed = true},
         {.name = "Descr", .type = jet::ColumnType::Text, .length = 24, .compressed = true},
         {.name = "Note", .type = jet::ColumnType::Memo},
         {.name = "Frequency", .type = jet::ColumnType::Long}},
        {}};
    for (int i = 0; i < rows; ++i)
        t.rows.push_back({std::int64_t{i}, std::u16string(nameLength, u'a'),
                          i == 0 ? jet::Value{std::u16string(u"Ğ memo")} : jet::Value{},
                          std::int64_t{11000 + i}});
    return t;
}

// A text field holding "" whose definition is then made to say Long: the row has a number
// field present but with no bytes at all.
void EmptyNumber(const std::string& path) {
    const jet::Column id{.name = "ID", .type = jet::ColumnType::Integer};
    const jet::Column name{.name = "Descr", .type = jet::ColumnType::Text, .length = 8};
    jet::CreateDatabaseFile(path, {{"T", {id, name}, {{std::int64_t{1}, std::u16string()}}}}, 0);
    constexpr std::streamoff kTdef = 7 * 4096;     // the first table's definition
    constexpr std::streamoff kSecondColumn = 0x58; // its second column's entry: the type first
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(kTdef + kSecondColumn);
    f.put(static_cast<char>(jet::ColumnType::Long));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_jet_seeds DIR\n");
        return 1;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    for (const char* f : {"plain.mdb", "encrypted.mdb", "moved-row.mdb", "empty-number.mdb"})
        std::filesystem::remove(dir / f);
    jet::CreateDatabaseFile((dir / "plain.mdb").string(), {Small(3, 3)}, 0);
    jet::CreateDatabaseFile((dir / "encrypted.mdb").string(), {Small(3, 3)}, 0x1234ABCD);
    EmptyNumber((dir / "empty-number.mdb").string());
    // A full page, then rows grown until one must move.
    const std::string moved = (dir / "moved-row.mdb").string();
    jet::CreateDatabaseFile(moved, {Small(200, 12)}, 0);
    auto db = jet::Database::Open(moved);
    const auto& t = db->Table("T");
    const auto rows = db->ReadRows(t);
    for (int i = 0; i < 4; ++i) {
        auto after = rows[i].values;
        after[1] = std::u16string(u"ĞĞĞĞĞĞĞĞĞĞĞĞ");
        db->UpdateRow(t, rows[i], after);
    }
    return 0;
}
