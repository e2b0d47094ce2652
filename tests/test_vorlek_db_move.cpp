// Satellites into the user's order from the command line: each move and swap of a table checked
// against a model of the 32 x 8 list, the file read back by the engine and by mdb-export; and
// the slots vorlek-db refuses, with the file byte for byte as it was.
#include "ChannelList.h"
#include "DefaultChannels.h"
#include "jet/JetTestSupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <functional>

using namespace vorlek;

namespace {

// What a slot holds, as the model sees it: a satellite by its name, a transponder by name and
// frequency.
struct Model {
    std::array<std::u16string, kSatSlots> sats;
    // Transponders in one flat array: satellite s owns indices s*kTPsPerSat up to the next
    // satellite's first.
    std::array<std::pair<std::u16string, std::int32_t>, kTPSlots> tps;

    // Empty names read as an empty string and missing frequencies as 0, so unset rows still
    // compare equal between two lists.
    static Model Of(const channels::ChannelList& list) {
        Model m;
        for (int s = 0; s < kSatSlots; ++s)
            m.sats[static_cast<std::size_t>(s)] = list.SatelliteAt(s).name.value_or(u"");
        for (int t = 0; t < kTPSlots; ++t)
            m.tps[static_cast<std::size_t>(t)] = {list.TransponderAt(t).name.value_or(u""),
                                                  list.TransponderAt(t).frequency.value_or(0)};
        return m;
    }
    // Defaulted comparison: every satellite name and every transponder pair must match.
    bool operator==(const Model&) const = default;

    // A satellite with its eight transponders, as one block.
    void MoveSat(int from, int to) {
        // The satellite and its block of transponders rotate by the same rule, the block size
        // being kTPsPerSat, so its transponders follow the satellite.
        Rotate(sats.begin(), from, to, 1);
        Rotate(tps.begin(), from, to, kTPsPerSat);
    }
    // Exchanges two satellites together with their whole transponder blocks.
    void SwapSat(int a, int b) {
        std::swap(sats[static_cast<std::size_t>(a)], sats[static_cast<std::size_t>(b)]);
        std::swap_ranges(tps.begin() + a * kTPsPerSat, tps.begin() + (a + 1) * kTPsPerSat,
                         tps.begin() + b * kTPsPerSat);
    }
    void MoveTp(int from, int to) { Rotate(tps.begin(), from, to, 1); }
    void SwapTp(int a, int b) {
        std::swap(tps[static_cast<std::size_t>(a)], tps[static_cast<std::size_t>(b)]);
    }

private:
    // Puts from's block at to and shifts the blocks between them one place toward from. With block
    // 1, from 0 to 3, [A B C D E] becomes [B C D A E]; from 3 to 0 gives [D A B C E]; equal
    // indices leave it untouched.
    template <typename It> static void Rotate(It base, int from, int to, int block) {
        if (from < to)
            std::rotate(base + from * block, base + (from + 1) * block, base + (to + 1) * block);
        else if (from > to)
            std::rotate(base + to * block, base + from * block, base + (from + 1) * block);
    }
};

// Opens the file with the engine and reads the whole channel list from it.
channels::ChannelList ReadBack(const QString& path) {
    return channels::ChannelList::Read(*jet::Database::Open(path.toStdString()));
}

} // namespace

