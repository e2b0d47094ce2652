// Reading satellites.xml: the project's own small list, and input that is not one.
#include "TransponderChoice.h"
#include "TransponderList.h"
#include "support/MemoryFileSystem.h"

#include <QFile>
#include <QTest>

using namespace vorlek;
using namespace vorlek::fill;

namespace {

// Test data files are found under the build-time VORLEK_TEST_DATA path.
QString DataFile(const char* name) {
    return QStringLiteral(VORLEK_TEST_DATA "/") + name;
}

// Reads from memory. The span views xml's bytes, which outlive the call.
TransponderList Read(const QByteArray& xml) {
    return ReadTransponderList({reinterpret_cast<const std::uint8_t*>(xml.constData()),
                                static_cast<std::size_t>(xml.size())});
}

} // namespace

class TestTransponderList : public QObject {
    Q_OBJECT
private slots:
    void readsTheListWithWhatTheFillNeeds() {
        const TransponderList list = ReadTransponderListFile(
            os::SystemFileSystem(), DataFile("satellites.xml").toStdString());
        QCOMPARE(list.satellites.size(), std::size_t{5});
        const ListedSatellite& turksat = list.satellites[0];
        QCOMPARE(QString::fromStdU16String(turksat.name), QStringLiteral("Türksat 3A/4A (42.0E)"));
        // Positions are in tenths of a degree: 420 is 42.0E here, and a negative one such as -300
        // is west.
        QCOMPARE(turksat.position, 420);
        // The line of the file where the satellite's element starts. Transponders carry theirs
        // too.
        QCOMPARE(turksat.line, 4);
        QCOMPARE(turksat.transponders.size(), std::size_t{13});
        const ListedTransponder& second = turksat.transponders[1];
        // Numbers are kept as whole numbers as the file writes them. No unit is taken off or
        // added.
        QCOMPARE(second.frequency, 11054000);
        QCOMPARE(second.symbolRate, 30000000);
        QCOMPARE(second.polarisation, 0);
        QCOMPARE(second.line, 6);
        QCOMPARE(turksat.transponders[4].polarisation, 2); // circular: read, judged later
        QCOMPARE(list.satellites[4].position, -300);       // west
        // An element of a receiver's own inside a satellite is passed over.
        QCOMPARE(list.satellites[4].transponders.size(), std::size_t{1});
        QCOMPARE(list.satellites[4].transponders[0].frequency, 11811000);
    }

    void anEmptyListHasNoSatellites() {
        // An empty root gives no satellites, not an error.
        QVERIFY(Read("<?xml version=\"1.0\"?>\n<satellites/>\n").satellites.empty());
        // Unknown elements anywhere, and a satellite without transponders.
        const auto list = Read("<satellites><source url=\"x\"/><sat name=\"A\" position=\"0\">"
                               "<extra><transponder/></extra></sat></satellites>");
        QCOMPARE(list.satellites.size(), std::size_t{1});
        QVERIFY(list.satellites[0].transponders.empty());
    }

