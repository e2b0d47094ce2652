// The meter's view of a file where the meter gets much otherwise: `vorlek-db
// check` and the grid's markers say the same, and a whole upload through the
// window leaves in the meter exactly what they say - and, where they say
// nothing, what the file holds.
#include "Application.h"
#include "ChannelList.h"
#include "DefaultChannels.h"
#include "FindingLine.h"
#include "GridModels.h"
#include "MainWindow.h"
#include "Meter.h"
#include "PtyPair.h"
#include "Utf.h"
#include "codepage.h"
#include "jet/JetTestSupport.h"
#include "support/ChannelFiles.h"
#include "support/ShownErrors.h"
#include "support/WindowTests.h"

#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <map>

using namespace vorlek;

namespace {

jet::NewTable& TableNamed(std::vector<jet::NewTable>& tables, const std::string& name) {
    // Dereferences the result without checking, so the named table must exist.
    return *std::find_if(tables.begin(), tables.end(),
                         [&](const jet::NewTable& t) { return t.name == name; });
}

// The row whose leading fields are `key`.
std::vector<jet::Value>& Row(jet::NewTable& table, std::vector<std::int64_t> key) {
    // As in TableNamed, a matching row must exist. Only the first key.size() fields are compared.
    return *std::find_if(table.rows.begin(), table.rows.end(), [&](const auto& row) {
        for (std::size_t i = 0; i < key.size(); ++i)
            if (row[i] != jet::Value{key[i]})
                return false;
        return true;
    });
}

jet::Value Text(const char16_t* text) {
    return std::u16string(text);
}

// The default list with what another program may leave in a file: names
// wider than the editor's, letters the meter lacks, numbers out of bounds or
// NULL, a polarisation T_PolType lacks, a channel twice, a row missing, a
// key twice (the upload reads the first row) and control characters in names.
QString OddChannelFile(const QString& dir) {
    auto tables = store::ChannelTables(true);
    for (jet::NewTable& t : tables) {
        // T_PolType keeps its columns. In the other tables the name column, 1 in T_SatList and 2
        // in T_TPList, is set to 2 * 40, wider than the editor allows.
        if (t.name != "T_PolType")
            t.columns[t.name == "T_SatList" ? 1 : 2].length = 2 * 40;
    }
    jet::NewTable& sats = TableNamed(tables, "T_SatList");
    Row(sats, {1})[1] = Text(u"Ελλάς 39E");
    Row(sats, {2})[1] = Text(u"");
    // An empty Value stores NULL.
    Row(sats, {3})[1] = jet::Value{};
    Row(sats, {4})[1] = Text(u"Hot Bird 13B/13C/13E");
    Row(sats, {5})[1] = Text(u"Sat@Kanal{");
    Row(sats, {6})[1] = Text(u"ÇĞİÖŞÜçğıöşü Doğ");
    Row(sats, {7})[1] = Text(u"\x1b[31mRed");
    Row(sats, {8})[1] = Text(u"Sat\tB");
    // A second row with ID 1 comes after the first, so the upload reads the first and this name is
    // never sent.
    sats.rows.push_back({std::int64_t{1}, Text(u"Not sent")});

    jet::NewTable& tps = TableNamed(tables, "T_TPList");
    // In T_TPList, column 3 is the frequency, 4 the polarisation and 5 the symbol rate, as the
    // cell mapping in findingsAreWhatAWholeUploadSends also uses.
    Row(tps, {1, 1})[3] = std::int64_t{9750};
    Row(tps, {1, 2})[3] = std::int64_t{13000};
    Row(tps, {1, 3})[5] = jet::Value{};
    Row(tps, {1, 4})[5] = std::int64_t{1000};
    // 7 is a polarisation ID with no row in T_PolType.
    Row(tps, {1, 5})[4] = std::int64_t{7};
    Row(tps, {1, 6})[4] = jet::Value{};
    // Row (1, 8) takes the frequency and polarisation of (1, 7), making the same channel twice on
    // satellite 1.
    Row(tps, {1, 8})[3] = Row(tps, {1, 7})[3];
    Row(tps, {1, 8})[4] = Row(tps, {1, 7})[4];
    Row(tps, {2, 1})[2] = Text(u"");
    Row(tps, {2, 2})[2] = Text(u"Kanal D Avrupa Extra");
    Row(tps, {2, 3})[2] = Text(u"Ελλάδα");
    Row(tps, {2, 4})[3] = std::int64_t{10700};
    Row(tps, {2, 5})[5] = std::int64_t{45000};
    // The explicit length 4 keeps the embedded NUL in the name.
    Row(tps, {2, 6})[2] = std::u16string(u"TP\0c", 4);
    const std::vector<jet::Value> missing = Row(tps, {3, 8});
    // Transponder (3, 8) is removed, so that slot has no row in the file.
    std::erase(tps.rows, missing);

    const QString path = QDir(dir).filePath(QStringLiteral("VorlekII.mdb"));
    jet::CreateDatabase(path.toStdString(), tables);
    return path;
}

// A whole upload through the window's own handlers, answered at once: the
// meter's acknowledgements are handed to the receive handler directly.
void UploadInto(MainWindow& form, const PtyPair& pty, meter::Meter& meter) {
    // The click starts the upload. The loop stops when the FINISH blink timer starts, which marks
    // the end, or after 30 seconds.
    QTest::mouseClick(form.UploadButton(), Qt::LeftButton);
    QElapsedTimer clock;
    clock.start();
    while (!form.FinishBlink()->isActive() && clock.elapsed() < 30000) {
        const QByteArray in = pty.ReadAll();
        if (in.isEmpty())
            QTest::qWait(1);
        for (std::uint16_t address : meter.Receive(
                 reinterpret_cast<const std::uint8_t*>(in.constData()), std::size_t(in.size()))) {
            const auto ack = meter::BuildAck(address);
            // The ack is passed straight to the upload's Receive handler rather than written back
            // through the pty, so no serial timing is involved.
            form.Upload().Receive(
                QByteArray(reinterpret_cast<const char*>(ack.data()), ack.size()));
        }
    }
}

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

std::string Shown(const std::string& windows1254) {
    // Stored names are padded with spaces, so the padding is trimmed before decoding to UTF-8, the
    // same as StoredName does.
    std::string text = windows1254;
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return Windows1254ToUtf8(text);
}

// The first row with the key, as read from the file.
const jet::Row* StoredRow(const std::vector<jet::Row>& rows, std::vector<std::int64_t> key) {
    // Keys can appear twice (see OddChannelFile). Returning the first match mirrors the row the
    // upload reads.
    for (const jet::Row& row : rows) {
        bool same = true;
        for (std::size_t i = 0; i < key.size(); ++i)
            same = same && row.values[i] == jet::Value{key[i]};
        if (same)
            return &row;
    }
    return nullptr;
}

std::string StoredName(const jet::Row* row, std::size_t column) {
    // A missing row, NULL or non-text value gives an empty name.
    const auto* text = row ? std::get_if<std::u16string>(&row->values[column]) : nullptr;
    std::string name = text ? Utf16ToUtf8(*text) : std::string();
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

std::int64_t StoredNumber(const jet::Row* row, std::size_t column) {
    const auto* n = row ? std::get_if<std::int64_t>(&row->values[column]) : nullptr;
    // Throwing makes the test fail loudly when a field with no finding holds no number.
    if (!n)
        throw std::runtime_error("no number stored where the meter got what the file holds");
    return *n;
}

} // namespace

class TestMeterCheck : public QObject {
    Q_OBJECT
private slots:
    void checkSaysWhetherTheMeterGetsTheList_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        // Status 0 is a clean list and 1 means findings are listed. Status 2 is an error, and %1
        // in the expected line is replaced by the file's path.
        QTest::addColumn<QString>("firstLine"); // standard output, or standard error for 2
        QTest::newRow("default list") << "default" << 0 << "";
        QTest::newRow("odd list") << "odd" << 1
                                  << "T_SatList ID=1 Descr: \"Ελλάς 39E\" is sent as \"????? 39E\"";
        QTest::newRow("missing") << "missing" << 2 << "Could not find file '%1'.";
        QTest::newRow("not a database") << "text" << 2 << "Unrecognized database format '%1'.";
        QTest::newRow("no channel tables") << "other" << 2
                                           << "The Microsoft Jet database engine cannot find the "
                                              "input table or query 'T_SatList'.  Make sure it "
                                              "exists and that its name is spelled correctly.";
        QTest::newRow("a number stored as text")
            << "text frequency" << 2 << "T_TPList's field Frequency is not a whole number";
    }
    void checkSaysWhetherTheMeterGetsTheList() {
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(QString, firstLine);
        QTemporaryDir dir(jettest::ScratchTemplate());
        QString path = dir.filePath("VorlekII.mdb");
        if (file == "default") {
            testing::CreateChannelFile(dir.path());
        } else if (file == "odd") {
            OddChannelFile(dir.path());
        } else if (file == "text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database");
        } else if (file == "other") {
            const jet::Column id{.name = "ID", .type = jet::ColumnType::Long};
            jet::CreateDatabase(path.toStdString(), {jet::NewTable{"Other", {id}, {}}});
        } else if (file == "text frequency") {
            // Building the tables with false, unlike the true used elsewhere, is one difference.
            // The other is that the frequency column becomes compressed text of length 20, which
            // check rejects.
            auto tables = store::ChannelTables(false);
            jet::Column& frequency = TableNamed(tables, "T_TPList").columns[3];
            frequency.type = jet::ColumnType::Text;
            frequency.length = 20;
            frequency.compressed = true;
            jet::CreateDatabase(path.toStdString(), tables);
        }
        const auto r = jettest::Tool({"check", path.toStdString()});
        QCOMPARE(r.status, status);
        // Status 2 writes only to standard error and the other statuses write only to standard
        // output. Only the first line is compared.
        const std::string& shown = status == 2 ? r.err : r.out;
        QCOMPARE(QString::fromStdString(shown.substr(0, shown.find('\n'))), firstLine.arg(path));
        if (status == 2)
            QVERIFY(r.out.empty());
        else
            QVERIFY(r.err.empty());
    }

    // Every finding, checked against the meter's memory after a whole upload
    // through the window, and every field without a finding too; the grid
    // marks exactly the cells of the findings.
    void findingsAreWhatAWholeUploadSends() {
        QTemporaryDir dir;
        const QString path = OddChannelFile(dir.path());
        std::vector<MeterFinding> findings;
        std::array<int, kSatSlots> satRecords{};
        std::array<int, kTPSlots> tpRecords{};
        std::vector<jet::Row> sats, tps;
        {
            auto db = jet::Database::Open(path.toStdString());
            const channels::ChannelList list = channels::ChannelList::Read(*db);
            findings = MeterFindings(list);
            // The grid's records are the slots the file holds.
            for (int s = 0; s < kSatSlots; ++s)
                satRecords[static_cast<std::size_t>(s)] = list.SatelliteAt(s).present ? s : -1;
            for (int t = 0; t < kTPSlots; ++t)
                tpRecords[static_cast<std::size_t>(t)] = list.TransponderAt(t).present ? t : -1;
            sats = db->ReadRows(db->Table("T_SatList"));
            tps = db->ReadRows(db->Table("T_TPList"));
        }
        const auto check = jettest::Tool({"check", path.toStdString()});
        QCOMPARE(check.status, 1);
        std::string lines;
        for (const MeterFinding& f : findings)
            lines += store::FindingLine(f) + "\n";
        // The tool prints exactly one FindingLine per finding, in the order MeterFindings returns
        // them.
        QCOMPARE(QString::fromStdString(check.out), QString::fromStdString(lines));

        ShownErrors errors;
        MainWindow form(nullptr, path);
        form.show();
        PtyPair pty;
        QVERIFY(pty.Ok());
        Connect(form, pty.path);
        meter::Meter meter;
        UploadInto(form, pty, meter);
        // All 288 records reach the meter even from this odd file, and no error is shown.
        QCOMPARE(meter.SlotsHeld(), 288);
        QVERIFY(errors.texts.isEmpty());

        // Findings are keyed by (transponder, slot, field), so each field of each slot is looked
        // up in a single step.
        std::map<std::tuple<bool, int, SentField>, const MeterFinding*> found;
        for (const MeterFinding& f : findings)
            found[{f.transponder, f.slot, f.field}] = &f;
        const auto findingOf = [&](bool transponder, int slot, SentField field) {
            const auto it = found.find({transponder, slot, field});
            return it == found.end() ? nullptr : it->second;
        };
        const auto& memory = meter.Memory();
        for (int s = 0; s < kSatSlots; ++s) {
            // Satellite records come first in memory, each kRecordSize bytes.
            const std::string shown = Shown(ShownName(&memory[kRecordSize * s], kSatNameSize));
            const MeterFinding* f = findingOf(false, s, SentField::Descr);
            QCOMPARE(Q(shown),
                     Q(f ? Utf16ToUtf8(f->sentName) : StoredName(StoredRow(sats, {s + 1}), 1)));
        }
        for (int t = 0; t < kTPSlots; ++t) {
            const ShownTransponder tp = ShownTPRecord(&memory[kRecordSize * (kSatSlots + t)]);
            const jet::Row* stored = StoredRow(tps, {TPSatKey(t), TPKey(t)});
            const MeterFinding* f = findingOf(true, t, SentField::Descr);
            QCOMPARE(Q(Shown(tp.name)), Q(f ? Utf16ToUtf8(f->sentName) : StoredName(stored, 2)));
            f = findingOf(true, t, SentField::Frequency);
            QCOMPARE(std::int64_t{tp.frequency}, f ? f->sentNumber : StoredNumber(stored, 3));
            f = findingOf(true, t, SentField::Polarisation);
            // Without a finding, the flag sent is the stored polarisation ID being above 0.
            QCOMPARE(tp.polarisationFlag, f ? f->sentFlag : StoredNumber(stored, 4) > 0);
            f = findingOf(true, t, SentField::SymbolRate);
            QCOMPARE(std::int64_t{tp.symbolRate}, f ? f->sentNumber : StoredNumber(stored, 5));
            int sameAs = 0;
            // TPKey is 1-based within its satellite, so t - TPKey(t) + 1 is the satellite's first
            // transponder slot. The loop finds the first earlier transponder with the same
            // frequency and flag, and sameAs stays 0 when there is none.
            for (int earlier = t - TPKey(t) + 1; earlier < t && !sameAs; ++earlier) {
                const ShownTransponder e =
                    ShownTPRecord(&memory[kRecordSize * (kSatSlots + earlier)]);
                if (e.frequency == tp.frequency && e.polarisationFlag == tp.polarisationFlag)
                    sameAs = TPKey(earlier);
            }
            f = findingOf(true, t, SentField::Duplicate);
            QCOMPARE(f ? f->sameAs : 0, sameAs);
        }

        std::set<std::tuple<bool, int, int>> expectedCells; // table, record, column
        for (const MeterFinding& f : findings) {
            const auto slot = static_cast<std::size_t>(f.slot);
            const int record = f.transponder ? tpRecords[slot] : satRecords[slot];
            if (record < 0)
                continue;
            // A duplicate is marked on the frequency column, 3. Any other transponder finding (the
            // name) goes on column 2, and satellite findings go on column 1.
            const int column = !f.transponder                       ? 1
                               : f.field == SentField::Duplicate    ? 3
                               : f.field == SentField::Polarisation ? 4
                               : f.field == SentField::SymbolRate   ? 5
                               : f.field == SentField::Frequency    ? 3
                                                                    : 2;
            expectedCells.insert({f.transponder, record, column});
        }
        std::set<std::tuple<bool, int, int>> markedCells;
        QTreeView* satellites = form.ChannelGrid()->SatelliteView();
        for (int r = 0; r < satellites->model()->rowCount(); ++r) {
            if (satellites->model()->index(r, 1).data(Qt::ToolTipRole).isValid())
                markedCells.insert({false, r, 1});
            // Each satellite row must be expanded before its transponder table exists.
            form.ChannelGrid()->SetExpanded(r, true);
            QTableView* table = form.ChannelGrid()->TransponderView(r);
            QVERIFY(table);
            const auto* model = qobject_cast<const ui::GridModel*>(table->model());
            for (int row = 0; row < model->rowCount(); ++row) {
                for (int column = 2; column <= 5; ++column) {
                    const QModelIndex cell = model->index(row, column);
                    if (cell.data(Qt::ToolTipRole).isValid())
                        markedCells.insert({true, model->RecordOf(cell), column});
                }
            }
        }
        QCOMPARE(markedCells, expectedCells);
        form.close();
    }

    // T_PolType rows named for the other polarisation than their IDs send, as another program
    // may leave them: check names each row once, the grid notes each transponder given one.
    void polarisationsNamedForTheOtherFlag() {
        QTemporaryDir dir;
        auto tables = store::ChannelTables(true);
        jet::NewTable& polarisations = TableNamed(tables, "T_PolType");
        // IDs 0 and 1 are given the names of the other flag, so each is sent as the polarisation
        // its name does not say.
        Row(polarisations, {0})[1] = Text(u"Vertical");
        Row(polarisations, {1})[1] = Text(u"Horizontal");
        const QString path = dir.filePath("VorlekII.mdb");
        jet::CreateDatabase(path.toStdString(), tables);
        const auto check = jettest::Tool({"check", path.toStdString()});
        QCOMPARE(check.status, 1);
        QCOMPARE(Q(check.out),
                 QStringLiteral("T_PolType ID=0 Descr: \"Vertical\" is sent as H, the other "
                                "polarisation\nT_PolType ID=1 Descr: \"Horizontal\" is sent as "
                                "V, the other polarisation\n"));

        ShownErrors errors;
        MainWindow form(nullptr, path);
        form.show();
        form.ChannelGrid()->SetExpanded(0, true);
        QAbstractItemModel* tps = form.ChannelGrid()->TransponderView(0)->model();
        std::set<QString> notes;
        for (int row = 0; row < tps->rowCount(); ++row) {
            // Only the polarisation column, 4, carries a note. The frequency column, 3, must stay
            // unmarked.
            const QString shown = tps->index(row, 4).data().toString();
            const QString note = tps->index(row, 4).data(Qt::ToolTipRole).toString();
            QCOMPARE(note, shown == "Vertical"
                               ? QStringLiteral("named \"Vertical\", but sent as H")
                               : QStringLiteral("named \"Horizontal\", but sent as V"));
            notes.insert(note);
            QVERIFY(!tps->index(row, 3).data(Qt::ToolTipRole).isValid());
        }
        QCOMPARE(notes.size(), std::size_t{2}); // both kinds are there
        QVERIFY(errors.texts.isEmpty());
        form.close();
    }

    // Edits move the markers at once, before the row is written, also on
    // another row; abandoning an edit takes its marker away.
    void markersFollowEdits() {
        QTemporaryDir dir;
        auto tables = store::ChannelTables(true);
        // As another program left them.
        Row(TableNamed(tables, "T_TPList"), {1, 3})[4] = jet::Value{};
        Row(TableNamed(tables, "T_SatList"), {2})[1] = Text(u"Sat\tB");
        jet::CreateDatabase(dir.filePath("VorlekII.mdb").toStdString(), tables);
        ShownErrors errors;
        MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
        form.show();
        form.ChannelGrid()->SetExpanded(0, true);
        QAbstractItemModel* satellites = form.ChannelGrid()->SatelliteView()->model();
        QAbstractItemModel* tps = form.ChannelGrid()->TransponderView(0)->model();
        const auto note = [](QAbstractItemModel* m, int row, int column) {
            return m->index(row, column).data(Qt::ToolTipRole).toString();
        };
        const auto set = [](QAbstractItemModel* m, int row, int column, const QVariant& v) {
            QVERIFY(m->setData(m->index(row, column), v, Qt::EditRole));
        };

        QCOMPARE(note(satellites, 1, 1),
                 QStringLiteral("holds a control character: type the name anew"));
        set(satellites, 1, 1, QStringLiteral("Sat B"));
        QCOMPARE(note(satellites, 1, 1), QString());
        set(satellites, 0, 1, QString());
        QCOMPARE(note(satellites, 0, 1), QStringLiteral("sent as SAT01"));
        form.Document().Abandon(channels::SatelliteRow(0));
        QCOMPARE(note(satellites, 0, 1), QString());

        const QVariant first = tps->index(0, 3).data(Qt::EditRole);
        set(tps, 1, 3, first);
        set(tps, 1, 4, tps->index(0, 4).data(Qt::EditRole));
        QCOMPARE(note(tps, 1, 3), QStringLiteral("the same channel as transponder 1"));
        set(tps, 0, 3, 12000); // the first moves: the second is a channel of its own again
        QCOMPARE(note(tps, 1, 3), QString());
        QCOMPARE(note(tps, 2, 4), QStringLiteral("empty: sent as H"));
        set(tps, 2, 4, 1); // the editor takes no empty polarisation, but mends one
        QCOMPARE(note(tps, 2, 4), QString());
        QVERIFY(errors.texts.isEmpty());
        form.close();
    }
};

int main(int argc, char** argv) {
    // VorlekApplication is built before any window, and ExecWindowTests runs the slots in place of
    // QTEST_MAIN.
    VorlekApplication app(argc, argv);
    TestMeterCheck test;
    return ExecWindowTests(test, argc, argv);
}
#include "test_meter_check.moc"
