// Filling a satellite from a transponder list: which transponders fit the meter, which the
// user's frequencies pick, how names are made, and what is written - all of it in one
// transaction, or nothing, also on the command line.
#include "CommandFill.h"
#include "DefaultChannels.h"
#include "MeterView.h"
#include "RecordFrames.h"
#include "SatelliteFill.h"
#include "jet/Messages.h"
#include "support/ErrorOf.h"
#include "support/MemoryFileSystem.h"
#include "support/Program.h"
#include "support/Unwritable.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sstream>

using namespace vorlek;
using namespace vorlek::fill;

namespace {

const QString kList = QStringLiteral(VORLEK_TEST_DATA "/satellites.xml");
// Index of the "Türksat 3A/4A (42.0E)" entry in List().satellites; the fill tests expect it to
// come first.
constexpr int kTurksat = 0;

// The function-local static parses the file on first use and keeps it for the whole run, so every
// test works on the same parsed list.
const TransponderList& List() {
    static const TransponderList list =
        ReadTransponderListFile(os::SystemFileSystem(), kList.toStdString());
    return list;
}

// Polarisation IDs as a default T_PolType gives them: horizontal 0 and vertical 1, the same
// numbers as the list's H and V codes. Tests that write to a database use ReadTarget's own
// polarisations instead.
const PolarisationIds kHV{0, 1};

// "10721H27500 11044V22000": 10721 MHz horizontal at 27,500 kS/s, then 11044 MHz vertical...;
// each on a line of its own, from 1.
std::vector<Fit> FitsOfText(const QString& entries) {
    std::vector<Fit> fits;
    int line = 0;
    for (const QString& entry : entries.split(' ', Qt::SkipEmptyParts)) {
        // The first H, V, L or R splits an entry: the digits before it are MHz and the digits
        // after it kS/s. Both are multiplied by 1000 because FitOf takes kHz and symbols per
        // second, as the list file does. For "10721H27500" the letter is at index 5, which gives
        // 10721000 kHz and 27500000 S/s.
        const qsizetype letter = entry.indexOf(QRegularExpression("[HVLR]"));
        // The position in "HVLR" is the list's polarisation code: H 0, V 1, L 2, R 3.
        // whatFitsTheMeter feeds FitOf the same codes.
        const std::int64_t polarisation = QStringLiteral("HVLR").indexOf(entry[letter]);
        // ++line numbers the entries from 1. PassedOver reasons and pick refusals quote these
        // numbers as "line N".
        fits.push_back(FitOf({entry.left(letter).toLongLong() * 1000,
                              entry.mid(letter + 1).toLongLong() * 1000, polarisation, ++line},
                             kHV));
    }
    // Returned in text order, so an index into the result is the entry's line minus one.
    return fits;
}

// Turns chosen indices back into FitOf labels such as "11054 H", in the order given, so comparing
// the lists also checks the order of the choice.
QStringList Labels(const std::vector<Fit>& fits, const std::vector<std::size_t>& chosen) {
    QStringList labels;
    for (std::size_t i : chosen)
        labels << QString::fromStdString(Label(fits[i]));
    // An empty choice gives an empty list, which is what a refused pick is compared with.
    return labels;
}

// The default channel list in memory, where a test can look at every byte.
struct MemoryChannels {
    // Keeps a log of file operations that Transactions counts; the tests also make it unwritable
    // or take snapshots of its files.
    testing::MemoryFileSystem fs;
    const std::string path = "/v/VorlekII.mdb";
    // Opened only after CreateDatabase has written the default channel tables, so every
    // MemoryChannels starts from the same list and no two tests share a file.
    std::unique_ptr<jet::Database> db;

    MemoryChannels() {
        // store::ChannelTables(true) is the same table set that the command tests create on disk,
        // so the in-memory and on-disk tests start alike.
        jet::CreateDatabase(path, store::ChannelTables(true), fs);
        db = jet::Database::Open(path, fs);
    }
    // Reads the table named by its text, in row order, so an index into the result is a row's
    // position in the table.
    std::vector<jet::Row> Rows(const char* table) const { return db->ReadRows(db->Table(table)); }
    // Journals created: one per transaction.
    int Transactions() const {
        // The log is never cleared here, so the count covers everything done through fs since
        // construction.
        return static_cast<int>(std::count_if(fs.log.begin(), fs.log.end(), [](const auto& op) {
            return op.kind == testing::FileOp::Create && op.path.ends_with("-journal");
        }));
    }
};

// Builds the request the fill makes by itself for a listed satellite. The name comes from
// SatelliteName, sized to kSatNameSize, and the position is the listed one. The transponders are
// the ones ChooseForAlignment picks with its default row count.
FillRequest ChosenFrom(const ListedSatellite& listed, const PolarisationIds& ids) {
    const std::vector<Fit> fits = FitsOf(listed, ids);
    FillRequest request{SatelliteName(listed.name, listed.position, kSatNameSize),
                        {},
                        true,
                        listed.position,
                        false};
    // ChooseForAlignment returns indices into fits, so each is turned back into its Fit, in the
    // order returned.
    for (std::size_t i : ChooseForAlignment(fits).chosen)
        request.transponders.push_back(fits[i]);
    return request;
}

// One T_TPList row in the column order the assertions read: SatID, ID, name, frequency in MHz,
// polarisation ID, symbol rate in kS/s. It compares equal to Row::values only when every value has
// the type written here.
std::vector<jet::Value> TP(int satId, int id, const char16_t* name, int frequency, int pol,
                           int symbolRate) {
    return {std::int64_t{satId},     std::int64_t{id},  std::u16string(name),
            std::int64_t{frequency}, std::int64_t{pol}, std::int64_t{symbolRate}};
}

} // namespace

// The tests fall into three groups: choosing transponders from a list, planning and writing a fill
// into the tables, and the vorlek-db fill command. Each test pins one rule of the fill, using only
// its public functions.
class TestSatelliteFill : public QObject {
    Q_OBJECT
private slots:
    // --- Choosing ---

