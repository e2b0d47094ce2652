// What a file that is no Access 2000-2003 database is told apart as: the header names another
// Access version, or what is wrong with a file that is no Access file at all. Jet's text stays
// the same for all of them; the sentence beside it says which.
#include "DefaultChannels.h"
#include "JetTestSupport.h"
#include "Messages.h"

#include <QTemporaryDir>

using namespace jettest;
namespace jet = vorlek::jet;

namespace {

// Page size used to size the mid-page cut: 5 * 4096 + 100 gives the 20580 bytes named in that
// row's detail.
constexpr int kPage = 4096;

using Mutation = std::function<void(QByteArray&)>;

// Files of other Access versions, kept apart from the fixtures every reader test opens.
QString OtherVersions() {
    // The files of other versions sit in a directory beside the fixtures directory, so rows that
    // name one are skipped when it is absent.
    return QStringLiteral(VORLEK_FIXTURES) + "/../access-other-versions";
}

// The three parts of the error Open throws; all three are empty when Open succeeds, so a file that
// opens fails every comparison against the nonempty expected texts.
struct Refusal {
    std::string message;
    std::string hint;
    std::string detail;
};

// Catches only JetError; any other exception leaves this function and fails the test.
Refusal RefusalOf(const std::string& path) {
    try {
        jet::Database::Open(path);
    } catch (const jet::JetError& e) {
        return {e.what(), e.Hint(), e.Detail()};
    }
    return {};
}

} // namespace

class TestJetOtherVersions : public QObject {
    Q_OBJECT

private slots:
    // Builds one fresh database and keeps its bytes in base_, so each row that names no fixture
    // mutates a copy of the same bytes instead of creating its own database.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const std::string path = (dir_.path() + "/base.mdb").toStdString();
        jet::CreateDatabase(path, vorlek::store::ChannelTables(false));
        base_ = ReadAll(QString::fromStdString(path));
    }

    void headerSaysWhatTheFileIs_data() {
        QTest::addColumn<QString>("fixture"); // a file of another version, else empty
        QTest::addColumn<Mutation>("mutate"); // of a fresh database, or of the fixture
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("detail");
        const Mutation none = [](QByteArray&) {};
        const QString access97 = jet::msg::kAccess97File;
        const QString access2007 = jet::msg::kAccess2007File;
        const QString notAccess = jet::msg::kNotAccessFile;
        QTest::newRow("Access 97, made by Access")
            << "delTestV1997.mdb" << none << access97
            << "page 0: Jet version byte 0: Jet 3, Access 97";
        QTest::newRow("Access 2007, made by Access")
            << "delTestV2007.accdb" << none << access2007
            << "page 0: \"Standard ACE DB\", version byte 2: Access 2007 or later";
        // Overwrites the 15 bytes from offset 4 with the ACE text and sets byte 0x14 to 3, which
        // the detail reports as version byte 3.
        QTest::newRow("Access 2010 header") << "" << Mutation([](QByteArray& b) {
            b.replace(4, 15, "Standard ACE DB");
            b[0x14] = 3;
        }) << access2007 << "page 0: \"Standard ACE DB\", version byte 3: Access 2007 or later";
        QTest::newRow("a Jet version no Access wrote")
            << "" << Mutation([](QByteArray& b) { b[0x14] = 7; })
            << QString(jet::msg::kUnknownAccessVersion)
            << "page 0: Jet version byte 7 is not Jet 4's 1";
        QTest::newRow("empty") << "" << Mutation([](QByteArray& b) { b.clear(); })
                               << QString(jet::msg::kEmptyFile) << "page 0: the file is empty";
        QTest::newRow("cut short inside the magic text")
            << "" << Mutation([](QByteArray& b) { b.resize(10); })
            << QString::fromStdString(jet::msg::CutShort(10))
            << "page 0: the file's 10 bytes end inside the header";
        QTest::newRow("cut short inside the first page")
            << "" << Mutation([](QByteArray& b) { b.resize(3000); })
            << QString::fromStdString(jet::msg::CutShort(3000))
            << "page 0: the file's 3000 bytes are not at least 3 whole pages of 4096";
        // Five whole pages plus 100 bytes, 5 * 4096 + 100 = 20580, the byte count the detail
        // quotes.
        QTest::newRow("cut short mid-page")
            << "" << Mutation([](QByteArray& b) { b.resize(5 * kPage + 100); })
            << QString::fromStdString(jet::msg::CutShort(5 * kPage + 100))
            << "page 0: the file's 20580 bytes are not at least 3 whole pages of 4096";
        QTest::newRow("a text file") << "" << Mutation([](QByteArray& b) {
            b = QByteArray("ID;Descr\n1;Astra\n").repeated(2000);
        }) << notAccess << "page 0: no \"Standard Jet DB\" at its start";
        QTest::newRow("a few bytes of text")
            << "" << Mutation([](QByteArray& b) { b = "MZ"; }) << notAccess
            << "page 0: no \"Standard Jet DB\" at its start";
    }

    // The engine, vorlek-db (Jet's text, the sentence, the detail indented; status 1) and the
    // file left as it was.
    void headerSaysWhatTheFileIs() {
        QFETCH(QString, fixture);
        QFETCH(Mutation, mutate);
        QFETCH(QString, hint);
        QFETCH(QString, detail);
        QByteArray bytes = base_;
        // The name comes from the row's tag with spaces turned to underscores, for example
        // "empty.mdb"; a fixture row keeps the fixture's own name and extension instead.
        QString name = QString(QTest::currentDataTag()).replace(' ', '_') + ".mdb";
        if (!fixture.isEmpty()) {
            if (!QFile::exists(OtherVersions() + "/" + fixture))
                QSKIP("no files of other Access versions beside the fixtures");
            bytes = ReadAll(OtherVersions() + "/" + fixture);
            name = fixture;
        }
        // Runs after the bytes are chosen, so fixture rows pass through the do-nothing mutation
        // unchanged.
        mutate(bytes);
        const QString path = dir_.path() + "/" + name;
        QFile f(path);
        // Truncate replaces whatever an earlier run left under the same name.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();

        // Jet's text depends only on the path, so it is the same for every row; only hint and
        // detail tell the cases apart.
        const std::string message = jet::msg::Unrecognized(path.toStdString());
        const Refusal r = RefusalOf(path.toStdString());
        QCOMPARE(QString::fromStdString(r.message), QString::fromStdString(message));
        QCOMPARE(QString::fromStdString(r.hint), hint);
        QCOMPARE(QString::fromStdString(r.detail), detail);

        // The command-line tool must exit with 1 and print the message, the hint and the detail
        // indented by two spaces, each on its own line.
        const ToolResult tool = Tool({"tables", path.toStdString()});
        QCOMPARE(tool.status, 1);
        QCOMPARE(QString::fromStdString(tool.err),
                 QString::fromStdString(message) + "\n" + hint + "\n  " + detail + "\n");
        // Refusing a file must leave it byte for byte as written, for both the engine and the
        // tool.
        QCOMPARE(ReadAll(path), bytes);
    }

private:
    // Holds base.mdb and every row's file; all of them are removed together with the test object.
    QTemporaryDir dir_{ScratchTemplate()};
    QByteArray base_;
};

QTEST_GUILESS_MAIN(TestJetOtherVersions)
#include "test_jet_other_versions.moc"
