/*
 * Tests the channel components' datasets over tables held in memory: opening through an injected
 * opener, record counts, locating rows, editing and posting, reading satellite names and
 * transponder records, change notices, and rereads after another opening of the same file has
 * changed rows. Fixture gives the components an opener that records the path it is asked for and
 * returns a table file sharing one MemoryTableFile, so a test can count writes, queue a failing
 * write and inspect stored rows after a post. SharedChannelFile instead creates a real channel
 * file in an in-memory file system and opens it a second time to rename rows behind the
 * components, which drives the refresh, refused-post and reread cases.
 */
#include "ChannelDatabase.h"
#include "DefaultChannels.h"
#include "jet/Messages.h"
#include "support/ErrorOf.h"
#include "support/MemoryFileSystem.h"
#include "support/MemoryTableFile.h"

#include <QTest>

using namespace vorlek;
using namespace vorlek::store;

namespace {

// Turns a char16_t literal into a u16string, so QCOMPARE compares two values of the same type.
std::u16string U(const char16_t* s) {
    return s;
}

// The channel components over an in-memory file the test can look into.
struct Fixture {
    // Points into the contents the opener shares; the shared_ptr captured by the opener keeps them
    // alive as long as db holds that opener.
    MemoryTableFile* file = nullptr;
    // Set on each call of the opener, so it holds the last path the components asked to open.
    std::string openedPath;
    std::unique_ptr<ChannelComponents> db;

    // The contents default to the stock channel tables; tests that need an altered or broken table
    // pass their own. The constructor opens the database, so an error from opening escapes from
    // the constructor itself.
    explicit Fixture(MemoryTableFile contents = MemoryTableFile::Channels()) {
        auto owned = std::make_unique<MemoryTableFile>(std::move(contents));
        // The raw pointer is taken before ownership moves into the shared_ptr below, since
        // release() leaves owned empty.
        file = owned.get();
        db = std::make_unique<ChannelComponents>(
            [this, held = std::shared_ptr<MemoryTableFile>(owned.release())](
                const std::string& path) mutable -> std::unique_ptr<TableFile> {
                openedPath = path;
                // Each opening gets a fresh SharedTableFile over the same contents, so writes made
                // through any opening land where file points.
                return std::make_unique<SharedTableFile>(held);
            });
        // Every test that uses a Fixture starts with all queries open on this path.
        db->OpenChannelDatabase("/opt/vorlek/VorlekII.mdb");
    }
};

// The channel components over a channel file in memory, which another program opens too.
struct SharedChannelFile {
    testing::MemoryFileSystem fs;
    // Declared after fs because members are initialised in declaration order and this opener works
    // on fs.
    ChannelComponents db{Connection::JetOpener(fs)};

    SharedChannelFile() {
        jet::CreateDatabase(kDatabaseFileName, ChannelTables(true), fs);
        db.OpenChannelDatabase(kDatabaseFileName);
    }
    // Another program, through its own opening of the file, sets the names of some rows.
    std::unique_ptr<jet::Database>
    Rename(const char* table, const std::vector<std::pair<std::size_t, std::u16string>>& names) {
        // A second, separate opening of the same file stands for the other program; its writes are
        // unseen by db until db reads again.
        auto other = jet::Database::Open(kDatabaseFileName, fs);
        const jet::TableDef& def = other->Table(table);
        const auto rows = other->ReadRows(def);
        const auto descr = std::find_if(def.columns.begin(), def.columns.end(),
                                        [](const jet::Column& c) { return c.name == "Descr"; });
        for (const auto& [r, name] : names) {
            // The old values are copied so only the Descr column differs; UpdateRow gets both the
            // row as read and the new values.
            auto after = rows[r].values;
            after[static_cast<std::size_t>(descr - def.columns.begin())] = name;
            other->UpdateRow(def, rows[r], after);
        }
        // Returned so the caller can later read, through the other opening, what the components
        // wrote.
        return other;
    }
};

} // namespace

class TestDataset : public QObject {
    Q_OBJECT
private slots:
    void opensTheDatabaseFile() {
        Fixture f;
        QCOMPARE(f.openedPath, std::string("/opt/vorlek/VorlekII.mdb"));
        // The stock contents hold 32 satellites, 256 transponders (8 per satellite) and 2
        // polarisation types.
        QCOMPARE(f.db->ADOQ_SatList.RecordCount(), 32);
        QCOMPARE(f.db->ADOQ_TPList.RecordCount(), 256);
        QCOMPARE(f.db->ADOQ_PolType.RecordCount(), 2);
    }

