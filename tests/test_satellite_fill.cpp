// Filling a satellite from a transponder list: which transponders fit the meter, which the
// user's frequencies pick, how names are made, and what is written - all of it in one
// transaction, or nothing, also on the command line.
#include "CommandFill.h"
#include "DefaultChannels.h"
#include "RecordFrames.h"
#include "SatelliteFill.h"
#include "jet/Messages.h"
#include "support/ErrorOf.h"
#include "support/MemoryFileSystem.h"
#include "support/Program.h"
#include "support/Unwritable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sstream>

using namespace vorlek;
using namespace vorlek::fill;

namespace {

const QString kList = QStringLiteral(VORLEK_TEST_DATA "/satellites.xml");
constexpr int kTurksat = 0;

const TransponderList& List() {
    static const TransponderList list =
        ReadTransponderListFile(os::SystemFileSystem(), kList.toStdString());
    return list;
}

const PolarisationIds kHV{0, 1};

QStringList Labels(const std::vector<Fit>& fits, const std::vector<std::size_t>& chosen) {
    QStringList labels;
    for (std::size_t i : chosen)
        labels << QString::fromStdString(Label(fits[i]));
    return labels;
}

// The default channel list in memory, where a test can look at every byte.
struct MemoryChannels {
    testing::MemoryFileSystem fs;
    const std::string path = "/v/VorlekII.mdb";
    std::unique_ptr<jet::Database> db;

    MemoryChannels() {
        jet::CreateDatabase(path, store::ChannelTables(true), fs);
        db = jet::Database::Open(path, fs);
    }
    std::vector<jet::Row> Rows(const char* table) const { return db->ReadRows(db->Table(table)); }
    // Journals created: one per transaction.
    int Transactions() const {
        return static_cast<int>(std::count_if(fs.log.begin(), fs.log.end(), [](const auto& op) {
            return op.kind == testing::FileOp::Create && op.path.ends_with("-journal");
        }));
    }
};

FillRequest FirstEightOf(const ListedSatellite& listed, const PolarisationIds& ids) {
    const std::vector<Fit> fits = FitsOf(listed, ids);
    FillRequest request{ShortenedName(listed.name, kSatNameSize), {}, true};
    for (std::size_t i : FirstThatFit(fits))
        request.transponders.push_back(fits[i]);
    return request;
}

std::vector<jet::Value> TP(int satId, int id, const char16_t* name, int frequency, int pol,
                           int symbolRate) {
    return {std::int64_t{satId},     std::int64_t{id},  std::u16string(name),
            std::int64_t{frequency}, std::int64_t{pol}, std::int64_t{symbolRate}};
}

} // namespace

class TestSatelliteFill : public QObject {
    Q_OBJECT
private slots:
    // --- Choosing ---