    void whatFitsTheMeter_data() {
        // Each row gives a list entry in kHz and symbols per second with its polarisation code. It
        // then gives what FitOf must make of it: a label in whole MHz, a symbol rate in kS/s, and
        // a refusal that joins every broken rule with "; ".
        QTest::addColumn<qint64>("kHz");
        QTest::addColumn<qint64>("symbolsPerSecond");
        QTest::addColumn<int>("polarization");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("symbolRate");
        QTest::addColumn<QString>("refusal"); // empty: it fits
        QTest::newRow("horizontal") << 11054000LL << 30000000LL << 0 << "11054 H" << 30000LL << "";
        // Rounding goes to the nearest whole unit and a half goes up. 11053500 kHz is 11053.5 MHz
        // and becomes 11054. 22500499 S/s is 22500.499 kS/s and becomes 22500.
        QTest::newRow("vertical, rounded to the nearest")
            << 11053500LL << 22500499LL << 1 << "11054 V" << 22500LL << "";
        // 11054499 kHz is 11054.499 MHz, just under the half, so the label stays 11054.
        QTest::newRow("just below a whole MHz")
            << 11054499LL << 27500000LL << 0 << "11054 H" << 27500LL << "";
        // 10699500 kHz rounds up to 10700, the lowest frequency accepted, so it fits. 10699499 kHz
        // rounds down to 10699 and is refused two rows below.
        QTest::newRow("lowest frequency, rounded up")
            << 10699500LL << 2000000LL << 0 << "10700 H" << 2000LL << "";
        // Both upper limits are inclusive: 12750 MHz and 45000 kS/s fit.
        QTest::newRow("highest") << 12750000LL << 45000000LL << 1 << "12750 V" << 45000LL << "";
        QTest::newRow("below the band") << 10699499LL << 27500000LL << 0 << "10699 H" << 27500LL
                                        << "Frequency must lie between 10700 and 12750, not 10699";
        QTest::newRow("C band") << 3880000LL << 27500000LL << 1 << "3880 V" << 27500LL
                                << "Frequency must lie between 10700 and 12750, not 3880";
        // Codes 2 and 3 get the labels L and R and are refused here. FitOf accepts them only when
        // asked to send circular as linear, as circularIsSentAsLinearOnRequest shows.
        QTest::newRow("circular left")
            << 11594000LL << 4444000LL << 2 << "11594 L" << 4444LL
            << "circular polarisation: the meter knows horizontal and vertical";
        QTest::newRow("circular right")
            << 11594000LL << 4444000LL << 3 << "11594 R" << 4444LL
            << "circular polarisation: the meter knows horizontal and vertical";
        // A code outside 0 to 3 is labelled "?" and refused with the code and the valid range
        // named.
        QTest::newRow("unknown polarisation") << 11594000LL << 4444000LL << 7 << "11594 ?" << 4444LL
                                              << "polarization 7 is none of the list's 0 to 3";
        // 1999499 S/s rounds to 1999 kS/s, one below the lowest rate. 45000500 S/s in the next row
        // rounds half up to 45001, one above the highest.
        QTest::newRow("symbol rate too low")
            << 11729000LL << 1999499LL << 1 << "11729 V" << 1999LL
            << "SymbolRate must lie between 2000 and 45000, not 1999";
        QTest::newRow("symbol rate too high")
            << 11729000LL << 45000500LL << 1 << "11729 V" << 45001LL
            << "SymbolRate must lie between 2000 and 45000, not 45001";
        // Refusals come in a fixed order, frequency then polarisation then symbol rate. 1000 S/s
        // rounds to 1 kS/s.
        QTest::newRow("every fault at once")
            << 3880000LL << 1000LL << 2 << "3880 L" << 1LL
            << "Frequency must lie between 10700 and 12750, not 3880; circular polarisation: the "
               "meter knows horizontal and vertical; SymbolRate must lie between 2000 and 45000, "
               "not 1";
    }
    void whatFitsTheMeter() {
        QFETCH(qint64, kHz);
        QFETCH(qint64, symbolsPerSecond);
        QFETCH(int, polarization);
        QFETCH(QString, label);
        QFETCH(qint64, symbolRate);
        QFETCH(QString, refusal);
        // The entry's fourth field, 5, is its line number, which plays no part in whether it fits.
        const Fit fit = FitOf({kHz, symbolsPerSecond, polarization, 5}, kHV);
        QCOMPARE(QString::fromStdString(Label(fit)), label);
        QCOMPARE(fit.symbolRate, symbolRate);
        QCOMPARE(QString::fromStdString(fit.refusal), refusal);
        // Fits() must agree with an empty refusal text; no other flag is kept.
        QCOMPARE(fit.Fits(), refusal.isEmpty());
        // Only a fitting entry has a polarisation ID. With kHV the ID equals the code for H and V.
        if (fit.Fits())
            QCOMPARE(*fit.polarisation, std::int64_t{polarization});
    }

    // T_PolType's rows are found by name, whatever their IDs and letter case.
    void polarisationsAreT_PolTypesRowsOfThatName() {
        // "Circular" matches neither side, and letter case is ignored. Where two rows match, as 9
        // and 2 do for horizontal, the test expects 9.
        const PolarisationIds ids = FindPolarisationIds(
            {{7, u"Circular"}, {4, u"VERTICAL"}, {9, u"horizontal"}, {2, u"Horizontal"}});
        QCOMPARE(ids.horizontal, std::optional<std::int64_t>(9));
        QCOMPARE(ids.vertical, std::optional<std::int64_t>(4));
        // With only a horizontal row, a horizontal entry still fits. A vertical one is refused by
        // naming the T_PolType row that is missing, not with a range message.
        const PolarisationIds onlyH = FindPolarisationIds({{0, u"Horizontal"}});
        QCOMPARE(*FitOf({11054000, 30000000, 0, 1}, onlyH).polarisation, std::int64_t{0});
        QCOMPARE(QString::fromStdString(FitOf({11054000, 30000000, 1, 1}, onlyH).refusal),
                 QStringLiteral("T_PolType has no row named \"Vertical\""));
    }

