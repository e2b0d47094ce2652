// The channel list as the program holds it: 32 satellites of 8 transponders each, by slot, and
// the polarisations a transponder may name. It is read from the file in one pass, edited by
// operations that the editor's rules check, and written back one transaction at a time; the
// window, the upload, the meter's view and the tools all read it, and nothing else keeps a
// copy of the file's rows.
#pragma once

#include "ChannelFields.h"
#include "ChannelLimits.h"
#include "ChannelStore.h"
#include "jet/Database.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlek::channels {

// NULL reads as nullopt. A slot whose key the file lacks is not `present`: it reads as an
// empty record and cannot be edited.
struct Satellite {
    bool present = false;
    std::optional<std::u16string> name;
    bool operator==(const Satellite&) const = default;
};

struct Transponder {
    bool present = false;
    std::optional<std::u16string> name;
    std::optional<std::int32_t> frequency;
    std::optional<std::int32_t> polarisation; // the ID of a polarisation
    std::optional<std::int32_t> symbolRate;
    bool operator==(const Transponder&) const = default;
};

// A row of T_PolType, as the editor's list offers it.
struct Polarisation {
    std::int32_t id = 0;
    std::u16string name;
    bool operator==(const Polarisation&) const = default;
};

enum class TransponderField { Name, Frequency, Polarisation, SymbolRate };

// One row of the list: a satellite slot (0-31) or a transponder slot (0-255).
struct RowKey {
    bool transponder = false;
    int slot = 0;
    auto operator<=>(const RowKey&) const = default;
};

inline constexpr RowKey SatelliteRow(int slot) {
    return {false, slot};
}
inline constexpr RowKey TransponderRow(int slot) {
    return {true, slot};
}

// A value of the list as the file stores it: NULL for nullopt, a number as the engine's.
jet::Value ValueOf(const std::optional<std::u16string>& text);
jet::Value ValueOf(const std::optional<std::int32_t>& number);

// An edit the editor's rules refuse; what() names the field and the rule.
class RuleRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Satellites = std::array<Satellite, kSatSlots>;
using Transponders = std::array<Transponder, kTPSlots>;

class ChannelList {
public:
    // No file: every slot absent, no polarisation.
    ChannelList();
    // Values alone, as a list would read them; rows of such a list cannot be written.
    ChannelList(const Satellites& satellites, const Transponders& transponders,
                std::vector<Polarisation> polarisations);

    // The three tables in one pass, under one shared lock. A slot takes the first row with its
    // key. Throws JetError when the file is not a channel database (a table or field missing,
    // or a field of another type than its values need).
    static ChannelList Read(const jet::Database& db);
    static ChannelList Read(const ChannelStore& store);

    // The values as edited, where a row has unwritten edits.
    const Satellite& SatelliteAt(int slot) const;
    const Transponder& TransponderAt(int slot) const;
    const std::vector<Polarisation>& Polarisations() const { return polarisations_; }
    std::set<std::int32_t> PolarisationIds() const;
    // Each slot's values as read, edits aside.
    const Satellites& StoredSatellites() const { return stored_; }
    const Transponders& StoredTransponders() const { return storedTps_; }

    // Edits, held until Write. Throw RuleRefusal where the rules refuse the value (a value equal
    // to the stored one is taken as it is), std::out_of_range for a slot the file lacks.
    void SetSatelliteName(int slot, std::optional<std::u16string> name);
    void SetTransponderName(int slot, std::optional<std::u16string> name);
    void SetTransponderNumber(int slot, TransponderField field, std::optional<std::int32_t> value);

    // Begins an edit of the row with its values as they are: an editor opened on it. Throws
    // std::out_of_range for a slot the file lacks.
    void BeginEdit(RowKey row);
    // Reordering: values move, keys stay the slots they are. A satellite goes with its eight
    // transponders; a move shifts the slots between by one, a swap changes only the two. A
    // transponder moves among the eight of its satellite. Values move as they are, unjudged.
    // Like the edits, they are held until Write, which writes them as one transaction. Throws
    // std::out_of_range for a slot outside the list or one the file lacks (or a transponder
    // of another satellite), std::logic_error while another edit is held: it is written first.
    void MoveSatellite(int from, int to);
    void SwapSatellites(int a, int b);
    void MoveTransponder(int from, int to);
    void SwapTransponders(int a, int b);

    // Whether the row's values differ from the ones read.
    bool Edited(RowKey row) const;
    bool AnyEdited() const;
    // An edit was begun on the row (a value set, perhaps back to the stored one) and has been
    // neither written nor abandoned.
    bool Editing(RowKey row) const { return edits_.count(row) != 0; }
    std::vector<RowKey> EditingRows() const;
    // The stored values come back.
    void Abandon(RowKey row);

    // Writes the edited rows (or only `row`) in one transaction; they then count as read.
    // Throws JetError, the edits kept: where another program changed a row meanwhile ("Row
    // cannot be located for updating"), the list first reads the file again, so that abandoning
    // the edit shows what the file holds now.
    void Write(ChannelStore& store);
    void Write(ChannelStore& store, RowKey row);

    // Reads the file again; edits stay, still compared with the values they began from, so that
    // their write finds a change another program made. Returns whether a stored value changed.
    bool Reread(const ChannelStore& store);

    // Changes whenever a value the list returns may have changed.
    std::uint64_t Revision() const { return revision_; }

private:
    // A channel table as read: its definition, the column of each of the rules' fields, and
    // every row, for telling whether another program changed anything.
    struct Table {
        const jet::TableDef* def = nullptr;
        std::vector<std::size_t> columns;
        std::vector<jet::Row> rows;
    };
    // What an edited row began from: the row as read then, and its values.
    struct Base {
        jet::Row row;
        Satellite satellite;
        Transponder transponder;
    };

    void Take(std::array<Table, 3> tables);
    const jet::Row* RowOf(RowKey row) const;
    const Table& TableOf(RowKey row) const { return row.transponder ? tp_ : sat_; }
    Base& EditOf(RowKey row);
    // The slots' values in their new order: `order[i]` is the slot whose values go to slot i,
    // for the slots from `first` on.
    void Reorder(bool transponders, int first, const std::vector<int>& order);
    void CheckReorder(RowKey a, RowKey b) const;
    void Check(const store::FieldRule& rule, const jet::Value& value,
               const jet::Value& stored) const;
    jet::RowChange ChangeOf(RowKey row, const Base& base) const;
    void WriteRows(ChannelStore& store, const std::vector<RowKey>& rows);
    template <typename Source> static ChannelList ReadFrom(const Source& source);

    Table sat_, tp_, pol_;
    Satellites stored_{}; // as read
    Transponders storedTps_{};
    std::array<int, kSatSlots> satRows_{}; // the index in sat_.rows of each slot's row, or -1
    std::array<int, kTPSlots> tpRows_{};
    Satellites satellites_{}; // as shown: edits included
    Transponders transponders_{};
    std::vector<Polarisation> polarisations_;
    std::map<RowKey, Base> edits_;
    std::uint64_t revision_ = 0;
};

} // namespace vorlek::channels
