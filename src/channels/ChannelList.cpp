/*
 * Keeps the channel list in fixed slots, in two copies: the values as last read or written
 * (stored_, storedTps_) and the values shown and edited (satellites_, transponders_). The raw rows
 * of the three tables are kept beside them, so a write can start from the row as it was read. Take
 * maps each row to its slot through the keys and refills both copies, except for the shown values
 * of rows being edited. EditOf starts an edit by recording the row and its stored values as a
 * base; the setters and reorders change only the shown copy. WriteRows turns each edited row into
 * a RowChange from its base and sends them together; only once they are written do the stored
 * copies and kept rows take the new values and the edits end.
 */
#include "ChannelList.h"

#include "ChannelRows.h"
#include "jet/Messages.h"

#include <algorithm>
#include <string_view>

namespace vorlek::channels {
namespace {

using store::ChannelTable;
using store::FieldRule;

// The fields of each table in the order of its rules.
enum SatField : std::size_t { kSatId, kSatName };
// These are indices into a table's rules and its columns vector, not into a row's values;
// columns[field] gives the column within the row.
enum TpField : std::size_t {
    kTpSatId,
    kTpId,
    kTpName,
    kTpFrequency,
    kTpPolarisation,
    kTpSymbolRate
};
enum PolField : std::size_t { kPolId, kPolName };

bool AcceptsText(jet::ColumnType type) {
    return type == jet::ColumnType::Text || type == jet::ColumnType::Memo;
}

bool AcceptsNumber(jet::ColumnType type) {
    using T = jet::ColumnType;
    // Byte, Integer and Long all hold whole numbers, so any of them may back a numeric rule.
    return type == T::Byte || type == T::Integer || type == T::Long;
}

std::vector<std::size_t> BoundColumns(const jet::TableDef& def, const ChannelTable& rules) {
    // ColumnsOf gives, for each rule, its column in def. The type check below makes a table with,
    // say, a text Frequency throw while it is being read, before any of its rows is taken.
    std::vector<std::size_t> columns = store::ColumnsOf(def, rules);
    for (std::size_t i = 0; i < rules.fields.size(); ++i) {
        const bool text = rules.fields[i].maxLength > 0;
        const jet::ColumnType type = def.columns[columns[i]].type;
        if (text ? !AcceptsText(type) : !AcceptsNumber(type))
            throw jet::JetError(def.name + "'s field " + std::string(rules.fields[i].name) +
                                " is not " + (text ? "text" : "a whole number"));
    }
    return columns;
}

// A key as the slots are found by: whole numbers only.
std::optional<std::int64_t> KeyOf(const jet::Value& value) {
    const auto* n = std::get_if<std::int64_t>(&value);
    return n ? std::optional<std::int64_t>(*n) : std::nullopt;
}

std::optional<std::u16string> TextOf(const jet::Value& value) {
    // Null stays null. Any other kind that is not text reads as empty text, not as null.
    if (std::holds_alternative<std::monostate>(value))
        return std::nullopt;
    const auto* text = std::get_if<std::u16string>(&value);
    return text ? *text : std::u16string();
}

std::optional<std::int32_t> NumberOf(const jet::Value& value) {
    if (std::holds_alternative<std::monostate>(value))
        return std::nullopt;
    // A whole number is cast to 32 bits. A yes/no value reads as -1 or 0, and any other kind reads
    // as 0.
    if (const auto* n = std::get_if<std::int64_t>(&value))
        return static_cast<std::int32_t>(*n);
    if (const auto* b = std::get_if<bool>(&value))
        return *b ? -1 : 0;
    return 0;
}

std::size_t FieldOf(TransponderField field) {
    switch (field) {
    case TransponderField::Name:
        return kTpName;
    case TransponderField::Frequency:
        return kTpFrequency;
    case TransponderField::Polarisation:
        return kTpPolarisation;
    case TransponderField::SymbolRate:
        return kTpSymbolRate;
    }
    // This is reached only with a value outside the enumerators.
    return kTpName;
}

std::optional<std::int32_t>& NumberIn(Transponder& t, TransponderField field) {
    switch (field) {
    case TransponderField::Frequency:
        return t.frequency;
    case TransponderField::Polarisation:
        return t.polarisation;
    case TransponderField::SymbolRate:
    // Name falls through to symbolRate, but SetTransponderNumber refuses Name before it calls
    // this.
    case TransponderField::Name:
        break;
    }
    return t.symbolRate;
}

void CheckSlot(RowKey row) {
    // Transponder slots run from 0 to 255 and satellite slots from 0 to 31.
    if (row.slot < 0 || row.slot >= (row.transponder ? kTPSlots : kSatSlots))
        throw std::out_of_range("no slot " + std::to_string(row.slot));
}

bool SameRows(const std::vector<jet::Row>& a, const std::vector<jet::Row>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const jet::Row& x, const jet::Row& y) { return x.values == y.values; });
}

} // namespace

