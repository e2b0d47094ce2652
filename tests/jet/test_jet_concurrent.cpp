// Two programs writing one file at once, each its own rows, names growing so that rows move
// between pages: the lock keeps their transactions apart, so every last value is there, no row
// is listed twice, and the engine and mdb-export read the file alike.
#include "DefaultChannels.h"
#include "JetTestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <map>
#include <set>

using namespace jettest;
namespace jet = vorlek::jet;

class TestJetConcurrent : public QObject {
    Q_OBJECT

private slots:
    void twoWritersKeepEachOthersRows() {
        QTemporaryDir dir(ScratchTemplate());
        const QString path = dir.path() + "/VorlekII.mdb";
        jet::CreateDatabase(path.toStdString(), vorlek::store::ChannelTables(true));
        const QString loop = QCoreApplication::applicationDirPath() + "/jet_update_loop";
        constexpr int kUpdates = 300;
        std::vector<std::unique_ptr<QProcess>> writers;
        for (const auto& sats : {QStringList{"1", "4"}, QStringList{"5", "8"}}) {
            auto p = std::make_unique<QProcess>();
            p->start(loop, QStringList{path} + sats + QStringList{QString::number(kUpdates)});
            QVERIFY(p->waitForStarted());
            writers.push_back(std::move(p));
        }
        std::map<std::pair<std::string, std::string>, std::string> expected;
        for (auto& p : writers) {
            QVERIFY(p->waitForFinished(240000));
            const QByteArray errors = p->readAllStandardError();
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     errors.constData());
            // A loaded machine may make a writer wait past the lock's time-out and try again;
            // it says so, which is worth seeing but is not a fault.
            if (!errors.isEmpty())
                qInfo("%s", errors.trimmed().constData());
            for (const auto& line : ParseCsv(p->readAllStandardOutput().toStdString()))
                expected[{line.at(0), line.at(1)}] = line.at(2);
        }
        QCOMPARE(expected.size(), std::size_t{64});
        QVERIFY(
            MovedRows(path, jet::Database::Open(path.toStdString())->Table("T_TPList").tdefPage) >
            16);

        const auto ours = Tool({"export", path.toStdString(), "T_TPList"});
        QCOMPARE(ours.status, 0);
        Table rows = ParseCsv(ours.out);
        rows.erase(rows.begin());
        QCOMPARE(rows.size(), std::size_t{256});
        std::set<std::pair<std::string, std::string>> keys;
        for (const auto& row : rows) {
            QVERIFY2(keys.insert({row[0], row[1]}).second, "a row listed twice");
            if (const auto it = expected.find({row[0], row[1]}); it != expected.end())
                QCOMPARE(row[2], it->second);
        }
        Table theirs = ParseCsv(MdbExport(path, "T_TPList"));
        if (!theirs.empty())
            theirs.erase(theirs.begin());
        std::sort(rows.begin(), rows.end());
        std::sort(theirs.begin(), theirs.end());
        if (HaveMdbTools())
            QCOMPARE(theirs, rows);
        QVERIFY(!QFile::exists(path + "-journal"));
    }
};

QTEST_GUILESS_MAIN(TestJetConcurrent)
#include "test_jet_concurrent.moc"