    void whatFitsTheMeter_data() {
        QTest::addColumn<qint64>("kHz");
        QTest::addColumn<qint64>("symbolsPerSecond");
        QTest::addColumn<int>("polarization");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("symbolRate");
        QTest::addColumn<QString>("refusal"); // empty: it fits
        QTest::newRow("horizontal") << 11054000LL << 30000000LL << 0 << "11054 H" << 30000LL << "";
        QTest::newRow("vertical, rounded to the nearest")
            << 11053500LL << 22500499LL << 1 << "11054 V" << 22500LL << "";
        QTest::newRow("just below a whole MHz")
            << 11054499LL << 27500000LL << 0 << "11054 H" << 27500LL << "";
        QTest::newRow("lowest frequency, rounded up")
            << 10699500LL << 2000000LL << 0 << "10700 H" << 2000LL << "";
        QTest::newRow("highest") << 12750000LL << 45000000LL << 1 << "12750 V" << 45000LL << "";
        QTest::newRow("below the band") << 10699499LL << 27500000LL << 0 << "10699 H" << 27500LL
                                        << "Frequency must lie between 10700 and 12750, not 10699";
        QTest::newRow("C band") << 3880000LL << 27500000LL << 1 << "3880 V" << 27500LL
                                << "Frequency must lie between 10700 and 12750, not 3880";
        QTest::newRow("circular left")
            << 11594000LL << 4444000LL << 2 << "11594 L" << 4444LL
            << "circular polarisation: the meter knows horizontal and vertical";
        QTest::newRow("circular right")
            << 11594000LL << 4444000LL << 3 << "11594 R" << 4444LL
            << "circular polarisation: the meter knows horizontal and vertical";
        QTest::newRow("unknown polarisation") << 11594000LL << 4444000LL << 7 << "11594 ?" << 4444LL
                                              << "polarization 7 is none of the list's 0 to 3";
        QTest::newRow("symbol rate too low")
            << 11729000LL << 1999499LL << 1 << "11729 V" << 1999LL
            << "SymbolRate must lie between 2000 and 45000, not 1999";
        QTest::newRow("symbol rate too high")
            << 11729000LL << 45000500LL << 1 << "11729 V" << 45001LL
            << "SymbolRate must lie between 2000 and 45000, not 45001";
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
        const Fit fit = FitOf({kHz, symbolsPerSecond, polarization, 5}, kHV);
        QCOMPARE(QString::fromStdString(Label(fit)), label);
        QCOMPARE(fit.symbolRate, symbolRate);
        QCOMPARE(QString::fromStdString(fit.refusal), refusal);
        QCOMPARE(fit.Fits(), refusal.isEmpty());
        if (fit.Fits())
            QCOMPARE(*fit.polarisation, std::int64_t{polarization});
    }

    // T_PolType's rows are found by name, whatever their IDs and letter case.
    void polarisationsAreT_PolTypesRowsOfThatName() {
        const PolarisationIds ids = FindPolarisationIds(
            {{7, u"Circular"}, {4, u"VERTICAL"}, {9, u"horizontal"}, {2, u"Horizontal"}});
        QCOMPARE(ids.horizontal, std::optional<std::int64_t>(9));
        QCOMPARE(ids.vertical, std::optional<std::int64_t>(4));
        const PolarisationIds onlyH = FindPolarisationIds({{0, u"Horizontal"}});
        QCOMPARE(*FitOf({11054000, 30000000, 0, 1}, onlyH).polarisation, std::int64_t{0});
        QCOMPARE(QString::fromStdString(FitOf({11054000, 30000000, 1, 1}, onlyH).refusal),
                 QStringLiteral("T_PolType has no row named \"Vertical\""));
    }

