// Any bytes as a transponder list (satellites.xml): a list, or a ListError naming the fault;
// never a crash or a hang. Each satellite of a list that reads then fills satellite 1 of the
// default channel list as `vorlek-db fill` would: what it takes fits the meter (10,700 to
// 12,750 MHz, 2,000 to 45,000 kS/s, horizontal or vertical) and the fields (names), the plan
// holds only values the editor takes, the same transponders picked by their frequencies are
// taken again or refused with a reason, and a position as the dialog writes it reads back.
#include "ChannelFields.h"
#include "ChannelRows.h"
#include "DefaultChannels.h"
#include "FuzzCheck.h"
#include "RecordFrames.h"
#include "SatelliteFill.h"
#include "ToolInMemory.h"
#include "TransponderList.h"

#include <algorithm>
#include <cstdint>

using namespace vorlek;
using namespace vorlek::fill;
using fuzzing::Check;

namespace {

// Enough to reach every rule; a list of thousands is the benchmark's business.
constexpr std::size_t kSatellitesTried = 32;

struct Channels {
    fuzzing::MemoryFileSystem fs;
    std::unique_ptr<jet::Database> db;
    FillTarget target;
};

const Channels& DefaultChannels() {
    static const Channels* channels = [] {
        auto* c = new Channels;
        c->fs.Put(fuzzing::kDatabase, fuzzing::CreatedFile(store::ChannelTables(true)));
        c->db = jet::Database::Open(fuzzing::kDatabase, c->fs);
        c->target = ReadTarget(*c->db, 1);
        return c;
    }();
    return *channels;
}

void CheckTaken(const Fit& fit, const PolarisationIds& ids) {
    Check(fit.frequency >= kMinFrequency && fit.frequency <= kMaxFrequency);
    Check(fit.symbolRate >= kMinSymbolRate && fit.symbolRate <= kMaxSymbolRate);
    Check(fit.polarisation &&
          (fit.polarisation == ids.horizontal || fit.polarisation == ids.vertical));
    Check(Label(fit).size() <= kTPNameSize);
}

void CheckFill(const ListedSatellite& listed, const FillTarget& target) {
    const std::vector<Fit> fits = FitsOf(listed, target.polarisations);
    Check(fits.size() == listed.transponders.size());
    const std::vector<std::size_t> chosen = ChooseForAlignment(fits).chosen;
    Check(chosen.size() <= kTransponderRows);
    FillRequest request{SatelliteName(listed.name, listed.position, kSatNameSize),
                        {},
                        true,
                        listed.position,
                        false};
    Check(request.satelliteName.size() <= kSatNameSize);
    std::vector<std::string> picks;
    for (std::size_t i : chosen) {
        CheckTaken(fits[i], target.polarisations);
        request.transponders.push_back(fits[i]);
        picks.push_back(std::to_string(fits[i].frequency) + fits[i].letter);
    }
    try {
        const std::vector<std::int64_t> emptied = EmptiedRows(target, request);
        for (const jet::RowChange& change : PlanFill(target, request)) {
            const store::ChannelTable& rules =
                change.table == target.satTable ? store::kSatListRules : store::kTPListRules;
            const auto columns = store::ColumnsOf(*change.table, rules);
            // A row the fill empties holds no number at all, which the editor never writes.
            const auto* id = std::get_if<std::int64_t>(&change.after[columns[1]]);
            if (change.table == target.tpTable && id &&
                std::find(emptied.begin(), emptied.end(), *id) != emptied.end()) {
                for (std::size_t f = 3; f < rules.fields.size(); ++f)
                    Check(std::holds_alternative<std::monostate>(change.after[columns[f]]));
                continue;
            }
            for (std::size_t f = 0; f < rules.fields.size(); ++f) {
                const jet::Value& value = change.after[columns[f]];
                if (value != change.before.values[columns[f]])
                    Check(!store::RefusalOf(rules.fields[f], value, target.polarisationIds));
            }
        }
    } catch (const FillError&) {
        Check(false); // what fits, fits
    }
    try {
        Check(PickByFrequencies(listed, fits, picks) == chosen);
    } catch (const FillError& e) {
        Check(*e.what() != '\0'); // the list holds one twice
    }
}

void CheckPosition(const TransponderList& list, const ListedSatellite& listed) {
    const std::string shown = PositionText(listed.position);
    if (listed.position >= -1800 && listed.position <= 1800)
        Check(PositionDistance(*ParsePosition(shown), listed.position) == 0); // 180W is 180E
    try {
        const Found found = FindSatellite(list, listed.position, {0, 1});
        Check(list.satellites[found.index].position == listed.position);
    } catch (const FillError&) {
        Check(false); // a listed position finds a satellite
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TransponderList list;
    try {
        list = ReadTransponderList({data, size});
    } catch (const ListError& e) {
        Check(e.Line() >= 0 && *e.what() != '\0');
        return 0;
    }
    const Channels& channels = DefaultChannels();
    for (std::size_t i = 0; i < list.satellites.size() && i < kSatellitesTried; ++i) {
        CheckFill(list.satellites[i], channels.target);
        CheckPosition(list, list.satellites[i]);
    }
    return 0;
}
