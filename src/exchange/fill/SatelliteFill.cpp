/*
 * Plans how one satellite's transponder rows in the meter database are rewritten from a
 * transponder list. TargetOf and ReadTarget gather the satellite row, its T_TPList rows and the
 * known polarisation ids. FilledRows gives each requested fit a row ID and a name, and PlanFill
 * turns these into row changes judged by the editor's rules. For a different satellite, PlanFill
 * also blanks the rows the fill leaves unused. RefreshOf and PlanRefreshAll repeat this for every
 * satellite: they keep channels the list still has and word each decision as a line of text. The
 * changes are returned, not written.
 */
#include "SatelliteFill.h"

#include "ChannelFields.h"
#include "ChannelRows.h"
#include "Utf.h"

namespace vorlek::fill {
namespace {

// The fields of the rules, in their order.
enum SatField { kSatId, kSatName };
enum TPField { kTPSatId, kTPId, kTPName, kTPFrequency, kTPPolarisation, kTPSymbolRate };

// Only an integer counts. A null or text cell gives nothing, so comparing it with a number is
// false.
std::optional<std::int64_t> NumberOf(const jet::Value& v) {
    const auto* n = std::get_if<std::int64_t>(&v);
    return n ? std::optional(*n) : std::nullopt;
}

const jet::Value& At(const jet::Row& row, const std::vector<std::size_t>& columns, int field) {
    // `columns` maps a rule's field index to the table's column index, as ColumnsOf returns it.
    return row.values[columns[static_cast<std::size_t>(field)]];
}

// Sets a field of `after`, judged as the editor judges a change; throws FillError naming the row.
void Set(std::vector<jet::Value>& after, const jet::Row& before,
         const std::vector<std::size_t>& columns, const store::ChannelTable& rules, int field,
         jet::Value value, const std::set<std::int64_t>& polarisations, const std::string& row) {
    const std::size_t column = columns[static_cast<std::size_t>(field)];
    // An unchanged value is never judged. A field that already breaks a rule can therefore stay as
    // it is without refusing the whole fill; only new values pass RefusalOf.
    if (before.values[column] == value)
        return;
    if (auto why =
            store::RefusalOf(rules.fields[static_cast<std::size_t>(field)], value, polarisations))
        throw FillError(row + ": " + *why);
    after[column] = std::move(value);
}

std::string TPRowName(std::int64_t satId, std::int64_t id) {
    return "T_TPList row SatID " + std::to_string(satId) + ", ID " + std::to_string(id);
}

} // namespace

FillTarget TargetOf(std::int64_t satId, TableRows satellites, TableRows transponders,
                    TableRows polarisations) {
    FillTarget target;
    target.satId = satId;
    target.satTable = satellites.table;
    target.tpTable = transponders.table;
    const auto sat = store::ColumnsOf(*satellites.table, store::kSatListRules);
    const auto tp = store::ColumnsOf(*transponders.table, store::kTPListRules);
    const auto pol = store::ColumnsOf(*polarisations.table, store::kPolTypeRules);
    // Only the first row with this ID is used; the others are ignored.
    const auto found =
        std::find_if(satellites.rows->begin(), satellites.rows->end(),
                     [&](const jet::Row& r) { return NumberOf(At(r, sat, kSatId)) == satId; });
    if (found == satellites.rows->end())
        throw FillError("T_SatList has no row with ID " + std::to_string(satId));
    target.satellite = *found;
    // A name that is not text leaves satelliteName empty.
    if (const auto* name = std::get_if<std::u16string>(&At(*found, sat, kSatName)))
        target.satelliteName = *name;
    for (const jet::Row& r : *transponders.rows) {
        if (NumberOf(At(r, tp, kTPSatId)) == satId)
            target.transponders.push_back(r);
    }
    std::vector<std::pair<std::int64_t, std::u16string>> named;
    for (const jet::Row& r : *polarisations.rows) {
        // The first two rule columns of the polarisation table are taken as id and name. A row
        // without a numeric id is skipped. An id with no text name still counts as valid for
        // RefusalOf, but it is not offered to FindPolarisationIds.
        const auto id = NumberOf(r.values[pol[0]]);
        const auto* name = std::get_if<std::u16string>(&r.values[pol[1]]);
        if (!id)
            continue;
        target.polarisationIds.insert(*id);
        if (name)
            named.emplace_back(*id, *name);
    }
    target.polarisations = FindPolarisationIds(named);
    return target;
}

FillTarget ReadTarget(const jet::Database& db, std::int64_t satId) {
    // All three tables are read whole, and TargetOf copies the rows it keeps. The target still
    // points at the database's table definitions, so the database must outlive it.
    const jet::TableDef& sat = db.Table(store::kSatListRules.name);
    const jet::TableDef& tp = db.Table(store::kTPListRules.name);
    const jet::TableDef& pol = db.Table(store::kPolTypeRules.name);
    const std::vector<jet::Row> satRows = db.ReadRows(sat);
    const std::vector<jet::Row> tpRows = db.ReadRows(tp);
    const std::vector<jet::Row> polRows = db.ReadRows(pol);
    return TargetOf(satId, {&sat, &satRows}, {&tp, &tpRows}, {&pol, &polRows});
}

bool SameSatellite(const std::u16string& slotName, std::optional<std::int64_t> listedPosition) {
    // Both positions must be known and lie within kSamePositionWithin of each other. A name
    // without a position never matches.
    const auto named = PositionInName(slotName);
    return named && listedPosition &&
           PositionDistance(*named, *listedPosition) <= kSamePositionWithin;
}

std::vector<FilledRow> FilledRows(const FillTarget& target, const FillRequest& request) {
    // Too many requests are refused before any ID is chosen.
    if (request.transponders.size() > kTransponderRows)
        throw FillError("a satellite has " + std::to_string(kTransponderRows) +
                        " transponder rows, not " + std::to_string(request.transponders.size()));
    const auto tp = store::ColumnsOf(*target.tpTable, store::kTPListRules);
    // currentName gives the first non-empty name of a current row on the same frequency and
    // polarisation. This lets a refreshed channel keep a name the user gave it.
    const auto currentName = [&](const Fit& fit) -> std::optional<std::u16string> {
        for (const jet::Row& r : target.transponders) {
            const auto* name = std::get_if<std::u16string>(&At(r, tp, kTPName));
            if (name && !name->empty() && NumberOf(At(r, tp, kTPFrequency)) == fit.frequency &&
                NumberOf(At(r, tp, kTPPolarisation)) == fit.polarisation)
                return *name;
        }
        return std::nullopt;
    };
    const bool same = SameSatellite(target.satelliteName, request.position);
    // Chosen by hand on the same satellite, a channel it already has stays in its row: the
    // user refreshes a few channels, not the order of the rest.
    std::vector<std::optional<std::int64_t>> ids(request.transponders.size());
    // In place, each request takes the ID of the first current row on its frequency and
    // polarisation whose ID is still free. Two requests for one channel therefore take two rows,
    // if the satellite has two.
    if (same && request.inPlace) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const Fit& fit = request.transponders[i];
            for (const jet::Row& r : target.transponders) {
                const auto id = NumberOf(At(r, tp, kTPId));
                if (id && NumberOf(At(r, tp, kTPFrequency)) == fit.frequency &&
                    NumberOf(At(r, tp, kTPPolarisation)) == fit.polarisation &&
                    std::find(ids.begin(), ids.end(), id) == ids.end()) {
                    ids[i] = id;
                    break;
                }
            }
        }
    }
    // Requests still without an ID get the lowest free IDs from 1 up, in request order. For
    // example, ids {3, -, 1, -} become {3, 2, 1, 4}. PlanFill refuses any ID that is not already
    // among the satellite's rows.
    std::int64_t next = 1;
    for (auto& id : ids) {
        while (!id && std::find(ids.begin(), ids.end(), next) != ids.end())
            ++next;
        if (!id)
            id = next++;
    }
    std::vector<FilledRow> rows;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Fit& fit = request.transponders[i];
        // Every fit is checked here, and the first one that does not fit refuses the whole fill,
        // before any change is planned.
        if (!fit.Fits())
            throw FillError(Label(fit) + " does not fit the meter: " + fit.refusal);
        FilledRow row{*ids[i], {}, fit};
        // A current name is kept only when keepMatchingNames is set and the satellite is the same
        // one. Otherwise the row is named by the fit's label, with bad UTF-8 replaced.
        const auto kept = request.keepMatchingNames && same ? currentName(fit) : std::nullopt;
        row.name = kept ? *kept : Utf8ToUtf16OrReplace(Label(fit));
        rows.push_back(std::move(row));
    }
    // The sort is stable, so rows sharing an ID keep their request order; the result follows the
    // row order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const FilledRow& a, const FilledRow& b) { return a.id < b.id; });
    return rows;
}