    void positions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tenths"); // kBad: refused
        const int kBad = 9999;
        QTest::newRow("east") << "42.0E" << 420;
        QTest::newRow("whole degrees") << "42E" << 420;
        QTest::newRow("west") << "30W" << -300;
        QTest::newRow("lower case") << "0.8w" << -8;
        QTest::newRow("farthest") << "180.0E" << 1800;
        QTest::newRow("no side") << "42.0" << kBad;
        QTest::newRow("hundredths") << "42.05E" << kBad;
        QTest::newRow("beyond 180") << "180.1W" << kBad;
        QTest::newRow("signed") << "-30W" << kBad;
        QTest::newRow("north") << "42.0N" << kBad;
        QTest::newRow("side alone") << "E" << kBad;
        QTest::newRow("space inside") << "4 2E" << kBad;
        QTest::newRow("empty") << "" << kBad;
    }
    void positions() {
        QFETCH(QString, text);
        QFETCH(int, tenths);
        const auto position = ParsePosition(text.toStdString());
        QCOMPARE(position.has_value(), tenths != 9999);
        if (position)
            QCOMPARE(*position, std::int64_t{tenths});
    }

    void aPositionNamesOneSatelliteOfTheList() {
        QCOMPARE(PositionText(420), std::string("42.0E"));
        QCOMPARE(PositionText(-300), std::string("30.0W"));
        QCOMPARE(FindSatellite(List(), 70), std::size_t{1});
        QCOMPARE(FindSatellite(List(), -300), std::size_t{4});
        QCOMPARE(ErrorOf([] { FindSatellite(List(), 100); }),
                 QStringLiteral("no satellite of the list lies at 10.0E"));
        QCOMPARE(ErrorOf([] { FindSatellite(List(), 192); }),
                 QStringLiteral("2 satellites of the list lie at 19.2E: \"Astra 1KR/1L/1M/1N "
                                "(19.2E)\" (line 23) and \"Astra 19.2E (spare)\" (line 26); keep "
                                "one of them in the list"));
    }

    void frequenciesPickTransponders_data() {
        QTest::addColumn<QStringList>("frequencies"); // none: the first eight that fit
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QString>("error");
        const QString turksat = "\"Türksat 3A/4A (42.0E)\"";
        QTest::newRow("none: the first eight that fit")
            << QStringList{} << QStringList{"10962 H", "11054 H", "11054 V", "11096 H",
                                            "11794 V", "11916 V", "12015 H", "12130 V"}
            << "";
        QTest::newRow("in the order given") << QStringList{"12605", "11054h", "10962"}
                                            << QStringList{"12605 H", "11054 H", "10962 H"} << "";
        QTest::newRow("both polarisations at one frequency")
            << QStringList{"11054"} << QStringList{}
            << "11054 matches 2 transponders of " + turksat +
                   ": 11054 H (line 6) and 11054 V (line 7); write 11054H or 11054V";
        QTest::newRow("no such frequency") << QStringList{"11055"} << QStringList{}
                                           << turksat + " has no transponder at 11055 MHz";
        QTest::newRow("not in that polarisation")
            << QStringList{"10962V"} << QStringList{} << turksat + " has no transponder at 10962 V";
        QTest::newRow("one that does not fit")
            << QStringList{"11729"} << QStringList{}
            << "11729 V (line 11) does not fit the meter: SymbolRate must lie between 2000 and "
               "45000, not 1500";
        QTest::newRow("picked twice") << QStringList{"11054H", "12130", "11054h"} << QStringList{}
                                      << "11054 H is picked twice";
        QTest::newRow("not a frequency") << QStringList{"11.054"} << QStringList{}
                                         << "\"11.054\" is not a frequency in MHz such as 11054, "
                                            "11054H or 11054V";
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
            chosen = args.empty() ? FirstThatFit(fits) : PickByFrequencies(turksat, fits, args);
        });
        QCOMPARE(got, error.isEmpty() ? QStringLiteral("(no error)") : error);
        QCOMPARE(Labels(fits, chosen), picked);
    }

    void longNamesAreShortenedAtAWord_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortened");
        QTest::newRow("fits") << "Hot Bird 13E"
                              << "Hot Bird 13E";
        QTest::newRow("just fits") << "Eutelsat 16A 16E"
                                   << "Eutelsat 16A 16E";
        QTest::newRow("position dropped") << "Türksat 3A/4A (42.0E)"
                                          << "Türksat 3A/4A";
        QTest::newRow("at a slash") << "Astra 1KR/1L/1M/1N (19.2E)"
                                    << "Astra 1KR/1L/1M";
        QTest::newRow("hyphen and slash") << "Hispasat 30W-5/30W-6 (30.0W)"
                                          << "Hispasat 30W-5";
        QTest::newRow("spaces around") << "  Badr 26E  "
                                       << "Badr 26E";
        QTest::newRow("one long word") << "ABCDEFGHIJKLMNOPQRST"
                                       << "ABCDEFGHIJKLMNOP";
        QTest::newRow("a pair of surrogates at the limit")
            << QString(15, 'A') + QString::fromUtf8("\xF0\x9F\x9B\xB0") + "B" << QString(15, 'A');
    }
    void longNamesAreShortenedAtAWord() {
        QFETCH(QString, name);
        QFETCH(QString, shortened);
        QCOMPARE(QString::fromStdU16String(ShortenedName(name.toStdU16String(), kSatNameSize)),
                 shortened);
    }

    // --- Applying ---

    void aFillIsOneTransactionOfNameAndRows() {
        MemoryChannels m;
        const FillTarget target = ReadTarget(*m.db, 1);
        const FillRequest request = FirstEightOf(List().satellites[kTurksat], target.polarisations);
        const auto changes = PlanFill(target, request);
        QCOMPARE(changes.size(), std::size_t{9});
        m.db->UpdateRows(changes);
        QCOMPARE(m.Transactions(), 1);

        const auto sats = m.Rows("T_SatList");
        QCOMPARE(sats[0].values[1], jet::Value(std::u16string(u"Türksat 3A/4A")));
        const auto tps = m.Rows("T_TPList");
        // The default list's rows of the same frequency and polarisation keep their names.
        QCOMPARE(tps[0].values, TP(1, 1, u"TRT Haber", 10962, 0, 16666));
        QCOMPARE(tps[1].values, TP(1, 2, u"Kanal D", 11054, 0, 30000));
        QCOMPARE(tps[2].values, TP(1, 3, u"11054 V", 11054, 1, 30000));
        QCOMPARE(tps[7].values, TP(1, 8, u"Star TV", 12130, 1, 27500));
        QCOMPARE(tps[8].values[2], jet::Value(std::u16string(u"Türksat 4B"))); // the next satellite

        // The same fill again changes nothing and writes nothing.
        QVERIFY(PlanFill(ReadTarget(*m.db, 1), request).empty());
    }

    void fewerRowsLeaveTheRestAndShortNamesOnRequest() {
        MemoryChannels m;
        const auto before = m.Rows("T_TPList");
        const FillTarget target = ReadTarget(*m.db, 2);
        const std::vector<Fit> fits = FitsOf(List().satellites[kTurksat], target.polarisations);
        // 11054 V is row 2's frequency and polarisation in the default list ("TRT Spor").
        FillRequest request{u"Türksat", {fits[2], fits[0]}, false};
        m.db->UpdateRows(PlanFill(target, request));
        auto after = m.Rows("T_TPList");
        QCOMPARE(after[8].values, TP(2, 1, u"11054 V", 11054, 1, 30000));
        QCOMPARE(after[9].values, TP(2, 2, u"10962 H", 10962, 0, 16666));
        for (std::size_t r = 10; r < before.size(); ++r)
            QCOMPARE(after[r].values, before[r].values);

        request.keepMatchingNames = true;
        QCOMPARE(FilledRows(ReadTarget(*m.db, 2), request)[0].name, std::u16string(u"11054 V"));
        const MemoryChannels untouched;
        QCOMPARE(FilledRows(ReadTarget(*untouched.db, 2), request)[0].name,
                 std::u16string(u"TRT Spor"));
    }

    void whatCannotBeWrittenRefusesTheWholeFill() {
        MemoryChannels m;
        const FillTarget target = ReadTarget(*m.db, 1);
        FillRequest request = FirstEightOf(List().satellites[kTurksat], target.polarisations);

        FillTarget lacking = target;
        lacking.transponders.erase(lacking.transponders.begin() + 2);
        QCOMPARE(ErrorOf([&] { PlanFill(lacking, request); }),
                 QStringLiteral("there is no T_TPList row SatID 1, ID 3; rows are never added"));
        QCOMPARE(ErrorOf([&] { ReadTarget(*m.db, 33); }),
                 QStringLiteral("T_SatList has no row with ID 33"));

        FillRequest tooLong = request;
        tooLong.satelliteName = u"A name of seventeen";
        QCOMPARE(ErrorOf([&] { PlanFill(target, tooLong); }),
                 QStringLiteral("T_SatList row ID 1: Descr holds at most 16 characters, not 19"));
        FillRequest unfit = request;
        unfit.transponders[3] = FitOf({3880000, 27500000, 2, 9}, target.polarisations);
        QVERIFY(ErrorOf([&] { PlanFill(target, unfit); }).startsWith("3880 L does not fit"));
        FillRequest nine = request;
        nine.transponders.push_back(request.transponders[0]);
        QCOMPARE(ErrorOf([&] { PlanFill(target, nine); }),
                 QStringLiteral("a satellite has 8 transponder rows, not 9"));
    }

    void aReadOnlyFolderLeavesTheFileAsItWas() {
        MemoryChannels m;
        m.fs.folderWritable = false;
        const auto files = m.fs.Snapshot();
        const FillTarget target = ReadTarget(*m.db, 1);
        const auto changes =
            PlanFill(target, FirstEightOf(List().satellites[kTurksat], target.polarisations));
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
        const std::vector<std::string> argv{"vorlek-db",         "fill",  db.toStdString(), "3",
                                            kList.toStdString(), "30.0W", "11811V"};
        QCOMPARE(db::RunTool(argv, out, err, db::kFillCommands), 0);
        QCOMPARE(bytesOf(db + ".bak"), before); // the way back: the file as the fill found it
        QCOMPARE(QString::fromStdString(out.str()),
                 QStringLiteral("satellite 3: \"Hispasat 30W-5\", from \"Hispasat 30W-5/30W-6 "
                                "(30.0W)\" (line 29)\n"
                                "transponder 1: 11811 V, 27500 kS/s, \"11811 V\"\n"
                                "2 rows changed\n"));
        QCOMPARE(err.str(), std::string());

        // The tool as built carries the command; the first eight that fit, and why some
        // listed ones were passed over.
        const ProgramRun run =
            RunProgram(VORLEK_BINARY_DIR "/bin/vorlek-db", {"fill", db, "3", kList, "42E"});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains("transponder 8: 12130 V, 27500 kS/s, \"12130 V\"\n"
                                  "passed over 3880 L (line 9): Frequency must lie between"),
                 run.out);
        QVERIFY(run.out.endsWith("passed over 11729 V (line 11): SymbolRate must lie between "
                                 "2000 and 45000, not 1500\n9 rows changed\n"));
    }

    void theCommandRefusesAndWritesNothing_data() {
        QTest::addColumn<QStringList>("args"); // after FILE
        QTest::addColumn<QString>("error");
        const QString list = kList;
        QTest::newRow("too few") << QStringList{"1", list}
                                 << "usage: vorlek-db fill FILE SATID "
                                    "LIST.xml POSITION [FREQUENCY...]";
        QTest::newRow("not a satellite")
            << QStringList{"x", list, "42E"}
            << "vorlek-db: SATID 'x' is not a satellite's ID (1 to 32)";
        QTest::newRow("no such row")
            << QStringList{"40", list, "42E"} << "vorlek-db: T_SatList has no row with ID 40";
        QTest::newRow("bad position") << QStringList{"1", list, "42"}
                                      << "vorlek-db: POSITION '42' is not an orbital position such "
                                         "as 42.0E or 30W";
        QTest::newRow("no list") << QStringList{"1", "/nonexistent/sat.xml", "42E"}
                                 << "vorlek-db: cannot read /nonexistent/sat.xml: open "
                                    "'/nonexistent/sat.xml': No such file or directory";
        QTest::newRow("two satellites there") << QStringList{"1", list, "19.2E"}
                                              << "vorlek-db: 2 satellites of the list lie at 19.2E";
        QTest::newRow("a bare frequency of two")
            << QStringList{"1", list, "42E", "11054"} << "vorlek-db: 11054 matches 2 transponders";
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
        const QByteArray before = [&] {
            QFile f(db);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        std::vector<std::string> argv{"vorlek-db", "fill", db.toStdString()};
        for (QString a : args)
            argv.push_back(a.replace("%bad", unfit.fileName()).toStdString());
        std::ostringstream out, err;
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
        testing::Unwritable readOnly(dir.path(), db);
        if (!readOnly.Ok())
            QSKIP("root, and no private mount namespace for a read-only mount");
        std::ostringstream out, err;
        QCOMPARE(
            db::RunTool({"vorlek-db", "fill", db.toStdString(), "1", kList.toStdString(), "42E"},
                        out, err, db::kFillCommands),
            1);
        QCOMPARE(QString::fromStdString(err.str()).section('\n', 0, 0),
                 QString(jet::msg::kReadOnly));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(out.str(), std::string());
    }
};

int main(int argc, char** argv) {
    testing::EnterPrivateMounts();
    QCoreApplication app(argc, argv);
    TestSatelliteFill test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_satellite_fill.moc"