jet::Value ValueOf(const std::optional<std::u16string>& text) {
    // An absent value becomes a default Value, which stands for null here.
    return text ? jet::Value(*text) : jet::Value();
}

jet::Value ValueOf(const std::optional<std::int32_t>& number) {
    // The value is widened to int64, the kind that KeyOf, RefusalOf and the stored rows use for
    // whole numbers.
    return number ? jet::Value(std::int64_t{*number}) : jet::Value();
}

ChannelList::ChannelList() {
    // -1 marks a slot that has no row in the file.
    satRows_.fill(-1);
    tpRows_.fill(-1);
}

ChannelList::ChannelList(const Satellites& satellites, const Transponders& transponders,
                         std::vector<Polarisation> polarisations)
    : ChannelList() {
    // No tables are kept here, so every slot stays at -1, and any edit throws "the file has no
    // row" until Take has run.
    stored_ = satellites_ = satellites;
    storedTps_ = transponders_ = transponders;
    polarisations_ = std::move(polarisations);
}

ChannelList ChannelList::Read(const jet::Database& db) {
    return ReadFrom(db);
}

ChannelList ChannelList::Read(const ChannelStore& store) {
    return ReadFrom(store);
}

template <typename Source> ChannelList ChannelList::ReadFrom(const Source& db) {
    std::array<Table, 3> tables;
    const ChannelTable* rules[] = {&store::kSatListRules, &store::kTPListRules,
                                   &store::kPolTypeRules};
    const jet::TableDef* defs[3];
    // All three tables are found and their columns checked before any row is read, so a bad layout
    // throws without a partial reading.
    for (std::size_t i = 0; i < tables.size(); ++i) {
        defs[i] = &db.Table(rules[i]->name);
        tables[i].def = defs[i];
        tables[i].columns = BoundColumns(*defs[i], *rules[i]);
    }
    std::vector<std::vector<jet::Row>> rows = db.ReadTables(defs);
    for (std::size_t i = 0; i < tables.size(); ++i)
        tables[i].rows = std::move(rows[i]);
    // A fresh list has no edits, so Take fills both copies from the file.
    ChannelList list;
    list.Take(std::move(tables));
    return list;
}