std::vector<std::int64_t> EmptiedRows(const FillTarget& target, const FillRequest& request) {
    // On the same satellite nothing is emptied, and unrequested rows keep their channels.
    // Otherwise each current row whose ID no filled row takes is listed once, in ascending order.
    if (SameSatellite(target.satelliteName, request.position))
        return {};
    const std::vector<FilledRow> filled = FilledRows(target, request);
    const auto tp = store::ColumnsOf(*target.tpTable, store::kTPListRules);
    std::vector<std::int64_t> emptied;
    for (const jet::Row& r : target.transponders) {
        const auto id = NumberOf(At(r, tp, kTPId));
        if (id && std::none_of(filled.begin(), filled.end(),
                               [&](const FilledRow& f) { return f.id == *id; }))
            emptied.push_back(*id);
    }
    std::sort(emptied.begin(), emptied.end());
    emptied.erase(std::unique(emptied.begin(), emptied.end()), emptied.end());
    return emptied;
}

Refresh RefreshOf(const FillTarget& target, const ListedSatellite& listed,
                  const std::vector<Fit>& fits) {
    Refresh refresh;
    refresh.request = {target.satelliteName, {}, true, listed.position, true};
    const auto tp = store::ColumnsOf(*target.tpTable, store::kTPListRules);
    // Every channel of the list that fits, by its widest entry.
    const std::vector<std::size_t> channels = ChooseForAlignment(fits, fits.size()).chosen;
    std::vector<Fit> rest = fits;
    for (const jet::Row& r : target.transponders) {
        const auto id = NumberOf(At(r, tp, kTPId));
        const auto frequency = NumberOf(At(r, tp, kTPFrequency));
        const auto polarisation = NumberOf(At(r, tp, kTPPolarisation));
        if (!id || !frequency || !polarisation)
            continue; // an empty row holds no channel
        const auto* name = std::get_if<std::u16string>(&At(r, tp, kTPName));
        // The label reads like `11996 H "name"`. A polarisation id that is neither the horizontal
        // nor the vertical one shows as "?".
        std::string label = std::to_string(*frequency) + " " +
                            (polarisation == target.polarisations.horizontal ? "H"
                             : polarisation == target.polarisations.vertical ? "V"
                                                                             : "?");
        if (name && !name->empty())
            label += " \"" + Utf16ToUtf8(WithoutControlCharacters(*name)) + "\"";
        const auto listedChannel =
            std::find_if(channels.begin(), channels.end(), [&](std::size_t c) {
                return fits[c].frequency == *frequency && fits[c].polarisation == polarisation;
            });
        // A current channel the chosen list lacks is reported as gone. Its row may still be reused
        // when FilledRows gives out free IDs.
        if (listedChannel == channels.end()) {
            refresh.gone.emplace_back(*id, std::move(label));
            continue;
        }
        const Fit& fit = fits[*listedChannel];
        // A repeat is judged by frequency and letter against the channels kept so far, not by
        // polarisation id.
        const bool again = std::any_of(
            refresh.request.transponders.begin(), refresh.request.transponders.end(),
            [&](const Fit& f) { return f.frequency == fit.frequency && f.letter == fit.letter; });
        if (again)
            continue; // a row that repeats a channel makes room for another
        refresh.kept.emplace_back(*id, std::move(label));
        refresh.request.transponders.push_back(fit);
        // Taken already: the fill's own choice looks past it.
        for (Fit& f : rest) {
            if (f.frequency == fit.frequency && f.letter == fit.letter)
                f.refusal = "kept";
        }
    }
    if (refresh.request.transponders.size() < kTransponderRows) {
        // Rows left over, up to kTransponderRows, are filled from the list's other channels.
        // `rest` is a copy of `fits` that differs only in refusal, so the indexes chosen in it
        // also index `fits`.
        for (std::size_t i :
             ChooseForAlignment(rest, kTransponderRows - refresh.request.transponders.size())
                 .chosen)
            refresh.request.transponders.push_back(fits[i]);
    }
    return refresh;
}

