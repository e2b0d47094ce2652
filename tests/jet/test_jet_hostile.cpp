// Damaged, foreign and hostile files: Jet's own messages, no crash, no change to the file.
#include "DataPage.h"
#include "DefaultChannels.h"
#include "JetTestSupport.h"
#include "Messages.h"
#include "PageFile.h"
#include "Rc4.h"

#include <QTemporaryDir>
#include <functional>
#include <random>

using namespace jettest;
namespace jet = vorlek::jet;

// Qt test class: initTestCase builds two fresh databases once, and each test slot damages a copy
// of one of them, then checks that Jet refuses it with its own message and leaves the bytes on
// disk as written.
class TestJetHostile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedWithJetsMessage_data();
    void refusedWithJetsMessage();
    void missingOrUnopenableFile();
    void exportStopsAtAPageOfNoTable_data();
    void exportStopsAtAPageOfNoTable();
    void bitFlipsNeverCrash();

private:
    // Every scratch file of these tests is written inside this folder, including the per-case
    // files from refusedWithJetsMessage.
    QTemporaryDir dir_{ScratchTemplate()};
    QByteArray base_;     // a fresh channel database
    QByteArray withMemo_; // the same with a table whose memo is kept inside its row
};

namespace {

// Page size the mutations use to find page starts, matching the "whole pages of 4096" that the
// expected details report.
constexpr int kPage = 4096;

using Mutation = std::function<void(QByteArray&)>;

// Writes v little-endian over four bytes; for example 0x00ABCDEF at offset n gives EF CD AB 00 at
// n..n+3, so the caller must keep at+3 inside the array.
void Put32(QByteArray& b, int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>(v >> (8 * i));
}

// The header's hidden block is RC4 with a fixed key; patch it in the clear.
void PatchHeader(QByteArray& b, int at, char value) {
    const std::uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    auto* hidden = reinterpret_cast<std::uint8_t*>(b.data()) + 0x18;
    // Applying RC4 with the same key XORs the same keystream, so this call reveals the 0x80 bytes
    // from offset 0x18 in place and the matching call two lines down hides them again.
    jet::Rc4Apply(key, std::span(hidden, 0x80));
    // at is a whole-file offset and must fall in 0x18..0x97 to hit the revealed block; XOR toggles
    // bits instead of setting a value.
    b[at] = static_cast<char>(b[at] ^ value);
    jet::Rc4Apply(key, std::span(hidden, 0x80));
}

// The running system's files, each refused as one this user may not read.
class RefusingFileSystem final : public vorlek::os::FileSystem {
public:
    // Every open is refused as Denied, including for files that exist, so the permission path is
    // exercised without touching permission bits; the thrown text has the same form as the
    // system's.
    std::unique_ptr<vorlek::os::File> Open(const std::string& path, vorlek::os::OpenMode) override {
        throw vorlek::os::FileError(vorlek::os::FileProblem::Denied,
                                    "open '" + path + "': Permission denied", "Permission denied",
                                    path);
    }
    // Everything but Open goes straight to the system file system, so only reading is refused.
    std::pair<std::unique_ptr<vorlek::os::File>, std::string>
    CreateBeside(const std::string& path) override {
        return System().CreateBeside(path);
    }
    void Remove(const std::string& path) override { System().Remove(path); }
    void RenameNoReplace(const std::string& from, const std::string& to) override {
        System().RenameNoReplace(from, to);
    }
    void RenameReplacing(const std::string& from, const std::string& to) override {
        System().RenameReplacing(from, to);
    }
    void SyncFolderOf(const std::string& path) override { System().SyncFolderOf(path); }
    bool FolderOfIsWritable(const std::string& path) override {
        return System().FolderOfIsWritable(path);
    }
    vorlek::os::PathKind Kind(const std::string& path) override { return System().Kind(path); }
    std::string Absolute(const std::string& path) override { return System().Absolute(path); }

private:
    static vorlek::os::FileSystem& System() { return vorlek::os::SystemFileSystem(); }
};

// An empty message means the whole sequence in Refused ran without a JetError.
struct Refusal {
    std::string message; // what the user is shown
    std::string detail;  // where it was found
};

// Opens, reads every table and updates a row; returns the JetError, or nothing when all works.
Refusal Refused(const std::string& path) {
    // Only JetError is caught: any other exception, or a crash, ends the test run and fails it.
    try {
        auto db = jet::Database::Open(path);
        auto tables = db->UserTables();
        // The catalog is read as well as the user tables, so damage in it surfaces even if no user
        // table reaches it.
        tables.push_back("MSysObjects");
        for (const auto& name : tables)
            db->ReadRows(db->Table(name));
        const auto& t = db->Table("T_SatList");
        const auto rows = db->ReadRows(t);
        // With no rows the update is skipped, so the write path runs only when T_SatList still
        // yields a row.
        if (!rows.empty()) {
            auto after = rows[0].values;
            // Replaces the second value of the first row; the update then goes through the
            // engine's write path on the damaged file.
            after[1] = std::u16string(u"Hostile");
            db->UpdateRow(t, rows[0], after);
        }
        return {};
    } catch (const jet::JetError& e) {
        return {e.what(), e.Detail()};
    }
}

// Keeps only the message, so an empty result is success and anything else names the refusal.
std::string Exercise(const std::string& path) {
    return Refused(path).message;
}

} // namespace