// Values are taken by slot; of several rows with one key the first one counts, as a lookup
// by key finds it.
void ChannelList::Take(std::array<Table, 3> tables) {
    sat_ = std::move(tables[0]);
    tp_ = std::move(tables[1]);
    pol_ = std::move(tables[2]);
    // The slots are reset so that a row gone since the last reading leaves its slot empty.
    satRows_.fill(-1);
    tpRows_.fill(-1);
    const auto value = [](const Table& t, std::size_t row, std::size_t field) -> const jet::Value& {
        return t.rows[row].values[t.columns[field]];
    };
    // Rows are walked from last to first, so the earliest row with a key is written last and wins.
    // If rows 2 and 5 both hold ID 3, slot 2 ends on row 2.
    for (std::size_t r = sat_.rows.size(); r-- > 0;) {
        const auto id = KeyOf(value(sat_, r, kSatId));
        // IDs outside 1..32 name no slot and are ignored.
        if (id && *id >= 1 && *id <= kSatSlots)
            satRows_[static_cast<std::size_t>(*id - 1)] = static_cast<int>(r);
    }
    for (std::size_t r = tp_.rows.size(); r-- > 0;) {
        const auto satId = KeyOf(value(tp_, r, kTpSatId));
        const auto id = KeyOf(value(tp_, r, kTpId));
        // SatID 3, ID 2 gives slot (3 − 1) * 8 + 2 − 1 = 17. Keys that are not whole numbers, or
        // that fall outside the slots, are ignored.
        if (const auto slot = satId && id ? TPSlotOf(*satId, *id) : std::nullopt)
            tpRows_[static_cast<std::size_t>(*slot)] = static_cast<int>(r);
    }
    for (std::size_t s = 0; s < stored_.size(); ++s) {
        const int r = satRows_[s];
        // A slot without a row becomes a default Satellite, present false.
        stored_[s] =
            r < 0 ? Satellite{}
                  : Satellite{true, TextOf(value(sat_, static_cast<std::size_t>(r), kSatName))};
    }
    for (std::size_t t = 0; t < storedTps_.size(); ++t) {
        const int r = tpRows_[t];
        if (r < 0) {
            storedTps_[t] = {};
            continue;
        }
        const auto row = static_cast<std::size_t>(r);
        storedTps_[t] = {
            true, TextOf(value(tp_, row, kTpName)), NumberOf(value(tp_, row, kTpFrequency)),
            NumberOf(value(tp_, row, kTpPolarisation)), NumberOf(value(tp_, row, kTpSymbolRate))};
    }
    polarisations_.clear();
    // Polarisations keep the file's order. A row whose ID is not a whole number is dropped, and a
    // null name becomes empty.
    for (std::size_t r = 0; r < pol_.rows.size(); ++r) {
        if (const auto id = KeyOf(value(pol_, r, kPolId)))
            polarisations_.push_back(
                {static_cast<std::int32_t>(*id), TextOf(value(pol_, r, kPolName)).value_or(u"")});
    }
    // The user's values stay where a row is being edited.
    for (std::size_t s = 0; s < stored_.size(); ++s) {
        // Stored values still change under an edit, so a later Abandon shows the values just read.
        if (!edits_.count(SatelliteRow(static_cast<int>(s))))
            satellites_[s] = stored_[s];
    }
    for (std::size_t t = 0; t < storedTps_.size(); ++t) {
        if (!edits_.count(TransponderRow(static_cast<int>(t))))
            transponders_[t] = storedTps_[t];
    }
    ++revision_;
}

const Satellite& ChannelList::SatelliteAt(int slot) const {
    CheckSlot(SatelliteRow(slot));
    return satellites_[static_cast<std::size_t>(slot)];
}

const Transponder& ChannelList::TransponderAt(int slot) const {
    CheckSlot(TransponderRow(slot));
    return transponders_[static_cast<std::size_t>(slot)];
}

std::set<std::int32_t> ChannelList::PolarisationIds() const {
    std::set<std::int32_t> ids;
    for (const Polarisation& p : polarisations_)
        ids.insert(p.id);
    return ids;
}

// There is no slot check here: callers check first, as EditOf does through CheckSlot.
const jet::Row* ChannelList::RowOf(RowKey row) const {
    const int index = row.transponder ? tpRows_[static_cast<std::size_t>(row.slot)]
                                      : satRows_[static_cast<std::size_t>(row.slot)];
    return index < 0 ? nullptr : &TableOf(row).rows[static_cast<std::size_t>(index)];
}

ChannelList::Base& ChannelList::EditOf(RowKey row) {
    CheckSlot(row);
    // An edit already held is returned as it stands, so its base remains what the row held when
    // the edit began, even after a reread.
    if (const auto it = edits_.find(row); it != edits_.end())
        return it->second;
    const jet::Row* read = RowOf(row);
    if (!read)
        throw std::out_of_range("the file has no row for slot " + std::to_string(row.slot));
    const auto s = static_cast<std::size_t>(row.slot);
    Base base{*read, row.transponder ? Satellite{} : stored_[s],
              row.transponder ? storedTps_[s] : Transponder{}};
    return edits_.emplace(row, std::move(base)).first->second;
}

