/*
 * Copies a shared Access fixture into a temporary directory under the database file name, changes
 * one transponder's name and frequency through the grid with real keystrokes, and closes the
 * document. It then checks the stored row with a fresh jet::Database read through
 * channels::ChannelList. When the mdb-export tool is on the path, it also checks that tool's CSV
 * dump of T_TPList.
 */
#include "DatabaseLocation.h"
#include "support/GridFixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace vorlek;
using namespace vorlek::store;
using namespace vorlek::ui;
using namespace grid_test;

namespace {

// Finds rows by the text in one column rather than by position, because the two fixtures lay their
// rows out differently; -1 means no row matched.
int RowWith(const QAbstractItemModel* m, int column, const QString& value) {
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->index(r, column).data().toString() == value)
            return r;
    }
    return -1;
}

} // namespace

// Edits made in the grid reach a real database file, read back by a fresh
// engine and by an independent reader.
class TestGridJet : public QObject {
    Q_OBJECT
private slots:
    void editsReachTheFile_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("key order, compressed names") << "channels-a.mdb";
        QTest::newRow("shuffled, moved rows") << "channels-b.mdb";
    }
    void editsReachTheFile() {
        QFETCH(QString, fixture);
        const QString source = QStringLiteral(VORLEK_FIXTURES "/access/") + fixture;
        if (!QFile::exists(source))
            QSKIP("the shared fixtures are not here");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(kDatabaseFileName);
        QVERIFY(QFile::copy(source, file));
        // QFile::copy carries over the fixture's permissions, which may be read-only, so the owner
        // is given write access before the document opens the copy.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        const std::string databasePath = file.toStdString();

        auto db = std::make_unique<ChannelDocument>();
        db->Open(databasePath);
        {
            // The window and grid hold a reference to *db, so they live only in this block and are
            // destroyed before db.reset() closes the document.
            QWidget window;
            window.resize(505, 673);
            auto* upload = new QPushButton(QStringLiteral("UPLOAD"), &window);
            upload->setGeometry(344, 0, 145, 33);
            auto* grid = new ChannelGrid(*db, &window);
            grid->setGeometry(8, 40, 481, 585);
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));

            const int sat = RowWith(grid->SatelliteView()->model(), 0, QStringLiteral("3"));
            QVERIFY(sat >= 0);
            grid->SetExpanded(sat, true);
            QCoreApplication::processEvents();
            QTableView* table = grid->TransponderView(sat);
            QVERIFY(table);
            // Column 1 of the transponder table holds the transponder's number within its
            // satellite, so this is transponder 2 of satellite 3.
            const int tp = RowWith(table->model(), 1, QStringLiteral("2"));
            QVERIFY(tp >= 0);
            table->setFocus();
            table->setCurrentIndex(table->model()->index(tp, 2));
            Type("Yeni TP");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            table->setCurrentIndex(table->model()->index(tp, 3));
            Type("11250");
            QTest::mouseClick(upload, Qt::LeftButton); // leaving the grid writes the row
            QVERIFY2(App()->errors.isEmpty(), qPrintable(App()->errors.join(';')));
        }
        db.reset();

        // The file is reopened only after the grid's document is gone, so the values come from
        // disk.
        const channels::Transponder written =
            channels::ChannelList::Read(*jet::Database::Open(databasePath))
                .TransponderAt(*TPSlotOf(3, 2));
        QCOMPARE(written.name, std::optional<std::u16string>(u"Yeni TP"));
        QCOMPARE(written.frequency, std::optional<std::int32_t>(11250));

        const QString exporter = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
        // Without the tool the test ends here and still passes.
        if (exporter.isEmpty())
            return;
        QProcess p;
        p.start(exporter, {file, QStringLiteral("T_TPList")});
        QVERIFY(p.waitForFinished(20000));
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains("3,2,\"Yeni TP\",11250,"));
    }
};

VORLEK_GRID_TEST_MAIN(TestGridJet)
#include "test_grid_jet.moc"
