// The window's channel list over real files: what a written row leaves in the file, read back
// by a fresh engine and by mdb-export, what opening a bad file leaves behind, and a warning
// after a write that was done.
#include "ChannelDocument.h"
#include "DatabaseLocation.h"
#include "jet/JetTestSupport.h"
#include "jet/Messages.h"
#include "support/ChannelFiles.h"
#include "support/MemoryFileSystem.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vorlek;
using namespace vorlek::store;
using vorlek::ui::ChannelDocument;

// Each slot works in one temporary directory shared for the life of the object. The in-memory slot
// uses no real file at all.
class TestChannelDocument : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void aWrittenRowChangesExactlyThatRow() {
        const QString path = testing::CreateChannelFile(dir.path());
        {
            // The document is destroyed at the end of this block, before a fresh engine reads the
            // file.
            ChannelDocument db;
            db.Open(dir.filePath("VorlekII.mdb").toStdString());
            // TPSlotOf maps the key SatID 2, ID 3 to a list slot. It is dereferenced without a
            // check because the created file holds that key.
            const int slot = *vorlek::TPSlotOf(2, 3);
            db.SetTransponderName(slot, u"Çağrı Ş 12ab"); // all 12 characters
            db.SetTransponderNumber(slot, channels::TransponderField::Frequency, 12000);
            // Write is given only the edited transponder's row, so the two field changes go to the
            // file together.
            db.Write({channels::TransponderRow(slot)});
        }
        auto file = jet::Database::Open(path.toStdString());
        const auto rows = file->ReadRows(file->Table("T_TPList"));
        // Only row 10, the row for SatID 2 and ID 3, differs from the created table.
        auto expected = ChannelTables(true)[2].rows;
        expected[10][2] = std::u16string(u"Çağrı Ş 12ab");
        expected[10][3] = std::int64_t{12000};
        QCOMPARE(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            QVERIFY2(rows[i].values == expected[i], qPrintable(QString::number(i)));
        if (jettest::HaveMdbTools()) {
            // The longer row moved to another page, so mdb-export lists it elsewhere.
            const auto theirs = jettest::ParseCsv(jettest::MdbExport(path, "T_TPList"));
            QCOMPARE(theirs.size(), std::size_t{257});
            const auto row = std::find_if(theirs.begin(), theirs.end(),
                                          [](const auto& r) { return r[0] == "2" && r[1] == "3"; });
            QVERIFY(row != theirs.end());
            QCOMPARE((*row)[2], std::string("Çağrı Ş 12ab"));
            QCOMPARE((*row)[3], std::string("12000"));
        }
    }