ListFilter RefreshAllFilter(TableRows satellites) {
    // Collects the position of each satellite whose name carries one. A satellite without a
    // position adds nothing.
    const auto columns = store::ColumnsOf(*satellites.table, store::kSatListRules);
    ListFilter filter;
    for (const jet::Row& row : *satellites.rows) {
        const auto* name = std::get_if<std::u16string>(&At(row, columns, kSatName));
        if (const auto position = name ? PositionInName(*name) : std::nullopt)
            filter.near.push_back(*position);
    }
    return filter;
}

RefreshAll PlanRefreshAll(const TransponderList& list, TableRows satellites, TableRows transponders,
                          TableRows polarisations, bool circular) {
    const auto Quoted = [](std::u16string_view text) {
        return "\"" + Utf16ToUtf8(WithoutControlCharacters(text)) + "\"";
    };
    const auto satColumns = store::ColumnsOf(*satellites.table, store::kSatListRules);
    RefreshAll plan;
    for (const jet::Row& row : *satellites.rows) {
        // The first rule column is taken as the ID, and a row whose ID is not a number is skipped
        // without a line.
        const auto* id = std::get_if<std::int64_t>(&row.values[satColumns[0]]);
        if (!id)
            continue;
        // Each satellite is planned from the same unchanged rows, so the changes planned for
        // earlier satellites are not seen by later ones.
        const FillTarget target = TargetOf(*id, satellites, transponders, polarisations);
        const std::string named =
            "satellite " + std::to_string(*id) + " " + Quoted(target.satelliteName);
        const auto position = PositionInName(target.satelliteName);
        if (!position) {
            plan.lines.push_back(named + ": its name carries no position; left as it is");
            continue;
        }
        std::optional<Found> found;
        // Only FindSatellite's refusal is caught: the satellite is reported as left as it is, and
        // the others go on. A FillError thrown later, by FilledRows or PlanFill, ends the whole
        // plan.
        try {
            found = FindSatellite(list, *position, target.polarisations, circular);
        } catch (const FillError& e) {
            plan.lines.push_back(named + ": " + e.what() + "; left as it is");
            continue;
        }
        const ListedSatellite& listed = list.satellites[found->index];
        const std::vector<Fit> fits = FitsOf(listed, target.polarisations, circular);
        const Refresh refresh = RefreshOf(target, listed, fits);
        // With no channel to request, the satellite gets a line and no changes at all.
        if (refresh.request.transponders.empty()) {
            plan.lines.push_back(named + ": no channel of " + Quoted(listed.name) +
                                 " fits the meter; left as it is");
            continue;
        }
        plan.lines.push_back(named + ": from " + Quoted(listed.name) + " (line " +
                             std::to_string(listed.line) + ")");
        // These rows only word the lines. PlanFill computes them again from the same request, so
        // both agree on IDs and names.
        const std::vector<FilledRow> filledRows = FilledRows(target, refresh.request);
        for (const auto& [row, label] : refresh.gone) {
            // Where the list has fewer channels than are gone, a gone channel keeps its row:
            // the meter still gets it, and the line says so.
            const bool rewritten =
                std::any_of(filledRows.begin(), filledRows.end(),
                            [row = row](const FilledRow& f) { return f.id == row; });
            plan.lines.push_back("  transponder " + std::to_string(row) + ": " + label +
                                 " is gone from the list" + (rewritten ? "" : "; left as it is"));
        }
        // A filled row whose ID was kept is reported with its old label. Every other row shows its
        // new channel, symbol rate and name.
        for (const FilledRow& filled : filledRows) {
            const auto kept = std::find_if(refresh.kept.begin(), refresh.kept.end(),
                                           [&](const auto& k) { return k.first == filled.id; });
            if (kept != refresh.kept.end())
                plan.lines.push_back("  transponder " + std::to_string(filled.id) + ": " +
                                     kept->second + " kept");
            else
                plan.lines.push_back("  transponder " + std::to_string(filled.id) + ": " +
                                     Label(filled.values) + ", " +
                                     std::to_string(filled.values.symbolRate) + " kS/s, " +
                                     Quoted(filled.name));
        }
        // The changes of all satellites are gathered into one list, in the order the satellites'
        // rows were read.
        for (jet::RowChange& change : PlanFill(target, refresh.request))
            plan.changes.push_back(std::move(change));
    }
    return plan;
}

