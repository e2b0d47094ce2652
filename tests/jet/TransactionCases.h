#pragma once

#include "CsvImport.h"
#include "DataPage.h"
#include "DefaultChannels.h"
#include "Journal.h"
#include "PageFile.h"
#include "PageLayout.h"
#include "TableScan.h"
#include "UsageMap.h"
#include "support/MemoryFileSystem.h"
#include "support/TableContents.h"

#include <map>
#include <string>
#include <vector>

// The transactions the power-loss and fault tests put through every failure: a row that stays
// on its page, one that moves to another page of its table or to a new one, a moved row that
// moves again, and two rows of one import; on a database in memory.
namespace transaction_cases {

namespace jet = vorlek::jet;

const std::string kPath = "VorlekII.mdb";

using Contents = testing::TableContents;
using testing::ReadTables;

// The channel tables and a table whose text can grow far enough to need another page at will.
std::vector<jet::NewTable> Tables() {
    auto tables = vorlek::store::ChannelTables(true);
    jet::NewTable grow{
        "Grow",
        {{.name = "ID", .type = jet::ColumnType::Integer},
         {.name = "Descr", .type = jet::ColumnType::Text, .length = 510, .compressed = true},
         {.name = "Frequency", .type = jet::ColumnType::Long}},
        {}};
    for (int i = 0; i < 300; ++i)
        grow.rows.push_back({std::int64_t{i}, std::u16string(u"row ") + char16_t(u'a' + i % 26),
                             std::int64_t{10000 + i}});
    tables.push_back(std::move(grow));
    return tables;
}

// A database in memory and the rows of its table "Grow".
struct Fixture {
    mutable testing::MemoryFileSystem fs;
    std::unique_ptr<jet::Database> db;
    const jet::TableDef* grow = nullptr;

    Fixture() {
        jet::CreateDatabase(kPath, Tables(), fs);
        db = jet::Database::Open(kPath, fs);
        grow = &db->Table("Grow");
    }
    std::vector<jet::Row> Rows() const { return db->ReadRows(*grow); }
    jet::RowChange Change(int row, std::size_t length, std::int64_t frequency = -1,
                          char16_t letter = u'x') const {
        const jet::Row r = Rows().at(static_cast<std::size_t>(row));
        jet::RowChange c{grow, r, r.values};
        if (length > 0)
            c.after[1] = std::u16string(length, letter);
        if (frequency >= 0)
            c.after[2] = frequency;
        return c;
    }
    void Set(int row, std::size_t length) { db->UpdateRows({Change(row, length)}); }

    jet::StoredRowRef Where(int row) const {
        const jet::PageFile file(kPath, fs);
        return *jet::ReadStoredRow(file, *grow, Rows().at(static_cast<std::size_t>(row)).id);
    }
    std::uint32_t DataPageOf(int row) const { return Where(row).dataPage; }
    std::size_t FreeOn(std::uint32_t page) const {
        return jet::FreeSpace(jet::PageFile(kPath, fs).Read(page));
    }
    std::uint32_t Pages() const {
        return static_cast<std::uint32_t>(fs.Contents(kPath).size() / 4096);
    }
    // Grows rows from `next` on to 255 letters until no page of the table has room for one.
    void FillPages(int& next) {
        const auto roomLeft = [&] {
            const jet::PageFile file(kPath, fs);
            for (std::uint32_t p : jet::UsageMap(file, grow->usedPagesPointer).Pages())
                if (jet::FreeSpace(file.Read(p)) >= longRow + 2)
                    return true;
            return false;
        };
        do {
            Set(next, 255);
            const auto at = Where(next++);
            longRow = jet::RowAt(jet::PageFile(kPath, fs).Read(at.dataPage), at.dataRow).size();
        } while (roomLeft());
    }
    std::size_t longRow = 0;
};

struct Case {
    std::vector<jet::RowChange> changes;
    int row = 0; // the row whose place each case is about
    bool import = false;
};

inline const std::vector<std::string>& CaseNames() {
    static const std::vector<std::string> names{
        "row stays on its page", "row moves to a page of the table", "row moves to a new page",
        "moved row moves again", "two rows of one import"};
    return names;
}

// Sets the file up for the case, unrecorded, and returns its transaction.
inline Case Prepare(Fixture& f, const std::string& name) {
    Case c;
    int filler = 100;
    if (name == "row stays on its page") {
        c.row = 5;
        c.changes = {f.Change(c.row, 0, 12345)};
        return c;
    }
    f.FillPages(filler);
    if (name == "row moves to a page of the table") {
        f.Set(0, 255); // onto a new page, the one page with room
        c.row = 50;
        c.changes = {f.Change(c.row, 255)};
    } else if (name == "row moves to a new page") {
        c.row = 3;
        c.changes = {f.Change(c.row, 255)};
    } else if (name == "moved row moves again") {
        c.row = 7;
        f.Set(c.row, 255);
        f.FillPages(filler);
        c.changes = {f.Change(c.row, 255, -1, u'\u015E')}; // twice the bytes: Ş does not compress
    } else {
        c.row = 60;
        c.changes = {f.Change(10, 0, 99), f.Change(c.row, 255)};
        c.import = true;
    }
    return c;
}

inline void Run(Fixture& f, const Case& c) {
    if (!c.import) {
        f.db->UpdateRows(c.changes);
        return;
    }
    vorlek::store::ImportPlan plan;
    plan.table = f.grow;
    for (const auto& change : c.changes)
        plan.updates.push_back({change.before, change.after});
    vorlek::store::ApplyImport(*f.db, plan);
}

// A journal left by a transaction whose database writes were all done when the power went.
struct HotJournal {
    std::map<std::string, testing::FileBytes> files;
    Contents old;
};

inline HotJournal MakeHotJournal() {
    Fixture f;
    int filler = 100;
    f.FillPages(filler);
    HotJournal hot;
    hot.old = ReadTables(*f.db);
    f.fs.beforeOp = [&](const testing::FileOp& op) {
        if (op.kind == testing::FileOp::Write && op.path == jet::JournalPath(kPath) &&
            op.offset == 0 && op.bytes.size() == jet::kJournalHeaderSize)
            hot.files = f.fs.Snapshot();
    };
    f.db->UpdateRows({f.Change(1, 255), f.Change(2, 0, 7)}); // a new page, and a row in place
    return hot;
}

} // namespace transaction_cases