    // Any path a user can name opens its own file.
    void awkwardPathsOpenTheirOwnFile_data() {
        // Paths with spaces, semicolons and quotes must reach the opener exactly as given, not cut
        // at a semicolon or a quote.
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/home/a b/x.mdb";
        QTest::newRow("semicolon") << "/home/a;b/VorlekII.mdb";
        QTest::newRow("quotes") << "/home/\"a\"/x.mdb";
        QTest::newRow("both, quote last") << "/x;y/\"";
        QTest::newRow("leading quote") << "\"x=1;";
    }
    void awkwardPathsOpenTheirOwnFile() {
        QFETCH(QString, path);
        std::string opened;
        // The opener only records the path and returns a fresh in-memory file, so nothing but the
        // path is under test.
        ChannelComponents db([&](const std::string& p) -> std::unique_ptr<TableFile> {
            opened = p;
            return std::make_unique<MemoryTableFile>(MemoryTableFile::Channels());
        });
        db.OpenChannelDatabase(path.toStdString());
        QCOMPARE(QString::fromStdString(opened), path);
    }

    // Two ways to fail: the opener throws before any table is read, or the file lacks T_PolType,
    // which the expected message shows is the first table looked for.
    void failedOpenLeavesEveryQueryClosed_data() {
        QTest::addColumn<bool>("fileMissing");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing file") << true << "Could not find file '/opt/vorlek/VorlekII.mdb'.";
        QTest::newRow("missing first table") << false << "no table T_PolType";
    }
    void failedOpenLeavesEveryQueryClosed() {
        QFETCH(bool, fileMissing);
        QFETCH(QString, error);
        ChannelComponents db([&](const std::string& path) -> std::unique_ptr<TableFile> {
            if (fileMissing)
                throw jet::JetError("Could not find file '" + path + "'.");
            auto f = std::make_unique<MemoryTableFile>(MemoryTableFile::Channels());
            f->tables.erase("T_PolType");
            return f;
        });
        QCOMPARE(ErrorOf([&] { db.OpenChannelDatabase("/opt/vorlek/VorlekII.mdb"); }), error);
        // After either failure no query may stay active, even those whose tables exist in the
        // file.
        for (Query* q : {&db.ADOQ_PolType, &db.ADOQ_SatList, &db.ADOQ_TPList})
            QVERIFY(!q->Active());
        // Every later read, count, field access or edit must throw the closed-dataset message
        // instead of using stale rows.
        const QString closed = kClosedDataset;
        QCOMPARE(ErrorOf([&] { ReadSatName(db, 0); }), closed);
        QCOMPARE(ErrorOf([&] { ReadTPRecord(db, 0); }), closed);
        QCOMPARE(ErrorOf([&] { db.ADOQ_SatList.RecordCount(); }), closed);
        QCOMPARE(ErrorOf([&] { db.ADOQ_TPListFrequency.AsInteger(); }), closed);
        QCOMPARE(ErrorOf([&] { db.ADOQ_SatList.Edit(); }), closed);
    }

    void missingFieldIsNamed() {
        auto contents = MemoryTableFile::Channels();
        // Renaming column 3 of T_TPList to Freq makes the Frequency field lookup fail, and the
        // error names both the query and the field.
        contents.tables["T_TPList"].def.columns[3].name = "Freq";
        QCOMPARE(ErrorOf([&] { Fixture f(std::move(contents)); }),
                 QStringLiteral("ADOQ_TPList: Field 'Frequency' not found"));
    }

    void locateIsExactAndStaysPutWhenNothingMatches() {
        Fixture f;
        auto& q = f.db->ADOQ_TPList;
        // Locate needs every given field to match exactly; with 8 transponders per satellite,
        // satellite 2, transponder 2 is record (2-1)*8 + (2-1) = 9.
        QVERIFY(q.Locate({{&f.db->ADOQ_TPListSatID, 2}, {&f.db->ADOQ_TPListID, 2}}));
        QCOMPARE(q.RecNo(), 9);
        QCOMPARE(f.db->ADOQ_TPListDescr.AsText(), U(u"TP2.2"));
        // Satellite 2 has no transponder 9, so Locate returns false and the cursor stays on record
        // 9.
        QVERIFY(!q.Locate({{&f.db->ADOQ_TPListSatID, 2}, {&f.db->ADOQ_TPListID, 9}}));
        QCOMPARE(q.RecNo(), 9);
    }