void TestJetHostile::initTestCase() {
    QVERIFY(dir_.isValid());
    // Writing to disk and reading back gives the exact bytes the engine produces.
    const std::string path = (dir_.path() + "/base.mdb").toStdString();
    jet::CreateDatabase(path, vorlek::store::ChannelTables(false));
    base_ = ReadAll(QString::fromStdString(path));
    // The base image must be larger than ten pages so truncating to nine pages or to 3000 bytes
    // still removes pages; the mid-page case expects 65536 bytes, 16 pages.
    QVERIFY(base_.size() > 10 * kPage);

    // A second database: the channel tables plus a Notes table whose one compressed memo "abc" is
    // short enough to be stored inside its row.
    auto tables = vorlek::store::ChannelTables(false);
    jet::Column id = tables[0].columns[0];
    jet::Column note;
    note.name = "Note";
    note.type = jet::ColumnType::Memo;
    note.compressed = true;
    // Name, columns (the first channel table's first column and the memo) and one row (1, "abc").
    tables.push_back({"Notes", {id, note}, {{std::int64_t{1}, std::u16string(u"abc")}}});
    const std::string memoPath = (dir_.path() + "/memo.mdb").toStdString();
    jet::CreateDatabase(memoPath, tables);
    withMemo_ = ReadAll(QString::fromStdString(memoPath));
}

