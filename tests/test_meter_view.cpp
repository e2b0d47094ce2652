// The meter's view of the list as one table: each row changed from a list the
// meter gets exactly, and the lines `vorlek-db check` prints for it - none for
// values the meter gets as they stand, however close to a limit.
#include "FindingLine.h"
#include "MeterView.h"

#include <QStringList>
#include <QTest>
#include <functional>
#include <map>
#include <set>

using namespace vorlek;

namespace {

// Widens the decimal digits of n into a UTF-16 string one character at a time, which works because
// digits are ASCII: 32 becomes u"32".
std::u16string Digits(int n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// The list's values, changed by each case before the list is made of them.
struct ListValues {
    channels::Satellites satellites;
    channels::Transponders transponders;
    // A std::set, so the IDs stay unique and List() emits its polarisations in ascending ID order.
    std::set<std::int32_t> polarisationIds;
    std::map<std::int32_t, std::u16string> polarisationNames; // of those IDs; else unnamed

    // Each ID in polarisationIds becomes one Polarisation, named from polarisationNames or left
    // with an empty name. A name whose ID is not in the set never reaches the list.
    channels::ChannelList List() const {
        std::vector<channels::Polarisation> polarisations;
        for (const std::int32_t id : polarisationIds) {
            const auto name = polarisationNames.find(id);
            polarisations.push_back(
                {id, name == polarisationNames.end() ? std::u16string() : name->second});
        }
        return {satellites, transponders, polarisations};
    }
};

// Every satellite and transponder named, each transponder a channel of its own.
ListValues CleanList() {
    ListValues list;
    for (int s = 0; s < kSatSlots; ++s)
        list.satellites[static_cast<std::size_t>(s)] = {true, u"Sat " + Digits(s + 1)};
    for (int t = 0; t < kTPSlots; ++t) {
        channels::Transponder& tp = list.transponders[static_cast<std::size_t>(t)];
        tp.present = true;
        // The name letter, the frequency and the polarisation all follow TPKey(t). A key of 3
        // gives "TP d", 11030 MHz and polarisation 1, and keys 10 MHz apart keep every transponder
        // a distinct channel.
        tp.name = u"TP " + std::u16string(1, u'a' + TPKey(t));
        tp.frequency = 11000 + 10 * TPKey(t);
        tp.polarisation = TPKey(t) % 2;
        // 27500 lies inside the 2000..45000 range the "limits exactly" case shows the meter
        // accepts unchanged.
        tp.symbolRate = 27500;
    }
    // Both polarisations the clean list uses are present, so it yields no "T_PolType has no ID"
    // lines like the ones the "polarisations T_PolType lacks" case expects.
    list.polarisationIds = {0, 1};
    return list;
}

// The id must be between 1 and kSatSlots. The function returns a reference so a case can change
// the row in place.
channels::Satellite& Sat(ListValues& list, int id) {
    return list.satellites[static_cast<std::size_t>(id - 1)];
}
// The result of TPSlotOf is dereferenced, so each case must name a (satId, id) pair it maps to a
// slot.
channels::Transponder& TP(ListValues& list, int satId, int id) {
    return list.transponders[static_cast<std::size_t>(*TPSlotOf(satId, id))];
}

// The name labels a failure, change is applied to a fresh clean list, and lines are the expected
// findings in their printed order. An empty list means no findings.
struct Case {
    const char* name;
    std::function<void(ListValues&)> change;
    QStringList lines;
};

} // namespace

class TestMeterView : public QObject {
    Q_OBJECT
private slots:
    // Compares the whole ordered list of printed findings per case, so an extra, missing or
    // reordered line fails the case.
    void findingsAsCheckPrintsThem() {
        const Case cases[] = {
            // What the meter gets as it stands.
            {"the clean list", [](ListValues&) {}, {}},
            {"16-letter satellite name",
             [](ListValues& l) { Sat(l, 1).name = u"ABCDEFGHIJKLMNOP"; },
             {}},
            {"12-letter transponder name",
             [](ListValues& l) { TP(l, 1, 1).name = u"ABCDEFGHIJKL"; },
             {}},
            {"Turkish letters the meter maps",
             [](ListValues& l) { Sat(l, 2).name = u"ÇĞİÖŞÜçğıöşü Doğ"; },
             {}},
            {"a 17th letter that is a blank",
             [](ListValues& l) { Sat(l, 3).name = u"Türksat 42E 4A5B "; },
             {}},
            {"leading and trailing blanks",
             [](ListValues& l) { TP(l, 1, 2).name = u" Kanal  "; },
             {}},
            {"limits exactly",
             [](ListValues& l) {
                 // Bounds are inclusive: 10700 and 12750 MHz, and 2000 and 45000 kS/s, pass
                 // without a line. The same numbers reappear as clamp targets further down.
                 TP(l, 2, 1).frequency = 10700;
                 TP(l, 2, 1).symbolRate = 2000;
                 TP(l, 2, 2).frequency = 12750;
                 TP(l, 2, 2).symbolRate = 45000;
             },
             {}},
            {"same frequency, other polarisation",
             [](ListValues& l) {
                 // The same frequency with a different polarisation is not a duplicate.
                 TP(l, 4, 2).frequency = 11054;
                 TP(l, 4, 2).polarisation = 0;
                 TP(l, 4, 3).frequency = 11054;
                 TP(l, 4, 3).polarisation = 1;
             },
             {}},
            {"same channel on two satellites",
             [](ListValues& l) {
                 // Duplicates are looked for only within one satellite.
                 TP(l, 5, 1).frequency = 11054;
                 TP(l, 6, 1).frequency = 11054;
             },
             {}},
            {"a polarisation T_PolType holds above 1",
             [](ListValues& l) {
                 // ID 2 exists in T_PolType here, so unlike the "polarisations T_PolType lacks"
                 // case, polarisation 2 draws no line.
                 l.polarisationIds.insert(2);
                 TP(l, 1, 2).polarisation = 2;
             },
             {}},
            {"T_PolType names that say the flag their IDs send",
             [](ListValues& l) {
                 l.polarisationIds = {-1, 0, 1, 2, 3, 4};
                 l.polarisationNames = {
                     {-1, u"yatay"}, {0, u"Horizontal (18 V)"},   {1, u"VERTICAL"},
                     {2, u"DİKEY"},  {3, u"Horizontal/Vertical"}, {4, u"Verticality"}};
             },
             {}},

            // What the meter gets otherwise.
            {"T_PolType names that say the other flag",
             [](ListValues& l) {
                 // One line per ID whose name names the opposite flag. The expected lines show -1
                 // and 0 sent as H, and 1 and 2 sent as V.
                 l.polarisationIds = {-1, 0, 1, 2};
                 l.polarisationNames = {
                     {-1, u"Dikey"}, {0, u"Vertical"}, {1, u"horizontal"}, {2, u"YATAY"}};
             },
             {"T_PolType ID=-1 Descr: \"Dikey\" is sent as H, the other polarisation",
              "T_PolType ID=0 Descr: \"Vertical\" is sent as H, the other polarisation",
              "T_PolType ID=1 Descr: \"horizontal\" is sent as V, the other polarisation",
              "T_PolType ID=2 Descr: \"YATAY\" is sent as V, the other polarisation"}},
            // A list's XML and a spreadsheet's cell may carry what the editor never takes.
            {"control characters of a list or a spreadsheet",
             [](ListValues& l) {
                 // CR LF draws a single line at its first letter, 6. The other two characters each
                 // draw both a substitution line and a control line.
                 Sat(l, 9).name = u"Kanal\r\nD";
                 Sat(l, 10).name = u"Sat\u0085B";
                 TP(l, 4, 1).name = u"TRT\x7F";
             },
             {"T_SatList ID=9 Descr: \"Kanal\\x0D\\x0AD\" holds a control character at letter 6",
              "T_SatList ID=10 Descr: \"Sat\\x85B\" is sent as \"Sat?B\"",
              "T_SatList ID=10 Descr: \"Sat\\x85B\" holds a control character at letter 4",
              "T_TPList SatID=4 ID=1 Descr: \"TRT\\x7F\" is sent as \"TRTü\"",
              "T_TPList SatID=4 ID=1 Descr: \"TRT\\x7F\" holds a control character at letter 4"}},
            {"letters outside Windows-1254",
             [](ListValues& l) { Sat(l, 4).name = u"Ελλάς 39E"; },
             {"T_SatList ID=4 Descr: \"Ελλάς 39E\" is sent as \"????? 39E\""}},
            {"close letters",
             [](ListValues& l) { Sat(l, 4).name = u"Nāsā 4W"; },
             {"T_SatList ID=4 Descr: \"Nāsā 4W\" is sent as \"Nasa 4W\""}},
            {"an ASCII look-alike of a meter letter",
             [](ListValues& l) { Sat(l, 1).name = u"Sat@1"; },
             {"T_SatList ID=1 Descr: \"Sat@1\" is sent as \"SatÇ1\""}},
            {"empty and NULL names",
             [](ListValues& l) {
                 // An empty name and a NULL name both fall back to a default made of the kind and
                 // the two-digit ID, such as "SAT05" or "TP02".
                 Sat(l, 5).name = u"";
                 TP(l, 3, 2).name.reset();
             },
             {"T_SatList ID=5 Descr: \"\" is sent as \"SAT05\"",
              "T_TPList SatID=3 ID=2 Descr: NULL is sent as \"TP02\""}},
            {"led by a control character, printed escaped",
             [](ListValues& l) { Sat(l, 7).name = u"\x1b[2JX"; },
             {"T_SatList ID=7 Descr: \"\\x1B[2JX\" is sent as \"SAT07\""}},
            {"control characters inside, printed escaped",
             [](ListValues& l) {
                 // A tab or NUL inside a name draws only the control line, with no substitution
                 // line.
                 Sat(l, 8).name = u"Sat\tB";
                 // The explicit length keeps the embedded NUL, since the pointer-only constructor
                 // stops at it and would leave just "TP".
                 TP(l, 1, 3).name = std::u16string(u"TP\0c", 4);
             },
             {"T_SatList ID=8 Descr: \"Sat\\x09B\" holds a control character at letter 4",
              "T_TPList SatID=1 ID=3 Descr: \"TP\\x00c\" holds a control character at letter 3"}},
            {"names cut",
             [](ListValues& l) {
                 // The 20-letter satellite name keeps its first 16 letters, and the 14-letter
                 // transponder name keeps its first 12.
                 Sat(l, 1).name = u"Hot Bird 13B/13C/13E";
                 TP(l, 1, 1).name = u"Kanal D Avrupa";
             },
             {"T_SatList ID=1 Descr: \"Hot Bird 13B/13C/13E\" is sent as \"Hot Bird 13B/13C\" (cut "
              "to 16 letters)",
              "T_TPList SatID=1 ID=1 Descr: \"Kanal D Avrupa\" is sent as \"Kanal D Avru\" (cut to "
              "12 letters)"}},
            {"numbers out of bounds",
             [](ListValues& l) {
                 // Each out-of-range value is clamped to the nearer limit: 9750 goes up to 10700,
                 // and 50000 comes down to 45000.
                 TP(l, 3, 2).frequency = 9750;
                 TP(l, 3, 3).frequency = 13000;
                 TP(l, 3, 4).symbolRate = 1000;
                 TP(l, 3, 5).symbolRate = 50000;
             },
             {"T_TPList SatID=3 ID=2 Frequency: 9750 is sent as 10700",
              "T_TPList SatID=3 ID=3 Frequency: 13000 is sent as 12750",
              "T_TPList SatID=3 ID=4 SymbolRate: 1000 is sent as 2000",
              "T_TPList SatID=3 ID=5 SymbolRate: 50000 is sent as 45000"}},
            {"NULL numbers",
             [](ListValues& l) {
                 // NULL numbers take the lowest limits and H, and each draws its own line.
                 TP(l, 2, 8).frequency.reset();
                 TP(l, 2, 8).polarisation.reset();
                 TP(l, 2, 8).symbolRate.reset();
             },
             {"T_TPList SatID=2 ID=8 Frequency: NULL is sent as 10700",
              "T_TPList SatID=2 ID=8 Polarisation: NULL is sent as H",
              "T_TPList SatID=2 ID=8 SymbolRate: NULL is sent as 2000"}},
            {"polarisations T_PolType lacks",
             [](ListValues& l) {
                 // IDs absent from T_PolType still send a flag: 2 goes as V and -1 goes as H.
                 TP(l, 1, 2).polarisation = 2;
                 TP(l, 1, 3).polarisation = -1;
             },
             {"T_TPList SatID=1 ID=2 Polarisation: 2 is sent as V: T_PolType has no ID 2",
              "T_TPList SatID=1 ID=3 Polarisation: -1 is sent as H: T_PolType has no ID -1"}},
            {"the same channel, the first one named",
             [](ListValues& l) {
                 // Three identical channels draw two lines, both pointing back to the lowest ID,
                 // not to the previous match.
                 for (int id : {1, 2, 5}) {
                     TP(l, 9, id).frequency = 11054;
                     TP(l, 9, id).polarisation = 0;
                 }
             },
             {"T_TPList SatID=9 ID=2 duplicate: the same channel as ID=1 (11054 MHz, H)",
              "T_TPList SatID=9 ID=5 duplicate: the same channel as ID=1 (11054 MHz, H)"}},
            {"the same channel once clamped",
             [](ListValues& l) {
                 // Duplicates are judged after clamping: ID 1's 9750 becomes 10700 and so matches
                 // ID 3's 10700 V. The order of these assignments does not matter.
                 TP(l, 10, 1).frequency = 9750;
                 TP(l, 10, 3).frequency = 10700;
                 TP(l, 10, 3).polarisation = 1;
                 TP(l, 10, 1).polarisation = 1;
             },
             {"T_TPList SatID=10 ID=1 Frequency: 9750 is sent as 10700",
              "T_TPList SatID=10 ID=3 duplicate: the same channel as ID=1 (10700 MHz, V)"}},
            // A fill leaves the rows it does not write empty: each said once, none a channel.
            {"empty transponders",
             [](ListValues& l) {
                 // Each empty row draws one summary line instead of a line per field, and a NULL
                 // name counts as empty too. TP 2/3 is set to the same fallback values yet draws
                 // no duplicate line, because empty rows are not counted as channels.
                 for (int id : {6, 7, 8})
                     TP(l, 2, id) = {true, u"", std::nullopt, std::nullopt, std::nullopt};
                 TP(l, 2, 8).name.reset();
                 TP(l, 2, 3).frequency = 10700;
                 TP(l, 2, 3).polarisation = 0;
                 TP(l, 2, 3).symbolRate = 2000;
             },
             {"T_TPList SatID=2 ID=6 Descr: an empty transponder (no name, no numbers) is sent as "
              "\"TP06\", 10700 MHz H, 2000 kS/s",
              "T_TPList SatID=2 ID=7 Descr: an empty transponder (no name, no numbers) is sent as "
              "\"TP07\", 10700 MHz H, 2000 kS/s",
              "T_TPList SatID=2 ID=8 Descr: an empty transponder (no name, no numbers) is sent as "
              "\"TP08\", 10700 MHz H, 2000 kS/s"}},
            {"missing rows",
             [](ListValues& l) {
                 // A row with present set to false draws one line per field it sends: one for the
                 // satellite and four for the transponder.
                 Sat(l, 32) = {false, std::nullopt};
                 TP(l, 32, 8) = {false, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
             },
             {"T_SatList ID=32 Descr: a missing row is sent as \"SAT32\"",
              "T_TPList SatID=32 ID=8 Descr: a missing row is sent as \"TP08\"",
              "T_TPList SatID=32 ID=8 Frequency: a missing row is sent as 10700",
              "T_TPList SatID=32 ID=8 Polarisation: a missing row is sent as H",
              "T_TPList SatID=32 ID=8 SymbolRate: a missing row is sent as 2000"}},
        };
        for (const Case& c : cases) {
            // Every case starts from its own clean list, so no change leaks into the next case.
            ListValues list = CleanList();
            c.change(list);
            QStringList lines;
            for (const MeterFinding& f : MeterFindings(list.List()))
                lines << QString::fromStdString(store::FindingLine(f));
            // On a mismatch, the case name and the lines actually produced are printed, one per
            // row.
            QVERIFY2(lines == c.lines, qPrintable(QString(c.name) + ":\n  " + lines.join("\n  ")));
        }
    }
};

// No application object is created, because these checks need no event loop.
QTEST_APPLESS_MAIN(TestMeterView)
#include "test_meter_view.moc"
