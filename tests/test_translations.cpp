// The window in Turkish where the user's locale is Turkish, and in exactly its
// English texts everywhere else; Jet's messages stay as Jet words them.
#include "Fonts.h"
#include "MainWindow.h"
#include "Translations.h"
#include "support/Program.h"
#include "support/ShownErrors.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QTreeView>

namespace {

// The texts checked in the window, one per control, filled in the same order by both tables below.
struct Texts {
    QString title, connect, upload, finish, page, frequency, advice, port, grid, satellite;
};

const Texts kEnglish{"Digital Vorlek",
                     "Connect",
                     "UPLOAD",
                     "FINISH",
                     "Transponder Editor",
                     "Frequency",
                     "To start from the default channel list, run:",
                     "Port",
                     "Channel list",
                     "Satellite"};
// The title and Port are the same in both languages.
const Texts kTurkish{"Digital Vorlek",
                     "Bağlan",
                     "YÜKLE",
                     "TAMAM",
                     "Transponder Düzenleyici",
                     "Frekans",
                     "Varsayılan kanal listesiyle başlamak için şunu çalıştırın:",
                     "Port",
                     "Kanal listesi",
                     "Uydu"};

// As the program does at its start, with `name` as the user's locale.
void StartIn(const QString& name) {
    // Each translator parented to the application is removed and deleted, so one row's language
    // cannot show through in the next.
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    // The default locale is set first, so the QLocale() passed below is the one named.
    QLocale::setDefault(QLocale(name));
    vorlek::ui::InstallTranslations(*qApp, QLocale());
}

QProcessEnvironment InLocale(const QString& lang) {
    // LANGUAGE, LC_ALL and LC_MESSAGES take precedence over LANG, so they are removed and LANG
    // alone chooses the language.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("LANGUAGE");
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    env.insert("LANG", lang);
    return env;
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { vorlek::ui::LoadWindowFonts(); }
    // The application is left with the C locale and its English texts.
    void cleanupTestCase() { StartIn(QStringLiteral("C")); }

    void windowTexts_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("turkish");
        QTest::newRow("Turkish") << "tr_TR" << true;
        // The language, not the country, chooses Turkish: tr_CY gets it, and az_AZ and the C
        // locale get English.
        QTest::newRow("Turkish, Cyprus") << "tr_CY" << true;
        QTest::newRow("US English") << "en_US" << false;
        QTest::newRow("German") << "de_DE" << false;
        QTest::newRow("Azerbaijani") << "az_AZ" << false;
        QTest::newRow("C") << "C" << false;
    }
    void windowTexts() {
        QFETCH(QString, locale);
        QFETCH(bool, turkish);
        const Texts& want = turkish ? kTurkish : kEnglish;
        StartIn(locale);
        QTemporaryDir dir;
        // The database path does not exist, so the window shows Jet's error followed by the
        // advice.
        const QString missing = dir.filePath("VorlekII.mdb");
        ShownErrors shown;
        MainWindow form(nullptr, missing);
        QCOMPARE(form.windowTitle(), want.title);
        QCOMPARE(form.ConnectButton()->text(), want.connect);
        QCOMPARE(form.UploadButton()->text(), want.upload);
        QCOMPARE(form.FinishLabel()->text(), want.finish);
        QCOMPARE(form.Pages()->tabText(0), want.page);
        QCOMPARE(form.ChannelGrid()->frequency.Caption, want.frequency);
        // What a screen reader says, in the same language.
        QCOMPARE(form.PortBox()->accessibleName(), want.port);
        QCOMPARE(form.ChannelGrid()->SatelliteView()->accessibleName(), want.grid);
        QCOMPARE(
            form.ChannelGrid()->SatelliteView()->model()->headerData(1, Qt::Horizontal).toString(),
            want.satellite);
        // The system's own Turkish captions are the same in every language.
        QCOMPARE(form.ChannelGrid()->satelliteLevel.Caption, QStringLiteral("Uydu Listesi"));
        QCOMPARE(form.ChannelGrid()->transponderLevel.Caption, QStringLiteral("TP Listesi"));
        QCOMPARE(form.ChannelGrid()->satelliteName.Caption, QStringLiteral("Uydu"));
        // Jet's text as Jet words it, then the program's own sentence.
        QCOMPARE(shown.texts.size(), 1);
        const QString jet = "Could not find file '" + missing + "'. ";
        QVERIFY2(shown.texts[0].startsWith(jet + want.advice), qPrintable(shown.texts[0]));
    }

    // The real program takes its language from the environment, as a desktop starts it.
    void theProgramFollowsTheUsersLocale() {
        // The built program is run as its own process, so the locale reaches it only through the
        // environment.
        const QString program = QStringLiteral(VORLEK_BINARY_DIR "/bin/vorlek");
        const QString turkish =
            QString::fromUtf8(RunProgram(program, {"--help"}, InLocale("tr_TR.UTF-8")).out);
        QVERIFY2(turkish.contains("Açılacak kanal veritabanı"), qPrintable(turkish));
        const QString german =
            QString::fromUtf8(RunProgram(program, {"--help"}, InLocale("de_DE.UTF-8")).out);
        // German has no translation, so the help falls back to the English text.
        QVERIFY2(german.contains("The channel database to open"), qPrintable(german));
    }
};

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
