/*
 * Checks the conversions between UTF-8, UTF-16 and the Windows-1254 single-byte code page. Each
 * data row runs through Utf8ToWindows1254 and, when the bytes survive a QString round trip,
 * through Utf16ToWindows1254 too, so both paths must agree on one expected byte string. The other
 * slots check that every byte maps to a character and back, and that Utf8ToUtf16 refuses malformed
 * sequences while the other converters replace them. The last slot decodes the code page to UTF-8.
 */
#include "Utf.h"
#include "codepage.h"

#include <QTest>

using namespace vorlek;

class TestCodepage : public QObject {
    Q_OBJECT
private slots:
    void utf8ToWindows1254_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("ascii") << QByteArray("Turksat 42E") << QByteArray("Turksat 42E");
        QTest::newRow("turkish letters")
            << QByteArray("ÇĞİÖŞÜçğıöşü")
            << QByteArray("\xC7\xD0\xDD\xD6\xDE\xDC\xE7\xF0\xFD\xF6\xFE\xFC");
        QTest::newRow("0x80 row") << QByteArray("€‚ƒ„…†‡ˆ‰Š‹ŒŸ“”–—™œš")
                                  << QByteArray("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B"
                                                "\x8C\x9F\x93\x94\x96\x97\x99\x9C\x9A");
        QTest::newRow("latin-1 kept")
            << QByteArray("äéñøß×") << QByteArray("\xE4\xE9\xF1\xF8\xDF\xD7");
        // Characters outside the code page that have a plain base letter lose their marks or
        // width. For example, the fullwidth A becomes ASCII 'A'.
        QTest::newRow("close letters") << QByteArray("āŁőÝÐđĦＡ") << QByteArray("aLoYDdHA");
        QTest::newRow("no close letter") << QByteArray("Þ中й") << QByteArray("???");
        // The emoji is four UTF-8 bytes and a surrogate pair in UTF-16, yet it gives one '?', so
        // both paths must count it as one character.
        QTest::newRow("astral is one char") << QByteArray("a😀b") << QByteArray("a?b");
        // The combining acute after 'a' is removed rather than replaced by '?'.
        QTest::newRow("combining mark dropped") << QByteArray("Ka\xCC\x81n") << QByteArray("Kan");
        // The lone 0xFF and the lead byte cut off at the end each become one '?'.
        QTest::newRow("broken utf-8") << QByteArray("a\xFF"
                                                    "b\xC3")
                                      << QByteArray("a?b?");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void utf8ToWindows1254() {
        QFETCH(QByteArray, utf8);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(Utf8ToWindows1254(utf8.toStdString())), expected);
        const QString s = QString::fromUtf8(utf8);
        if (s.toUtf8() == utf8) // only well-formed input has a UTF-16 form
            QCOMPARE(QByteArray::fromStdString(Utf16ToWindows1254(s.toStdU16String())), expected);
    }

    void everyByteRoundTrips() {
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            // FromWindows1254 followed by ToWindows1254 must give back each of the 256 bytes
            // unchanged.
            QCOMPARE(ToWindows1254(FromWindows1254(byte)), byte);
        }
    }

    void utf8AndUtf16() {
        for (const char* text : {"", "Türksat 42E", "a😀b", "€ ı Ş"}) {
            const auto u16 = Utf8ToUtf16(text);
            QVERIFY(u16);
            QCOMPARE(QString::fromStdU16String(*u16), QString::fromUtf8(text));
            QCOMPARE(Utf16ToUtf8(*u16), std::string(text));
        }
        for (const char* broken :
             {"a\xFF", "\xED\xA0\x80" /* an encoded surrogate */, "\xC0\xAF" /* '/' overlong */,
              "\xE0\x80\xAF", "\xF0\x80\x80\xAF", "\xC1\xBF",
              "\xF4\x90\x80\x80" /* past U+10FFFF */, "\xE2\x82"})
            QVERIFY2(!Utf8ToUtf16(broken), broken);
        QVERIFY(Utf8ToUtf16("\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80")); // the shortest of each length
        // Where Utf8ToUtf16 refuses the overlong pair, Utf8ToWindows1254 gives one '?' per byte,
        // here two.
        QCOMPARE(Utf8ToWindows1254("\xC0\xAF"), std::string("??"));
        // A lone high surrogate is written as the UTF-8 replacement character instead of making
        // the conversion fail.
        QCOMPARE(Utf16ToUtf8(u"a\xD800"), std::string("a\xEF\xBF\xBD"));
    }

    void windows1254ToUtf8() {
        QCOMPARE(QString::fromStdString(Windows1254ToUtf8("Do\xF0u \xDE\xFD\x80")),
                 QStringLiteral("Doğu Şı€"));
    }
};

QTEST_APPLESS_MAIN(TestCodepage)
#include "test_codepage.moc"