    void locatePostsAPendingEditAndCancelsAnUnchangedOne() {
        Fixture f;
        auto& q = f.db->ADOQ_SatList;
        // An edit with no change is cancelled by Locate rather than written, so the write count
        // stays 0.
        q.Edit();
        QVERIFY(q.Locate({{&f.db->ADOQ_SatListID, 3}}));
        QCOMPARE(q.State(), DataSetState::Browse);
        QCOMPARE(f.file->writes, 0); // unchanged: cancelled, not written

        // A changed edit is posted before Locate moves: one write, stored in row index 2
        // (satellite ID 3), and then record 0 for ID 1.
        q.Edit();
        f.db->ADOQ_SatListDescr.SetText(u"Türksat 42E");
        QVERIFY(q.Locate({{&f.db->ADOQ_SatListID, 1}}));
        QCOMPARE(f.file->writes, 1);
        QCOMPARE(std::get<std::u16string>(f.file->tables["T_SatList"].rows[2].values[1]),
                 U(u"Türksat 42E"));
        QCOMPARE(q.RecNo(), 0);
    }

    void namesReadAsWindows1254AndNullsAsEmptyOrZero() {
        auto contents = MemoryTableFile::Channels();
        auto& tp = contents.tables["T_TPList"].rows[0].values;
        tp[2] = std::u16string(u"Çağ İş ā");
        // Nulls in the frequency and symbol-rate columns must read as 0, and a null satellite name
        // as an empty string.
        tp[3] = std::monostate{};
        tp[5] = std::monostate{};
        contents.tables["T_SatList"].rows[6].values[1] = std::monostate{};
        Fixture f(std::move(contents));
        const TPRecord r = ReadTPRecord(*f.db, 0);
        // The name comes back as one byte per character in the single-byte code page the test is
        // named for, compared as raw bytes.
        QCOMPARE(QByteArray::fromStdString(r.name), QByteArray("\xC7"
                                                               "a\xF0 \xDD\xFE a"));
        QCOMPARE(r.frequency, 0);
        QCOMPARE(r.symbolRate, 0);
        QCOMPARE(r.polarisation, 1 % 2);
        QCOMPARE(ReadSatName(*f.db, 6), std::string());
        // The field itself still reports null; only ReadSatName turns it into an empty string.
        QVERIFY(f.db->ADOQ_SatListDescr.IsNull());
    }

    void aSlotWithoutARowReadsAsAnEmptyRow() {
        auto contents = MemoryTableFile::Channels();
        auto& sats = contents.tables["T_SatList"].rows;
        // Erasing index 4 removes satellite ID 5, and index 12 removes transponder (2, 5), that is
        // slot (2-1)*8 + (5-1) = 12.
        sats.erase(sats.begin() + 4); // no ID 5
        auto& tps = contents.tables["T_TPList"].rows;
        tps.erase(tps.begin() + 12); // no (2, 5)
        Fixture f(std::move(contents));
        QCOMPARE(ReadSatName(*f.db, 3), std::string("Sat4"));
        // After reading slot 3 the cursor stands on Sat4; a slot with no row must read empty, not
        // whatever the cursor holds.
        QCOMPARE(ReadSatName(*f.db, 4), std::string()); // not "Sat4" from where the cursor stood
        QCOMPARE(ReadTPRecord(*f.db, 11).name, std::string("TP2.4"));
        const TPRecord missing = ReadTPRecord(*f.db, 12);
        QCOMPARE(missing.name, std::string());
        QCOMPARE(missing.frequency, 0);
        QCOMPARE(missing.polarisation, 0);
    }