void ChannelList::BeginEdit(RowKey row) {
    // revision_ moves only when an edit is actually begun.
    if (!Editing(row)) {
        EditOf(row);
        ++revision_;
    }
}

void ChannelList::Check(const FieldRule& rule, const jet::Value& value,
                        const jet::Value& stored) const {
    // A value equal to the base is never judged: putting back what the file held always passes.
    if (store::IsSameValue(rule, value, stored))
        return;
    std::set<std::int64_t> ids;
    for (const Polarisation& p : polarisations_)
        ids.insert(p.id);
    if (const auto refusal = store::RefusalOf(rule, value, ids))
        throw RuleRefusal(*refusal);
}

void ChannelList::SetSatelliteName(int slot, std::optional<std::u16string> name) {
    // EditOf runs before Check, so a refused value still leaves the row in edits_, with its shown
    // value unchanged.
    const Base& base = EditOf(SatelliteRow(slot));
    Check(store::kSatListRules.fields[kSatName], ValueOf(name), ValueOf(base.satellite.name));
    satellites_[static_cast<std::size_t>(slot)].name = std::move(name);
    ++revision_;
}

void ChannelList::SetTransponderName(int slot, std::optional<std::u16string> name) {
    const Base& base = EditOf(TransponderRow(slot));
    Check(store::kTPListRules.fields[kTpName], ValueOf(name), ValueOf(base.transponder.name));
    transponders_[static_cast<std::size_t>(slot)].name = std::move(name);
    ++revision_;
}

void ChannelList::SetTransponderNumber(int slot, TransponderField field,
                                       std::optional<std::int32_t> value) {
    // This throws before any edit starts, so the row is not added to edits_.
    if (field == TransponderField::Name)
        throw std::invalid_argument("a transponder's name is not a number");
    Base& base = EditOf(TransponderRow(slot));
    Check(store::kTPListRules.fields[FieldOf(field)], ValueOf(value),
          ValueOf(NumberIn(base.transponder, field)));
    NumberIn(transponders_[static_cast<std::size_t>(slot)], field) = value;
    ++revision_;
}

namespace {

// "T_SatList ID=4", "T_TPList SatID=3 ID=2": a row as the user finds it in the file.
std::string KeyText(RowKey row) {
    if (!row.transponder)
        return "T_SatList ID=" + std::to_string(SatKey(row.slot));
    return "T_TPList SatID=" + std::to_string(TPSatKey(row.slot)) +
           " ID=" + std::to_string(TPKey(row.slot));
}

// The order of slots first..last once `from` moves to `to`.
std::vector<int> MovedOrder(int from, int to) {
    std::vector<int> order;
    // Moving 2 to 5 rotates [2,3,4,5] into [3,4,5,2], so slot 2 takes slot 3's values and slot 5
    // takes slot 2's. Moving 5 to 2 gives [5,2,3,4].
    const int first = std::min(from, to), last = std::max(from, to);
    for (int i = first; i <= last; ++i)
        order.push_back(i);
    std::rotate(order.begin(), from < to ? order.begin() + 1 : order.end() - 1, order.end());
    return order;
}

std::vector<int> SwappedOrder(int a, int b) {
    std::vector<int> order;
    // For 2 and 5 this gives [5,3,4,2]. The middle slots map to themselves, and Reorder skips
    // them.
    for (int i = std::min(a, b); i <= std::max(a, b); ++i)
        order.push_back(i);
    std::swap(order.front(), order.back());
    return order;
}

} // namespace

void ChannelList::CheckReorder(RowKey a, RowKey b) const {
    CheckSlot(a);
    CheckSlot(b);
    // Transponder slots 8..15 belong to satellite 2, so 9 and 14 may be reordered but 7 and 8 may
    // not.
    if (a.transponder && TPSatKey(a.slot) != TPSatKey(b.slot))
        throw std::out_of_range("a transponder moves only among those of its satellite");
    // Reorder makes edits of its own, and their base would mix with a user's held edit.
    if (!edits_.empty())
        throw std::logic_error("an edit is held: it is written before the list is reordered");
    const auto present = [this](RowKey row) {
        const auto s = static_cast<std::size_t>(row.slot);
        return row.transponder ? storedTps_[s].present : stored_[s].present;
    };
    // A satellite's transponders go with it: every row that takes values must be there.
    for (int slot = std::min(a.slot, b.slot); slot <= std::max(a.slot, b.slot); ++slot) {
        if (!present({a.transponder, slot}))
            throw std::out_of_range("the file has no row " + KeyText({a.transponder, slot}));
        for (int t = 0; !a.transponder && t < kTPsPerSat; ++t) {
            if (!present(TransponderRow(slot * kTPsPerSat + t)))
                throw std::out_of_range("the file has no row " +
                                        KeyText(TransponderRow(slot * kTPsPerSat + t)));
        }
    }
}