    void aForeignFileLeavesTheDocumentClosed() {
        const QString path = dir.filePath("VorlekII.mdb");
        // Removing the file first makes the write below replace any file an earlier slot left.
        QFile::remove(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
        f.close();
        ChannelDocument db;
        try {
            db.Open(dir.filePath("VorlekII.mdb").toStdString());
            QFAIL("opened");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()), "Unrecognized database format '" + path + "'.");
        }
        // After the failed open, the document reports itself closed, and its list reports no
        // satellite in slot 0.
        QVERIFY(!db.IsOpen());
        QVERIFY(!db.List().SatelliteAt(0).present);
        try {
            // An edit on a closed list must throw kListNotOpen rather than be held.
            db.SetSatelliteName(0, u"x");
            QFAIL("edited a closed list");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QString(vorlek::ui::kListNotOpen));
        }
    }

    void aWarningAfterAWrittenRowGoesToTheWindow() {
        // The journal stays behind after the row is in: the write is done, and says so apart.
        testing::MemoryFileSystem fs;
        jet::CreateDatabase(kDatabaseFileName, ChannelTables(true), fs);
        // The hook runs before each file operation and refuses only removals. The row write
        // succeeds, and only the journal's removal afterwards fails.
        fs.beforeOp = [](const testing::FileOp& op) {
            if (op.kind == testing::FileOp::Remove)
                throw os::FileError(os::FileProblem::Denied, "refused by the test");
        };
        // JetOpener(fs) makes the document open its file through the in-memory file system.
        ChannelDocument db(ChannelDocument::JetOpener(fs));
        std::vector<std::string> warnings;
        db.OnWarning = [&](const std::string& w) { warnings.push_back(w); };
        db.Open(kDatabaseFileName);
        db.SetSatelliteName(0, u"Yeni");
        db.Write({channels::SatelliteRow(0)});
        // The row is no longer being edited, so the write counts as done even though a warning
        // followed it.
        QVERIFY(!db.List().Editing(channels::SatelliteRow(0)));
        QCOMPARE(warnings.size(), std::size_t{1});
        QCOMPARE(warnings[0], jet::msg::JournalNotRemoved("refused by the test"));
        // A fresh open over the same in-memory system shows that the new name reached the file.
        auto file = jet::Database::Open(kDatabaseFileName, fs);
        QCOMPARE(file->ReadRows(file->Table("T_SatList"))[0].values[1],
                 jet::Value{std::u16string(u"Yeni")});
    }

    // A move over a real file: the backup of the file as it was, the rows written, and the
    // undo putting back every value the file held.
    void aMoveIsWrittenAndUndone() {
        const QString path = testing::CreateChannelFile(dir.path());
        // Removing an old backup means that the existence check after the move proves the move
        // made one.
        QFile::remove(path + ".bak");
        // Reads every row of the three tables, in that order, into one flat list, so that
        // whole-file contents can be compared before and after.
        const auto tables = [&] {
            auto file = jet::Database::Open(path.toStdString());
            std::vector<std::vector<jet::Value>> values;
            for (const char* name : {"T_SatList", "T_TPList", "T_PolType"}) {
                for (const jet::Row& row : file->ReadRows(file->Table(name)))
                    values.push_back(row.values);
            }
            return values;
        };
        const auto original = tables();
        {
            ChannelDocument db;
            db.Open(path.toStdString());
            // The name in slot 2 is expected in slot 0 once the move from 2 to 0 is written.
            const std::u16string third = *db.List().SatelliteAt(2).name;
            int resets = 0;
            // Counts Reset signals. One move must emit exactly one.
            QObject::connect(&db, &ChannelDocument::Reset, [&] { ++resets; });
            db.Move({false, false, 2, 0});
            QCOMPARE(resets, 1);
            QVERIFY(QFile::exists(path + ".bak"));
            QCOMPARE(db.MovesToUndo(), std::size_t{1});
            auto file = jet::Database::Open(path.toStdString());
            // A second engine reads the file, so the comparisons below test what was written, not
            // the document's memory.
            const channels::ChannelList read = channels::ChannelList::Read(*file);
            QCOMPARE(*read.SatelliteAt(0).name, third);
            QCOMPARE(read.TransponderAt(0), db.List().TransponderAt(0));
            QVERIFY(tables() != original);
            db.Move({true, true, 8, 15});
            // Undo returns the latest move first, with its last two numbers swapped, which is the
            // move that reverses it.
            QCOMPARE(db.UndoMove(), std::optional(vorlek::ui::ListMove{true, true, 15, 8}));
            QCOMPARE(db.UndoMove(), std::optional(vorlek::ui::ListMove{false, false, 0, 2}));
            // With both moves undone, nothing is left to undo.
            QCOMPARE(db.UndoMove(), std::nullopt);
        }
        // After the undos and the end of the document, every value of the three tables matches the
        // original.
        QVERIFY(tables() == original);
    }

    void aReadOnlyFileRefusesAMoveBeforeAnything() {
        const QString path = testing::CreateChannelFile(dir.path());
        // The opener wraps the real file in a store that forwards all reads and writes but reports
        // itself read-only.
        ChannelDocument db([](const std::string& p, const jet::WarningHandler&) {
            // The file as a read-only medium gives it.
            struct ReadOnlyStore : channels::ChannelStore {
                explicit ReadOnlyStore(std::unique_ptr<jet::Database> db) : inner(std::move(db)) {}
                channels::DatabaseStore inner;
                const jet::TableDef& Table(std::string_view n) const override {
                    return inner.Table(n);
                }
                std::vector<std::vector<jet::Row>>
                ReadTables(std::span<const jet::TableDef* const> defs) const override {
                    return inner.ReadTables(defs);
                }
                void UpdateRows(const std::vector<jet::RowChange>& c) override {
                    inner.UpdateRows(c);
                }
                bool ReadOnly() const override { return true; }
            };
            return std::unique_ptr<channels::ChannelStore>(
                std::make_unique<ReadOnlyStore>(jet::Database::Open(p)));
        });
        db.Open(path.toStdString());
        try {
            // The read-only refusal must come before any change. The checks after the catch
            // confirm that no row is being edited and no move is recorded.
            db.Move({false, false, 2, 0});
            QFAIL("moved");
        } catch (const jet::JetError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QString(jet::msg::kReadOnly));
        }
        QVERIFY(db.List().EditingRows().empty());
        QCOMPARE(db.MovesToUndo(), std::size_t{0});
    }
};

QTEST_GUILESS_MAIN(TestChannelDocument)
#include "test_channel_document.moc"