    void postWritesExactlyThatRowAndAFailureKeepsTheEdit() {
        Fixture f;
        auto& q = f.db->ADOQ_TPList;
        // Record 17 is satellite 3, transponder 2 with 8 transponders per satellite.
        q.MoveTo(17);
        q.Edit();
        f.db->ADOQ_TPListFrequency.SetInteger(12345);
        f.db->ADOQ_TPListDescr.SetText(u"ABCDEFGHIJKLMNOP"); // held to the field's 12 characters
        // The next write fails: Post throws, the dataset stays in Edit with the typed values and
        // no write is counted, so a second Post can retry.
        f.file->failNextWrite = "Disk full.";
        QCOMPARE(ErrorOf([&] { q.Post(); }), QStringLiteral("Disk full."));
        QCOMPARE(q.State(), DataSetState::Edit);
        QCOMPARE(f.db->ADOQ_TPListFrequency.AsInteger(), 12345);
        QCOMPARE(f.file->writes, 0);

        q.Post();
        QCOMPARE(q.State(), DataSetState::Browse);
        QCOMPARE(f.file->writes, 1);
        const auto& stored = f.file->tables["T_TPList"].rows[17].values;
        QCOMPARE(std::get<std::int64_t>(stored[3]), std::int64_t{12345});
        // The 16 characters set above were held to the field's 12, so only ABCDEFGHIJKL is stored.
        QCOMPARE(std::get<std::u16string>(stored[2]), U(u"ABCDEFGHIJKL"));
        // Back in Browse after the post, setting a field is refused.
        QCOMPARE(ErrorOf([&] { f.db->ADOQ_TPListFrequency.SetInteger(1); }),
                 QStringLiteral("Dataset not in edit or insert mode"));
    }

    void aWarningAfterAPostedRowGoesToTheConnection() {
        // The journal stays behind after the row is in: the post is done, and says so apart.
        testing::MemoryFileSystem fs;
        jet::CreateDatabase(kDatabaseFileName, ChannelTables(true), fs);
        // Refusing every removal leaves the journal file behind after the row is written, so the
        // post succeeds and the problem is reported once through OnWarning.
        fs.beforeOp = [](const testing::FileOp& op) {
            if (op.kind == testing::FileOp::Remove)
                throw os::FileError(os::FileProblem::Denied, "refused by the test");
        };
        ChannelComponents db(Connection::JetOpener(fs));
        std::vector<std::string> warnings;
        db.ADOConn.OnWarning = [&](const std::string& w) { warnings.push_back(w); };
        db.OpenChannelDatabase(kDatabaseFileName);
        db.ADOQ_SatList.Edit();
        db.ADOQ_SatListDescr.SetText(u"Yeni");
        db.ADOQ_SatList.Post();
        QCOMPARE(db.ADOQ_SatList.State(), DataSetState::Browse);
        QCOMPARE(warnings.size(), std::size_t{1});
        QCOMPARE(warnings[0], jet::msg::JournalNotRemoved("refused by the test"));
        // A fresh opening shows the new name stored in the first satellite row.
        auto file = jet::Database::Open(kDatabaseFileName, fs);
        QCOMPARE(file->ReadRows(file->Table("T_SatList"))[0].values[1], jet::Value{U(u"Yeni")});
    }

    void releasingTheFreezeSendsOneChangeNotice() {
        Fixture f;
        std::vector<DataEvent> events;
        f.db->DS_SatList.DataSet.Subscribe([&](DataEvent e) { events.push_back(e); });
        // While controls are disabled, 32 reads move the cursor without any notice; enabling sends
        // a single DataSetChanged and the cursor stays on the last slot read, 31.
        f.db->ADOQ_SatList.DisableControls();
        for (int slot = 0; slot < 32; ++slot)
            ReadSatName(*f.db, slot);
        QVERIFY(events.empty());
        f.db->ADOQ_SatList.EnableControls();
        QCOMPARE(events, std::vector<DataEvent>{DataEvent::DataSetChanged});
        QCOMPARE(f.db->ADOQ_SatList.RecNo(), 31);
    }