// The copies are taken first, so a slot already overwritten in the loop still gives its old values
// to a later slot. Each target becomes an edit on its stored base, so the reorder reaches the file
// only through Write.
void ChannelList::Reorder(bool transponders, int first, const std::vector<int>& order) {
    const Satellites sats = satellites_;
    const Transponders tps = transponders_;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int to = first + static_cast<int>(i), from = order[i];
        if (to == from)
            continue;
        if (transponders) {
            EditOf(TransponderRow(to));
            transponders_[static_cast<std::size_t>(to)] = tps[static_cast<std::size_t>(from)];
            continue;
        }
        EditOf(SatelliteRow(to));
        satellites_[static_cast<std::size_t>(to)] = sats[static_cast<std::size_t>(from)];
        // A satellite's eight transponders move with it: moving satellite slot 1 to 3 copies
        // transponder slots 8..15 into 24..31.
        for (int t = 0; t < kTPsPerSat; ++t) {
            const int toTp = to * kTPsPerSat + t, fromTp = from * kTPsPerSat + t;
            EditOf(TransponderRow(toTp));
            transponders_[static_cast<std::size_t>(toTp)] = tps[static_cast<std::size_t>(fromTp)];
        }
    }
    ++revision_;
}

void ChannelList::MoveSatellite(int from, int to) {
    CheckReorder(SatelliteRow(from), SatelliteRow(to));
    Reorder(false, std::min(from, to), MovedOrder(from, to));
}

void ChannelList::SwapSatellites(int a, int b) {
    CheckReorder(SatelliteRow(a), SatelliteRow(b));
    Reorder(false, std::min(a, b), SwappedOrder(a, b));
}

void ChannelList::MoveTransponder(int from, int to) {
    CheckReorder(TransponderRow(from), TransponderRow(to));
    Reorder(true, std::min(from, to), MovedOrder(from, to));
}

void ChannelList::SwapTransponders(int a, int b) {
    CheckReorder(TransponderRow(a), TransponderRow(b));
    Reorder(true, std::min(a, b), SwappedOrder(a, b));
}

bool ChannelList::Edited(RowKey row) const {
    const auto it = edits_.find(row);
    if (it == edits_.end())
        return false;
    const auto s = static_cast<std::size_t>(row.slot);
    // A row with an open edit whose values equal its base counts as unedited.
    return row.transponder ? transponders_[s] != it->second.transponder
                           : satellites_[s] != it->second.satellite;
}

std::vector<RowKey> ChannelList::EditingRows() const {
    std::vector<RowKey> rows;
    for (const auto& [row, base] : edits_)
        rows.push_back(row);
    return rows;
}

bool ChannelList::AnyEdited() const {
    return std::any_of(edits_.begin(), edits_.end(),
                       [this](const auto& e) { return Edited(e.first); });
}

void ChannelList::Abandon(RowKey row) {
    CheckSlot(row);
    if (!edits_.erase(row))
        return;
    const auto s = static_cast<std::size_t>(row.slot);
    // The shown values are restored from the stored copy, which a reread since the edit began may
    // have changed, and not from the base.
    if (row.transponder)
        transponders_[s] = storedTps_[s];
    else
        satellites_[s] = stored_[s];
    ++revision_;
}

