// The faults an upload and an edit meet outside the program: a meter that
// garbles, splits, repeats or loses acknowledgements, a device that goes away,
// and a database file that cannot be written or changes underneath.
#include "Application.h"
#include "ErrorBox.h"
#include "MainWindow.h"
#include "Meter.h"
#include "PtyPair.h"
#include "UploadSequencer.h"
#include "jet/Messages.h"
#include "support/ChannelFiles.h"
#include "support/MeterRun.h"
#include "support/ShownErrors.h"
#include "support/Unwritable.h"
#include "support/UserInput.h"
#include "support/WindowTests.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {

using testing::Unwritable;

const QColor kLime(0, 255, 0);
constexpr int kUploadMs = 90000;

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// An edit made in the grid as a user makes it: the name typed over, Enter,
// then a click on another satellite (or on its own, from one of its
// transponders), which writes the row. A transponder (its record is its slot)
// is edited in its opened satellite.
void EditInGrid(MainWindow& form, int tpRecord, const QString& text) {
    using namespace user_input;
    QTreeView* satellites = form.ChannelGrid()->SatelliteView();
    const int satRecord = tpRecord < 0 ? 0 : tpRecord / 8;
    if (tpRecord < 0) {
        FocusCell(satellites, satellites->model()->index(satRecord, 1));
    } else {
        form.ChannelGrid()->SetExpanded(satRecord, true);
        Settle();
        QTableView* table = form.ChannelGrid()->TransponderView(satRecord);
        FocusCell(table, table->model()->index(tpRecord % 8, 2));
    }
    Press(Qt::Key_F2);
    OpenLineEdit()->setText(text);
    Press(Qt::Key_Return);
    const QModelIndex other = satellites->model()->index(satRecord + (tpRecord < 0), 1);
    satellites->scrollTo(other);
    Click(satellites, other);
    Settle();
}

void EditFirstSatellite(MainWindow& form) {
    EditInGrid(form, -1, QStringLiteral("Yeni Uydu"));
}

// The first satellite's row is still being edited: neither written nor abandoned.
bool SatelliteEditing(MainWindow& form) {
    return form.Document().List().Editing(vorlek::channels::SatelliteRow(0));
}

std::u16string SatelliteName(MainWindow& form) {
    return form.Document().List().SatelliteAt(0).name.value_or(u"");
}

const std::u16string kLongTPName(12, u'\u015E'); // Ş

// Gives transponders the longest names, one after another, until the next
// one fits on no page of its table any more; the file is left just before
// that one, whose record index is returned (-1 if all fit).
int FillTransponderPages(const QString& path) {
    auto file = vorlek::jet::Database::Open(path.toStdString());
    const auto& table = file->Table("T_TPList");
    const auto rows = file->ReadRows(table);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QByteArray before = FileBytes(path);
        auto after = rows[i].values;
        after[2] = kLongTPName;
        file->UpdateRow(table, rows[i], after);
        if (QFileInfo(path).size() != before.size()) {
            file.reset();
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                f.write(before) != before.size())
                return -1;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// No write may reach `limit` bytes into any file while it lives, as if the
// disk were full there.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit r = old_;
        r.rlim_cur = limit;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &r) == 0;
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }
    bool Ok() const { return ok_; }

private:
    rlimit old_{};
    bool ok_ = false;
};

} // namespace

class TestFaults : public QObject {
    Q_OBJECT
private slots:
    // Noise before every third acknowledgement, all of them with the older
    // command byte, and the acknowledgement of transponder 254 sent twice, so
    // transponder 255 goes out twice and the finish is raised twice.
    void uploadThroughNoiseOldCommandAndARepeat() {
        UploadThrough({"--noise-every", "3", "--cmd11", "--repeat-every", "287"},
                      "records stored 289 (slots held 288), bad frames 0, "
                      "acknowledgements sent 290, dropped 0");
    }

    // Every acknowledgement in two halves, the second after the next poll.
    void uploadThroughSplitAcknowledgements() {
        UploadThrough({"--split", "--noise-every", "5"},
                      "records stored 288 (slots held 288), bad frames 0, "
                      "acknowledgements sent 288, dropped 0");
    }

