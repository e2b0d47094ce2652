// A user's session end to end: open a satellite, change a transponder's
// name, frequency and polarisation in the grid, press UPLOAD - the file holds
// the new values and the meter receives them.
#include "Application.h"
#include "MainWindow.h"
#include "MeterProcess.h"
#include "jet/JetTestSupport.h"
#include "support/ChannelFiles.h"
#include "support/ShownErrors.h"
#include "support/UserInput.h"
#include "support/WindowTests.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

using namespace user_input;

// Column indices of the transponder grid: name, frequency and polarisation.
constexpr int kDescr = 2, kFrequency = 3, kPolarisation = 4;

} // namespace

class TestEditAndUpload : public QObject {
    Q_OBJECT
private slots:
    void editedTransponderIsWrittenAndSent() {
        // Fixes the locale so the numbers typed and shown follow one format on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QTemporaryDir dir;
        const QString db = testing::CreateChannelFile(dir.path());
        const QString dump = dir.filePath("memory.bin");
        vorlek::meter::MeterProcess meter;
        // Starts the meter program, which dumps its memory to dump; its path is then typed as the
        // port.
        QVERIFY(
            meter.Start(QStringLiteral(VORLEK_BINARY_DIR "/bin/vorlek-meter"), {"--dump", dump}));
        const QString port = meter.path;

        ShownErrors shown;
        const QStringList& errors = shown.texts;
        MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        QTreeView* satellites = form.ChannelGrid()->SatelliteView();
        const QRect first = satellites->visualRect(satellites->model()->index(0, 1));
        QTest::mouseDClick(satellites->viewport(), Qt::LeftButton, {}, first.center());
        QTRY_VERIFY(form.ChannelGrid()->TransponderView(0) != nullptr);
        QTableView* tps = form.ChannelGrid()->TransponderView(0);
        // Lets the newly opened transponder view settle before cells are focused.
        QCoreApplication::processEvents();

        // Transponder 2 of satellite 1: Digiturk, 11794 V.
        FocusCell(tps, tps->model()->index(1, kDescr));
        Type("Yeni Kanal");
        Press(Qt::Key_Return);
        FocusCell(tps, tps->model()->index(1, kFrequency));
        Type("12750");
        Press(Qt::Key_Return);
        FocusCell(tps, tps->model()->index(1, kPolarisation));
        Type("h"); // the list's entry starting with it: Horizontal
        Press(Qt::Key_Return);
        // An out-of-range frequency on another row is refused and goes nowhere.
        FocusCell(tps, tps->model()->index(2, kFrequency));
        Type("12751");
        Press(Qt::Key_Return);
        QCOMPARE(errors, QStringList{"Value out of bounds."});
        Press(Qt::Key_Escape);

        form.PortBox()->setEditText(port);
        QTest::mouseClick(form.ConnectButton(), Qt::LeftButton);
        QTest::mouseClick(form.UploadButton(), Qt::LeftButton);
        // Waits up to 60 seconds for the finish blink timer, which marks the end of the upload.
        QTRY_VERIFY_WITH_TIMEOUT(form.FinishBlink()->isActive(), 60000);
        // Connecting and uploading added no errors to the one seen earlier.
        QCOMPARE(errors, QStringList{"Value out of bounds."});
        form.close();

        const QString listing = meter.Stop();
        QVERIFY2(listing.contains("Yeni Kanal"), qPrintable(listing));
        QFile image(dump);
        QVERIFY(image.open(QIODevice::ReadOnly));
        // The meter's memory must match the image expected from the file's contents.
        QCOMPARE(image.readAll(), testing::ExpectedMeterImage(db));

        // Reading the file directly needs mdb-export; without it the check rests on the meter
        // alone.
        if (!jettest::HaveMdbTools())
            QSKIP("mdb-export not installed: the file was checked through the meter only");
        const auto rows = jettest::ParseCsv(jettest::MdbExport(db, "T_TPList"));
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [](const auto& r) { return r[0] == "1" && r[1] == "2"; });
        QVERIFY(row != rows.end());
        // Satellite 1, transponder 2 holds the typed name and frequency, polarisation stored as 0
        // for the chosen Horizontal, and its symbol rate unchanged.
        QCOMPARE(*row, (std::vector<std::string>{"1", "2", "Yeni Kanal", "12750", "0", "30000"}));
        const auto third = std::find_if(rows.begin(), rows.end(),
                                        [](const auto& r) { return r[0] == "1" && r[1] == "3"; });
        // Transponder 3 kept 11054, so the refused 12751 never reached the file.
        QCOMPARE((*third)[3], std::string("11054"));
    }
};

// The application object exists before the tests run, so widgets and the title have an application
// to use.
int main(int argc, char** argv) {
    VorlekApplication app(argc, argv);
    TestEditAndUpload test;
    return ExecWindowTests(test, argc, argv);
}
#include "test_edit_and_upload.moc"