    // Another program changed the file: a refresh shows it, the cursor stays on its row, and
    // an edit under way keeps the user's values - and is still refused, since its row changed.
    void refreshShowsTheFileKeepingTheRowAndAnEdit() {
        SharedChannelFile file;
        ChannelComponents& db = file.db;
        Query& q = db.ADOQ_SatList;
        q.MoveTo(4);
        q.Edit();
        db.ADOQ_SatListDescr.SetText(u"Mine");
        // Rows 1 and 4 are renamed; row 4 is the one being edited.
        auto other = file.Rename("T_SatList", {{1, u"Theirs"}, {4, u"Theirs"}});
        const jet::TableDef& table = other->Table("T_SatList");
        std::vector<DataEvent> events;
        q.Subscribe([&](DataEvent e) { events.push_back(e); });

        q.Refresh();
        QCOMPARE(events, std::vector<DataEvent>{DataEvent::DataSetChanged});
        QCOMPARE(q.RecNo(), 4);
        QCOMPARE(q.State(), DataSetState::Edit);
        QCOMPARE(db.ADOQ_SatListDescr.AsText(), U(u"Mine"));
        // ValueAt reads the refreshed row, while the field shows the edit buffer.
        QCOMPARE(q.ValueAt(1, db.ADOQ_SatListDescr), jet::Value{U(u"Theirs")});
        // The post is refused because the edited row changed in the file after it was read.
        QCOMPARE(ErrorOf([&] { q.Post(); }), QString(jet::msg::kRowChanged));
        q.Cancel();
        QCOMPARE(db.ADOQ_SatListDescr.AsText(), U(u"Theirs"));

        // Now that the window has read it, an edit of that row is written.
        q.Edit();
        db.ADOQ_SatListDescr.SetText(u"Mine");
        q.Post();
        QCOMPARE(other->ReadRows(table)[4].values[1], jet::Value{U(u"Mine")});

        // Frozen, the refresh is told once, at the release.
        events.clear();
        // While frozen, the refresh sends nothing until controls are enabled again.
        q.DisableControls();
        q.Refresh();
        QVERIFY(events.empty());
        q.EnableControls();
        QCOMPARE(events, std::vector<DataEvent>{DataEvent::DataSetChanged});
    }

    // A post refused because another program changed the row reads the table again: the edit
    // keeps the user's values, and abandoning it shows what the file holds now.
    void aPostRefusedForAChangedRowReadsTheTableAgain() {
        SharedChannelFile file;
        ChannelComponents& db = file.db;
        Query& q = db.ADOQ_SatList;
        q.MoveTo(2);
        q.Edit();
        db.ADOQ_SatListDescr.SetText(u"Mine");
        // Row 2 is the one being edited; row 5 shows whether the refused post read the whole table
        // again.
        file.Rename("T_SatList", {{2, u"Theirs"}, {5, u"Also theirs"}});

        QCOMPARE(ErrorOf([&] { q.Post(); }), QString(jet::msg::kRowChanged));
        QCOMPARE(q.State(), DataSetState::Edit);
        QCOMPARE(db.ADOQ_SatListDescr.AsText(), U(u"Mine"));
        // The refused post read the table again, so a row not being edited also shows the other
        // program's value.
        QCOMPARE(q.ValueAt(5, db.ADOQ_SatListDescr), jet::Value{U(u"Also theirs")});
        q.Cancel();
        QCOMPARE(q.RecNo(), 2);
        QCOMPARE(db.ADOQ_SatListDescr.AsText(), U(u"Theirs"));
    }

    // Reading the file again says whether another program changed a value; the window's own
    // writes are no such change. The row in editing keeps the user's values.
    void aRereadTellsAnotherProgramsChange() {
        SharedChannelFile file;
        ChannelComponents& db = file.db;
        // Right after opening nothing has changed, and the components' own post counts as no
        // change either.
        QVERIFY(!db.RereadChannelDatabase());
        db.ADOQ_SatList.MoveTo(1);
        db.ADOQ_SatList.Edit();
        db.ADOQ_SatListDescr.SetText(u"Ours");
        db.ADOQ_SatList.Post();
        QVERIFY(!db.RereadChannelDatabase());

        db.ADOQ_TPList.MoveTo(9);
        db.ADOQ_TPList.Edit();
        db.ADOQ_TPListFrequency.SetInteger(12000);
        file.Rename("T_PolType", {{0, u"Yatay"}});
        // The other program's change to T_PolType is reported while the transponder edit stays on
        // record 9 with its typed 12000.
        QVERIFY(db.RereadChannelDatabase());
        QCOMPARE(db.ADOQ_PolType.ValueAt(0, db.ADOQ_PolTypeDescr), jet::Value{U(u"Yatay")});
        QCOMPARE(db.ADOQ_TPList.RecNo(), 9);
        QCOMPARE(db.ADOQ_TPList.State(), DataSetState::Edit);
        QCOMPARE(db.ADOQ_TPListFrequency.AsInteger(), 12000);
        // Reading once more right away finds no further change.
        QVERIFY(!db.RereadChannelDatabase());
    }
};

// No QApplication is created, since these tests use no widgets.
QTEST_APPLESS_MAIN(TestDataset)
#include "test_dataset.moc"