class TestVorlekDbMove : public QObject {
    Q_OBJECT

private slots:
    // Slots are 1-based: a bare number is a satellite and s.t is transponder t of satellite s; the
    // last two rows change nothing.
    void movesAsTheModelMovesThem_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("satellite first to last") << "move"
                                                 << "1"
                                                 << "32";
        QTest::newRow("satellite last to first") << "move"
                                                 << "32"
                                                 << "1";
        QTest::newRow("satellite one down") << "move"
                                            << "4"
                                            << "5";
        QTest::newRow("satellite 19 to 1") << "move"
                                           << "19"
                                           << "1";
        QTest::newRow("satellites swapped") << "swap"
                                            << "3"
                                            << "30";
        QTest::newRow("transponder across its satellite") << "move"
                                                          << "3.1"
                                                          << "3.8";
        QTest::newRow("transponder back to the top") << "move"
                                                     << "3.8"
                                                     << "3.1";
        QTest::newRow("transponders swapped") << "swap"
                                              << "7.2"
                                              << "7.7";
        QTest::newRow("a swap with itself") << "swap"
                                            << "5"
                                            << "5";
        QTest::newRow("a move onto itself") << "move"
                                            << "2.4"
                                            << "2.4";
    }
    void movesAsTheModelMovesThem() {
        QFETCH(QString, command);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QTemporaryDir dir(jettest::ScratchTemplate());
        const QString path = dir.filePath("VorlekII.mdb");
        // A fresh default file for each row, so every case starts from the same list.
        jet::CreateDatabase(path.toStdString(), store::ChannelTables(true));
        const channels::ChannelList was = ReadBack(path);
        Model expected = Model::Of(was);
        // Raw bytes kept so a command that changes nothing can be checked as leaving the file as
        // it was.
        const QByteArray before = jettest::ReadAll(path);

        // Runs the tool with the command, the file and both slots; a non-zero status fails with
        // its stderr.
        const auto run = jettest::Tool(
            {command.toStdString(), path.toStdString(), from.toStdString(), to.toStdString()});
        QVERIFY2(run.status == 0, run.err.c_str());
        // Maps a 1-based slot to the model's index: '19' gives 18, '3.8' gives
        // (3-1)*kTPsPerSat+8-1, which is 23 with eight transponders per satellite.
        const auto slot = [](const QString& s) {
            const QStringList parts = s.split('.');
            return parts.size() == 1 ? parts[0].toInt() - 1
                                     : (parts[0].toInt() - 1) * kTPsPerSat + parts[1].toInt() - 1;
        };
        // Whether from names a transponder picks the model operation; mixed pairs are refused by
        // the tool, as the refusal rows check.
        const bool tp = from.contains('.');
        if (command == "move")
            tp ? expected.MoveTp(slot(from), slot(to)) : expected.MoveSat(slot(from), slot(to));
        else
            tp ? expected.SwapTp(slot(from), slot(to)) : expected.SwapSat(slot(from), slot(to));
        const channels::ChannelList now = ReadBack(path);
        QVERIFY(Model::Of(now) == expected);
        // Counts rows whose content differs from before; this must match the tool's closing 'rows
        // changed' count, and zero means it reported nothing to change and left the bytes alone.
        int rows = 0;
        for (int s = 0; s < kSatSlots; ++s)
            rows += now.SatelliteAt(s) != was.SatelliteAt(s);
        for (int t = 0; t < kTPSlots; ++t)
            rows += now.TransponderAt(t) != was.TransponderAt(t);
        if (rows == 0) {
            QCOMPARE(jettest::ReadAll(path), before);
            QVERIFY(QString::fromStdString(run.out).startsWith("nothing to change"));
            return;
        }
        QVERIFY2(QString::fromStdString(run.out).endsWith(QString("\n%1 rows changed\n").arg(rows)),
                 run.out.c_str());
        // The cross-check with mdb-export runs only where those tools are installed.
        if (!jettest::HaveMdbTools())
            return;
        // Another reader finds every satellite where the model put it, keys where they were.
        const auto theirs = jettest::ParseCsv(jettest::MdbExport(path, "T_SatList"));
        // The first CSV row is the header, hence kSatSlots + 1 rows and the search starting after
        // it.
        QCOMPARE(theirs.size(), std::size_t{kSatSlots + 1});
        for (int s = 0; s < kSatSlots; ++s) {
            // Rows are found by their key in the first column, s+1, not by position, so the
            // export's row order does not matter.
            const auto row = std::find_if(theirs.begin() + 1, theirs.end(), [s](const auto& r) {
                return r[0] == std::to_string(s + 1);
            });
            QVERIFY(row != theirs.end());
            QCOMPARE(QString::fromStdString((*row)[1]),
                     QString::fromStdU16String(expected.sats[static_cast<std::size_t>(s)]));
        }
    }

    // Refused before the file is opened, or by the list, with the file byte for byte as it was.
    void refusedSlotsLeaveTheFileAlone_data() {
        // Each row's args go to the tool in order, with the file path put in after the command.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("slot 0") << QStringList{"move", "0", "3"} << "'0' is not a slot";
        QTest::newRow("slot 33") << QStringList{"swap", "1", "33"} << "'33' is not a slot";
        QTest::newRow("transponder 9")
            << QStringList{"move", "2.9", "2.1"} << "'2.9' is not a slot";
        QTest::newRow("a word") << QStringList{"move", "Astra", "1"} << "'Astra' is not a slot";
        QTest::newRow("a transponder to another satellite")
            << QStringList{"move", "3.2", "4.2"} << "not two satellites, nor two transponders";
        QTest::newRow("a satellite and a transponder")
            << QStringList{"swap", "3", "3.2"} << "not two satellites, nor two transponders";
        QTest::newRow("a missing row")
            << QStringList{"move", "31", "32"} << "the file has no row T_TPList SatID=32 ID=8";
        QTest::newRow("too few") << QStringList{"swap", "1"} << "usage: vorlek-db swap";
    }
    void refusedSlotsLeaveTheFileAlone() {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        QTemporaryDir dir(jettest::ScratchTemplate());
        const QString path = dir.filePath("VorlekII.mdb");
        auto tables = store::ChannelTables(true);
        // Every refusal here must exit with 1 on this file; only the 'a missing row' case reaches
        // the gap it leaves.
        tables[2].rows.pop_back(); // T_TPList SatID=32 ID=8
        jet::CreateDatabase(path.toStdString(), tables);
        const QByteArray before = jettest::ReadAll(path);
        // The path follows the command, so {"swap", "1"} becomes swap, path, 1, which is too few
        // arguments.
        std::vector<std::string> argv{args[0].toStdString(), path.toStdString()};
        for (int i = 1; i < args.size(); ++i)
            argv.push_back(args[i].toStdString());
        const auto run = jettest::Tool(argv);
        QCOMPARE(run.status, 1);
        QVERIFY2(QString::fromStdString(run.err).contains(error), run.err.c_str());
        // The file's bytes must equal those read before the run.
        QCOMPARE(jettest::ReadAll(path), before);
    }
};

// No window is needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestVorlekDbMove)
#include "test_vorlek_db_move.moc"
