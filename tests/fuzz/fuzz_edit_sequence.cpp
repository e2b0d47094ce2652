// Edits one after another on a created channel database in memory, through vorlek-db as it
// runs: a satellite's name, a transponder's name (a longer one may move its row to another
// page), a frequency, an import of satellites' names, a fill from a transponder list. The model
// beside it is the tables' rows with each edit done by hand; after every edit the file opens
// again and reads back exactly the model. An edit refused says why and leaves the file byte for
// byte as it was; one that the editor would take is never refused.
#include "ChannelFields.h"
#include "CommandFill.h"
#include "DefaultChannels.h"
#include "FuzzInput.h"
#include "RecordFrames.h"
#include "SatelliteFill.h"
#include "ToolInMemory.h"
#include "TransponderChoice.h"
#include "TransponderList.h"
#include "Utf.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#ifdef VORLEK_FUZZ_REPLAY
#include "jet/JetTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#endif

using namespace vorlek;
using namespace fuzzing;

namespace {

const std::string kList = "satellites.xml";
const std::string kCsv = "names.csv";
constexpr std::size_t kMaxEdits = 24;
constexpr std::int64_t kSatellites = 32, kTransponders = 8;
// Of the list's satellites; 19.2E is two of them and is refused.
const char* const kPositions[] = {"42.0E", "7.0E", "30.0W", "19.2E"};

// Letters the meter shows (Windows-1254) and none that set or CSV would read as syntax.
const std::u16string kLetters = u"ABCXYZabcxyz0123456789-_.ÇĞİÖŞÜçğıöşü";

const FileBytes& Created() {
    static const FileBytes bytes = CreatedFile(store::ChannelTables(true));
    return bytes;
}

const FileBytes& ListBytes() {
    static const FileBytes bytes = [] {
        std::ifstream in(VORLEK_TRANSPONDER_LIST, std::ios::binary);
        return FileBytes(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// One to `max` letters; the input picks each.
std::u16string Name(FuzzInput& in, std::size_t max) {
    std::u16string name(1 + in.Choose(max), u'A');
    for (char16_t& c : name)
        c = kLetters[in.Choose(kLetters.size())];
    return name;
}

std::string Utf8(const std::u16string& text) {
    return Utf16ToUtf8(text);
}

using Rows = std::vector<std::vector<jet::Value>>;

// The model's row whose first `keys` values are `key`.
std::vector<jet::Value>& RowOf(Rows& rows, std::vector<std::int64_t> key) {
    for (auto& row : rows) {
        bool same = true;
        for (std::size_t k = 0; k < key.size(); ++k)
            same = same && row[k] == jet::Value(key[k]);
        if (same)
            return row;
    }
    std::abort(); // the created database has every key
}

std::size_t ColumnOf(const jet::TableDef& table, std::string_view name) {
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (table.columns[i].name == name)
            return i;
    std::abort();
}

struct Edit {
    std::vector<std::string> args;
    bool fits = true;                            // the editor would take it
    std::function<void(TableContents&)> applyTo; // what it does, done on the model
};

Edit SetName(FuzzInput& in, const jet::Database& db, bool satellite) {
    const std::int64_t sat = 1 + static_cast<std::int64_t>(in.Choose(kSatellites));
    const std::int64_t tp = 1 + static_cast<std::int64_t>(in.Choose(kTransponders));
    const std::size_t max = satellite ? kSatNameSize : kTPNameSize;
    const std::u16string name = Name(in, max + 2);
    const std::string table = satellite ? "T_SatList" : "T_TPList";
    const std::string key = satellite
                                ? "ID=" + std::to_string(sat)
                                : "SatID=" + std::to_string(sat) + ",ID=" + std::to_string(tp);
    const std::size_t column = ColumnOf(db.Table(table), "Descr");
    return {{"set", kDatabase, table, key, "Descr=" + Utf8(name)},
            name.size() <= max,
            [=](TableContents& model) {
                auto& rows = model[table];
                auto& row = satellite ? RowOf(rows, {sat}) : RowOf(rows, {sat, tp});
                row[column] = name;
            }};
}

Edit SetFrequency(FuzzInput& in, const jet::Database& db) {
    const std::int64_t sat = 1 + static_cast<std::int64_t>(in.Choose(kSatellites));
    const std::int64_t tp = 1 + static_cast<std::int64_t>(in.Choose(kTransponders));
    const std::int64_t frequency =
        kMinFrequency - 10 + in.Number32() % (kMaxFrequency - kMinFrequency + 21);
    const std::size_t column = ColumnOf(db.Table("T_TPList"), "Frequency");
    return {{"set", kDatabase, "T_TPList",
             "SatID=" + std::to_string(sat) + ",ID=" + std::to_string(tp),
             "Frequency=" + std::to_string(frequency)},
            frequency >= kMinFrequency && frequency <= kMaxFrequency,
            [=](TableContents& model) {
                RowOf(model["T_TPList"], {sat, tp})[column] = frequency;
            }};
}

// A few satellites' names in one CSV; --force, so that only the rules of the fields decide.
Edit ImportNames(FuzzInput& in, MemoryFileSystem& fs, const jet::Database& db) {
    const std::int64_t first = 1 + static_cast<std::int64_t>(in.Choose(kSatellites));
    const std::size_t count = 1 + in.Choose(4);
    std::string csv = "ID,Descr\r\n";
    std::vector<std::pair<std::int64_t, std::u16string>> names;
    bool fits = true;
    for (std::int64_t id = first;
         id < first + static_cast<std::int64_t>(count) && id <= kSatellites; ++id) {
        names.emplace_back(id, Name(in, kSatNameSize + 2));
        fits = fits && names.back().second.size() <= kSatNameSize;
        csv += std::to_string(id) + "," + Utf8(names.back().second) + "\r\n";
    }
    fs.Put(kCsv, FileBytes(csv.begin(), csv.end()));
    const std::size_t column = ColumnOf(db.Table("T_SatList"), "Descr");
    return {{"import", "--force", kDatabase, "T_SatList", kCsv}, fits, [=](TableContents& model) {
                for (const auto& [id, name] : names)
                    RowOf(model["T_SatList"], {id})[column] = name;
            }};
}

// The plan the fill writes, made from the file as it is now; whether it fits is the list's
// business (a list may lack the position), so `fits` says nothing here.
Edit Fill(FuzzInput& in, MemoryFileSystem& fs, const jet::Database& db) {
    const std::int64_t sat = 1 + static_cast<std::int64_t>(in.Choose(kSatellites));
    const char* position = kPositions[in.Choose(std::size(kPositions))];
    fs.Put(kList, ListBytes());
    Edit edit{{"fill", kDatabase, std::to_string(sat), kList, position}, false, nullptr};
    try {
        const fill::TransponderList list = fill::ReadTransponderList(ListBytes());
        const fill::FillTarget target = fill::ReadTarget(db, sat);
        const auto& listed =
            list.satellites[fill::FindSatellite(list, *fill::ParsePosition(position),
                                                target.polarisations)
                                .index];
        const std::vector<fill::Fit> fits = fill::FitsOf(listed, target.polarisations);
        fill::FillRequest request{fill::SatelliteName(listed.name, listed.position, kSatNameSize),
                                  {},
                                  true,
                                  listed.position,
                                  false};
        for (std::size_t i : fill::ChooseForAlignment(fits).chosen)
            request.transponders.push_back(fits[i]);
        // The table's name, not its definition: the database goes before the edit is done.
        std::vector<std::pair<std::string, jet::RowChange>> changes;
        for (jet::RowChange& change : fill::PlanFill(target, request))
            changes.emplace_back(change.table->name, std::move(change));
        edit.applyTo = [changes](TableContents& model) {
            for (const auto& [table, change] : changes)
                for (auto& row : model[table])
                    if (row == change.before.values)
                        row = change.after;
        };
    } catch (const fill::FillError&) {
    }
    return edit;
}

// Another reader, mdbtools, finds as many rows in each table as the model holds. Only where the
// seeds are replayed: a process for every input would slow fuzzing to a crawl.
void CheckWithMdbTools([[maybe_unused]] const MemoryFileSystem& fs,
                       [[maybe_unused]] const TableContents& model) {
#ifdef VORLEK_FUZZ_REPLAY
    if (!jettest::HaveMdbTools())
        return;
    QTemporaryDir dir;
    QFile file(dir.filePath(QString::fromStdString(kDatabase)));
    const FileBytes bytes = fs.Contents(kDatabase);
    Check(file.open(QIODevice::WriteOnly) &&
          file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) ==
              qint64(bytes.size()));
    file.close();
    for (const auto& [table, rows] : model)
        Check(jettest::ParseCsv(jettest::MdbExport(file.fileName(), QString::fromStdString(table)))
                  .size() == rows.size() + 1);
#endif
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    MemoryFileSystem fs;
    fs.Put(kDatabase, Created());
    TableContents model = Reopened(fs);
    for (std::size_t n = 0; n < kMaxEdits && !in.AtEnd(); ++n) {
        const FileBytes before = fs.Contents(kDatabase);
        Edit edit;
        {
            const auto db = jet::Database::Open(kDatabase, fs);
            switch (in.Choose(5)) {
            case 0:
                edit = SetName(in, *db, true);
                break;
            case 1:
                edit = SetName(in, *db, false);
                break;
            case 2:
                edit = SetFrequency(in, *db);
                break;
            case 3:
                edit = ImportNames(in, fs, *db);
                break;
            default:
                edit = Fill(in, fs, *db);
                break;
            }
        }
        if (fs.Has(store::BackupPath(kDatabase))) // each edit backs up the file it found
            fs.Remove(store::BackupPath(kDatabase));
        const ToolResult r = RunTool(fs, edit.args, db::kFillCommands);
        CheckLeftAsItSays(fs, r, before);
        Check(r.status == 0 || !edit.fits);
        if (r.status == 0) {
            Check(edit.applyTo != nullptr);
            edit.applyTo(model);
        }
        Check(Reopened(fs) == model);
    }
    CheckWithMdbTools(fs, model);
    return 0;
}
