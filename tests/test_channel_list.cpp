// The channel list as the program holds it: read by slot from files with odd rows, edited under
// the editor's rules, written back one transaction at a time, and read again when another
// program changed the file.
#include "ChannelList.h"
#include "DefaultChannels.h"
#include "jet/Messages.h"
#include "support/MemoryFileSystem.h"

#include <QTest>
#include <algorithm>
#include <functional>

using namespace vorlek;
using channels::ChannelList;
using channels::TransponderField;
using testing::FileBytes;
using testing::MemoryFileSystem;

namespace {

const std::string kPath = "/list/VorlekII.mdb";

jet::NewTable& TableNamed(std::vector<jet::NewTable>& tables, const std::string& name) {
    for (jet::NewTable& t : tables)
        if (t.name == name)
            return t;
    throw std::logic_error("no table " + name);
}

// The default list in memory, `change` applied to its tables before the file is made.
struct ListFile {
    MemoryFileSystem fs;
    std::unique_ptr<channels::DatabaseStore> opened;

    explicit ListFile(const std::function<void(std::vector<jet::NewTable>&)>& change = {}) {
        std::vector<jet::NewTable> tables = store::ChannelTables(true);
        if (change)
            change(tables);
        jet::CreateDatabase(kPath, tables, fs);
        opened = std::make_unique<channels::DatabaseStore>(jet::Database::Open(kPath, fs));
    }
    FileBytes Bytes() const { return fs.Contents(kPath); }
    // What a second program reading the file now gets.
    ChannelList ReadAfresh() {
        const auto other = jet::Database::Open(kPath, fs);
        return ChannelList::Read(*other);
    }
};

jet::Value Text(const char16_t* s) {
    return std::u16string(s);
}

} // namespace

class TestChannelList : public QObject {
    Q_OBJECT

private slots:
    // Each slot from the first row with its key; a key the file lacks reads as an empty,
    // absent record; keys outside the list and rows after the first are passed over.
    void readBySlot() {
        ListFile file([](std::vector<jet::NewTable>& tables) {
            auto& sats = TableNamed(tables, "T_SatList").rows;
            sats.insert(sats.begin(), {jet::Value{std::int64_t{40}}, Text(u"Outside")});
            sats.push_back({jet::Value{std::int64_t{2}}, Text(u"Second row of 2")});
            sats.erase(sats.begin() + 3); // ID 3
            auto& tps = TableNamed(tables, "T_TPList").rows;
            tps[0][2] = jet::Value{};   // SatID 1, ID 1: a NULL name
            tps[1][3] = jet::Value{};   // and a NULL frequency
            tps.erase(tps.begin() + 9); // SatID 2, ID 2
        });
        const ChannelList list = ChannelList::Read(*file.opened);
        QCOMPARE(list.SatelliteAt(0).name, std::optional<std::u16string>(u"Türksat 42E"));
        QVERIFY(list.SatelliteAt(1).present);
        QVERIFY(list.SatelliteAt(1).name != std::optional<std::u16string>(u"Second row of 2"));
        QVERIFY(!list.SatelliteAt(2).present);
        QVERIFY(!list.SatelliteAt(2).name);
        QVERIFY(list.TransponderAt(0).present);
        QVERIFY(!list.TransponderAt(0).name);
        QVERIFY(!list.TransponderAt(1).frequency);
        QVERIFY(!list.TransponderAt(9).present);
        QVERIFY(list.TransponderAt(10).present);
        QCOMPARE(list.Polarisations().size(), std::size_t{2});
        QCOMPARE(list.Polarisations()[1].name, std::u16string(u"Vertical"));
    }

    // Jet names fields without regard to case; a field of the wrong type or a missing one is
    // refused, naming it.
    void fieldsBoundByName() {
        {
            ListFile file([](std::vector<jet::NewTable>& tables) {
                TableNamed(tables, "T_SatList").columns[1].name = "descr";
            });
            QCOMPARE(ChannelList::Read(*file.opened).SatelliteAt(0).name,
                     std::optional<std::u16string>(u"Türksat 42E"));
        }
        const struct {
            const char* table;
            std::size_t column;
            const char* error;
        } cases[] = {
            {"T_TPList", 3, "T_TPList's field Frequency is not a whole number"},
            {"T_SatList", 1, "T_SatList's field Descr is not text"},
        };
        for (const auto& c : cases) {
            ListFile file([&](std::vector<jet::NewTable>& tables) {
                auto& t = TableNamed(tables, c.table);
                const bool text = t.columns[c.column].type == jet::ColumnType::Text;
                t.columns[c.column] = text ? jet::Column{.name = t.columns[c.column].name,
                                                         .type = jet::ColumnType::Long}
                                           : jet::Column{.name = t.columns[c.column].name,
                                                         .type = jet::ColumnType::Text,
                                                         .length = 20,
                                                         .compressed = true};
                for (auto& row : t.rows)
                    row[c.column] = jet::Value{};
            });
            try {
                ChannelList::Read(*file.opened);
                QFAIL(c.error);
            } catch (const jet::JetError& e) {
                QCOMPARE(QString(e.what()), QString(c.error));
            }
        }
    }