void TestJetHostile::refusedWithJetsMessage_data() {
    QTest::addColumn<Mutation>("mutate");
    QTest::addColumn<QString>("message"); // %1: the file's full path
    QTest::addColumn<QString>("detail");  // where the damage was found, beside the message
    // "%1" is kept as a placeholder and replaced with the case file's path before comparing.
    const QString bad = QString::fromStdString(jet::msg::Unrecognized("%1"));
    QTest::newRow("empty") << Mutation([](QByteArray& b) { b.clear(); }) << bad
                           << QString("page 0: the file is empty");
    QTest::newRow("truncated in the header")
        << Mutation([](QByteArray& b) { b.resize(3000); }) << bad
        << QString("page 0: the file's 3000 bytes are not at least 3 whole pages of 4096");
    QTest::newRow("truncated to two pages")
        << Mutation([](QByteArray& b) { b.resize(2 * kPage); }) << bad
        << QString("page 0: the file's 8192 bytes are not at least 3 whole pages of 4096");
    // 65536 - 1000 = 64536 bytes is not a whole number of pages, so it is refused at page 0 even
    // though more than three pages remain.
    QTest::newRow("truncated mid-page")
        << Mutation([](QByteArray& b) { b.chop(1000); }) << bad
        << QString("page 0: the file's 64536 bytes are not at least 3 whole pages of 4096");
    // Nine pages keep the catalog but cut off page 10, which page 6's usage map still marks.
    QTest::newRow("truncated after the catalog")
        << Mutation([](QByteArray& b) { b.resize(9 * kPage); }) << bad
        << QString("page 6: the usage map marks page 10, past the end of the file (9 pages)");
    QTest::newRow("Jet 3 (Access 97)") << Mutation([](QByteArray& b) { b[0x14] = 0; }) << bad
                                       << QString("page 0: Jet version byte 0: Jet 3, Access 97");
    QTest::newRow("ACE (.accdb)") << Mutation([](QByteArray& b) {
        b.replace(4, 15, "Standard ACE DB");
        b[0x14] = 2;
    }) << bad << QString("page 0: \"Standard ACE DB\", version byte 2: Access 2007 or later");
    // Repeating the text 2000 times makes it far larger than three pages, so the refusal comes
    // from the signature check and not from size.
    QTest::newRow("not a database")
        << Mutation([](QByteArray& b) { b = QByteArray("ID;Descr\n1;Astra\n").repeated(2000); })
        << bad << QString("page 0: no \"Standard Jet DB\" at its start");
    // XOR 'p' into the hidden header at 0x42; the expected detail is empty because only the
    // password message is shown.
    QTest::newRow("database password") << Mutation([](QByteArray& b) { PatchHeader(b, 0x42, 'p'); })
                                       << QString(jet::msg::kBadPassword) << QString("");
    // Writes 2 at offset 4 of page 2, which the expected detail shows is taken as the definition's
    // next page, so the chain loops back to its start.
    QTest::newRow("catalog definition chained to itself")
        << Mutation([](QByteArray& b) { Put32(b, 2 * kPage + 4, 2); }) << bad
        << QString("page 2: the definition's chain of pages comes back to page 2 or runs past 64 "
                   "pages");
    // 0x00FFFFFF is 16777215, the page number the expected detail reports against a 16-page file.
    QTest::newRow("catalog definition chained past the end")
        << Mutation([](QByteArray& b) { Put32(b, 2 * kPage + 4, 0x00FFFFFF); }) << bad
        << QString("page 16777215: lies past the end of the file (16 whole pages)");
    // The expected page 8388607 is 0x7FFFFF00 >> 8: the top three bytes are read as a page number
    // and the low byte as a row.
    QTest::newRow("usage map pointer out of the file")
        << Mutation([](QByteArray& b) { Put32(b, 2 * kPage + 0x37, 0x7FFFFF00); }) << bad
        << QString("page 8388607: lies past the end of the file (16 whole pages)");
    QTest::newRow("column count beyond the definition")
        << Mutation([](QByteArray& b) { b[2 * kPage + 0x2D] = char(0xF0); }) << bad
        << QString("page 2: a column of unknown type 0");
    // Pages whose first byte is 1 are data pages; 0x7F into byte 13 makes the two-byte row count
    // at 12..13 read 0x7F00 plus its low byte, 32542 on page 6, far past a 4096-byte page.
    QTest::newRow("row count beyond the page") << Mutation([](QByteArray& b) {
        for (int p = 3; p < b.size() / kPage; ++p)
            if (b[p * kPage] == 1)
                b[p * kPage + 13] = char(0x7F);
    }) << bad << QString("page 6: a row table of 32542 rows runs past the end of the page");
    QTest::newRow("row offsets out of order")
        << Mutation([](QByteArray& b) {
               // Byte 14 is the low byte of row 0's offset slot, set to 0x10 so row 0 appears to
               // start just after the page header; the first page hit is page 10.
               for (int p = 7; p < b.size() / kPage; ++p)
                   if (b[p * kPage] == 1)
                       b[p * kPage + 14] = 0x10;
           })
        << bad
        << QString("page 10, row 0: no room for the offsets of its variable-length columns (a row "
                   "of 240 bytes)");
    QTest::newRow("moved row pointing at itself") << Mutation([](QByteArray& b) {
        // every data row becomes a pointer to row 0 of its own page
        for (int p = 7; p < b.size() / kPage; ++p) {
            const int at = p * kPage;
            if (b[at] != 1)
                continue;
            // Only the low byte of the row count is read, enough for the few rows these pages
            // hold.
            const int n = static_cast<unsigned char>(b[at + 12]);
            for (int i = 0; i < n; ++i) {
                // Slots start at byte 14, two bytes each; the low 13 bits (0x1FFF) are the row's
                // offset and the upper bits are flags.
                const int slot = at + 14 + 2 * i;
                const int off = (static_cast<unsigned char>(b[slot]) |
                                 (static_cast<unsigned char>(b[slot + 1]) << 8)) &
                                0x1FFF;
                // Sets the 0x40 flag on the slot, which the expected "moved" detail shows marks
                // the row as a pointer to another row.
                b[slot + 1] = static_cast<char>(b[slot + 1] | 0x40);
                // Overwrites the row with page p in the top three bytes and row 0 in the low byte,
                // so following a row lands on row 0 of its own page over and over, until the
                // engine's limit of four moves.
                Put32(b, at + off, static_cast<std::uint32_t>(p) << 8);
            }
        }
    }) << bad << QString("page 10, row 0: a row moved more than 4 times");
    QTest::newRow("memo chain coming back on itself")
        << Mutation([](QByteArray& b) {
               // The memo's reference becomes a chain through one row that names itself as next.
               const QByteArray inlineMemo("\x05\x00\x00\x80\0\0\0\0\0\0\0\0\xff\xfe"
                                           "abc",
                                           17);
               // Finds the reference bytes of the inline "abc" memo in withMemo_; if they are
               // missing, QVERIFY returns from the lambda and marks the case failed.
               const int ref = static_cast<int>(b.indexOf(inlineMemo));
               QVERIFY(ref > 0);
               // From page 7, looks for a data page whose owner field at offset 4 is 3.
               int page = 7;
               while (page < b.size() / kPage &&
                      !(b[page * kPage] == 1 && b[page * kPage + 4] == 3))
                   ++page; // a data page of MSysACEs
               const int at = page * kPage;
               const int row0 = (static_cast<unsigned char>(b[at + 14]) |
                                 (static_cast<unsigned char>(b[at + 15]) << 8)) &
                                0x1FFF;
               // Row 0 of that page, in the same page-and-row form as the pointer in the row-moved
               // case.
               const std::uint32_t self = static_cast<std::uint32_t>(page) << 8;
               // Row 0's first four bytes now point at itself, and the memo's length becomes 1000
               // with row 0 as the first link, so the chain returns to its start.
               Put32(b, at + row0, self);
               Put32(b, ref, 1000);
               Put32(b, ref + 4, self);
           })
        << bad
        << QString("page 17, row 0: a long value's chain of rows comes back on itself after 15 of "
                   "1000 bytes");
    QTest::newRow("memo longer than its row") << Mutation([](QByteArray& b) {
        const int ref = static_cast<int>(b.indexOf(QByteArray("\x05\x00\x00\x80", 4)));
        QVERIFY(ref > 0);
        // Raises the first reference byte to 0x7F; the expected detail then reports a length of
        // 127 for a value whose row holds 5 bytes.
        b[ref] = char(0x7F);
    }) << bad << QString("page 17, row 0: a long value of 127 bytes kept in its row has 5");
}

