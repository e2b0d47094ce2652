// The list on screen is the list in the file: another program writes the file while the
// window has it open; the window shows the new values, keeps the user where they were and what
// they were typing, and the next upload sends what the file holds.
#include "Application.h"
#include "MainWindow.h"
#include "support/ChannelFiles.h"
#include "support/MeterRun.h"
#include "support/Program.h"
#include "support/ShownErrors.h"
#include "support/UserInput.h"
#include "support/WindowTests.h"

#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace user_input;

namespace {

constexpr int kName = 2, kFrequency = 3, kSymbolRate = 5;

// vorlek-db set, as another program changes the file.
bool SetInFile(const QString& db, const QStringList& change) {
    const ProgramRun run = RunProgram(QStringLiteral(VORLEK_BINARY_DIR "/bin/vorlek-db"),
                                      QStringList{"set", db} + change);
    if (run.status != 0)
        qWarning("vorlek-db set: %s", run.err.constData());
    return run.status == 0;
}

} // namespace

class TestReload : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void anotherProgramsChangeIsShownAndSent() {
        QTemporaryDir dir;
        const QString db = testing::CreateChannelFile(dir.path());
        MeterRun meter;
        QVERIFY(meter.Start(dir.filePath("memory.bin")));
        ShownErrors shown;
        MainWindow form(nullptr, db);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTreeView* satellites = form.ChannelGrid()->SatelliteView();
        QAbstractItemModel* list = satellites->model();

        // The window's own write is no change of another program's.
        FocusCell(satellites, list->index(4, 1));
        Press(Qt::Key_F2);
        OpenLineEdit()->setText(QStringLiteral("Ours"));
        Press(Qt::Key_Return);
        Press(Qt::Key_Down); // written
        QTest::qWait(800);
        QCOMPARE(form.ProgressBar()->text(), QStringLiteral("0 %"));

        // Satellite 1 opened, its fourth transponder's name half typed.
        form.ChannelGrid()->SetExpanded(0, true);
        Settle();
        QTableView* table = form.ChannelGrid()->TransponderView(0);
        FocusCell(table, table->model()->index(3, kName));
        Press(Qt::Key_F2);
        QLineEdit* editor = OpenLineEdit();
        QVERIFY(editor);
        editor->setText(QStringLiteral("Half typed"));

        QVERIFY(SetInFile(db, {"T_TPList", "SatID=1,ID=2", "Frequency=12345", "Descr=Remote"}));
        QVERIFY(SetInFile(db, {"T_SatList", "ID=3", "Descr=Their satellite"}));
        QTRY_COMPARE(table->model()->index(1, kFrequency).data().toString(),
                     QStringLiteral("12,345 MHz"));
        QCOMPARE(table->model()->index(1, kName).data().toString(), QStringLiteral("Remote"));
        QCOMPARE(list->index(2, 1).data().toString(), QStringLiteral("Their satellite"));
        QCOMPARE(form.ProgressBar()->text(), QStringLiteral("Reloaded"));
        // Where the user was, they are.
        QVERIFY(form.ChannelGrid()->IsExpanded(0));
        QCOMPARE(table->currentIndex(), table->model()->index(3, kName));
        QCOMPARE(OpenLineEdit(), editor);
        QCOMPARE(editor->text(), QStringLiteral("Half typed"));
        QTRY_COMPARE_WITH_TIMEOUT(form.ProgressBar()->text(), QStringLiteral("0 %"), 6000);
        Press(Qt::Key_Return);

        // Changed again, and UPLOAD before the window could notice: the upload reads it first.
        form.findChild<vorlek::ui::DatabaseWatch*>()->blockSignals(true);
        QVERIFY(SetInFile(db, {"T_TPList", "SatID=2,ID=1", "SymbolRate=4321"}));
        form.PortBox()->setEditText(meter.path);
        QTest::mouseClick(form.ConnectButton(), Qt::LeftButton);
        QTest::mouseClick(form.UploadButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form.FinishBlink()->isActive(), 60000);
        QVERIFY2(shown.texts.isEmpty(), qPrintable(shown.texts.join('\n')));
        form.close();

        // The meter holds what the file holds now ...
        QCOMPARE(meter.Stop(), testing::ExpectedMeterImage(db));
        // ... which is the other program's changes and the user's.
        auto file = vorlek::jet::Database::Open(db.toStdString());
        const auto tps = file->ReadRows(file->Table("T_TPList"));
        const auto sats = file->ReadRows(file->Table("T_SatList"));
        using vorlek::jet::Value;
        QCOMPARE(tps[1].values[kFrequency], Value(std::int64_t{12345}));
        QCOMPARE(tps[3].values[kName], Value(std::u16string(u"Half typed")));
        QCOMPARE(tps[8].values[kSymbolRate], Value(std::int64_t{4321}));
        QCOMPARE(sats[2].values[1], Value(std::u16string(u"Their satellite")));
        QCOMPARE(sats[4].values[1], Value(std::u16string(u"Ours")));
    }
};

int main(int argc, char** argv) {
    VorlekApplication app(argc, argv);
    TestReload test;
    return ExecWindowTests(test, argc, argv);
}
#include "test_reload.moc"