// The row as it began, its edited fields replaced; the fields the list does not know keep
// what the file held.
jet::RowChange ChannelList::ChangeOf(RowKey row, const Base& base) const {
    const Table& table = TableOf(row);
    // Starting from base.row keeps both the fields the rules do not name and the unedited ones at
    // what was read. The row as it was when editing began goes as `before`.
    jet::RowChange change{table.def, base.row, base.row.values};
    const auto set = [&](std::size_t field, jet::Value value) {
        change.after[table.columns[field]] = std::move(value);
    };
    const auto s = static_cast<std::size_t>(row.slot);
    // Only fields that differ from the base are set, so a value edited and then put back writes
    // nothing new.
    if (!row.transponder) {
        if (satellites_[s].name != base.satellite.name)
            set(kSatName, ValueOf(satellites_[s].name));
        return change;
    }
    const Transponder& now = transponders_[s];
    const Transponder& was = base.transponder;
    if (now.name != was.name)
        set(kTpName, ValueOf(now.name));
    if (now.frequency != was.frequency)
        set(kTpFrequency, ValueOf(now.frequency));
    if (now.polarisation != was.polarisation)
        set(kTpPolarisation, ValueOf(now.polarisation));
    if (now.symbolRate != was.symbolRate)
        set(kTpSymbolRate, ValueOf(now.symbolRate));
    return change;
}

void ChannelList::Write(ChannelStore& store) {
    WriteRows(store, EditingRows());
}

void ChannelList::Write(ChannelStore& store, RowKey row) {
    CheckSlot(row);
    // A row that is not being edited writes nothing.
    if (edits_.count(row))
        WriteRows(store, {row});
}

void ChannelList::WriteRows(ChannelStore& store, const std::vector<RowKey>& rows) {
    std::vector<jet::RowChange> changes;
    std::vector<RowKey> changed;
    // Rows held but unedited are left out of the changes, yet they are still erased from edits_
    // below.
    for (const RowKey row : rows) {
        if (!Edited(row))
            continue;
        changes.push_back(ChangeOf(row, edits_.at(row)));
        changed.push_back(row);
    }
    try {
        // All changes go in one call. If it throws, nothing below runs, so the edits and the
        // stored copies stay as they were.
        store.UpdateRows(changes);
    } catch (const jet::JetError& e) {
        // The message text is compared exactly. On this refusal the list rereads, and Take keeps
        // the user's values while refreshing stored values, before the error is passed on.
        if (std::string_view(e.what()) == jet::msg::kRowChanged) {
            try {
                Reread(store);
            } catch (...) {
                // The refusal is the error to report; a reading that fails adds nothing to it.
            }
        }
        throw;
    }
    // Written: the rows now hold the edited values, under the ids the engine kept.
    for (std::size_t i = 0; i < changed.size(); ++i) {
        const RowKey row = changed[i];
        const auto s = static_cast<std::size_t>(row.slot);
        Table& table = row.transponder ? tp_ : sat_;
        const int index = row.transponder ? tpRows_[s] : satRows_[s];
        // The kept row is replaced only if its slot still points to the row id the change started
        // from. After a reread the slot may name another row.
        if (index >= 0 &&
            table.rows[static_cast<std::size_t>(index)].id.page == changes[i].before.id.page &&
            table.rows[static_cast<std::size_t>(index)].id.row == changes[i].before.id.row)
            table.rows[static_cast<std::size_t>(index)].values = changes[i].after;
        if (row.transponder)
            storedTps_[s] = transponders_[s];
        else
            stored_[s] = satellites_[s];
    }
    // Every requested row's edit ends, including those skipped as unedited.
    for (const RowKey row : rows)
        edits_.erase(row);
    ++revision_;
}

bool ChannelList::Reread(const ChannelStore& store) {
    // The reading goes into a fresh list, so a throw leaves this one as it was. Take then brings
    // the rows in while keeping held edits.
    ChannelList fresh = Read(store);
    // Polarisation rows count too, so a change only in T_PolType also reports true.
    const bool changed = !SameRows(sat_.rows, fresh.sat_.rows) ||
                         !SameRows(tp_.rows, fresh.tp_.rows) ||
                         !SameRows(pol_.rows, fresh.pol_.rows);
    Take({std::move(fresh.sat_), std::move(fresh.tp_), std::move(fresh.pol_)});
    return changed;
}

} // namespace vorlek::channels