    // Positions are whole tenths of a degree, east positive and west negative. 9999 marks text
    // that ParsePosition must refuse.
    void positionsAsPeopleTypeThem_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tenths"); // kBad: refused
        const int kBad = 9999;
        // A number without a side letter counts as east.
        QTest::newRow("bare number: east") << "42" << 420;
        QTest::newRow("whole degrees") << "42E" << 420;
        QTest::newRow("lower case") << "42e" << 420;
        // A comma is accepted as the decimal mark as well as a point.
        QTest::newRow("decimal comma") << "42,0E" << 420;
        QTest::newRow("hundredths written") << "42.00E" << 420;
        QTest::newRow("space before the side") << "42.0 E" << 420;
        QTest::newRow("spaces around") << " 19.2E " << 192;
        QTest::newRow("west") << "30W" << -300;
        QTest::newRow("a tenth west") << "0.8w" << -8;
        // Only one decimal is kept, and 42.05 rounds up to 42.1, which is 421 tenths.
        QTest::newRow("hundredths rounded") << "42.05E" << 421;
        // 180W and 180.0E are the same meridian and both come out as +1800. Anything past it, such
        // as 180.1W, is refused.
        QTest::newRow("180W is 180E") << "180W" << 1800;
        QTest::newRow("180E") << "180.0E" << 1800;
        QTest::newRow("beyond 180") << "180.1W" << kBad;
        // A sign is refused outright; west is written only with the letter.
        QTest::newRow("signed") << "-30W" << kBad;
        QTest::newRow("north") << "42.0N" << kBad;
        QTest::newRow("side alone") << "E" << kBad;
        // The number must be digits, optionally followed by one mark and at least one decimal.
        // Spaces are allowed only around the whole text and before the side letter.
        QTest::newRow("space inside the number") << "4 2E" << kBad;
        QTest::newRow("mark without decimals") << "42.E" << kBad;
        QTest::newRow("decimals without degrees") << ".5E" << kBad;
        QTest::newRow("two marks") << "4.2.0E" << kBad;
        QTest::newRow("empty") << "" << kBad;
    }
    void positionsAsPeopleTypeThem() {
        QFETCH(QString, text);
        QFETCH(int, tenths);
        const auto position = ParsePosition(text.toStdString());
        // Uses the same 9999 sentinel as kBad: the row expects a value exactly when ParsePosition
        // returns one.
        QCOMPARE(position.has_value(), tenths != 9999);
        if (position)
            QCOMPARE(*position, std::int64_t{tenths});
    }

    // Each row gives a position in tenths and the satellite FindSatellite should take, or its
    // refusal text. It also gives the names passed over at that position.
    void aPositionFindsTheSatelliteThere_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("found"); // or the refusal
        QTest::addColumn<QStringList>("others");
        // Türksat at 420 has one fitting channel and "Türksat 42.1E" at 421 has five. The exact
        // position still wins.
        QTest::newRow("exact wins over more channels a tenth off")
            << 420 << "Türksat" << QStringList{};
        // Hot Bird at 130 is exact, and Hot Bird C-band at 128 lies two tenths off, still within
        // reach. The exact one wins.
        QTest::newRow("exact wins over a nearer crowd") << 130 << "Hot Bird" << QStringList{};
        // -10 finds Thor at -8, two tenths off, which is the edge of the 0.2° reach.
        QTest::newRow("within 0.2 degrees") << -10 << "Thor" << QStringList{};
        QTest::newRow("a C-band entry filed a tenth off") << -1770 << "NSS 9" << QStringList{};
        // 1800 and Far west's -1799 are one tenth apart across the 180° meridian, though the
        // numbers differ by 3599.
        QTest::newRow("across 180 degrees") << 1800 << "Far west" << QStringList{};
        // Two entries share 192. Astra busy has three fitting channels against one, so it is taken
        // and Astra spare is named among the others.
        QTest::newRow("of several, the most channels that fit")
            << 192 << "Astra busy" << QStringList{"Astra spare"};
        // At 129 neither candidate is exact: Hot Bird at 130 and Hot Bird C-band at 128 are each a
        // tenth off. Hot Bird's two fitting channels beat one.
        QTest::newRow("of several near, the most channels that fit")
            << 129 << "Hot Bird" << QStringList{"Hot Bird C-band"};
        // Nothing lies within two tenths of 100. The message names the two nearest, nearest first:
        // 12.8E is 28 tenths away.
        QTest::newRow("nothing near: the two nearest named")
            << 100
            << "no satellite of the list lies within 0.2° of 10.0E; the nearest are 12.8E "
               "and 13.0E"
            << QStringList{};
        // From -500, Hispasat at -300 is 200 tenths off and Thor at -8 is 492 off, so 30.0W comes
        // first.
        QTest::newRow("nothing near, west")
            << -500
            << "no satellite of the list lies within 0.2° of 50.0W; the nearest are 30.0W "
               "and 0.8W"
            << QStringList{};
    }
    void aPositionFindsTheSatelliteThere() {
        QFETCH(int, position);
        QFETCH(QString, found);
        QFETCH(QStringList, others);
        // Builds a satellite whose fitting channels lie 20 MHz apart from 11000 MHz, plus one
        // C-band transponder. The number that fits is therefore exactly the given count.
        const auto sat = [](const char16_t* name, std::int64_t at, int fitting) {
            ListedSatellite s{name, at, {}, 0};
            for (int i = 0; i < fitting; ++i)
                s.transponders.push_back({11000000 + 20000 * i, 27500000, 0, 0});
            s.transponders.push_back({3880000, 27500000, 0, 0}); // C band: never fits
            return s;
        };
        const TransponderList list{
            {sat(u"Türksat", 420, 1), sat(u"Türksat 42.1E", 421, 5), sat(u"Eutelsat", 70, 1),
             sat(u"Astra spare", 192, 1), sat(u"Astra busy", 192, 3), sat(u"Hot Bird", 130, 2),
             sat(u"Hot Bird C-band", 128, 1), sat(u"Thor", -8, 2), sat(u"NSS 9", -1771, 1),
             sat(u"Far west", -1799, 1), sat(u"Hispasat", -300, 1)},
            {}};
        QString got;
        QStringList passed;
        // ErrorOf runs the lambda and returns the text of what it throws. On a refusal, got stays
        // empty and the error text stands in for it in the comparison.
        const QString error = ErrorOf([&] {
            const Found f = FindSatellite(list, position, kHV);
            // f.index and f.others are indices into list.satellites.
            got = QString::fromStdU16String(list.satellites[f.index].name);
            for (std::size_t i : f.others)
                passed << QString::fromStdU16String(list.satellites[i].name);
        });
        QCOMPARE(got.isEmpty() ? error : got, found);
        QCOMPARE(passed, others);
        // PositionText writes tenths back as degrees with one decimal and a side: -300 is 30.0W.
        QCOMPARE(PositionText(-300), std::string("30.0W"));
    }

    // Channels in a list: "10721H27500" is 10721 MHz, horizontal, 27,500 kS/s.
    void theChoiceIsWhatADishInstallerAlignsOn_data() {
        // rows is how many transponder rows ChooseForAlignment may fill. The expected labels
        // follow the order in which it returns them.
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("chosen");
        // The two 10721 H entries are one channel, and the 30000 kS/s entry stands for it. The
        // three identical 11044 V entries are also one channel.
        QTest::newRow("twins: one channel, its widest entry")
            << "10721H27500 10721H30000 11044V27500 11044V27500 11044V27500" << 8
            << QStringList{"10721 H 30000", "11044 V 27500"};
        // 50000 kS/s does not fit the meter, so the narrower twin stands for 10721 H.
        QTest::newRow("a twin too wide for the meter")
            << "10721H50000 10721H27500" << 8 << QStringList{"10721 H 27500"};
        // Lists go up in frequency: the first eight would all be low band.
        QTest::newRow("every quadrant, though the list starts low")
            << "10729V22000 10744H22000 10758V22000 10773H22000 10788V22000 10803H22000 "
               "10818V22000 10832H22000 10847V22000 10862H22000 11720H27500 11739V27500 "
               "12012V22000 12207H22000 12600V22000"
            << 8 << QStringList{"10744 H 22000", "10788 V 22000", "10847 V 22000", "11720 H 27500",
                                "11739 V 27500", "12012 V 22000", "12207 H 22000", "12600 V 22000"};
        // Only low H and high V have entries, so six rows go to the rest. The 20000 kS/s entry
        // loses to the 22000 ones, and among those the picks spread away from what is taken. 10758
        // H, 10800 H and 11681 H are left out.
        QTest::newRow("two quadrants, then the widest of the rest, spread out")
            << "10729H27500 10758H22000 10800H22000 11170H22000 11300H22000 11681H22000 "
               "11747V27500 12000V22000 12100V22000 12500V22000 12740V22000 11100H20000"
            << 8 << QStringList{"10729 H 27500", "11170 H 22000", "11300 H 22000", "11747 V 27500",
                                "12000 V 22000", "12100 V 22000", "12500 V 22000", "12740 V 22000"};
        // 10700 H wins its quadrant by its lower frequency. 11600 H then beats 10800 H by lying
        // farther from it.
        QTest::newRow("a tie goes to the farthest from those taken")
            << "10700H22000 10800H22000 11600H22000" << 2
            << QStringList{"10700 H 22000", "11600 H 22000"};
        // 10750 H at 4000 kS/s loses its quadrant to the 27500 entry. The two narrow V entries are
        // each alone in their quadrant and take the other two rows.
        QTest::newRow("narrow feeds last, a quadrant of its own among them")
            << "10750H4000 10800H27500 11000V6000 12000V3000" << 3
            << QStringList{"10800 H 27500", "11000 V 6000", "12000 V 3000"};
        // With two rows, both wider low-band H entries are taken. The 3000 kS/s entry loses even
        // though it is alone in its quadrant.
        QTest::newRow("every wider channel before a narrow quadrant")
            << "10800H27500 10900H22000 12000V3000" << 2
            << QStringList{"10800 H 27500", "10900 H 22000"};
        // When the rows allow it, every fitting channel is taken, returned by ascending frequency
        // rather than list order.
        QTest::newRow("fewer channels than rows: all, in frequency order")
            << "12500V2000 11000H45000" << 8 << QStringList{"11000 H 45000", "12500 V 2000"};
        // 3880 MHz is out of band, L is circular and 1000 kS/s is too low. The result is an empty
        // choice, not an error.
        QTest::newRow("nothing fits") << "3880H27500 11594L4444 12000V1000" << 8 << QStringList{};
    }
    void theChoiceIsWhatADishInstallerAlignsOn() {
        QFETCH(QString, list);
        QFETCH(int, rows);
        QFETCH(QStringList, chosen);
        const std::vector<Fit> fits = FitsOfText(list);
        QStringList got;
        // The symbol rate is added to the label so that it shows which twin stood for a channel.
        for (std::size_t i : ChooseForAlignment(fits, static_cast<std::size_t>(rows)).chosen)
            got << QString::fromStdString(Label(fits[i])) + " " +
                       QString::number(fits[i].symbolRate);
        QCOMPARE(got, chosen);
    }

    void whatIsPassedOverIsNamedWithTheReason() {
        const std::vector<Fit> fits =
            FitsOfText("10721H27500 10721H30000 3880H27500 11044V22000 10721H30000");
        // One row only: index 1, the first of the two widest 10721 H entries, stands for the
        // channel. Index 4, as wide, is passed over as a repeat of it.
        const Choice choice = ChooseForAlignment(fits, 1);
        QCOMPARE(choice.chosen, std::vector<std::size_t>{1});
        QStringList passed;
        // passedOver holds the repeats and the unfit entries, each with its index and reason.
        for (const PassedOver& p : choice.passedOver)
            passed << QString::number(p.index) + ": " + QString::fromStdString(p.reason);
        QCOMPARE(passed,
                 (QStringList{"0: listed again at line 2 with 30000 kS/s, which stands for the "
                              "channel",
                              "2: Frequency must lie between 10700 and 12750, not 3880",
                              "4: listed again at line 2 with 30000 kS/s, which stands for the "
                              "channel"}));
        // 11044 V fits but lost the only row, so it is listed in unchosen, not in passedOver.
        QCOMPARE(choice.unchosen, std::vector<std::size_t>{3});
        // Counts channels, not entries: the five entries hold two channels that fit, 10721 H and
        // 11044 V.
        QCOMPARE(ChannelsThatFit(fits), std::size_t{2});
        // Picked by hand, a channel listed twice is its widest entry, with or without the letter.
        const ListedSatellite twins{u"Twins", 70, {}, 1};
        // Without a symbol rate, a pick takes the entry that stands for the channel, index 1,
        // whether or not the letter is given.
        for (const char* pick : {"10721", "10721H"})
            QCOMPARE(PickByFrequencies(twins, fits, {pick}), std::vector<std::size_t>{1});
        // The letter is matched without regard to case, so "10721h" repeats "10721" and is refused
        // as picked twice.
        QCOMPARE(ErrorOf([&] {
                     PickByFrequencies(twins, fits, {"10721", "10721h"});
                 }),
                 QStringLiteral("10721 H is picked twice"));
        // With its symbol rate, that entry; one the list lacks is refused, naming those it has.
        QCOMPARE(PickByFrequencies(twins, fits, {"10721H27500"}), std::vector<std::size_t>{0});
        // The refusal lists every entry at that frequency and polarisation with its line,
        // including the second 30000 kS/s one.
        QCOMPARE(ErrorOf([&] { PickByFrequencies(twins, fits, {"10721H29000"}); }),
                 QStringLiteral("\"Twins\" has no 10721 H at 29000 kS/s; it lists 27500 kS/s "
                                "(line 1), 30000 kS/s (line 2) and 30000 kS/s (line 5)"));
    }

    // A circular LNB is switched by the same 13/18 V as a linear one.
    void circularIsSentAsLinearOnRequest() {
        // The third argument, true, asks for circular to be sent as linear. Left then takes the
        // horizontal ID 0 while its label keeps L.
        const Fit left = FitOf({11594000, 4444000, 2, 1}, kHV, true);
        QVERIFY(left.Fits());
        QCOMPARE(*left.polarisation, std::int64_t{0});
        QCOMPARE(Label(left), std::string("11594 L"));
        // Right takes the vertical ID 1 with the flag and is refused without it.
        QCOMPARE(*FitOf({12245000, 27500000, 3, 2}, kHV, true).polarisation, std::int64_t{1});
        QVERIFY(!FitOf({12245000, 27500000, 3, 2}, kHV).Fits());
        // Right takes the high band's vertical quadrant; as a mere channel, 12400 H, farther
        // from 12300 H, would win the tie.
        const std::vector<Fit> fits{FitOf({12245000, 27500000, 3, 1}, kHV, true),
                                    FitOf({12300000, 30000000, 0, 2}, kHV, true),
                                    FitOf({12400000, 27500000, 0, 3}, kHV, true)};
        // Both indices come back in frequency order, 12245 before 12300.
        QCOMPARE(ChooseForAlignment(fits, 2).chosen, (std::vector<std::size_t>{0, 1}));
    }

    // A pick is MHz digits, then optionally one of H, V, L or R in either case, then optionally
    // kS/s digits after the letter. An empty expected string means ParsePick returns nothing.
    void picksAsPeopleWriteThem_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pick"); // "MHz letter kS/s", or empty: refused
        QTest::newRow("frequency") << "11727"
                                   << "11727 - -";
        QTest::newRow("with its polarisation") << "11727H"
                                               << "11727 H -";
        // The letter is returned in upper case whatever was typed.
        QTest::newRow("lower case, with its symbol rate") << "11727v27500"
                                                          << "11727 V 27500";
        QTest::newRow("circular") << "12245R"
                                  << "12245 R -";
        QTest::newRow("another letter") << "11727X"
                                        << "";
        // The symbol rate must be whole kS/s digits; 27.5 is refused rather than read as MS/s.
        QTest::newRow("symbol rate in MS/s") << "11727H27.5"
                                             << "";
        // A symbol rate is accepted only after a letter; a space does not separate it.
        QTest::newRow("symbol rate without a letter") << "11727 27500"
                                                      << "";
        QTest::newRow("letter alone") << "H27500"
                                      << "";
        QTest::newRow("MHz with a decimal") << "11.727"
                                            << "";
        // Ten digits without a letter are refused, not read as MHz.
        QTest::newRow("too many digits") << "1172727500"
                                         << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void picksAsPeopleWriteThem() {
        QFETCH(QString, text);
        QFETCH(QString, pick);
        const auto parsed = ParsePick(text.toStdString());
        QString got;
        // A missing letter is 0 and a missing symbol rate an empty optional; both print as "-".
        if (parsed)
            got = QStringLiteral("%1 %2 %3")
                      .arg(parsed->frequency)
                      .arg(parsed->letter ? QString(QChar(parsed->letter)) : QStringLiteral("-"))
                      .arg(parsed->symbolRate ? QString::number(*parsed->symbolRate)
                                              : QStringLiteral("-"));
        QCOMPARE(got, pick);
    }

    void frequenciesPickTransponders_data() {
        QTest::addColumn<QStringList>("frequencies"); // none: the fill's own choice
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QString>("error");
        // The satellite's name as the messages quote it, quotes included.
        const QString turksat = "\"Türksat 3A/4A (42.0E)\"";
        // 11054 H beats 11096 H (as wide) by its frequency, 11794 V beats 11916 V (as wide) by
        // lying farther from 11054 and 12605; 10962 H and 12522 V are the narrowest.
        QTest::newRow("none: each quadrant's widest, then the widest of the rest")
            << QStringList{} << QStringList{"11054 H", "11054 V", "11096 H", "11794 V",
                                            "11916 V", "12015 H", "12130 V", "12605 H"}
            << "";
        // Picks keep the order given. 10962 H, one of the narrowest, is allowed when picked by
        // hand.
        QTest::newRow("in the order given") << QStringList{"12605", "11054h", "10962"}
                                            << QStringList{"12605 H", "11054 H", "10962 H"} << "";
        // A bare frequency that matches both polarisations is refused, naming both entries with
        // their lines and the two ways to write it.
        QTest::newRow("both polarisations at one frequency")
            << QStringList{"11054"} << QStringList{}
            << "11054 matches 2 transponders of " + turksat +
                   ": 11054 H (line 6) and 11054 V (line 7); write 11054H or 11054V";
        // 11055 is one MHz off a listed entry; picks match the exact MHz and are not moved to the
        // nearest entry.
        QTest::newRow("no such frequency") << QStringList{"11055"} << QStringList{}
                                           << turksat + " has no transponder at 11055 MHz";
        QTest::newRow("not in that polarisation")
            << QStringList{"10962V"} << QStringList{} << turksat + " has no transponder at 10962 V";
        // 11729 V is listed at 1500 kS/s. Picking it by hand is refused with the meter's reason
        // rather than skipped.
        QTest::newRow("one that does not fit")
            << QStringList{"11729"} << QStringList{}
            << "11729 V (line 11) does not fit the meter: SymbolRate must lie between 2000 and "
               "45000, not 1500";
        // 11054H and 11054h are the same pick, so the third argument repeats the first.
        QTest::newRow("picked twice") << QStringList{"11054H", "12130", "11054h"} << QStringList{}
                                      << "11054 H is picked twice";
        QTest::newRow("not a frequency")
            << QStringList{"11.054"} << QStringList{}
            << "\"11.054\" is not a channel such as 11054, 11054H or 11054H30000 (MHz, H, V, L or "
               "R, and kS/s)";
        // Nine picks exceed the eight transponder rows and are refused as a whole.
        QTest::newRow("more than the rows")
            << QStringList{"10962", "11054H", "11054V", "11096", "11794",
                           "11916", "12015",  "12130",  "12522"}
            << QStringList{} << "at most 8 frequencies: a satellite has 8 transponder rows, not 9";
    }
    void frequenciesPickTransponders() {
        QFETCH(QStringList, frequencies);
        QFETCH(QStringList, picked);
        QFETCH(QString, error);
        const ListedSatellite& turksat = List().satellites[kTurksat];
        const std::vector<Fit> fits = FitsOf(turksat, kHV);
        std::vector<std::string> args;
        for (const QString& f : frequencies)
            args.push_back(f.toStdString());
        std::vector<std::size_t> chosen;
        const QString got = ErrorOf([&] {
            // With no frequencies the fill's own choice is used, as the command does when no pick
            // is given.
            chosen = args.empty() ? ChooseForAlignment(fits).chosen
                                  : PickByFrequencies(turksat, fits, args);
        });
        // ErrorOf gives "(no error)" when nothing was thrown, so an empty expected error stands
        // for that text.
        QCOMPARE(got, error.isEmpty() ? QStringLiteral("(no error)") : error);
        // chosen stays empty when a pick is refused, which is why those rows expect no labels.
        QCOMPARE(Labels(fits, chosen), picked);
    }

    // ShortenedName keeps whole words within kSatNameSize, which these rows show to be 16.
    // "Eutelsat 16A 16E" is exactly 16 and kept, while a 20-letter word is cut to 16.
    void longNamesAreShortenedAtAWord_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortened");
        QTest::newRow("fits") << "Hot Bird 13E"
                              << "Hot Bird 13E";
        QTest::newRow("just fits") << "Eutelsat 16A 16E"
                                   << "Eutelsat 16A 16E";
        // "Türksat 3A/4A" is 13 characters. The bracketed position would take it past 16 and is
        // dropped.
        QTest::newRow("position dropped") << "Türksat 3A/4A (42.0E)"
                                          << "Türksat 3A/4A";
        // Slashes count as breaks. "Astra 1KR/1L/1M/1N" is 18, so it is cut at the last slash that
        // leaves 15.
        QTest::newRow("at a slash") << "Astra 1KR/1L/1M/1N (19.2E)"
                                    << "Astra 1KR/1L/1M";
        // Cut at the slash, keeping "Hispasat 30W-5", 14 characters.
        QTest::newRow("hyphen and slash") << "Hispasat 30W-5/30W-6 (30.0W)"
                                          << "Hispasat 30W-5";
        QTest::newRow("spaces around") << "  Badr 26E  "
                                       << "Badr 26E";
        // No break lies within 16 characters, so the word is cut at 16.
        QTest::newRow("one long word") << "ABCDEFGHIJKLMNOPQRST"
                                       << "ABCDEFGHIJKLMNOP";
        // Fifteen A's are followed by a character that takes two UTF-16 units. Keeping 16 units
        // would split the pair, so both halves and the B after them go.
        QTest::newRow("a pair of surrogates at the limit")
            << QString(15, 'A') + QString::fromUtf8("\xF0\x9F\x9B\xB0") + "B" << QString(15, 'A');
    }
    void longNamesAreShortenedAtAWord() {
        QFETCH(QString, name);
        QFETCH(QString, shortened);
        QCOMPARE(QString::fromStdU16String(ShortenedName(name.toStdU16String(), kSatNameSize)),
                 shortened);
    }

    // SatelliteName keeps the first satellite of a slash list and drops band words and the listed
    // position. It then appends the position, shortening the name part so the whole fits
    // kSatNameSize.
    void aSatelliteIsNamedAsItIsKnownWithItsPosition_data() {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::newRow("position first, band word, several satellites")
            << "42.0E Ku-band Türksat 3A/4A/5B/6A" << 420 << "Türksat 3A 42.0E";
        QTest::newRow("one satellite") << "19.2E Ku-band Astra 1N" << 192 << "Astra 1N 19.2E";
        QTest::newRow("position in brackets last")
            << "Türksat 3A/4A (42.0E)" << 420 << "Türksat 3A 42.0E";
        // The name ends in 177.0W although the position passed is -1771, one tenth off it.
        QTest::newRow("C-band entry filed a tenth off")
            << "177.0W C-band NSS 9" << -1771 << "NSS 9 177.0W";
        QTest::newRow("Ka-band") << "Ka-band Eutelsat 7A/7B (7.0E)" << 70 << "Eutelsat 7A 7.0E";
        // "Hispasat 30W-5 30.0W" would be 20 characters, so the name part is cut to a word and 14
        // remain.
        QTest::newRow("shortened at a word")
            << "Hispasat 30W-5/30W-6 (30.0W)" << -300 << "Hispasat 30.0W";
        // A tab, line feed or carriage return separates words like a space and is not kept.
        QTest::newRow("a tab and a line break") << "Thor\t5/6/7\n(0.8W)\r" << -8 << "Thor 5 0.8W";
        // With no name left, only the position remains, with no leading space.
        QTest::newRow("no name but the position") << "13.0E Ku-band" << 130 << "13.0E";
        // The position and its space take 7 of the 16 characters, which leaves 9 letters of the
        // word.
        QTest::newRow("one long word") << "ABCDEFGHIJKLMNOPQRST" << 1800 << "ABCDEFGHI 180.0E";
    }
    void aSatelliteIsNamedAsItIsKnownWithItsPosition() {
        QFETCH(QString, listed);
        QFETCH(int, position);
        QFETCH(QString, name);
        QCOMPARE(QString::fromStdU16String(
                     SatelliteName(listed.toStdU16String(), position, kSatNameSize)),
                 name);
    }

    // PositionInName reads a degree figure followed by E or W from a slot's name, in tenths. Names
    // with numbers but no side give nothing, marked by 9999.
    void theSlotsSatelliteIsKnownByThePositionItsNameCarries_data() {
        QTest::addColumn<QString>("slotName");
        QTest::addColumn<int>("tenths"); // kNone: no position
        const int kNone = 9999;
        // 42E without decimals is 420 tenths.
        QTest::newRow("the default list's") << "Türksat 42E" << 420;
        QTest::newRow("a fill's") << "Türksat 3A 42.0E" << 420;
        QTest::newRow("west") << "Thor 0.8W" << -8;
        QTest::newRow("in brackets") << "NSS (177.0W)" << -1770;
        // With two positions in the name, the last one written is the one returned.
        QTest::newRow("the last one written") << "Astra 28.2E 19.2E" << 192;
        QTest::newRow("numbers without a side") << "Intelsat 907" << kNone;
        QTest::newRow("a satellite's letter") << "Astra 1N" << kNone;
        QTest::newRow("empty") << "" << kNone;
    }
    void theSlotsSatelliteIsKnownByThePositionItsNameCarries() {
        QFETCH(QString, slotName);
        QFETCH(int, tenths);
        const auto position = PositionInName(slotName.toStdU16String());
        QCOMPARE(position.value_or(9999), std::int64_t{tenths});
        // WithoutControlCharacters drops tab, line feed, DEL and U+0085 but keeps the ordinary
        // space.
        QCOMPARE(WithoutControlCharacters(u"A\tB\nC\x7f\x85 D"), std::u16string(u"ABC D"));
    }

    // --- Applying ---

    void aFillIsOneTransactionOfNameAndRows() {
        MemoryChannels m;
        // ReadTarget reads satellite ID 1's name and transponder rows, with the polarisation IDs
        // the file's T_PolType holds.
        const FillTarget target = ReadTarget(*m.db, 1);
        const FillRequest request = ChosenFrom(List().satellites[kTurksat], target.polarisations);
        // PlanFill compares the request with the target and returns only what differs. That is why
        // running the same fill again plans nothing.
        const auto changes = PlanFill(target, request);
        QCOMPARE(changes.size(), std::size_t{7}); // the name and rows 1-4, 6 and 8
        // UpdateRows writes every planned change together; exactly one journal file proves it was
        // one transaction.
        m.db->UpdateRows(changes);
        QCOMPARE(m.Transactions(), 1);

        const auto sats = m.Rows("T_SatList");
        QCOMPARE(sats[0].values[1], jet::Value(std::u16string(u"Türksat 3A 42.0E")));
        const auto tps = m.Rows("T_TPList");
        // "Türksat 42E" refreshed: its channels chosen again keep their names, in frequency
        // order; a channel of another polarisation is another channel.
        QCOMPARE(tps[0].values, TP(1, 1, u"Kanal D", 11054, 0, 30000));
        QCOMPARE(tps[1].values, TP(1, 2, u"11054 V", 11054, 1, 30000));
        QCOMPARE(tps[2].values, TP(1, 3, u"TRT 1 HD", 11096, 0, 30000));
        QCOMPARE(tps[3].values, TP(1, 4, u"Digiturk", 11794, 1, 30000));
        QCOMPARE(tps[4].values, TP(1, 5, u"ATV", 11916, 1, 30000));
        QCOMPARE(tps[5].values, TP(1, 6, u"Show TV", 12015, 0, 27500));
        QCOMPARE(tps[6].values, TP(1, 7, u"Star TV", 12130, 1, 27500));
        QCOMPARE(tps[7].values, TP(1, 8, u"12605 H", 12605, 0, 34285));
        // Row index 8 is the first of satellite 2, which a fill of satellite 1 leaves untouched.
        QCOMPARE(tps[8].values[2], jet::Value(std::u16string(u"Türksat 4B"))); // the next satellite

        // The same fill again changes nothing and writes nothing.
        QVERIFY(PlanFill(ReadTarget(*m.db, 1), request).empty());
    }

    // A short fill into another satellite's slot: the rows it does not write keep nothing of
    // that satellite, and the meter's view says each once, not as one channel said again.
    void rowsNotWrittenAreEmptiedWhereAnotherSatelliteWas() {
        MemoryChannels m;
        const auto before = m.Rows("T_TPList");
        const FillTarget target = ReadTarget(*m.db, 2); // "Türksat 50E"
        const std::vector<Fit> fits = FitsOf(List().satellites[kTurksat], target.polarisations);
        // 11054 V is row 2's frequency and polarisation in the default list ("TRT Spor").
        FillRequest request{u"Türksat", {fits[2], fits[0]}, false, 420, false};
        // Two transponders take rows 1 and 2. The position 420 is not the slot's 50E, so rows 3 to
        // 8 are emptied.
        QCOMPARE(EmptiedRows(target, request), (std::vector<std::int64_t>{3, 4, 5, 6, 7, 8}));
        m.db->UpdateRows(PlanFill(target, request));
        auto after = m.Rows("T_TPList");
        // fits[2], 11054 V, goes into row 1 because the request's order is kept.
        QCOMPARE(after[8].values, TP(2, 1, u"11054 V", 11054, 1, 30000));
        QCOMPARE(after[9].values, TP(2, 2, u"10962 H", 10962, 0, 16666));
        // An emptied row keeps its SatID and ID but gets an empty name and null frequency,
        // polarisation and symbol rate. Satellite 2's row ID n lies at index n + 7.
        for (std::int64_t id = 3; id <= 8; ++id)
            QCOMPARE(after[static_cast<std::size_t>(id) + 7].values,
                     (std::vector<jet::Value>{std::int64_t{2}, id, std::u16string(), jet::Value(),
                                              jet::Value(), jet::Value()}));
        // Index 16 is the first row of the next satellite, which must be unchanged.
        QCOMPARE(after[16].values, before[16].values); // the next satellite's
        int empty = 0, same = 0;
        // MeterFindings over the re-read list must see six empty transponders and no repeated
        // channel, so emptied rows are not taken as copies of one another.
        for (const MeterFinding& f : MeterFindings(channels::ChannelList::Read(*m.db))) {
            empty += f.difference == Difference::EmptyTransponder;
            same += f.difference == Difference::SameChannel;
        }
        QCOMPARE(empty, 6);
        QCOMPARE(same, 0);
        // Filled again, the empty rows stay empty: nothing more is written.
        QVERIFY(PlanFill(ReadTarget(*m.db, 2), request).empty());

        // On the same satellite the rows not written stay as they are.
        const MemoryChannels fresh;
        // At 500, the slot's own position, nothing is emptied. Only the name and the two written
        // rows change, three changes in all.
        request.position = 500;
        QVERIFY(EmptiedRows(ReadTarget(*fresh.db, 2), request).empty());
        QCOMPARE(PlanFill(ReadTarget(*fresh.db, 2), request).size(), std::size_t{3});
    }

    // Channels chosen by hand on the same satellite: one it has already is refreshed in its
    // row, the others take the first rows that hold no chosen channel.
    void channelsChosenByHandKeepTheirRowsOnTheSameSatellite_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QStringList>("rows");
        // "Türksat 42E": row 1 is 11096 H "TRT 1 HD", row 3 11054 H "Kanal D"; 12605 H is new.
        QTest::newRow("same satellite, by hand")
            << 420 << true
            << QStringList{"1: 11096 H TRT 1 HD", "2: 12605 H 12605 H", "3: 11054 H Kanal D"};
        // Not in place, the picks fill rows 1 to 3 in the order given, and the names still follow
        // their channels.
        QTest::newRow("same satellite, the fill's own order")
            << 420 << false
            << QStringList{"1: 12605 H 12605 H", "2: 11054 H Kanal D", "3: 11096 H TRT 1 HD"};
        // At another position no name is kept, so each row is named by its label.
        QTest::newRow("another satellite, by hand")
            << 130 << true
            << QStringList{"1: 12605 H 12605 H", "2: 11054 H 11054 H", "3: 11096 H 11096 H"};
    }
    void channelsChosenByHandKeepTheirRowsOnTheSameSatellite() {
        QFETCH(int, position);
        QFETCH(bool, inPlace);
        QFETCH(QStringList, rows);
        const MemoryChannels m;
        const FillTarget target = ReadTarget(*m.db, 1);
        const std::vector<Fit> fits = FitsOf(List().satellites[kTurksat], target.polarisations);
        // By the labels these rows expect, fits[12], fits[1] and fits[3] are 12605 H, 11054 H and
        // 11096 H.
        const FillRequest request{
            u"Türksat", {fits[12], fits[1], fits[3]}, true, position, inPlace};
        QStringList got;
        // FilledRows shows the plan row by row, with each row's ID and name, without writing
        // anything.
        for (const FilledRow& row : FilledRows(target, request))
            got << QStringLiteral("%1: %2 %3")
                       .arg(row.id)
                       .arg(QString::fromStdString(Label(row.values)),
                            QString::fromStdU16String(row.name));
        QCOMPARE(got, rows);
    }

    void namesStayWithTheirChannelOnTheSameSatellite() {
        FillRequest request{u"Türksat", {}, false, std::nullopt, false};
        {
            const MemoryChannels m;
            const FillTarget target = ReadTarget(*m.db, 2);
            const std::vector<Fit> fits = FitsOf(List().satellites[kTurksat], target.polarisations);
            request.transponders = {fits[2], fits[0]};
        }
        // A name stays with its channel on its own satellite only: "Türksat 50E"'s 11054 V is
        // "TRT Spor", another satellite's 11054 V another programme.
        request.keepMatchingNames = true;
        const MemoryChannels untouched;
        const FillTarget fifty = ReadTarget(*untouched.db, 2);
        // 498 is two tenths from the slot's 500 and still counts as the same satellite. 420 and a
        // missing position do not, so the label is used as the name.
        for (const auto& [position, name] :
             {std::pair{std::optional<std::int64_t>(500), u"TRT Spor"},
              {std::optional<std::int64_t>(498), u"TRT Spor"},
              {std::optional<std::int64_t>(420), u"11054 V"},
              {std::optional<std::int64_t>(), u"11054 V"}}) {
            request.position = position;
            QCOMPARE(FilledRows(fifty, request)[0].name, std::u16string(name));
        }
        request.position = 500;
        // With keepMatchingNames off, even the slot's own position gets the label as the name.
        request.keepMatchingNames = false;
        QCOMPARE(FilledRows(fifty, request)[0].name, std::u16string(u"11054 V"));
    }

    void whatCannotBeWrittenRefusesTheWholeFill() {
        MemoryChannels m;
        const FillTarget target = ReadTarget(*m.db, 1);
        FillRequest request = ChosenFrom(List().satellites[kTurksat], target.polarisations);

        FillTarget lacking = target;
        // Erasing the third row read leaves the target without ID 3, which the plan must write to.
        lacking.transponders.erase(lacking.transponders.begin() + 2);
        QCOMPARE(ErrorOf([&] { PlanFill(lacking, request); }),
                 QStringLiteral("there is no T_TPList row SatID 1, ID 3; rows are never added"));
        QCOMPARE(ErrorOf([&] { ReadTarget(*m.db, 33); }),
                 QStringLiteral("T_SatList has no row with ID 33"));

        FillRequest tooLong = request;
        // Nineteen characters are refused, not shortened: a name in the request is written as
        // given or not at all.
        tooLong.satelliteName = u"A name of seventeen";
        QCOMPARE(ErrorOf([&] { PlanFill(target, tooLong); }),
                 QStringLiteral("T_SatList row ID 1: Descr holds at most 16 characters, not 19"));
        FillRequest unfit = request;
        // One unfit transponder among fitting ones refuses the whole plan.
        unfit.transponders[3] = FitOf({3880000, 27500000, 2, 9}, target.polarisations);
        QVERIFY(ErrorOf([&] { PlanFill(target, unfit); }).startsWith("3880 L does not fit"));
        FillRequest nine = request;
        // A ninth transponder exceeds the eight rows a satellite has.
        nine.transponders.push_back(request.transponders[0]);
        QCOMPARE(ErrorOf([&] { PlanFill(target, nine); }),
                 QStringLiteral("a satellite has 8 transponder rows, not 9"));
    }

    void aReadOnlyFolderLeavesTheFileAsItWas() {
        MemoryChannels m;
        // With the folder unwritable, UpdateRows must fail with the read-only message. The
        // snapshot covers every file, so no partial write or journal may be left behind.
        m.fs.folderWritable = false;
        const auto files = m.fs.Snapshot();
        const FillTarget target = ReadTarget(*m.db, 1);
        const auto changes =
            PlanFill(target, ChosenFrom(List().satellites[kTurksat], target.polarisations));
        QCOMPARE(ErrorOf([&] { m.db->UpdateRows(changes); }), QString(jet::msg::kReadOnly));
        QVERIFY(m.fs.Snapshot() == files);
    }

    // --- The command ---

    void theCommandFillsAndSaysWhat() {
        QTemporaryDir dir;
        const QString db = dir.filePath("VorlekII.mdb");
        jet::CreateDatabase(db.toStdString(), store::ChannelTables(true));
        const auto bytesOf = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = bytesOf(db);
        std::ostringstream out, err;
        // Satellite 3, position 30.0W and one pick, 11811V.
        const std::vector<std::string> argv{"vorlek-db",         "fill",  db.toStdString(), "3",
                                            kList.toStdString(), "30.0W", "11811V"};
        // --dry-run says the same and writes nothing.
        std::ostringstream dry;
        std::vector<std::string> dryArgv = argv;
        // The option goes in after FILE here, and the command accepts it there.
        dryArgv.insert(dryArgv.begin() + 3, "--dry-run");
        QCOMPARE(db::RunTool(dryArgv, dry, err, db::kFillCommands), 0);
        // Unchanged bytes show that the dry run wrote nothing, not even a backup.
        QCOMPARE(bytesOf(db), before);
        QVERIFY2(QString::fromStdString(dry.str()).endsWith(
                     "transponder 8: left empty, it held another satellite's channel\n"
                     "9 rows would change; nothing was written (--dry-run)\n"),
                 dry.str().c_str());
        QCOMPARE(db::RunTool(argv, out, err, db::kFillCommands), 0);
        QCOMPARE(bytesOf(db + ".bak"), before); // the way back: the file as the fill found it
        // 30.0W is not the slot's satellite, so the seven rows not picked are emptied. The name,
        // one written row and seven emptied ones make 9 changes.
        QCOMPARE(QString::fromStdString(out.str()),
                 QStringLiteral("satellite 3: \"Hispasat 30.0W\", from \"Hispasat 30W-5/30W-6 "
                                "(30.0W)\" (line 29)\n"
                                "transponder 1: 11811 V, 27500 kS/s, \"11811 V\"\n"
                                "transponder 2: left empty, it held another satellite's channel\n"
                                "transponder 3: left empty, it held another satellite's channel\n"
                                "transponder 4: left empty, it held another satellite's channel\n"
                                "transponder 5: left empty, it held another satellite's channel\n"
                                "transponder 6: left empty, it held another satellite's channel\n"
                                "transponder 7: left empty, it held another satellite's channel\n"
                                "transponder 8: left empty, it held another satellite's channel\n"
                                "9 rows changed\n"));
        // Nothing is written to err when the fill succeeds.
        QCOMPARE(err.str(), std::string());

        // The tool as built carries the command; a bare position, the fill's own choice, and
        // why listed ones were passed over.
        const ProgramRun run =
            RunProgram(VORLEK_BINARY_DIR "/bin/vorlek-db", {"fill", db, "3", kList, "42"});
        QCOMPARE(run.status, 0);
        // A bare 42 is read as east and named 42.0E.
        QVERIFY2(run.out.startsWith("satellite 3: \"Türksat 3A 42.0E\", from \"Türksat 3A/4A "
                                    "(42.0E)\" (line 4)\n"
                                    "transponder 1: 11054 H, 30000 kS/s, \"11054 H\"\n"),
                 run.out);
        QVERIFY2(run.out.contains("transponder 8: 12605 H, 34285 kS/s, \"12605 H\"\n"
                                  "passed over 3880 L (line 9): Frequency must lie between"),
                 run.out);
        // The report ends with the unfit entries, then a count of channels that fit but lost their
        // row, then the total.
        QVERIFY2(run.out.endsWith("passed over 11729 V (line 11): SymbolRate must lie between "
                                  "2000 and 45000, not 1500\n"
                                  "passed over 2 more channels that fit (10962 H, 12522 V): the "
                                  "rows went to the widest of each band and polarisation, then "
                                  "to wider channels or ones farther apart\n"
                                  "9 rows changed\n"),
                 run.out);

        // A circular channel, with --circular anywhere after the command's name.
        std::ostringstream circular;
        // --circular comes before FILE here. 11594 L is accepted, and the report explains which
        // voltage each side is sent as.
        QCOMPARE(db::RunTool({"vorlek-db", "fill", "--circular", db.toStdString(), "5",
                              kList.toStdString(), "42E", "11594L"},
                             circular, err, db::kFillCommands),
                 0);
        QVERIFY2(QString::fromStdString(circular.str())
                     .contains("transponder 1: 11594 L, 4444 kS/s, \"11594 L\"\n"
                               "circular: left is sent as horizontal (18 V), right as vertical "
                               "(13 V), as receivers switch a circular LNB\n"),
                 circular.str().c_str());

        // Two satellites at one position: the one with more channels that fit, the other named.
        std::ostringstream twice;
        // "19,2e" uses a decimal comma and a lower-case side. Two list entries lie at 19.2E, and
        // the one passed over is named with its fitting count.
        QCOMPARE(
            db::RunTool({"vorlek-db", "fill", db.toStdString(), "4", kList.toStdString(), "19,2e"},
                        twice, err, db::kFillCommands),
            0);
        QVERIFY2(QString::fromStdString(twice.str())
                     .contains("passed over satellite \"Astra 19.2E (spare)\" (line 26) at "
                               "19.2E: 1 channel fits the meter\n"),
                 twice.str().c_str());
    }

    // Every satellite whose name carries a position, refreshed at once: its name and the
    // channels the list still has kept in their rows, those it lacks named, one transaction.
    void theCommandRefreshesEverySatelliteAtOnce() {
        QTemporaryDir dir;
        const std::string db = dir.filePath("VorlekII.mdb").toStdString();
        jet::CreateDatabase(db, store::ChannelTables(true));
        const auto bytesOf = [&] {
            QFile f(QString::fromStdString(db));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = bytesOf();
        // Runs the tool in-process with the given options after the list path and joins stdout and
        // stderr, so one string carries the whole report.
        const auto run = [&](std::vector<std::string> options) {
            std::vector<std::string> argv{"vorlek-db", "fill", db, kList.toStdString()};
            argv.insert(argv.end(), options.begin(), options.end());
            std::ostringstream out, err;
            const int status = db::RunTool(argv, out, err, db::kFillCommands);
            return std::pair{status, QString::fromStdString(out.str() + err.str())};
        };

        const auto [dryStatus, dry] = run({"--all", "--dry-run"});
        QCOMPARE(dryStatus, 0);
        QCOMPARE(bytesOf(), before);
        // A slot whose position has no list entry within 0.2° is reported and left as it is
        // without failing the run, which still returns 0.
        QVERIFY2(dry.startsWith("satellite 1 \"Türksat 42E\": from \"Türksat 3A/4A (42.0E)\" "
                                "(line 4)\n"
                                "  transponder 8: 12605 V \"TRT Radyo\" is gone from the list\n"
                                "  transponder 1: 11096 H \"TRT 1 HD\" kept\n"
                                "  transponder 2: 11794 V \"Digiturk\" kept\n"
                                "  transponder 3: 11054 H \"Kanal D\" kept\n"
                                "  transponder 4: 12015 H \"Show TV\" kept\n"
                                "  transponder 5: 11916 V \"ATV\" kept\n"
                                "  transponder 6: 10962 H \"TRT Haber\" kept\n"
                                "  transponder 7: 12130 V \"Star TV\" kept\n"
                                "  transponder 8: 11054 V, 30000 kS/s, \"11054 V\"\n"
                                "satellite 2 \"Türksat 50E\": no satellite of the list lies "
                                "within 0.2° of 50.0E; the nearest are 42.0E and 19.2E; left as "
                                "it is\n"),
                 qPrintable(dry));
        QVERIFY(dry.contains("satellite 4 \"Astra 19.2E\": from \"Astra 1KR/1L/1M/1N (19.2E)\""));
        // The list has fewer channels there than are gone: those left over keep their rows.
        QVERIFY2(dry.contains("  transponder 1: 11836 H \"Das Erste\" is gone from the list; left "
                              "as it is\n"),
                 qPrintable(dry));
        QVERIFY(dry.contains("satellite 32 \"Hispasat 30W\": from \"Hispasat 30W-5/30W-6"));
        QVERIFY(dry.endsWith(" would change; nothing was written (--dry-run)\n"));

        const auto [status, done] = run({"--all"});
        QCOMPARE(status, 0);
        // Dropping the last two sections, the summary line and the empty text after its newline,
        // shows the real run reports the same lines as the dry run.
        QCOMPARE(done.section('\n', 0, -3), dry.section('\n', 0, -3)); // the same lines
        QVERIFY(bytesOf() != before);
        // Refreshed again from the same list, nothing changes.
        QVERIFY(run({"--all"}).second.endsWith("\n0 rows changed\n"));
    }

    void theCommandRefusesAndWritesNothing_data() {
        QTest::addColumn<QStringList>("args"); // after FILE
        QTest::addColumn<QString>("error");
        const QString list = kList;
        // Fewer arguments than FILE SATID LIST POSITION print the usage.
        QTest::newRow("too few") << QStringList{"1", list}
                                 << "usage: vorlek-db fill [--dry-run] [--circular] FILE SATID "
                                    "LIST.xml POSITION [PICK...]";
        // SATID must be a number from 1 to 32.
        QTest::newRow("not a satellite")
            << QStringList{"x", list, "42E"}
            << "vorlek-db: SATID 'x' is not a satellite's ID (1 to 32)";
        QTest::newRow("no such row")
            << QStringList{"40", list, "42E"} << "vorlek-db: T_SatList has no row with ID 40";
        QTest::newRow("bad position") << QStringList{"1", list, "42N"}
                                      << "vorlek-db: POSITION '42N' is not an orbital position "
                                         "such as 42.0E or 30W";
        // The read error carries the system's own message for the missing file.
        QTest::newRow("no list") << QStringList{"1", "/nonexistent/sat.xml", "42E"}
                                 << "vorlek-db: cannot read /nonexistent/sat.xml: open "
                                    "'/nonexistent/sat.xml': No such file or directory";
        QTest::newRow("nothing near") << QStringList{"1", list, "10E"}
                                      << "vorlek-db: no satellite of the list lies within 0.2° of "
                                         "10.0E; the nearest are 7.0E and 19.2E\n";
        QTest::newRow("circular without --circular")
            << QStringList{"1", list, "42E", "11594L"}
            << "vorlek-db: 11594 L (line 10) does not fit the meter: circular polarisation";
        QTest::newRow("a symbol rate the list lacks there")
            << QStringList{"1", list, "42E", "11054H27000"}
            << "vorlek-db: \"Türksat 3A/4A (42.0E)\" has no 11054 H at 27000 kS/s; it lists "
               "30000 kS/s (line 6)\n";
        QTest::newRow("a bare frequency of two")
            << QStringList{"1", list, "42E", "11054"} << "vorlek-db: 11054 matches 2 transponders";
        // %bad is replaced with the path of unfit.xml, whose only transponder is 3880 L on the
        // file's second line. Nothing fits, so the fill refuses.
        QTest::newRow("nothing fits") << QStringList{"1", "%bad", "0.1E"}
                                      << "passed over 3880 L (line 2): Frequency must lie between "
                                         "10700 and 12750, not 3880; circular polarisation";
    }
    void theCommandRefusesAndWritesNothing() {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString db = dir.filePath("VorlekII.mdb");
        jet::CreateDatabase(db.toStdString(), store::ChannelTables(true));
        QFile unfit(dir.filePath("unfit.xml"));
        QVERIFY(unfit.open(QIODevice::WriteOnly));
        unfit.write("<satellites><sat name=\"Far\" position=\"1\">\n"
                    "<transponder frequency=\"3880000\" symbol_rate=\"27500000\" "
                    "polarization=\"2\"/></sat></satellites>");
        unfit.close();
        // The file's bytes before the run, compared with the bytes after to prove a refusal writes
        // nothing.
        const QByteArray before = [&] {
            QFile f(db);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        std::vector<std::string> argv{"vorlek-db", "fill", db.toStdString()};
        // Taken by value, so replace changes a copy and not the row's data.
        for (QString a : args)
            argv.push_back(a.replace("%bad", unfit.fileName()).toStdString());
        std::ostringstream out, err;
        // Every refusal exits with status 1, and err starts with the expected text.
        QCOMPARE(db::RunTool(argv, out, err, db::kFillCommands), 1);
        QVERIFY2(QString::fromStdString(err.str()).startsWith(error), err.str().c_str());
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void theCommandOnAReadOnlyFileWritesNothing() {
        QTemporaryDir dir;
        const QString db = dir.filePath("VorlekII.mdb");
        jet::CreateDatabase(db.toStdString(), store::ChannelTables(true));
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // Unwritable makes the file's folder read-only. When it cannot, as for root without a
        // private mount namespace, the test is skipped.
        testing::Unwritable readOnly(dir.path(), db);
        if (!readOnly.Ok())
            QSKIP("root, and no private mount namespace for a read-only mount");
        std::ostringstream out, err;
        QCOMPARE(
            db::RunTool({"vorlek-db", "fill", db.toStdString(), "1", kList.toStdString(), "42E"},
                        out, err, db::kFillCommands),
            1);
        // Only the first line of err is compared, and it must be the read-only message.
        QCOMPARE(QString::fromStdString(err.str()).section('\n', 0, 0),
                 QString(jet::msg::kReadOnly));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // Nothing may be printed to out, so no part of the report appears for a fill that failed.
        QCOMPARE(out.str(), std::string());
    }
};

int main(int argc, char** argv) {
    // Called before QCoreApplication is created. Unwritable relies on it when plain permissions
    // cannot make the folder read-only.
    testing::EnterPrivateMounts();
    QCoreApplication app(argc, argv);
    TestSatelliteFill test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_satellite_fill.moc"