void TestJetHostile::refusedWithJetsMessage() {
    QFETCH(Mutation, mutate);
    QFETCH(QString, message);
    // Only cases whose tag starts with "memo" need the inline memo, which exists only in
    // withMemo_.
    QByteArray bytes = QByteArray(QTest::currentDataTag()).startsWith("memo") ? withMemo_ : base_;
    mutate(bytes);
    // One file per case, named by its data tag, inside the scratch folder.
    const QString path = dir_.path() + "/" + QTest::currentDataTag() + ".mdb";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QFETCH(QString, detail);
    const Refusal r = Refused(path.toStdString());
    // The password message has no placeholder and is compared as it stands.
    QCOMPARE(QString::fromStdString(r.message),
             message.contains("%1") ? message.arg(path) : message);
    QCOMPARE(QString::fromStdString(r.detail), detail);
    // The refused file keeps every byte, including through the attempted UpdateRow.
    QCOMPARE(ReadAll(path), bytes);
}

void TestJetHostile::missingOrUnopenableFile() {
    namespace os = vorlek::os;
    // The folder "nothing" does not exist, so neither does the file.
    const QString missing = dir_.path() + "/nothing/VorlekII.mdb";
    const QString base = dir_.path() + "/base.mdb";
    QCOMPARE(QString::fromStdString(Exercise(missing.toStdString())),
             QString::fromStdString(jet::msg::NotFound(missing.toStdString())));
    // Opening a missing file must not create it.
    QVERIFY(!QFile::exists(missing));
    // A relative name is reported with its full path.
    QDir::setCurrent(dir_.path());
    QCOMPARE(
        QString::fromStdString(Exercise("absent.mdb")),
        QString::fromStdString(jet::msg::NotFound((dir_.path() + "/absent.mdb").toStdString())));
    const Refusal folder = Refused(dir_.path().toStdString());
    QCOMPARE(QString::fromStdString(folder.message),
             QString::fromStdString(jet::msg::CannotOpen(dir_.path().toStdString())));
    // Beside it, the system's words and number.
    QCOMPARE(QString::fromStdString(folder.detail),
             "open '" + dir_.path() + "': Is a directory (errno 21)");
    // What the system said comes along, for the plain sentence after Jet's text.
    const auto causeOf = [](const std::string& path, os::FileSystem& fs) {
        try {
            jet::Database::Open(path, fs);
        } catch (const jet::JetError& e) {
            return e.Cause();
        }
        return std::optional<jet::FileCause>();
    };
    const auto folderCause = causeOf(dir_.path().toStdString(), os::SystemFileSystem());
    QVERIFY(folderCause && folderCause->problem == os::FileProblem::Folder);
    QCOMPARE(QString::fromStdString(folderCause->path), dir_.path());
    RefusingFileSystem refusing; // as a file this user may not read, also for root
    const auto unreadable = causeOf(base.toStdString(), refusing);
    QVERIFY(unreadable && unreadable->problem == os::FileProblem::Denied);
    QCOMPARE(QString::fromStdString(unreadable->path), base);
    QVERIFY(!causeOf(missing.toStdString(), os::SystemFileSystem())); // Jet's text says it all
    // Runs the command-line tool, which must exit with 1 and print only Jet's not-found message on
    // stderr.
    const auto r = Tool({"tables", missing.toStdString()});
    QCOMPARE(r.status, 1);
    QCOMPARE(QString::fromStdString(r.err).trimmed(),
             QString::fromStdString(jet::msg::NotFound(missing.toStdString())));
}

