#pragma once

// The channel grid on a window with an UPLOAD button, over an in-memory
// database file, for the grid's tests; with the helpers they type and click with.

#include "ChannelGrid.h"
#include "GridDelegate.h"
#include "GridEditors.h"
#include "support/MemoryTableFile.h"
#include "support/ShownErrors.h"
#include "support/UserInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeView>

namespace grid_test {

using namespace user_input;

using namespace vorlek;
using namespace vorlek::store;
using namespace vorlek::ui;

// Records what the error box shows. An exception that leaves an event
// handler reaches notify(): every handler must catch its own, so that fails
// the run (see VORLEK_GRID_TEST_MAIN).
class RecordingApp : public QApplication {
public:
    using QApplication::QApplication;
    ShownErrors shown;
    QStringList& errors = shown.texts;
    QStringList escaped;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            escaped << QString::fromUtf8(e.what());
        }
        return true;
    }
};

inline RecordingApp* App() {
    return static_cast<RecordingApp*>(qApp);
}

// The grid on a window with an UPLOAD button, built before the database is
// opened, the way the window does it.
struct Fixture {
    std::shared_ptr<MemoryTableFile> file;
    std::unique_ptr<ChannelDocument> db;
    std::unique_ptr<QWidget> window;
    ChannelGrid* grid = nullptr;
    QPushButton* upload = nullptr;

    explicit Fixture(MemoryTableFile contents = MemoryTableFile::Channels()) {
        file = std::make_shared<MemoryTableFile>(std::move(contents));
        db = std::make_unique<ChannelDocument>(
            [held = file](const std::string&,
                          const jet::WarningHandler&) -> std::unique_ptr<channels::ChannelStore> {
                return std::make_unique<SharedTableFile>(held);
            });
        window = std::make_unique<QWidget>();
        window->resize(505, 673);
        upload = new QPushButton(QStringLiteral("UPLOAD"), window.get());
        upload->setGeometry(344, 0, 145, 33);
        grid = new ChannelGrid(*db, window.get());
        grid->setGeometry(8, 40, 481, 585);
        db->Open("/opt/vorlek/VorlekII.mdb");
        window->show();
        window->activateWindow();
        App()->errors.clear();
    }
    ~Fixture() {
        App()->shown.modal = false;
        window.reset(); // the grid goes before the document it shows
    }

    QTreeView* tree() const { return grid->SatelliteView(); }
    QModelIndex sat(int record, int column = 1) const {
        return tree()->model()->index(record, column);
    }
    QTableView* tps(int satRecord) const { return grid->TransponderView(satRecord); }
    // Whether an edit of the row is still held, neither written nor abandoned.
    bool editing(bool transponder, int slot) const {
        return db->List().Editing({transponder, slot});
    }

    const jet::Value& stored(const char* table, int row, int column) const {
        return file->tables.at(table)
            .rows.at(static_cast<std::size_t>(row))
            .values.at(static_cast<std::size_t>(column));
    }
    QString storedText(const char* table, int row, int column) const {
        const auto* s = std::get_if<std::u16string>(&stored(table, row, column));
        return s ? QString::fromStdU16String(*s) : QStringLiteral("(null)");
    }
    qint64 storedNumber(int tpRow, int column) const {
        const auto* n = std::get_if<std::int64_t>(&stored("T_TPList", tpRow, column));
        return n ? *n : -1;
    }
};

// Frequency and symbol rate columns of the transponder model.
inline constexpr int kTPDescr = 2, kTPFrequency = 3, kTPPolarisation = 4, kTPSymbolRate = 5;

} // namespace grid_test

// A test class run under the recording application; an error that escaped
// a handler fails the run.
#define VORLEK_GRID_TEST_MAIN(TestClass)                                                           \
    int main(int argc, char** argv) {                                                              \
        grid_test::RecordingApp app(argc, argv);                                                   \
        TestClass test;                                                                            \
        const int failed = QTest::qExec(&test, argc, argv);                                        \
        if (!app.escaped.isEmpty())                                                                \
            qCritical("errors escaped a handler: %s", qPrintable(app.escaped.join("; ")));         \
        return failed || !app.escaped.isEmpty();                                                   \
    }