    // The 100th acknowledgement (transponder 67) is lost: nothing happens
    // until UPLOAD, which starts again from satellite slot 0.
    void droppedAcknowledgementStallsUntilUpload() {
        QTemporaryDir dir;
        const QString db = testing::CreateChannelFile(dir.path());
        MeterRun meter;
        QVERIFY(meter.Start(dir.filePath("memory.bin"), {"--drop-once", "100"}));
        ShownErrors errors;
        MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
        form.show();
        Connect(form, meter.path);
        QVERIFY(form.SerialLink().IsOpen());

        QTest::mouseClick(form.UploadButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(form.ProgressBar()->value(), 32 + 66, 30000);
        QTest::qWait(500); // ten polls
        QCOMPARE(form.ProgressBar()->value(), 32 + 66);
        QVERIFY(!form.FinishBlink()->isActive());

        QTest::mouseClick(form.UploadButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form.ProgressBar()->value() < 10, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(form.FinishBlink()->isActive(), kUploadMs);
        QCOMPARE(form.ProgressBar()->value(), 286);
        form.close();
        QVERIFY(errors.texts.isEmpty());
        QCOMPARE(meter.Stop(), testing::ExpectedMeterImage(db));
        QCOMPARE(meter.summary, QStringLiteral("vorlek-meter: records stored 388 (slots held 288), "
                                               "bad frames 0, acknowledgements sent 387, "
                                               "dropped 1"));
    }

    void deviceVanishingMidUpload_data() {
        QTest::addColumn<bool>("killMeter"); // else the test's own pseudo-terminal closes
        QTest::newRow("meter killed") << true;
        QTest::newRow("pseudo-terminal closed") << false;
    }
    void deviceVanishingMidUpload() {
        QFETCH(bool, killMeter);
        QTemporaryDir dir;
        testing::CreateChannelFile(dir.path());
        MeterRun process;
        PtyPair pty;
        vorlek::meter::Meter meter;
        if (killMeter)
            QVERIFY(process.Start(dir.filePath("memory.bin"), {}));
        else
            QVERIFY(pty.Ok());

        ShownErrors errors;
        MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
        form.show();
        Connect(form, killMeter ? process.path : pty.path);
        QVERIFY(form.SerialLink().IsOpen());
        QTest::mouseClick(form.UploadButton(), Qt::LeftButton);
        QElapsedTimer clock;
        clock.start();
        while (form.ProgressBar()->value() < 20 && clock.elapsed() < 30000) {
            QTest::qWait(5);
            if (killMeter)
                continue;
            const QByteArray in = pty.ReadAll();
            for (std::uint16_t address :
                 meter.Receive(reinterpret_cast<const std::uint8_t*>(in.constData()),
                               static_cast<std::size_t>(in.size()))) {
                const auto a = vorlek::meter::BuildAck(address);
                QCOMPARE(::write(pty.master, a.data(), a.size()), ssize_t(a.size()));
            }
        }
        QVERIFY(form.ProgressBar()->value() >= 20);

        if (killMeter) {
            process.process.kill();
            QVERIFY(process.process.waitForFinished(5000));
        } else {
            pty.CloseMaster();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!form.SerialLink().IsOpen(), 5000);
        QVERIFY(form.ConnectButton()->palette().color(QPalette::ButtonText) != kLime);
        // Said in the bar, the system's reason in Connect's tooltip.
        QCOMPARE(form.ProgressBar()->text(), QStringLiteral("Connection lost"));
        const QString why = form.ConnectButton()->toolTip();
        QVERIFY2(why.startsWith("Not connected: ") && why.size() > 15, qPrintable(why));
        QTest::qWait(vorlek::ui::Upload::kNoAnswerMs +
                     200); // the frame out before the loss is not waited for
        QCOMPARE(form.ProgressBar()->text(), QStringLiteral("Connection lost"));
        const int stoppedAt = form.ProgressBar()->value();
        QTest::mouseClick(form.UploadButton(), Qt::LeftButton); // sends into a closed port: nothing
        QTest::qWait(200);
        QCOMPARE(form.ProgressBar()->value(), stoppedAt);
        QCOMPARE(form.ProgressBar()->text(), QStringLiteral("Not connected"));
        QVERIFY(!form.FinishBlink()->isActive());
        QVERIFY(errors.texts.isEmpty());

        PtyPair next; // the program goes on: another device can be connected
        QVERIFY(next.Ok());
        Connect(form, next.path);
        QVERIFY(form.SerialLink().IsOpen());
        QCOMPARE(form.ConnectButton()->palette().color(QPalette::ButtonText), kLime);
        QCOMPARE(form.ProgressBar()->text(),
                 QString::fromStdString(vorlek::ProgressText(stoppedAt)));
        form.close();
    }

    // A database that opens but cannot be written is said up front, in the
    // caption; the window still shows and uploads it. A refused edit is one
    // real box per action - none comes back by itself - and stays in
    // editing; Escape abandons it, or closing shows it once more and closes.
    void readOnlyDatabaseInTheWindow_data() {
        QTest::addColumn<int>("what");
        QTest::addColumn<QString>("end"); // how the window is left after a refused edit
        QTest::newRow("file, closed with the edit") << int(Unwritable::FileAndFolder) << "close";
        QTest::newRow("file, edit abandoned") << int(Unwritable::FileAndFolder) << "Escape";
        // The journal and the backup go beside the file; the engine refuses
        // their writes, so here only the caption and the upload are looked at.
        QTest::newRow("folder only") << int(Unwritable::FolderOnly) << "";
    }
    void readOnlyDatabaseInTheWindow() {
        using namespace user_input;
        QFETCH(int, what);
        QFETCH(QString, end);
        QTemporaryDir dir;
        const QString db = testing::CreateChannelFile(dir.path());
        const QByteArray before = FileBytes(db);
        Unwritable readOnly(dir.path(), db, static_cast<Unwritable::What>(what));
        if (!readOnly.Ok())
            QSKIP("root, and no private mount namespace for a read-only mount");
        QCOMPARE(QFileInfo(db).isWritable(), what == Unwritable::FolderOnly);

        ShownErrors errors(true);
        MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Digital Vorlek (read-only)"));
        PtyPair pty;
        QVERIFY(pty.Ok());
        Connect(form, pty.path);
        QTest::mouseClick(form.UploadButton(), Qt::LeftButton);
        QByteArray sent;
        QTRY_COMPARE((sent += pty.ReadAll()).size(), qsizetype(vorlek::kFrameSize)); // satellite 1
        QVERIFY(errors.texts.isEmpty());
        if (end.isEmpty())
            return;

        QTreeView* satellites = form.ChannelGrid()->SatelliteView();
        const QModelIndex name = satellites->model()->index(0, 1);
        const QString stored = name.data().toString();
        FocusCell(satellites, name);
        Type("Yeni");
        Press(Qt::Key_Return);
        Press(Qt::Key_Down);
        Settle();
        const QString refused = vorlek::jet::msg::kReadOnly;
        QCOMPARE(errors.texts, QStringList{refused});
        QVERIFY(SatelliteEditing(form));
        QCOMPARE(SatelliteName(form), std::u16string(u"Yeni"));
        if (end == "Escape") {
            Press(Qt::Key_Escape);
            QVERIFY(!SatelliteEditing(form));
            QCOMPARE(name.data().toString(), stored);
        }
        form.close();
        QVERIFY(!form.isVisible());
        QCOMPARE(errors.texts,
                 (end == "Escape" ? QStringList{refused} : QStringList{refused, refused}));
        QCOMPARE(FileBytes(db), before);
    }

    void refusedWriteLeavesTheFileAsItWas_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("backedUp");   // this run has written, and so backed the file up
        QTest::addColumn<QString>("message"); // "backup": the backup's refusal
        QTest::newRow("read-only file")
            << "read-only" << false << "Cannot update.  Database or object is read-only.";
        // The run's first write copies the file whole before anything else.
        QTest::newRow("disk full for the backup") << "full:0" << false << "backup";
        // A limit of 0 refuses every write; the page's own offset refuses the
        // row's page and no other.
        // Jet's text, then the system's reason in plain words (%1: the database file).
        const QString full = "Disk or network error. No space left on the disk that holds %1.";
        QTest::newRow("disk full at the start") << "full:0" << true << full;
        QTest::newRow("disk full from the row's page") << "full:page" << true << full;
        // The file has to grow: the row fits on no page of its table any more.
        QTest::newRow("disk full for a new page") << "full:grow" << false << full;
    }
    void refusedWriteLeavesTheFileAsItWas() {
        QFETCH(QString, fault);
        QFETCH(bool, backedUp);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString db = testing::CreateChannelFile(dir.path());
        const QString backup = db + ".bak";
        if (message == "backup")
            message = "Cannot update.  Database or object is read-only. Its backup '" + backup +
                      "' could not be written: File too large.";
        const int growing = fault == "full:grow" ? FillTransponderPages(db) : -1;
        if (fault == "full:grow")
            QVERIFY(growing >= 0);
        const QByteArray original = FileBytes(db);

        std::unique_ptr<Unwritable> readOnly;
        if (fault == "read-only") {
            readOnly = std::make_unique<Unwritable>(dir.path(), db);
            if (!readOnly->Ok())
                QSKIP("root, and no private mount namespace for a read-only mount");
        }
        ShownErrors errors;
        MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(errors.texts.isEmpty());
        QVERIFY(form.Document().IsOpen());
        if (backedUp) {
            EditInGrid(form, 9, QStringLiteral("Önce"));
            QVERIFY(errors.texts.isEmpty());
            QCOMPARE(FileBytes(backup), original);
        }
        const QByteArray before = FileBytes(db);

        std::unique_ptr<FileSizeLimit> limit;
        if (fault.startsWith("full:")) {
            const rlim_t at = fault == "full:0"      ? 0
                              : fault == "full:grow" ? static_cast<rlim_t>(before.size())
                                                     : SatellitePageOffset(db);
            QVERIFY(at <= static_cast<rlim_t>(before.size()));
            limit = std::make_unique<FileSizeLimit>(at);
            QVERIFY(limit->Ok());
        }
        if (growing >= 0) {
            EditInGrid(form, growing, QString::fromStdU16String(kLongTPName));
        } else
            EditFirstSatellite(form);
        limit.reset();

        QCOMPARE(errors.texts, QStringList{QString(message).replace("%1", db)});
        if (growing >= 0) {
            const int slot = growing; // the default list's rows stand in slot order
            QVERIFY(form.Document().List().Editing(vorlek::channels::TransponderRow(slot)));
            QCOMPARE(form.Document().List().TransponderAt(slot).name,
                     std::optional<std::u16string>(kLongTPName));
        } else {
            QVERIFY(SatelliteEditing(form));
            QCOMPARE(SatelliteName(form), std::u16string(u"Yeni Uydu"));
        }
        QCOMPARE(FileBytes(db), before);
        // No half-made copy is left beside the file, and an earlier backup stays.
        QCOMPARE(QDir(dir.path()).entryList({"VorlekII.mdb.bak*"}, QDir::Files),
                 backedUp || growing >= 0 ? QStringList{"VorlekII.mdb.bak"} : QStringList());
        if (backedUp)
            QCOMPARE(FileBytes(backup), original);
        form.close();
    }

    // Another program shortens or rewrites the file while the window has it open.
    void fileChangedUnderneath_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message"); // empty: the edit is written
        const QString changed = vorlek::jet::msg::kRowChanged;
        QTest::newRow("truncated to nothing") << "truncate:0" << changed;
        QTest::newRow("truncated to two pages") << "truncate:8192" << changed;
        QTest::newRow("truncated at the satellites' page") << "truncate:sat" << changed;
        QTest::newRow("truncated inside the satellites' page") << "truncate:sat+100" << changed;
        QTest::newRow("rewritten with another list") << "rewrite" << changed;
        // The name now leads to a new file; the old one, still open, takes the edit.
        QTest::newRow("renamed over") << "rename" << QString();
        // The same row, changed by `vorlek-db set` meanwhile: refused, never overwritten; the
        // window shows the message and keeps the user's text in the open edit.
        QTest::newRow("row changed by another program") << "set" << changed;
    }
    void fileChangedUnderneath() {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString db = testing::CreateChannelFile(dir.path());
        QTemporaryDir other;
        const QString otherDb = testing::CreateChannelFile(other.path());
        {
            // The same shape with every value empty: the rows are where they were, their values
            // not.
            QFile::remove(otherDb);
            vorlek::jet::CreateDatabase(otherDb.toStdString(), vorlek::store::ChannelTables(false));
        }

        ShownErrors errors;
        MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(errors.texts.isEmpty());
        // The change meets the edit before the window has noticed it.
        form.findChild<vorlek::ui::DatabaseWatch*>()->blockSignals(true);
        if (change.startsWith("truncate:")) {
            const QString to = change.mid(9);
            const qint64 size = to.startsWith("sat")
                                    ? qint64(SatellitePageOffset(db)) + to.mid(4).toLongLong()
                                    : to.toLongLong();
            QVERIFY(size < QFileInfo(db).size());
            QVERIFY(QFile::resize(db, size));
        } else if (change == "rewrite") {
            QFile f(db);
            QVERIFY(f.open(QIODevice::ReadWrite)); // in place: the open file itself changes
            const QByteArray replacement = FileBytes(otherDb);
            QVERIFY(f.resize(0));
            QCOMPARE(f.write(replacement), qint64(replacement.size()));
        } else if (change == "set") {
            QProcess tool;
            tool.start(QStringLiteral(VORLEK_BINARY_DIR "/bin/vorlek-db"),
                       {"set", db, "T_SatList", "ID=1", "Descr=Theirs"});
            QVERIFY(tool.waitForFinished(30000));
            QCOMPARE(tool.exitCode(), 0);
        } else {
            QVERIFY(::rename(otherDb.toLocal8Bit().constData(), db.toLocal8Bit().constData()) == 0);
        }
        const QByteArray after = FileBytes(db);

        EditFirstSatellite(form);
        if (message.isEmpty()) {
            QVERIFY(errors.texts.isEmpty());
            QVERIFY(!SatelliteEditing(form));
        } else {
            QCOMPARE(errors.texts, QStringList{message});
            QVERIFY(SatelliteEditing(form));
        }
        QCOMPARE(FileBytes(db), after); // nothing written, least of all past its end
        if (change == "set") {
            // Escape abandons the edit and shows what the file holds now.
            QCOMPARE(SatelliteName(form), std::u16string(u"Yeni Uydu"));
            user_input::Press(Qt::Key_Escape);
            QVERIFY(!SatelliteEditing(form));
            QCOMPARE(form.ChannelGrid()->SatelliteView()->model()->index(0, 1).data().toString(),
                     QStringLiteral("Theirs"));
        }
        form.close();
    }

