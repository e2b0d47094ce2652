// "Fill from transponder list…" as a user meets it: the satellite row's context menu, the
// dialog over the project's own small list, and the grid showing what was written.
#include "FillDialog.h"
#include "jet/Messages.h"
#include "support/GridFixture.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

using namespace vorlek;
using namespace vorlek::store;
using namespace vorlek::ui;
using namespace grid_test;

namespace {

const QString kList = QStringLiteral(VORLEK_TEST_DATA "/satellites.xml");

// Runs `step` on the first T that becomes the active popup or modal window, unless `scope`
// goes first.
template <class T> void WhenShown(QObject* scope, std::function<void(T*)> step) {
    auto* poll = new QTimer(scope);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        T* w = qobject_cast<T*>(QApplication::activePopupWidget());
        if (!w)
            w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!w)
            return;
        poll->stop();
        poll->deleteLater();
        step(w);
    });
    poll->start();
}

// The user opens the context menu over a satellite row and picks its entry `entry` (0, the
// fill; 1, the refresh of all); `drive` works the dialog (when one opens). Returns once the
// menu and the dialog are gone.
template <class Dialog>
void FromTheMenu(Fixture& f, int satRecord, int entry, std::function<void(Dialog*)> drive) {
    QObject scope; // ends the watches for what never showed
    WhenShown<QMenu>(&scope, [drive, &scope, entry](QMenu* menu) {
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Fill from transponder list…"));
        QCOMPARE(menu->actions().at(1)->text(),
                 QStringLiteral("Refresh all from transponder list…"));
        if (drive)
            WhenShown<Dialog>(&scope, drive);
        for (int i = 0; i <= entry; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QWidget* viewport = f.tree()->viewport();
    const QPoint at = f.tree()->visualRect(f.sat(satRecord)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
}

void FillFromTheMenu(Fixture& f, int satRecord, std::function<void(FillDialog*)> drive) {
    FromTheMenu<FillDialog>(f, satRecord, 0, std::move(drive));
}

QTreeWidgetItem* Transponder(FillDialog* d, int row) {
    return d->Transponders()->topLevelItem(row);
}

QString Status(FillDialog* d) {
    return d->findChild<QLabel*>(QStringLiteral("status"))->text();
}

template <class Dialog> void LoadByTyping(Dialog* d, const QString& path) {
    d->ListFile()->setFocus();
    d->ListFile()->setText(path);
    QTest::keyClick(d->ListFile(), Qt::Key_Return);
}

// Satellite 1 is Türksat at 42E; its fourth row already holds 11054 H, under the name the
// owner gave it.
MemoryTableFile ChannelsWithKanalD() {
    MemoryTableFile file = MemoryTableFile::Channels();
    file.tables["T_SatList"].rows[0].values[1] = std::u16string(u"Türksat 42E");
    file.tables["T_TPList"].rows[3].values = {
        std::int64_t{1},     std::int64_t{4}, std::u16string(u"Kanal D"),
        std::int64_t{11054}, std::int64_t{0}, std::int64_t{27500}};
    return file;
}

} // namespace

// A read-only file is said once, before the dialog of the menu's entry `entry` would open.
template <class Dialog> void ReadOnlyRefused(int entry) {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    f.file->readOnly = true;
    bool opened = false;
    FromTheMenu<Dialog>(f, 0, entry, [&](Dialog* d) {
        opened = true;
        d->reject();
    });
    QTest::qWait(50); // a dialog would have been found by now
    QVERIFY(!opened);
    QCOMPARE(App()->errors, QStringList{jet::msg::kReadOnly});
    QCOMPARE(f.file->writes, 0);
}

class TestFillDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QSettings(QCoreApplication::applicationName(), QCoreApplication::applicationName()).clear();
    }

    void aFillFromTheMenuIsWrittenAndShownAtOnce() {
        Fixture f(ChannelsWithKanalD());
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(0, true);
        f.grid->SetExpanded(3, true);
        Settle();
        // A name typed in another satellite, not yet written.
        FocusCell(f.tree(), f.sat(3));
        Type("Yeni");
        QVERIFY(f.editing(false, 3));

        bool driven = false;
        FillFromTheMenu(f, 0, [&](FillDialog* d) {
            driven = true;
            // What was typed is in the file before the dialog opens.
            QCOMPARE(f.storedText("T_SatList", 3, 1), QStringLiteral("Yeni"));
            QCOMPARE(d->windowTitle(), QStringLiteral("Fill satellite 1 from a transponder list"));
            QVERIFY(!d->FillButton()->isEnabled());
            LoadByTyping(d, kList);
            QCOMPARE(d->Satellites()->topLevelItemCount(), 5);
            QTest::keyClicks(d->Search(), "30w");
            QCOMPARE(d->Satellites()->currentItem()->text(1),
                     QStringLiteral("Hispasat 30W-5/30W-6 (30.0W)"));
            d->Search()->clear();
            QTest::keyClicks(d->Search(), "42,0 e"); // as people type it
            QCOMPARE(d->Satellites()->currentItem()->text(0), QStringLiteral("42.0E"));
            QCOMPARE(d->SatelliteName()->text(), QStringLiteral("Türksat 3A 42.0E"));
            QVERIFY(d->findChild<QLabel*>(QStringLiteral("rule"))
                        ->text()
                        .contains(QStringLiteral("below and above 11,700 MHz")));

            // The fill's own choice is checked; what does not fit is greyed with the reason.
            QTreeWidget* tps = d->Transponders();
            QCOMPARE(tps->topLevelItemCount(), 13);
            QTreeWidgetItem* circular = Transponder(d, 5);
            QCOMPARE(circular->text(0), QStringLiteral("11594 L"));
            QVERIFY(!(circular->flags() & Qt::ItemIsEnabled));
            QCOMPARE(
                circular->text(3),
                QStringLiteral("circular polarisation: the meter knows horizontal and vertical"));
            // With a circular LNB, left is taken as horizontal; the choice stays (4444 kS/s).
            d->Circular()->setChecked(true);
            QVERIFY(Transponder(d, 5)->flags() & Qt::ItemIsEnabled);
            QCOMPARE(Transponder(d, 5)->checkState(0), Qt::Unchecked);
            d->Circular()->setChecked(false);
            QVERIFY(!(Transponder(d, 5)->flags() & Qt::ItemIsEnabled));
            QCOMPARE(Transponder(d, 0)->checkState(0), Qt::Unchecked); // 10962 H: narrower
            QCOMPARE(Transponder(d, 1)->checkState(0), Qt::Checked);
            QCOMPARE(Transponder(d, 1)->text(2), QStringLiteral("1"));
            QCOMPARE(Transponder(d, 1)->text(3), QStringLiteral("Kanal D")); // its name kept
            QCOMPARE(Transponder(d, 2)->text(3), QStringLiteral("11054 V"));
            QCOMPARE(Transponder(d, 12)->text(2), QStringLiteral("8"));
            QCOMPARE(Transponder(d, 11)->checkState(0), Qt::Unchecked);
            QCOMPARE(Status(d), QStringLiteral("Rows chosen: 8 of 8."));

            // A ninth is refused; with one less, the rows after it stay.
            Transponder(d, 11)->setCheckState(0, Qt::Checked);
            QCOMPARE(Transponder(d, 11)->checkState(0), Qt::Unchecked);
            QCOMPARE(
                Status(d),
                QStringLiteral("A satellite has 8 transponder rows: uncheck another one first."));
            Transponder(d, 1)->setCheckState(0, Qt::Unchecked);
            QCOMPARE(Transponder(d, 2)->text(2), QStringLiteral("1"));
            Transponder(d, 1)->setCheckState(0, Qt::Checked);
            Transponder(d, 12)->setCheckState(0, Qt::Unchecked);
            QCOMPARE(Status(d), QStringLiteral("Rows chosen: 7 of 8. Row 8 stays as it is."));
            Transponder(d, 2)->setCheckState(0, Qt::Unchecked);
            QCOMPARE(Status(d),
                     QStringLiteral("Rows chosen: 6 of 8. Rows 7 to 8 stay as they are."));
            Transponder(d, 2)->setCheckState(0, Qt::Checked);
            d->KeepNames()->setChecked(false);
            QCOMPARE(Transponder(d, 1)->text(3), QStringLiteral("11054 H"));
            d->KeepNames()->setChecked(true);
            QTest::mouseClick(d->FillButton(), Qt::LeftButton);
        });
        QVERIFY(driven);
        QVERIFY(App()->errors.isEmpty());
        QCOMPARE(f.file->transactions, 2); // the typed name, then the fill
        QCOMPARE(f.storedText("T_SatList", 0, 1), QStringLiteral("Türksat 3A 42.0E"));
        // Chosen by hand on the same satellite: 11054 H is refreshed in its own row 4, the
        // others take rows 1 to 3 and 5 to 7.
        QCOMPARE(f.storedText("T_TPList", 0, kTPDescr), QStringLiteral("11054 V"));
        QCOMPARE(f.storedText("T_TPList", 3, kTPDescr), QStringLiteral("Kanal D"));
        QCOMPARE(f.storedNumber(3, kTPFrequency), 11054);
        QCOMPARE(f.storedNumber(3, kTPSymbolRate), 30000);
        QCOMPARE(f.storedText("T_TPList", 6, kTPDescr), QStringLiteral("12130 V"));
        QCOMPARE(f.storedNumber(6, kTPSymbolRate), 27500);
        QCOMPARE(f.storedText("T_TPList", 7, kTPDescr), QStringLiteral("TP1.8")); // left as it was

        // The grid shows it at once, with the satellites opened as they were.
        QCOMPARE(f.sat(0).data().toString(), QStringLiteral("Türksat 3A 42.0E"));
        QVERIFY(f.grid->IsExpanded(0) && f.grid->IsExpanded(3));
        QCOMPARE(f.tps(0)->model()->index(3, kTPDescr).data().toString(),
                 QStringLiteral("Kanal D"));
        QCOMPARE(f.tps(0)->model()->index(3, kTPFrequency).data().toString(),
                 QStringLiteral("11,054 MHz"));
        QCOMPARE(f.tps(0)->model()->index(6, kTPPolarisation).data().toString(),
                 QStringLiteral("Vertical"));
        QCOMPARE(f.sat(3).data().toString(), QStringLiteral("Yeni"));
    }

    void theListIsRememberedAndABadOneIsSaidOnce() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTemporaryDir dir;
        const QString bad = dir.filePath("channels.xml");
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "<satellites>\n<sat name=\"A\" position=\"1\">\n<transponder frequency=\"1\"/>\n");
        file.close();
        FillFromTheMenu(f, 2, [&](FillDialog* d) {
            LoadByTyping(d, kList);
            LoadByTyping(d, bad);
            QCOMPARE(App()->errors,
                     QStringList{"channels.xml is not a transponder list in satellites.xml form: "
                                 "line 3: transponder without symbol_rate."});
            // The list read before is still the one shown.
            QCOMPARE(d->Satellites()->topLevelItemCount(), 5);
            LoadByTyping(d, dir.filePath("gone.xml"));
            QCOMPARE(App()->errors.size(), 2);
            QCOMPARE(App()->errors[1], "Cannot read the transponder list " +
                                           dir.filePath("gone.xml") + ": there is no such file.");
            d->reject();
        });
        App()->errors.clear();
        // The list read last is there the next time, the satellite filled before chosen again.
        FillFromTheMenu(f, 2, [&](FillDialog* d) {
            QCOMPARE(d->ListFile()->text(), kList);
            QCOMPARE(d->Satellites()->topLevelItemCount(), 5);
            QTest::keyClicks(d->Search(), "7.0E");
            // Satellite 3 held another satellite: nothing of it stays in the rows not written.
            QCOMPARE(Status(d), QStringLiteral("Rows chosen: 2 of 8. Rows 3 to 8 are left empty: "
                                               "the slot holds another satellite."));
            QTest::mouseClick(d->FillButton(), Qt::LeftButton);
        });
        QCOMPARE(f.storedText("T_SatList", 2, 1), QStringLiteral("Eutelsat 7A 7.0E"));
        QCOMPARE(f.storedText("T_TPList", 2 * 8 + 2, kTPDescr), QString());
        QCOMPARE(f.storedNumber(2 * 8 + 2, kTPFrequency), -1); // no number at all
        FillFromTheMenu(f, 2, [&](FillDialog* d) {
            QCOMPARE(d->Satellites()->currentItem()->text(1),
                     QStringLiteral("Eutelsat 7A/7B (7.0E)"));
            d->reject();
        });
        QVERIFY(App()->errors.isEmpty());
        QCOMPARE(f.file->transactions, 1);
    }

    void aReadOnlyFileIsSaidOnceAndNothingOpens() {
        ReadOnlyRefused<FillDialog>(0);
        ReadOnlyRefused<RefreshAllDialog>(1);
    }

    // Every satellite whose name carries a position, refreshed from the list at once: the
    // command's lines first, then one transaction, and the grid showing it.
    void refreshAllShowsTheLinesThenWritesOnce() {
        MemoryTableFile channels = ChannelsWithKanalD();
        channels.tables["T_SatList"].rows[1].values[1] = std::u16string(u"Eutelsat 7E");
        channels.tables["T_SatList"].rows[2].values[1] = std::u16string(u"Thor 0.8W");
        Fixture f(std::move(channels));
        QTemporaryDir dir;
        const QString circularList = dir.filePath("circular.xml");
        QFile list(circularList);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(
            "<satellites><sat name=\"Thor 5/6/7 (0.8W)\" position=\"-8\">"
            "<transponder frequency=\"10872000\" symbol_rate=\"25000000\" polarization=\"2\"/>"
            "<transponder frequency=\"11216000\" symbol_rate=\"24500000\" polarization=\"3\"/>"
            "</sat></satellites>\n");
        list.close();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.grid->SetExpanded(0, true);
        Settle();
        // A name typed in another satellite, not yet written.
        FocusCell(f.tree(), f.sat(5));
        Type("Yeni");
        bool driven = false;
        FromTheMenu<RefreshAllDialog>(f, 0, 1, [&](RefreshAllDialog* d) {
            driven = true;
            QCOMPARE(f.storedText("T_SatList", 5, 1), QStringLiteral("Yeni"));
            QVERIFY(!d->RefreshButton()->isEnabled());
            // A list of circular channels only: taken with the circular LNB, passed over without.
            LoadByTyping(d, circularList);
            const QString thor = QStringLiteral("satellite 3 \"Thor 0.8W\": ");
            QVERIFY(d->Lines()->toPlainText().contains(
                thor + "no channel of \"Thor 5/6/7 (0.8W)\" fits the meter; left as it is"));
            QVERIFY(!d->RefreshButton()->isEnabled());
            d->Circular()->setChecked(true);
            QVERIFY(
                d->Lines()->toPlainText().contains(thor + "from \"Thor 5/6/7 (0.8W)\" (line 1)"));
            QVERIFY(d->Lines()->toPlainText().contains("  transponder 1: 10872 L, 25000 kS/s"));
            QVERIFY(d->RefreshButton()->isEnabled());
            d->Circular()->setChecked(false);

            LoadByTyping(d, kList);
            const QStringList lines = d->Lines()->toPlainText().split(QLatin1Char('\n'));
            // The command's lines: every row of a satellite refreshed, the others each in one.
            QCOMPARE(lines.size(), 16 + 11 + 30);
            QCOMPARE(lines[0],
                     "satellite 1 \"Türksat 42E\": from \"Türksat 3A/4A (42.0E)\" (line 4)");
            QCOMPARE(lines[1], "  transponder 1: 10711 V \"TP1.1\" is gone from the list");
            QCOMPARE(lines[8], "  transponder 1: 11054 V, 30000 kS/s, \"11054 V\"");
            QCOMPARE(lines[11], "  transponder 4: 11054 H \"Kanal D\" kept");
            QCOMPARE(lines[16], "satellite 2 \"Eutelsat 7E\": from \"Eutelsat 7A/7B (7.0E)\" "
                                "(line 19)");
            QCOMPARE(lines[27], "satellite 3 \"Thor 0.8W\": no satellite of the list lies within "
                                "0.2° of 0.8W; the nearest are 7.0E and 19.2E; left as it is");
            QCOMPARE(lines[28],
                     "satellite 4 \"Sat4\": its name carries no position; left as it is");
            QCOMPARE(
                d->Status()->text(),
                QStringLiteral("Rows that would change: 10. Refresh writes them all at once."));
            QCOMPARE(f.file->transactions, 1); // nothing written yet
            QTest::mouseClick(d->RefreshButton(), Qt::LeftButton);
        });
        QVERIFY(driven);
        QVERIFY(App()->errors.isEmpty());
        QCOMPARE(f.file->transactions, 2); // the typed name, then every change at once
        QCOMPARE(f.storedText("T_SatList", 0, 1), QStringLiteral("Türksat 42E"));
        QCOMPARE(f.storedText("T_TPList", 3, kTPDescr), QStringLiteral("Kanal D"));
        QCOMPARE(f.storedNumber(3, kTPSymbolRate), 30000);
        QCOMPARE(f.storedText("T_TPList", 8, kTPDescr), QStringLiteral("10721 H"));
        QCOMPARE(f.storedText("T_TPList", 8 + 2, kTPDescr), QStringLiteral("TP2.3")); // stays
        QCOMPARE(f.storedText("T_TPList", 2 * 8, kTPDescr), QStringLiteral("TP3.1")); // as it was
        QCOMPARE(f.tps(0)->model()->index(0, kTPDescr).data().toString(),
                 QStringLiteral("11054 V"));
    }

    void aRefusedRefreshKeepsTheDialogForAnotherTry() {
        Fixture f(ChannelsWithKanalD());
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        const QString locked = QStringLiteral("Could not update; currently locked.");
        bool closedAfterOneTry = true;
        FromTheMenu<RefreshAllDialog>(f, 0, 1, [&](RefreshAllDialog* d) {
            LoadByTyping(d, kList);
            f.file->failNextWrite = locked.toStdString();
            QTest::mouseClick(d->RefreshButton(), Qt::LeftButton);
            closedAfterOneTry = !d->isVisible();
            QCOMPARE(f.file->writes, 0);
            QTest::mouseClick(d->RefreshButton(), Qt::LeftButton);
        });
        QVERIFY(!closedAfterOneTry);
        QCOMPARE(App()->errors, QStringList{locked});
        QCOMPARE(f.file->transactions, 1);
        QCOMPARE(f.storedText("T_TPList", 0, kTPDescr), QStringLiteral("11054 V"));
    }

    void aRefusedWriteKeepsTheDialogForAnotherTry() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        const QString locked = QStringLiteral("Could not update; currently locked.");
        bool closedAfterOneTry = true;
        FillFromTheMenu(f, 1, [&](FillDialog* d) {
            LoadByTyping(d, kList);
            f.file->failNextWrite = locked.toStdString();
            QTest::mouseClick(d->FillButton(), Qt::LeftButton);
            closedAfterOneTry = !d->isVisible();
            QCOMPARE(f.file->writes, 0);
            QTest::mouseClick(d->FillButton(), Qt::LeftButton);
        });
        QVERIFY(!closedAfterOneTry);
        QCOMPARE(App()->errors, QStringList{locked});
        QCOMPARE(f.file->transactions, 1);
        QCOMPARE(f.file->writes, 9);
        QCOMPARE(f.sat(1).data().toString(), QStringLiteral("Türksat 3A 42.0E"));
    }
};

VORLEK_GRID_TEST_MAIN(TestFillDialog)
#include "test_fill_dialog.moc"
