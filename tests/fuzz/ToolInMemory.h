// vorlek-db run in-process on files in memory, as the fuzz targets drive it: a database made
// once and copied for each input, a command's result, and what every command must leave.
#pragma once

#include "Backup.h"
#include "Commands.h"
#include "FuzzCheck.h"
#include "Journal.h"
#include "support/MemoryFileSystem.h"
#include "support/TableContents.h"

#include <sstream>
#include <string>
#include <vector>

namespace fuzzing {

using testing::FileBytes;
using testing::MemoryFileSystem;
using testing::TableContents;

inline const std::string kDatabase = "VorlekII.mdb";

// The bytes `vorlek::jet::CreateDatabase` writes for `tables`.
inline FileBytes CreatedFile(const std::vector<vorlek::jet::NewTable>& tables) {
    MemoryFileSystem fs;
    vorlek::jet::CreateDatabase(kDatabase, tables, fs);
    return fs.Contents(kDatabase);
}

struct ToolResult {
    int status = 0;
    std::string out;
    std::string err;
};

// `args` after "vorlek-db"; `more` as RunTool takes them (fill).
inline ToolResult RunTool(MemoryFileSystem& fs, std::vector<std::string> args,
                          std::span<const vorlek::db::Command> more = {}) {
    args.insert(args.begin(), "vorlek-db");
    std::ostringstream out, err;
    ToolResult r;
    r.status = vorlek::db::RunTool(args, out, err, more, fs);
    r.out = out.str();
    r.err = err.str();
    return r;
}

inline TableContents Reopened(MemoryFileSystem& fs) {
    return testing::ReadTables(*vorlek::jet::Database::Open(kDatabase, fs));
}

// What a command that may change kDatabase leaves, done or refused: no journal, and an exit
// status of 0 or 1. Refused, it said why and left the file byte for byte as it was; done with a
// change, the backup holds the file as the change found it.
inline void CheckLeftAsItSays(const MemoryFileSystem& fs, const ToolResult& r,
                              const FileBytes& before) {
    Check(r.status == 0 || r.status == 1);
    Check(!fs.Has(vorlek::jet::JournalPath(kDatabase)));
    const FileBytes after = fs.Contents(kDatabase);
    if (r.status != 0) {
        Check(!r.err.empty());
        Check(after == before);
    } else if (after != before) {
        const std::string backup = vorlek::store::BackupPath(kDatabase);
        Check(fs.Has(backup) && fs.Contents(backup) == before);
    }
}

} // namespace fuzzing