    // An edit is held until written, then written in one transaction that leaves every other
    // field as the file had it; an edit back to the stored value writes nothing.
    void editsWrittenOnce() {
        ListFile file;
        ChannelList list = ChannelList::Read(*file.opened);
        const FileBytes before = file.Bytes();
        list.SetSatelliteName(4, u"Astra 19.2E");
        list.SetTransponderNumber(9, TransponderField::Frequency, 12000);
        list.SetTransponderNumber(9, TransponderField::Polarisation, 0);
        QVERIFY(list.Edited(channels::SatelliteRow(4)));
        QCOMPARE(file.Bytes(), before);
        QCOMPARE(file.ReadAfresh().SatelliteAt(4), ChannelList::Read(*file.opened).SatelliteAt(4));

        list.Write(*file.opened, channels::SatelliteRow(4));
        QVERIFY(!list.Edited(channels::SatelliteRow(4)));
        QVERIFY(list.Edited(channels::TransponderRow(9)));
        QCOMPARE(file.ReadAfresh().SatelliteAt(4).name,
                 std::optional<std::u16string>(u"Astra 19.2E"));
        list.Write(*file.opened);
        const ChannelList back = file.ReadAfresh();
        QCOMPARE(back.TransponderAt(9).frequency, std::optional<std::int32_t>(12000));
        QCOMPARE(back.TransponderAt(9).polarisation, std::optional<std::int32_t>(0));
        QCOMPARE(back.TransponderAt(9).name, list.TransponderAt(9).name);
        QCOMPARE(back.TransponderAt(9).symbolRate, list.TransponderAt(9).symbolRate);

        const FileBytes written = file.Bytes();
        const auto name = list.SatelliteAt(7).name;
        list.SetSatelliteName(7, u"Something else");
        list.SetSatelliteName(7, name);
        list.Write(*file.opened);
        QCOMPARE(file.Bytes(), written);
        QVERIFY(!list.AnyEdited());
    }

