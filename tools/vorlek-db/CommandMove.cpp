// move and swap: the satellites in the order the user wants, or a satellite's transponders.
// Values move, keys stay the slots they are; the rows that change are written in one
// transaction and printed as import prints its changes.
#include "ChannelList.h"
#include "Commands.h"
#include "FieldHead.h"
#include "ImportChanges.h"

#include <charconv>
#include <optional>
#include <ostream>

namespace vorlek::db {
namespace {

using channels::ChannelList;
using channels::RowKey;
using channels::ValueOf;

// Returns 0 unless the whole text is a decimal int: empty text, trailing characters ("12a") and
// values out of int's range all give 0. SlotOf's check that a satellite number is at least 1
// therefore turns each of these into "not a slot", and negative numbers such as "-3" fail that
// check too.
int Number(std::string_view text) {
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? n : 0;
}

// "4" is satellite 4, "3.2" transponder 2 of satellite 3: the numbers the grid shows.
std::optional<RowKey> SlotOf(const std::string& text) {
    // Without a dot, substr(0, npos) is the whole text, so "4" gives sat 4. With one, "3.2" gives
    // sat 3 and the text after the dot, "2", goes to TPSlotOf. For "3.2.1" the part after the
    // first dot is "2.1", which Number turns into 0.
    const auto dot = text.find('.');
    const int sat = Number(std::string_view(text).substr(0, dot));
    if (sat < 1 || sat > kSatSlots)
        return std::nullopt;
    // Satellite rows are zero-based while the grid counts from 1: "4" names SatelliteRow(3).
    if (dot == std::string::npos)
        return channels::SatelliteRow(sat - 1);
    // TPSlotOf turns the satellite and transponder numbers into a transponder slot. When it gives
    // nothing, the text names no slot.
    const auto tp = TPSlotOf(sat, Number(std::string_view(text).substr(dot + 1)));
    return tp ? std::optional<RowKey>(channels::TransponderRow(*tp)) : std::nullopt;
}

// Every field whose value the reordering changed, row by row in slot order.
std::vector<store::FieldChange> ChangesOf(const ChannelList& before, const ChannelList& after,
                                          int& rows) {
    // `rows` counts rows with at least one changed field. Satellite rows are compared first and
    // transponder rows after, each in slot order, so the printed lines follow that order.
    std::vector<store::FieldChange> changes;
    rows = 0;
    const auto add = [&](const store::ChannelTable& table, std::span<const store::KeyPart> key,
                         std::size_t field, jet::Value was, jet::Value now) {
        // Equal values add nothing. `add` reports whether it pushed a change, so the callers can
        // count rows.
        if (was == now)
            return false;
        const store::FieldRule& rule = table.fields[field];
        changes.push_back({0, store::FieldHead(table.name, key, rule.name), &rule, was, now});
        return true;
    };
    // A satellite row differs only by its name (field 1), so each one adds at most one to `rows`.
    for (int s = 0; s < kSatSlots; ++s) {
        const store::KeyPart key[] = {{"ID", SatKey(s)}};
        rows += add(store::kSatListRules, key, 1, ValueOf(before.SatelliteAt(s).name),
                    ValueOf(after.SatelliteAt(s).name));
    }
    for (int t = 0; t < kTPSlots; ++t) {
        const channels::Transponder& b = before.TransponderAt(t);
        const channels::Transponder& a = after.TransponderAt(t);
        const store::KeyPart key[] = {{"SatID", TPSatKey(t)}, {"ID", TPKey(t)}};
        // `|=` still calls `add` for every field, so all four changed fields of a row are listed.
        // With `||`, the fields after the first change would be skipped.
        bool changed = add(store::kTPListRules, key, 2, ValueOf(b.name), ValueOf(a.name));
        changed |= add(store::kTPListRules, key, 3, ValueOf(b.frequency), ValueOf(a.frequency));
        changed |=
            add(store::kTPListRules, key, 4, ValueOf(b.polarisation), ValueOf(a.polarisation));
        changed |= add(store::kTPListRules, key, 5, ValueOf(b.symbolRate), ValueOf(a.symbolRate));
        rows += changed;
    }
    return changes;
}

// Shared by move and swap. `swap` picks which ChannelList operation runs and which usage line is
// printed.
int Reorder(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs, bool swap) {
    const char* usage =
        swap ? "usage: vorlek-db swap FILE A B\n" : "usage: vorlek-db move FILE FROM TO\n";
    if (args.size() != 3) {
        err << usage;
        return 1;
    }
    // When both arguments are bad, the message names args[1], the first one.
    const std::optional<RowKey> a = SlotOf(args[1]), b = SlotOf(args[2]);
    if (!a || !b) {
        err << "vorlek-db: '" << (a ? args[2] : args[1]) << "' is not a slot: a satellite is 1 to "
            << kSatSlots << ", a transponder SAT.TP with TP 1 to " << kTPsPerSat << "\n";
        return 1;
    }
    // Both slots must be satellites, or both transponders of one satellite. "3" with "3.1" is
    // refused, and so is "3.1" with "4.2", since their TPSatKey differs.
    if (a->transponder != b->transponder ||
        (a->transponder && TPSatKey(a->slot) != TPSatKey(b->slot))) {
        err << "vorlek-db: " << args[1] << " and " << args[2]
            << " are not two satellites, nor two transponders of one satellite\n";
        return 1;
    }
    try {
        channels::DatabaseStore store(OpenDatabase(fs, args[0], err));
        ChannelList list = ChannelList::Read(store);
        // The copy taken before the reordering is what ChangesOf compares against.
        const ChannelList before = list;
        if (a->transponder)
            swap ? list.SwapTransponders(a->slot, b->slot) : list.MoveTransponder(a->slot, b->slot);
        else
            swap ? list.SwapSatellites(a->slot, b->slot) : list.MoveSatellite(a->slot, b->slot);
        int rows = 0;
        const std::vector<store::FieldChange> changes = ChangesOf(before, list, rows);
        // A move onto its own slot, or a swap of equal values, changes nothing. Nothing is then
        // written, and the status is 0.
        if (changes.empty()) {
            out << "nothing to change: the values stand as they are\n";
            return 0;
        }
        // The lines are printed only after Write returns. If Write throws, the catch prints the
        // error and no change lines appear.
        list.Write(store);
        for (const store::FieldChange& change : changes)
            out << store::ChangeLine(change) << "\n";
        out << rows << (rows == 1 ? " row" : " rows") << " changed\n";
    } catch (const std::exception& e) {
        ReportError(e, err);
        return 1;
    }
    return 0;
}

} // namespace

// FILE FROM TO: the value at FROM moves to TO.
int RunMove(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs) {
    return Reorder(args, out, err, fs, false);
}

// FILE A B: the values of the two slots trade places.
int RunSwap(const Args& args, std::ostream& out, std::ostream& err, os::FileSystem& fs) {
    return Reorder(args, out, err, fs, true);
}

} // namespace vorlek::db
