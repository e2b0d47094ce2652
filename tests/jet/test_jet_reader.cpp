// The reader against an independent one: every table of every fixture exports as mdb-export
// reads it, and the channel files as the .tsv beside each says.
#include "DefaultChannels.h"
#include "JetTestSupport.h"
#include "ValueText.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <cmath>
#include <set>
#include <stdexcept>

using namespace jettest;
using vorlek::jet::ColumnType;

// Each private slot is one QtTest case. A slot ending in _data fills the rows that the test of the
// same name reads back with QFETCH, and the test runs once per row.
class TestJetReader : public QObject {
    Q_OBJECT

private slots:
    void exportMatchesMdbExport_data();
    void exportMatchesMdbExport();
    void channelFilesMatchTsv_data();
    void channelFilesMatchTsv();
    void rowsComeAPageAtATime();
};

namespace {

// Finds every .mdb under the fixture directory, subdirectories included, and stores each as a path
// relative to that directory. Sorting gives the data rows a stable order, since QDirIterator
// promises none.
QStringList AllFixtureFiles() {
    QStringList files;
    QDirIterator it(Fixtures(), {"*.mdb"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(Fixtures()).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

void TestJetReader::exportMatchesMdbExport_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    // Without fixtures no rows are added, and the test itself skips on the same check.
    if (!HaveFixtures())
        return;
    for (const QString& file : AllFixtureFiles()) {
        // Each file is opened only to list its user tables, so every table gets its own data row.
        auto db = vorlek::jet::Database::Open((Fixtures() + "/" + file).toStdString());
        QStringList tables{"MSysObjects"}; // long values: properties, inline and on LVAL pages
        for (const auto& t : db->UserTables())
            tables << QString::fromStdString(t);
        // Row names join file and table, for example "channels-a.mdb:T_TPList", so a failure names
        // both.
        for (const QString& t : tables)
            QTest::newRow(qPrintable(file + ":" + t)) << file << t;
    }
}

void TestJetReader::exportMatchesMdbExport() {
    if (!HaveFixtures())
        QSKIP("fixtures (../shared) not present");
    if (!HaveMdbTools())
        QSKIP("mdb-export not installed");
    QFETCH(QString, file);
    QFETCH(QString, table);
    const QString path = Fixtures() + "/" + file;
    // Our side comes from the tool's export command and must exit with status 0 before its CSV is
    // parsed.
    const auto ours = Tool({"export", path.toStdString(), table.toStdString()});
    QCOMPARE(ours.status, 0);
    const Table mine = ParseCsv(ours.out);
    const Table theirs = ParseCsv(MdbExport(path, table));
    auto db = vorlek::jet::Database::Open(path.toStdString());
    const auto& def = db->Table(table.toStdString());

    // Both counts include the header row. Only as many header fields as the table has columns are
    // compared, and at() throws if either header is shorter.
    QCOMPARE(mine.size(), theirs.size());
    QVERIFY(!mine.empty());
    for (std::size_t c = 0; c < def.columns.size(); ++c)
        QCOMPARE(mine[0].at(c), theirs[0].at(c));
    // Two rows match only when both have exactly one field per column and every field agrees by
    // SameField for that column's type, rather than byte for byte.
    const auto same = [&](const std::vector<std::string>& a, const std::vector<std::string>& b) {
        if (a.size() != def.columns.size() || b.size() != def.columns.size())
            return false;
        for (std::size_t c = 0; c < a.size(); ++c)
            if (!SameField(def.columns[c].type, a[c], b[c]))
                return false;
        return true;
    };
    // mdb-export lists rows that Access moved to another page where they now lie, not where
    // their slot is; so rows are matched as a set, in order where possible.
    std::vector<bool> used(theirs.size(), false);
    for (std::size_t r = 1; r < mine.size(); ++r) {
        // Index 0 is the header and is never a data row, so 0 serves as "no match". The row at the
        // same position is tried first, which keeps rows in order when nothing moved.
        std::size_t hit = r < theirs.size() && !used[r] && same(mine[r], theirs[r]) ? r : 0;
        // Otherwise the first unused row of theirs that matches is taken, wherever it lies.
        for (std::size_t k = 1; hit == 0 && k < theirs.size(); ++k)
            if (!used[k] && same(mine[r], theirs[k]))
                hit = k;
        if (hit == 0) {
            // Fields are joined with a leading '|' each, for example "|3|5|Sat", so empty fields
            // stay visible in the message.
            std::string line;
            for (const auto& f : mine[r])
                line += "|" + f;
            std::string near;
            if (r < theirs.size())
                for (const auto& f : theirs[r])
                    near += "|" + f;
            QFAIL(qPrintable(QString("row %1 not read by mdb-export: ours %2, theirs there %3")
                                 .arg(r)
                                 .arg(QString::fromStdString(line))
                                 .arg(QString::fromStdString(near))));
        }
        // A row of theirs can be matched once only, so two equal rows of ours need two equal rows
        // of theirs. With equal counts this makes the match one to one.
        used[hit] = true;
    }
}

void TestJetReader::channelFilesMatchTsv_data() {
    QTest::addColumn<QString>("file");
    // Each name is a fixture without its extension; the .mdb is read and the .tsv beside it holds
    // the expected lines.
    QTest::newRow("compressed, key order") << "channels-a";
    QTest::newRow("UCS-2, moved rows") << "channels-b";
    QTest::newRow("inside an Access-made file") << "channels-in-access-file";
}

void TestJetReader::channelFilesMatchTsv() {
    if (!HaveFixtures())
        QSKIP("fixtures (../shared) not present");
    QFETCH(QString, file);
    auto db = vorlek::jet::Database::Open((Fixtures() + "/" + file + ".mdb").toStdString());
    QString actual;
    // The tables are read in this fixed order. Each row becomes the table name followed by one
    // tab-separated field per column, with a null shown as NULL and any other value as FormatValue
    // gives it.
    for (const char* name : {"T_PolType", "T_SatList", "T_TPList"}) {
        const auto& t = db->Table(name);
        for (const auto& row : db->ReadRows(t)) {
            QStringList line{name};
            for (std::size_t c = 0; c < t.columns.size(); ++c)
                line << (std::holds_alternative<std::monostate>(row.values[c])
                             ? QString("NULL")
                             : QString::fromStdString(
                                   vorlek::db::FormatValue(t.columns[c], row.values[c])));
            // Every line ends in '\n', so splitting leaves an empty last entry, and the .tsv must
            // end with a newline too for the counts to agree.
            actual += line.join('\t') + '\n';
        }
    }
    const QString expected = QString::fromUtf8(ReadAll(Fixtures() + "/" + file + ".tsv"));
    const QStringList a = actual.split('\n');
    const QStringList e = expected.split('\n');
    // Lines are compared before the counts so that a failure shows the first line that differs,
    // not just a length.
    for (int i = 0; i < std::min(a.size(), e.size()); ++i)
        QCOMPARE(a[i], e[i]);
    QCOMPARE(a.size(), e.size());
}

void TestJetReader::rowsComeAPageAtATime() {
    // A fresh file with the channel tables is made, so this test runs without fixtures.
    QTemporaryDir dir(ScratchTemplate());
    const std::string path = (dir.path() + "/channels.mdb").toStdString();
    vorlek::jet::CreateDatabase(path, vorlek::store::ChannelTables(true));
    auto db = vorlek::jet::Database::Open(path);
    const auto& t = db->Table("T_TPList");
    const auto all = db->ReadRows(t);
    std::vector<vorlek::jet::Row> streamed;
    std::set<std::uint32_t> pages;
    // The receiver gets one page's rows per call. Every row in a batch must carry the first row's
    // page, and a page seen twice fails the insert.
    db->ScanRows(t, [&](std::span<vorlek::jet::Row> rows) {
        const std::uint32_t page = rows.front().id.page;
        QVERIFY(pages.insert(page).second);
        for (const auto& row : rows) {
            QCOMPARE(row.id.page, page);
            streamed.push_back(row);
        }
    });
    // At least two batches are needed, or the page-by-page delivery would not be tested at all.
    QVERIFY(pages.size() > 1);
    QCOMPARE(streamed.size(), all.size());
    // Streamed rows must equal ReadRows in both count and order.
    for (std::size_t i = 0; i < all.size(); ++i)
        QVERIFY(streamed[i].values == all[i].values);
    // What the receiver throws is its own, never taken for damage of the file.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, db->ScanRows(t, [](std::span<vorlek::jet::Row>) {
        throw std::out_of_range("the receiver's");
    }));
}

QTEST_GUILESS_MAIN(TestJetReader)
#include "test_jet_reader.moc"