    // A file the window cannot open says why in plain words after Jet's text, in the one box.
    void unopenableDatabaseSaysWhy_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason"); // %1: the database's path
        QTest::newRow("a folder") << "folder"
                                  << "%1 is a folder, not a database file.";
        QTest::newRow("not readable") << "unreadable"
                                      << "You may not read %1.";
    }
    void unopenableDatabaseSaysWhy() {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString db = dir.filePath("VorlekII.mdb");
        if (what == "folder") {
            QVERIFY(QDir(dir.path()).mkdir("VorlekII.mdb"));
        } else {
            testing::CreateChannelFile(dir.path());
            QVERIFY(QFile::setPermissions(db, QFileDevice::Permissions()));
            if (QFile f(db); f.open(QIODevice::ReadOnly))
                QSKIP("this user reads every file (root)");
        }
        ShownErrors errors;
        MainWindow form(nullptr, db);
        const QString jet = QString::fromStdString(vorlek::jet::msg::CannotOpen(db.toStdString()));
        QCOMPARE(errors.texts, QStringList{jet + ' ' + reason.arg(db)});
        QVERIFY(!form.Document().IsOpen());
    }

private:
    void UploadThrough(const QStringList& faults, const QString& summary) {
        QTemporaryDir dir;
        const QString db = testing::CreateChannelFile(dir.path());
        MeterRun meter;
        QVERIFY(meter.Start(dir.filePath("memory.bin"), faults));
        ShownErrors errors;
        MainWindow form(nullptr, dir.filePath("VorlekII.mdb"));
        form.show();
        Connect(form, meter.path);
        QVERIFY(form.SerialLink().IsOpen());

        QTest::mouseClick(form.UploadButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form.FinishBlink()->isActive(), kUploadMs);
        QTest::qWait(300); // a repeat still on its way
        QCOMPARE(form.ProgressBar()->value(), 286);
        QCOMPARE(form.Upload().Reader().RxCount, 0);
        form.close();
        QVERIFY(errors.texts.isEmpty());
        QCOMPARE(meter.Stop(), testing::ExpectedMeterImage(db));
        QCOMPARE(meter.summary, "vorlek-meter: " + summary);
    }

    // Where the page holding the first satellite row starts in the file.
    static rlim_t SatellitePageOffset(const QString& path) {
        auto file = vorlek::jet::Database::Open(path.toStdString());
        const auto rows = file->ReadRows(file->Table("T_SatList"));
        return rows.empty() ? 0 : static_cast<rlim_t>(rows[0].id.page) * 4096;
    }
};

int main(int argc, char** argv) {
    testing::EnterPrivateMounts();
    std::signal(SIGXFSZ, SIG_IGN); // a refused write fails with EFBIG instead
    VorlekApplication app(argc, argv);
    TestFaults test;
    return ExecWindowTests(test, argc, argv);
}
#include "test_faults.moc"
