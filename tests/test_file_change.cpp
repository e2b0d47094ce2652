// Whether the database file changed since it was read, told from its stamp: the rule, and the
// stamps the running system gives.
#include "FileChangeCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <thread>

using namespace vorlek;
using std::chrono::seconds;

Q_DECLARE_METATYPE(std::optional<vorlek::os::FileStamp>)

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
// The reading's time: a stamp from a minute before it is old enough to trust.
const store::WallClock::time_point kReadAt{seconds(1'700'000'000)};
const std::int64_t kReadAtNs = 1'700'000'000 * kSecond;

os::FileStamp Stamp(std::int64_t modifiedNs, std::int64_t changedNs) {
    return {4096 * 40, modifiedNs, changedNs, 2049, 1234};
}

} // namespace

class TestFileChange : public QObject {
    Q_OBJECT
private slots:
    void unchangedOnlyWhenTheStampSaysSo_data() {
        using Opt = std::optional<os::FileStamp>;
        QTest::addColumn<Opt>("read");
        QTest::addColumn<Opt>("now");
        QTest::addColumn<bool>("unchanged");
        const os::FileStamp old = Stamp(kReadAtNs - 60 * kSecond, kReadAtNs - 60 * kSecond);
        os::FileStamp grown = old, written = old, statusChanged = old, replaced = old;
        grown.size += 4096;
        written.modifiedNs += 1;
        statusChanged.changedNs += kSecond;
        replaced.id += 1;
        QTest::newRow("as read, long before") << Opt(old) << Opt(old) << true;
        QTest::newRow("grown") << Opt(old) << Opt(grown) << false;
        QTest::newRow("written") << Opt(old) << Opt(written) << false;
        QTest::newRow("its time set back") << Opt(old) << Opt(statusChanged) << false;
        QTest::newRow("another file in its place") << Opt(old) << Opt(replaced) << false;
        QTest::newRow("gone") << Opt(old) << Opt() << false;
        QTest::newRow("never read") << Opt() << Opt(old) << false;
        QTest::newRow("no stamps on this system") << Opt() << Opt() << false;
        // Written within the clock's resolution of the reading: a second write in the same
        // tick would leave the same stamp, so it proves nothing.
        const os::FileStamp recent = Stamp(kReadAtNs - kSecond, kReadAtNs - kSecond);
        QTest::newRow("written just before the reading") << Opt(recent) << Opt(recent) << false;
        const os::FileStamp touched = Stamp(kReadAtNs - 60 * kSecond, kReadAtNs);
        QTest::newRow("its status changed at the reading") << Opt(touched) << Opt(touched) << false;
        const os::FileStamp edge = Stamp(kReadAtNs - 2 * kSecond - 1, kReadAtNs - 2 * kSecond - 1);
        QTest::newRow("just past the resolution") << Opt(edge) << Opt(edge) << true;
    }
    void unchangedOnlyWhenTheStampSaysSo() {
        QFETCH(std::optional<os::FileStamp>, read);
        QFETCH(std::optional<os::FileStamp>, now);
        QFETCH(bool, unchanged);
        QCOMPARE(store::UnchangedSince(read, kReadAt, now), unchanged);
    }

    // A write in place of the same size, and a file renamed over it, each give another stamp.
    void theSystemsStampsTellChanges() {
        QTemporaryDir dir;
        const QString path = dir.filePath("VorlekII.mdb");
        const auto write = [](const QString& to, const QByteArray& bytes) {
            QFile f(to);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        QVERIFY(write(path, QByteArray(8192, 'a')));
        os::FileSystem& fs = os::SystemFileSystem();
        const auto first = fs.Stamp(path.toStdString());
        QVERIFY(first);
        QCOMPARE(first->size, std::uint64_t{8192});
        QCOMPARE(fs.Stamp(path.toStdString()), first);

        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // past a coarse clock's tick
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(100));
            QCOMPARE(f.write("b", 1), qint64(1));
        }
        const auto written = fs.Stamp(path.toStdString());
        QVERIFY(written && written != first);
        QCOMPARE(written->size, first->size);

        const QString other = dir.filePath("other.mdb");
        QVERIFY(write(other, QByteArray(8192, 'a')));
        QVERIFY(std::rename(other.toLocal8Bit().constData(), path.toLocal8Bit().constData()) == 0);
        const auto replaced = fs.Stamp(path.toStdString());
        QVERIFY(replaced && replaced->id != written->id);

        QVERIFY(QFile::remove(path));
        QVERIFY(!fs.Stamp(path.toStdString()));
    }
};

QTEST_APPLESS_MAIN(TestFileChange)
#include "test_file_change.moc"