    // The rules refuse what the editor refuses, with their own words, and the value stays as
    // it was; a value the file already holds out of bounds is not judged again.
    void rulesRefuse() {
        ListFile file([](std::vector<jet::NewTable>& tables) {
            TableNamed(tables, "T_TPList").rows[0][3] = jet::Value{std::int64_t{9750}};
        });
        ChannelList list = ChannelList::Read(*file.opened);
        const struct {
            const char* name;
            std::function<void(ChannelList&)> edit;
            const char* refusal;
        } cases[] = {
            {"long satellite name",
             [](ChannelList& l) { l.SetSatelliteName(0, u"ABCDEFGHIJKLMNOPQ"); },
             "Descr holds at most 16 characters, not 17"},
            {"long transponder name",
             [](ChannelList& l) { l.SetTransponderName(1, u"ABCDEFGHIJKLM"); },
             "Descr holds at most 12 characters, not 13"},
            {"NUL in a transponder name",
             [](ChannelList& l) { l.SetTransponderName(1, std::u16string(u"TRT\0 1", 6)); },
             "Descr holds a control character (U+0000) at character 4; a name holds none"},
            {"frequency below",
             [](ChannelList& l) { l.SetTransponderNumber(1, TransponderField::Frequency, 10699); },
             "Frequency must lie between 10700 and 12750, not 10699"},
            {"symbol rate above",
             [](ChannelList& l) { l.SetTransponderNumber(1, TransponderField::SymbolRate, 45001); },
             "SymbolRate must lie between 2000 and 45000, not 45001"},
            {"unknown polarisation",
             [](ChannelList& l) { l.SetTransponderNumber(1, TransponderField::Polarisation, 7); },
             "Polarisation must be the ID of a T_PolType row (0, 1), not 7"},
            {"empty frequency",
             [](ChannelList& l) {
                 l.SetTransponderNumber(1, TransponderField::Frequency, std::nullopt);
             },
             "Frequency: empty value not allowed"},
        };
        for (const auto& c : cases) {
            const ChannelList was = list;
            try {
                c.edit(list);
                QFAIL(c.name);
            } catch (const channels::RuleRefusal& e) {
                QVERIFY2(QString(e.what()) == c.refusal, c.name);
            }
            QVERIFY2(list.SatelliteAt(0) == was.SatelliteAt(0) &&
                         list.TransponderAt(1) == was.TransponderAt(1),
                     c.name);
        }
        list.SetTransponderNumber(0, TransponderField::Frequency, 9750);
        list.SetSatelliteName(0, u"");
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.SetSatelliteName(32, u"x"));
    }

    // Another program changed the row meanwhile: the write is refused as Jet refuses it, the
    // file keeps the other program's value, the edit stays, and abandoning it shows the file's
    // value. A read in between keeps the edit too, and says whether anything changed.
    void anotherProgramChangedTheRow() {
        ListFile file;
        ChannelList list = ChannelList::Read(*file.opened);
        QVERIFY(!list.Reread(*file.opened));
        list.SetSatelliteName(2, u"Mine");
        {
            const auto other = jet::Database::Open(kPath, file.fs);
            const jet::TableDef& sats = other->Table("T_SatList");
            const jet::Row row = other->ReadRows(sats)[2];
            other->UpdateRow(sats, row, {row.values[0], Text(u"Theirs")});
        }
        QVERIFY(list.Reread(*file.opened));
        QCOMPARE(list.SatelliteAt(2).name, std::optional<std::u16string>(u"Mine"));
        QCOMPARE(list.StoredSatellites()[2].name, std::optional<std::u16string>(u"Theirs"));
        try {
            list.Write(*file.opened);
            QFAIL("written over another program's change");
        } catch (const jet::JetError& e) {
            QCOMPARE(QString(e.what()), QString(jet::msg::kRowChanged));
        }
        QCOMPARE(file.ReadAfresh().SatelliteAt(2).name, std::optional<std::u16string>(u"Theirs"));
        QCOMPARE(list.SatelliteAt(2).name, std::optional<std::u16string>(u"Mine"));
        list.Abandon(channels::SatelliteRow(2));
        QCOMPARE(list.SatelliteAt(2).name, std::optional<std::u16string>(u"Theirs"));
        list.SetSatelliteName(2, u"Mine again");
        list.Write(*file.opened);
        QCOMPARE(file.ReadAfresh().SatelliteAt(2).name,
                 std::optional<std::u16string>(u"Mine again"));
    }

    // A reordering is held like an edit until written; it waits for an edit that is still
    // held, which the window writes first, and moves values the rules would refuse as they are.
    void reorderingHeldUntilWritten() {
        ListFile file([](std::vector<jet::NewTable>& tables) {
            TableNamed(tables, "T_TPList").rows[24][3] = jet::Value{std::int64_t{9750}};
        });
        ChannelList list = ChannelList::Read(*file.opened);
        list.SetSatelliteName(0, u"Held");
        QVERIFY_THROWS_EXCEPTION(std::logic_error, list.MoveSatellite(3, 0));
        list.Write(*file.opened);
        const FileBytes before = file.Bytes();
        list.MoveSatellite(3, 0);
        QCOMPARE(list.SatelliteAt(0).name, list.StoredSatellites()[3].name);
        QCOMPARE(list.SatelliteAt(1).name, std::optional<std::u16string>(u"Held"));
        QCOMPARE(list.TransponderAt(0).frequency, std::optional<std::int32_t>(9750));
        QCOMPARE(file.Bytes(), before);
        list.Write(*file.opened);
        const ChannelList back = file.ReadAfresh();
        QCOMPARE(back.TransponderAt(0).frequency, std::optional<std::int32_t>(9750));
        QCOMPARE(back.SatelliteAt(1).name, std::optional<std::u16string>(u"Held"));
        QCOMPARE(back.TransponderAt(8), ChannelList::Read(*file.opened).TransponderAt(8));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.MoveTransponder(7, 8));
    }
};

QTEST_APPLESS_MAIN(TestChannelList)
#include "test_channel_list.moc"
