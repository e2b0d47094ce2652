// The editor's rules as one table: each kind of value at and beyond its limits.
#include "ChannelFields.h"

#include <QTest>

using namespace vorlek;
using namespace vorlek::store;

// Registering jet::Value as a metatype lets it be a QTest data column.
Q_DECLARE_METATYPE(jet::Value)

class TestChannelFields : public QObject {
    Q_OBJECT

private slots:
    // Each row names a table, a field and a value, and gives the exact refusal expected, or an
    // empty string when the value is accepted.
    void judgedAsTheEditorJudges_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<jet::Value>("value");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        const auto n = [](std::int64_t x) { return jet::Value{x}; };
        // Names are filled with 'Ş', a non-ASCII letter that is one UTF-16 unit, so the length
        // limits are tested beyond ASCII.
        const auto text = [](int length) { return jet::Value{std::u16string(length, u'Ş')}; };
        // A default Value is null, which is not the same as an empty string: a null or empty name
        // is accepted where a name may be empty, and an empty polarisation name is refused.
        const jet::Value null;
        const jet::Value empty{std::u16string()};
        const QString bounds = "Frequency must lie between 10700 and 12750, not ";
        // Both bounds are inclusive: 10700 and 12750 pass, and one step beyond either is refused
        // with the value in the message.
        QTest::newRow("frequency lowest") << "T_TPList"
                                          << "Frequency" << n(10700) << "";
        QTest::newRow("frequency highest") << "T_TPList"
                                           << "Frequency" << n(12750) << "";
        QTest::newRow("frequency below") << "T_TPList"
                                         << "Frequency" << n(10699) << bounds + "10699";
        QTest::newRow("frequency above") << "T_TPList"
                                         << "Frequency" << n(12751) << bounds + "12751";
        QTest::newRow("symbol rate lowest") << "T_TPList"
                                            << "SymbolRate" << n(2000) << "";
        QTest::newRow("symbol rate highest") << "T_TPList"
                                             << "SymbolRate" << n(45000) << "";
        QTest::newRow("symbol rate below")
            << "T_TPList"
            << "SymbolRate" << n(1999) << "SymbolRate must lie between 2000 and 45000, not 1999";
        QTest::newRow("symbol rate above")
            << "T_TPList"
            << "SymbolRate" << n(45001) << "SymbolRate must lie between 2000 and 45000, not 45001";
        QTest::newRow("empty frequency")
            << "T_TPList"
            << "Frequency" << null << "Frequency: empty value not allowed";
        QTest::newRow("empty polarisation")
            << "T_TPList"
            << "Polarisation" << null << "Polarisation: empty value not allowed";
        QTest::newRow("known polarisation") << "T_TPList"
                                            << "Polarisation" << n(1) << "";
        // Only IDs 0 and 1 are known, because the test passes {0, 1} as the T_PolType IDs. So 2 is
        // refused, and the message lists the known IDs.
        QTest::newRow("unknown polarisation")
            << "T_TPList"
            << "Polarisation" << n(2)
            << "Polarisation must be the ID of a T_PolType row (0, 1), not 2";
        // Satellite and polarisation names allow 16 characters and transponder names 12. Each
        // limit is tested at the limit and one past it.
        QTest::newRow("satellite name 16") << "T_SatList"
                                           << "Descr" << text(16) << "";
        QTest::newRow("satellite name 17")
            << "T_SatList"
            << "Descr" << text(17) << "Descr holds at most 16 characters, not 17";
        QTest::newRow("transponder name 12") << "T_TPList"
                                             << "Descr" << text(12) << "";
        QTest::newRow("transponder name 13")
            << "T_TPList"
            << "Descr" << text(13) << "Descr holds at most 12 characters, not 13";
        QTest::newRow("satellite name empty") << "T_SatList"
                                              << "Descr" << empty << "";
        QTest::newRow("transponder name null") << "T_TPList"
                                               << "Descr" << null << "";
        QTest::newRow("polarisation name 16") << "T_PolType"
                                              << "Descr" << text(16) << "";
        QTest::newRow("polarisation name 17")
            << "T_PolType"
            << "Descr" << text(17) << "Descr holds at most 16 characters, not 17";
        QTest::newRow("polarisation name empty")
            << "T_PolType"
            << "Descr" << empty << "Descr: empty value not allowed";
        // Every control, C0, DEL and C1, anywhere in a name; the letters around them are fine.
        const auto named = [](std::u16string s) { return jet::Value{std::move(s)}; };
        const QString control = "Descr holds a control character (%1) at character %2; a name "
                                "holds none";
        // The explicit length 5 keeps the embedded NUL, which the message reports as character 4
        // because positions count from 1.
        QTest::newRow("NUL inside a satellite name")
            << "T_SatList"
            << "Descr" << named(std::u16string(u"Sat\0B", 5)) << control.arg("U+0000").arg(4);
        QTest::newRow("tab leading a transponder name")
            << "T_TPList"
            << "Descr" << named(u"\tKanal") << control.arg("U+0009").arg(1);
        // "Dikey" has five letters, so the DEL after it is character 6.
        QTest::newRow("DEL ending a polarisation name")
            << "T_PolType"
            << "Descr" << named(u"Dikey\x7F") << control.arg("U+007F").arg(6);
        QTest::newRow("C1 control") << "T_SatList"
                                    << "Descr" << named(u"A\x9F") << control.arg("U+009F").arg(2);
        // A space, U+00A0 just past the C1 range, a tilde and Turkish letters contain no control,
        // so the name is accepted.
        QTest::newRow("letters beside the controls") << "T_SatList"
                                                     << "Descr" << named(u" \xA0Şişli~ İ") << "";
        // A text value in a numeric field is refused for its type, before any range check.
        QTest::newRow("text for a number")
            << "T_TPList"
            << "Frequency" << text(5) << "Frequency must be a whole number";
        // Key fields are refused whatever the value: SatID and ID in T_TPList, and ID in T_PolType
        // below.
        for (const char* key : {"SatID", "ID"})
            QTest::newRow(key) << "T_TPList" << key << n(3)
                               << QString(key) + " is a key: it names the row and is never changed";
        QTest::newRow("polarisation ID")
            << "T_PolType"
            << "ID" << n(3) << "ID is a key: it names the row and is never changed";
    }
    void judgedAsTheEditorJudges() {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(jet::Value, value);
        QFETCH(QString, refusal);
        // Both lookups return null for an unknown name, and QVERIFY stops the row there.
        const ChannelTable* rules = FindChannelTable(table.toStdString());
        QVERIFY(rules);
        const FieldRule* rule = FindField(*rules, field.toStdString());
        QVERIFY(rule);
        // RefusalOf returns the refusal message, or nothing when the value is accepted. The {0, 1}
        // gives the polarisation IDs that count as known.
        const auto why = RefusalOf(*rule, value, {0, 1});
        // value_or("") lets accepted rows compare against the empty refusal column.
        QCOMPARE(QString::fromStdString(why.value_or("")), refusal);
    }
};

QTEST_GUILESS_MAIN(TestChannelFields)
#include "test_channel_fields.moc"