    void faultsAreNamedWithTheirLine_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        const QByteArray sat = "<satellites>\n<sat name=\"A\" position=\"420\">\n";
        const QByteArray end = "</sat>\n</satellites>\n";
        // The texts for XML that is not well formed are Qt's reader's own. The list's own checks
        // word theirs differently.
        QTest::newRow("not XML") << QByteArray("Name,Frequency\nTRT,11054\n") << 1
                                 << "Start tag expected.";
        QTest::newRow("empty file") << QByteArray() << 1 << "Premature end of document.";
        // Well-formed XML with another root is refused at the root element's line, 2.
        QTest::newRow("another XML form")
            << QByteArray("<?xml version=\"1.0\"?>\n<channels>\n</channels>\n") << 2
            << "not a transponder list: the first element is <channels>, not <satellites>";
        QTest::newRow("cut short")
            << sat + "<transponder frequency=\"11054000\"" << 3 << "Premature end of document.";
        QTest::newRow("tags crossed") << sat + "</satellites>\n"
                                      << 3 << "Opening and ending tag mismatch.";
        QTest::newRow("text after the list")
            << QByteArray("<satellites/>\n\nmore") << 3 << "Extra content at end of document.";
        QTest::newRow("satellite without position")
            << QByteArray("<satellites>\n\n<sat name=\"A\">\n</sat></satellites>") << 3
            << "sat without position";
        QTest::newRow("satellite without name")
            << QByteArray("<satellites><sat position=\"1\"/></satellites>") << 1
            << "sat without name";
        QTest::newRow("transponder without symbol rate")
            << sat + "<transponder frequency=\"11054000\" polarization=\"0\"/>\n" + end << 3
            << "transponder without symbol_rate";
        QTest::newRow("frequency with its unit")
            << sat +
                   "\n<transponder frequency=\"11054 MHz\" symbol_rate=\"1\" polarization=\"0\"/>" +
                   end
            << 4 << "transponder frequency \"11054 MHz\" is not a whole number of 0 or more";
        QTest::newRow("negative symbol rate")
            << sat + "<transponder frequency=\"1\" symbol_rate=\"-27500000\" polarization=\"0\"/>" +
                   end
            << 3 << "transponder symbol_rate \"-27500000\" is not a whole number of 0 or more";
        // Twenty digits are more than a 64-bit integer holds.
        QTest::newRow("number too large")
            << sat +
                   "<transponder frequency=\"99999999999999999999\" symbol_rate=\"1\" "
                   "polarization=\"0\"/>" +
                   end
            << 3 << "transponder frequency \"99999999999999999999\" is not a whole number";
        QTest::newRow("position in degrees")
            << QByteArray("<satellites>\n<sat name=\"A\" position=\"42.0\"/></satellites>") << 2
            << "sat position \"42.0\" is not a whole number";
        QTest::newRow("empty polarisation")
            << sat + "<transponder frequency=\"1\" symbol_rate=\"1\" polarization=\"\"/>" + end << 3
            << "transponder polarization \"\" is not a whole number";
        // Qt's reader keeps no bound of its own on either.
        QTest::newRow("nesting without end")
            << "<satellites>\n<sat name=\"A\" position=\"1\">" + QByteArray("<x>").repeated(40) << 2
            << "the list nests its XML deeper than 32 levels, which no transponder list does";
        // Any entity declaration is refused, however small.
        QTest::newRow("entities declared")
            << QByteArray("<!DOCTYPE satellites [\n<!ENTITY t \"Turksat\">\n]>\n<satellites/>") << 3
            << "the list declares entities in its DTD, which no transponder list does";
    }

    void faultsAreNamedWithTheirLine() {
        QFETCH(QByteArray, xml);
        QFETCH(int, line);
        QFETCH(QString, message);
        // Read must throw ListError, whose message starts with "line N: " and whose Line() gives
        // that same N.
        try {
            Read(xml);
            QFAIL("read without a fault");
        } catch (const ListError& e) {
            QCOMPARE(e.Line(), line);
            QVERIFY2(QString::fromStdString(e.what()).startsWith(
                         QStringLiteral("line %1: ").arg(line) + message),
                     e.what());
        }
    }

    // Entities that expand to billions of characters: refused at once, not expanded.
    void entityExpansionIsBounded() {
        // Ten entities, each made of ten references to the one before, so a0's 10 characters
        // become 10^10 characters in a9.
        QByteArray xml =
            "<?xml version=\"1.0\"?>\n<!DOCTYPE satellites [\n<!ENTITY a0 \"xxxxxxxxxx\">\n";
        for (int i = 1; i < 10; ++i)
            xml += QStringLiteral("<!ENTITY a%1 \"").arg(i).toUtf8() +
                   QStringLiteral("&a%1;").arg(i - 1).repeated(10).toUtf8() + "\">\n";
        xml += "]>\n<satellites><sat name=\"&a9;\" position=\"1\"/></satellites>\n";
        QVERIFY_THROWS_EXCEPTION(ListError, Read(xml));
    }

    // A DOCTYPE without declarations is accepted.
    void aDoctypeWithoutEntitiesIsPassedOver() {
        const auto list = Read("<?xml version=\"1.0\"?>\n<!DOCTYPE satellites>\n"
                               "<satellites><sat name=\"A\" position=\"1\"/></satellites>\n");
        QCOMPARE(list.satellites.size(), std::size_t{1});
    }

    void aFileLargerThanAnyListIsRefusedUnread() {
        // An in-memory file system tests the size bound without writing a file to disk.
        testing::MemoryFileSystem fs;
        // One byte over kMaxListBytes is refused with the size message, and its contents are never
        // read as XML.
        fs.Put("huge.xml", testing::FileBytes(kMaxListBytes + 1, ' '));
        try {
            ReadTransponderListFile(fs, "huge.xml");
            QFAIL("read");
        } catch (const ListError& e) {
            QCOMPARE(
                QString(e.what()),
                QStringLiteral("it is larger than 64 MiB, far more than any transponder list"));
        }
        // Exactly kMaxListBytes passes the size check and fails only as XML, so the bound is
        // inclusive.
        fs.Put("huge.xml", testing::FileBytes(kMaxListBytes, ' '));
        QVERIFY_THROWS_EXCEPTION(ListError, ReadTransponderListFile(fs, "huge.xml")); // not XML
    }

    // A fill reads only what it needs of a list of any size, and says the same as from the
    // whole list.
    void aFilteredReadKeepsWhatThePositionsNeed() {
        const std::string path = DataFile("satellites.xml").toStdString();
        const TransponderList whole = ReadTransponderListFile(os::SystemFileSystem(), path);
        // Three satellites are kept for positions 190 and 71. The first keeps the line it has in
        // the whole list, where it is the second satellite.
        const ListFilter near{{190, 71}};
        const TransponderList kept = ReadTransponderListFile(os::SystemFileSystem(), path, &near);
        QCOMPARE(kept.satellites.size(), std::size_t{3}); // 19.2E twice, 7.0E
        QCOMPARE(kept.satellites[0].transponders.size(), std::size_t{2});
        QCOMPARE(kept.satellites[0].line, whole.satellites[1].line);
        const PolarisationIds ids{0, 1};
        // The satellite found, or why none is.
        const auto said = [&](const TransponderList& list, std::int64_t position) {
            try {
                return QString::fromStdU16String(
                    list.satellites[FindSatellite(list, position, ids).index].name);
            } catch (const FillError& e) {
                return QString(e.what());
            }
        };
        // Positions absent from the list, far out of range and present in it: for each, a read
        // filtered to that one position keeps at most two satellites and must give the same answer
        // as the whole list.
        for (const std::int64_t position : {-8, 1000, -1799, 420, 192}) {
            const ListFilter one{{position}};
            const TransponderList read =
                ReadTransponderListFile(os::SystemFileSystem(), path, &one);
            QVERIFY(read.satellites.size() <= 2);
            QCOMPARE(said(read, position), said(whole, position));
        }
        // A fault in a satellite not kept is a fault all the same.
        const QByteArray bad = "<satellites><sat name=\"A\" position=\"900\">"
                               "<transponder frequency=\"1\"/></sat></satellites>";
        // Position 900 is neither of near's positions, yet its transponder without a symbol rate
        // still throws.
        QVERIFY_THROWS_EXCEPTION(
            ListError, ReadTransponderList({reinterpret_cast<const std::uint8_t*>(bad.constData()),
                                            static_cast<std::size_t>(bad.size())},
                                           &near));
    }

    void aFileThatCannotBeReadIsTheFileSystemsFault() {
        // A missing file throws os::FileError, not ListError.
        QVERIFY_THROWS_EXCEPTION(
            os::FileError, ReadTransponderListFile(os::SystemFileSystem(),
                                                   DataFile("no-such-list.xml").toStdString()));
    }
};

QTEST_GUILESS_MAIN(TestTransponderList)
#include "test_transponder_list.moc"
