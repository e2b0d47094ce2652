/*
 * Stands in for a channel store as plain tables of rows, keyed by table name. A test keeps the
 * MemoryTableFile through a shared_ptr and hands the document a SharedTableFile, which forwards
 * each call to it, so the test can read rows, counters and arm failures while the document owns
 * its store. Reads return copies of the rows; UpdateRows changes them in place, matching rows by
 * page and row id only.
 */
#pragma once

#include "ChannelStore.h"
#include "jet/Messages.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>

// A database file held in memory, for tests of what sits on the channel list.
// It records each row written and can be told to refuse the next write.
class MemoryTableFile : public vorlek::channels::ChannelStore {
public:
    struct StoredTable {
        vorlek::jet::TableDef def;
        std::vector<vorlek::jet::Row> rows;
    };
    std::map<std::string, StoredTable> tables;
    // Grows by the number of changes in each UpdateRows that succeeds.
    int writes = 0;       // rows written
    int transactions = 0; // writes of one or more rows
    // A message armed here fails exactly one write and is then cleared.
    std::optional<std::string> failNextWrite;
    // Reported as read-only; its writes are refused as the engine refuses them.
    bool readOnly = false;

    const vorlek::jet::TableDef& Table(std::string_view name) const override {
        const auto it = tables.find(std::string(name));
        if (it == tables.end())
            throw vorlek::jet::JetError("no table " + std::string(name));
        return it->second.def;
    }
    std::vector<vorlek::jet::Row> ReadRows(const vorlek::jet::TableDef& def) const {
        // An unknown table here throws std::out_of_range, not JetError as Table does.
        return tables.at(def.name).rows;
    }
    std::vector<std::vector<vorlek::jet::Row>>
    ReadTables(std::span<const vorlek::jet::TableDef* const> defs) const override {
        std::vector<std::vector<vorlek::jet::Row>> rows;
        // One list per definition, in the order given.
        for (const auto* def : defs)
            rows.push_back(ReadRows(*def));
        return rows;
    }
    // All rows or none: every row is found before any is written.
    void UpdateRows(const std::vector<vorlek::jet::RowChange>& changes) override {
        // Read-only is checked first, so a refused write leaves failNextWrite armed for later.
        if (readOnly)
            throw vorlek::jet::JetError(vorlek::jet::msg::kReadOnly);
        if (failNextWrite) {
            const std::string message = *failNextWrite;
            // Cleared before throwing, so the next write succeeds.
            failNextWrite.reset();
            throw vorlek::jet::JetError(message);
        }
        std::vector<vorlek::jet::Row*> found;
        for (const auto& c : changes) {
            auto& rows = tables.at(c.table->name).rows;
            const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& row) {
                // Rows are matched by id alone; the values in `before` are not compared.
                return row.id.page == c.before.id.page && row.id.row == c.before.id.row;
            });
            if (it == rows.end())
                throw vorlek::jet::JetError("row not found");
            found.push_back(&*it);
        }
        // Two changes to the same row both land, and the later one's values stay.
        for (std::size_t i = 0; i < changes.size(); ++i)
            found[i]->values = changes[i].after;
        writes += static_cast<int>(changes.size());
        // An empty change list still counts as a transaction with no writes.
        ++transactions;
    }
    bool ReadOnly() const override { return readOnly; }

    // The three channel tables, with `satellites` satellites of `perSat`
    // transponders each, named "Sat<n>" and "TP<n>.<m>".
    static MemoryTableFile Channels(int satellites = 32, int perSat = 8);
};

// Lets a test keep the file while the document owns "it".
struct SharedTableFile : vorlek::channels::ChannelStore {
    explicit SharedTableFile(std::shared_ptr<MemoryTableFile> f) : f(std::move(f)) {}
    std::shared_ptr<MemoryTableFile> f;
    // Each call goes straight to the shared file, so its counters and failures apply to the
    // document's writes too.
    const vorlek::jet::TableDef& Table(std::string_view n) const override { return f->Table(n); }
    std::vector<std::vector<vorlek::jet::Row>>
    ReadTables(std::span<const vorlek::jet::TableDef* const> defs) const override {
        return f->ReadTables(defs);
    }
    void UpdateRows(const std::vector<vorlek::jet::RowChange>& changes) override {
        f->UpdateRows(changes);
    }
    bool ReadOnly() const override { return f->ReadOnly(); }
};

inline MemoryTableFile MemoryTableFile::Channels(int satellites, int perSat) {
    using namespace vorlek::jet;
    auto column = [](const char* name, ColumnType type) {
        Column c;
        c.name = name;
        c.type = type;
        return c;
    };
    // Widens each byte to one UTF-16 unit, which gives the right text for the ASCII names built
    // here.
    auto text = [](const std::string& s) { return Value(std::u16string(s.begin(), s.end())); };
    auto num = [](std::int64_t n) { return Value(n); };
    MemoryTableFile f;
    // Each table takes the next page: T_PolType 10, T_SatList 11, T_TPList 12.
    std::uint32_t page = 10;
    auto add = [&](const char* name, std::vector<Column> columns,
                   std::vector<std::vector<Value>> rows) {
        StoredTable t;
        t.def.name = name;
        t.def.columns = std::move(columns);
        std::uint16_t n = 0;
        for (auto& values : rows)
            t.rows.push_back(Row{RowId{page, n++}, std::move(values)});
        ++page;
        f.tables[name] = std::move(t);
    };
    add("T_PolType", {column("ID", ColumnType::Integer), column("Descr", ColumnType::Text)},
        {{num(0), text("Horizontal")}, {num(1), text("Vertical")}});
    std::vector<std::vector<Value>> sats, tps;
    for (int s = 1; s <= satellites; ++s) {
        sats.push_back({num(s), text("Sat" + std::to_string(s))});
        for (int t = 1; t <= perSat; ++t)
            tps.push_back({num(s), num(t), text("TP" + std::to_string(s) + "." + std::to_string(t)),
                           num(10700 + s * 10 + t), num(t % 2), num(27500)});
    }
    add("T_SatList", {column("ID", ColumnType::Integer), column("Descr", ColumnType::Text)},
        std::move(sats));
    add("T_TPList",
        {column("SatID", ColumnType::Integer), column("ID", ColumnType::Integer),
         column("Descr", ColumnType::Text), column("Frequency", ColumnType::Long),
         column("Polarisation", ColumnType::Long), column("SymbolRate", ColumnType::Long)},
        std::move(tps));
    return f;
}