std::vector<jet::RowChange> PlanFill(const FillTarget& target, const FillRequest& request) {
    const std::vector<FilledRow> filled = FilledRows(target, request);
    const auto sat = store::ColumnsOf(*target.satTable, store::kSatListRules);
    const auto tp = store::ColumnsOf(*target.tpTable, store::kTPListRules);
    std::vector<jet::RowChange> changes;
    // A row whose values would all stay the same gives no change, so a fill that alters nothing
    // returns an empty list.
    const auto addIfChanged = [&changes](const jet::TableDef* table, const jet::Row& before,
                                         std::vector<jet::Value> after) {
        if (after != before.values)
            changes.push_back({table, before, std::move(after)});
    };

    std::vector<jet::Value> satAfter = target.satellite.values;
    // The satellite's name passes the same rule check as a transponder field, and the refusal
    // names its T_SatList row.
    Set(satAfter, target.satellite, sat, store::kSatListRules, kSatName, request.satelliteName,
        target.polarisationIds, "T_SatList row ID " + std::to_string(target.satId));
    addIfChanged(target.satTable, target.satellite, std::move(satAfter));

    for (const FilledRow& row : filled) {
        const auto found =
            std::find_if(target.transponders.begin(), target.transponders.end(),
                         [&](const jet::Row& r) { return NumberOf(At(r, tp, kTPId)) == row.id; });
        const std::string name = TPRowName(target.satId, row.id);
        // An ID from FilledRows must already be one of this satellite's rows; a fill never adds a
        // row.
        if (found == target.transponders.end())
            throw FillError("there is no " + name + "; rows are never added");
        std::vector<jet::Value> after = found->values;
        const auto set = [&](int field, jet::Value value) {
            Set(after, *found, tp, store::kTPListRules, field, std::move(value),
                target.polarisationIds, name);
        };
        set(kTPName, row.name);
        set(kTPFrequency, row.values.frequency);
        set(kTPPolarisation, *row.values.polarisation);
        set(kTPSymbolRate, row.values.symbolRate);
        addIfChanged(target.tpTable, *found, std::move(after));
    }
    // Another satellite's channels would be uploaded as this one's: the rows not written keep
    // nothing of them. The editor takes no empty number, so this is the fill's own write.
    for (const std::int64_t id : EmptiedRows(target, request)) {
        // If an ID occurs on several rows, each of them is emptied.
        for (const jet::Row& r : target.transponders) {
            if (NumberOf(At(r, tp, kTPId)) != id)
                continue;
            std::vector<jet::Value> after = r.values;
            // A null name stays null, and any other name becomes the empty text. Frequency,
            // polarisation and symbol rate become null.
            if (!std::holds_alternative<std::monostate>(after[tp[kTPName]]))
                after[tp[kTPName]] = std::u16string();
            for (int field : {kTPFrequency, kTPPolarisation, kTPSymbolRate})
                after[tp[static_cast<std::size_t>(field)]] = jet::Value();
            // A row that is already empty yields no change.
            addIfChanged(target.tpTable, r, std::move(after));
        }
    }
    return changes;
}

} // namespace vorlek::fill