void TestJetHostile::exportStopsAtAPageOfNoTable_data() {
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("refused");
    // Owner bytes that name no table are damage: the export stops there, and says so, so that
    // part of a table is never taken for the whole.
    QTest::newRow("damaged owner") << "damaged" << true;
    // A page freed and taken by another table, as Access leaves them in a map, is passed over.
    QTest::newRow("another table's page") << "T_SatList" << false;
}

void TestJetHostile::exportStopsAtAPageOfNoTable() {
    QFETCH(QString, owner);
    QFETCH(bool, refused);
    const QString path = dir_.path() + "/owner.mdb";
    QFile::remove(path);
    // ChannelTables(true) fills T_TPList with enough rows to span several data pages.
    jet::CreateDatabase(path.toStdString(), vorlek::store::ChannelTables(true));
    std::uint32_t tdef = 0;
    std::uint32_t other = 0;
    std::vector<std::uint32_t> pages;
    std::size_t rowsBefore = 0; // on the pages before the damaged one
    // The undamaged export, against which the partial output is compared.
    const std::string whole = Tool({"export", path.toStdString(), "T_TPList"}).out;
    {
        auto db = jet::Database::Open(path.toStdString());
        tdef = db->Table("T_TPList").tdefPage;
        other = db->Table("T_SatList").tdefPage;
        const jet::PageFile file(path.toStdString());
        // Page 0 is the header; collects, in file order, the data pages owned by T_TPList's
        // definition page.
        for (std::uint32_t p = 1; p < file.PageCount(); ++p) {
            const jet::Bytes page = file.Read(p);
            if (page[0] == jet::kDataPageType && jet::PageOwner(page) == tdef)
                pages.push_back(p);
        }
    }
    // At least three pages, so the damaged second page has rows on a page before it and after it.
    QVERIFY(pages.size() > 2);
    const std::uint32_t damaged = pages[1];
    // Rows on the first page, which must be exported before the damaged page stops the export.
    rowsBefore = jet::RowCount(jet::PageFile(path.toStdString()).Read(pages[0]));
    QByteArray bytes = ReadAll(path);
    // Offset 4 is the owner field PageOwner reads; 0x00ABCDEF is the 11259375 in the expected
    // error, and `other` is T_SatList's definition page.
    Put32(bytes, static_cast<int>(damaged) * kPage + 4, owner == "damaged" ? 0x00ABCDEF : other);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    const auto r = Tool({"export", path.toStdString(), "T_TPList"});
    if (refused) {
        // The rows go out as they are read: the header and the first page's rows stand.
        QCOMPARE(r.status, 1);
        std::size_t end = 0;
        // Runs rowsBefore + 1 times, one for the header line and one per row; with rowsBefore = 2,
        // end lands after the third CRLF.
        for (std::size_t line = 0; line <= rowsBefore; ++line)
            end = whole.find("\r\n", end) + 2;
        QCOMPARE(r.out, whole.substr(0, end));
        QCOMPARE(QString::fromStdString(r.err),
                 QString::fromStdString(jet::msg::Unrecognized(path.toStdString())) +
                     QString("\n  page %1: in the page map of table 'T_TPList', but its owner "
                             "11259375 is not a table definition (page type 1)\n")
                         .arg(damaged));
        // Into a file, nothing of it lands: the file keeps what it held, nothing lies beside it.
        const QString out = dir_.path() + "/owner-out/T_TPList.csv";
        // Pre-fills the target so a refused export into a file can be seen to leave it untouched.
        QVERIFY(QDir().mkpath(QFileInfo(out).path()));
        QFile kept(out);
        QVERIFY(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
        kept.write("kept");
        kept.close();
        QCOMPARE(Tool({"export", path.toStdString(), "T_TPList", "-o", out.toStdString()}).status,
                 1);
        QCOMPARE(ReadAll(out), QByteArray("kept"));
        // Only the prefilled file is in the folder: no temporary file is left beside it.
        QCOMPARE(QDir(QFileInfo(out).path()).entryList(QDir::Files), QStringList{"T_TPList.csv"});
    } else {
        QCOMPARE(r.status, 0);
        // The page now owned by T_SatList is passed over, so its rows are left out and the CSV has
        // fewer than 257 lines.
        QVERIFY(ParseCsv(r.out).size() < 257);
    }
}

void TestJetHostile::bitFlipsNeverCrash() {
    // Damage anywhere past the header: every run must end in success or a JetError, and a
    // file that is refused is left as it was.
    std::mt19937 random(20261211);
    const QString path = dir_.path() + "/flipped.mdb";
    int refused = 0;
    for (int run = 0; run < 300; ++run) {
        QByteArray bytes = base_;
        // Cycles through 1 to 8 flipped bits per run.
        const int flips = 1 + run % 8;
        for (int i = 0; i < flips; ++i) {
            // Offsets from kPage up to the end, so the header page is untouched.
            const auto at = static_cast<int>(kPage + random() % (bytes.size() - kPage));
            // Toggles one random bit of the chosen byte.
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        // A crash or an exception other than JetError ends the run; a file that opened and updated
        // is not compared.
        const std::string error = Exercise(path.toStdString());
        if (!error.empty()) {
            ++refused;
            // The error is shown as the failure text when a refused file changed.
            QVERIFY2(ReadAll(path) == bytes, error.c_str());
        }
    }
    // The count is only reported; no share of refusals is required.
    qInfo("%d of 300 damaged files refused", refused);
}

// Makes a main() that runs this class's tests without a GUI application.
QTEST_GUILESS_MAIN(TestJetHostile)
#include "test_jet_hostile.moc"
