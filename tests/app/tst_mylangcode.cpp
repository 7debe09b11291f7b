/*
 * Checks MyLangCode's built-in table of 18 languages and the table that loadLangOnline puts in its
 * place. The tests cover lookups of speech code, text code, names and presence by id, and the
 * reverse lookup by text code. An online load replaces the rows, sorts them by id and renumbers
 * their order from 1. It fills empty codes with "<id>_speechCode" and "<id>_textCode", keeps the
 * last of duplicate ids, and changes nothing when the list is empty. Each test builds a fresh
 * MyLangCode, so no state carries between them.
 */
#include "mylangcode.h"

#include <QtTest>

namespace {
// Builds one online entry whose names come from its id, e.g. id 13 gives "zh13", "en13" and
// "home13"; passing a Chinese name lets the duplicate test tell entries apart.
LanguageItemData entry(int id, const QString &speech, const QString &text, const QString &zh = QString())
{
    LanguageItemData d;
    d.languageId = id;
    d.speechLanguageCode = speech;
    d.textLanguageCode = text;
    d.langNameZh = zh.isEmpty() ? QString("zh%1").arg(id) : zh;
    d.langNameEn = QString("en%1").arg(id);
    d.langHome = QString("home%1").arg(id);
    d.imageUrl = "http://img";
    return d;
}
} // namespace

class TstMyLangCode : public QObject
{
    Q_OBJECT

private slots:
    // Ids run ascending with gaps such as 5 and 8. Row index 4 holds id 6 with order 5, and index
    // 10 holds id 23 with order -1.
    void builtInTable()
    {
        MyLangCode table;
        QCOMPARE(table.getLangCodeList().size(), 18);
        QCOMPARE(table.languageType(), 1);
        QVector<int> ids;
        for (const LangCodeItem &item : table.getLangCodeList())
            ids << item.langId;
        QCOMPARE(ids, QVector<int>({1, 2, 3, 4, 6, 7, 11, 13, 14, 19, 23, 27, 32, 33, 35, 37, 39, 44}));
        const LangCodeItem &russian = table.getLangCodeList().at(4);
        QCOMPARE(russian.order, 5);
        QCOMPARE(russian.nativeName, QString::fromUtf8("Pусский"));
        QCOMPARE(russian.nativeName.at(0), QChar('P')); // Latin, as the service has it
        QCOMPARE(table.getLangCodeList().at(10).order, -1);
        QCOMPARE(table.getLangCodeList().last().nativeName, QString::fromUtf8("ဗာရမ် "));
    }

    // Some rows have a speech code in another language than their text code (Malay en-GB,
    // Ukrainian ru-RU, Hebrew ar-AE). Id 44 returns its stored placeholder codes, and the absent
    // id 5 gives empty strings everywhere.
    void builtInLookups_data()
    {
        QTest::addColumn<int>("langId");
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("nameEn");
        QTest::addColumn<QString>("nameZh");
        QTest::newRow("chinese") << 1 << "zh-CN" << "zh-Hans" << "Chinese" << QString::fromUtf8("中文");
        QTest::newRow("malay speaks en-GB") << 19 << "en-GB" << "ms" << "Malay" << QString::fromUtf8("马来语");
        QTest::newRow("hindi") << 23 << "hi-IN" << "hi" << "HindiIndia" << QString::fromUtf8("印地语");
        QTest::newRow("ukrainian speaks ru-RU") << 27 << "ru-RU" << "uk" << "Ukrainian" << QString::fromUtf8("乌克兰语");
        QTest::newRow("hebrew") << 39 << "ar-AE" << "he" << "Rabbinic" << QString::fromUtf8("希伯莱语");
        QTest::newRow("myanmar placeholders") << 44 << "44_speechCode" << "44_textCode" << "Myanmese"
                                              << QString::fromUtf8("缅甸语");
        QTest::newRow("absent id 5") << 5 << "" << "" << "" << "";
    }
    void builtInLookups()
    {
        QFETCH(int, langId);
        QFETCH(QString, speech);
        QFETCH(QString, text);
        QFETCH(QString, nameEn);
        QFETCH(QString, nameZh);
        MyLangCode table;
        QCOMPARE(table.getSpeechCode(langId), speech);
        QCOMPARE(table.getTextCode(langId), text);
        QCOMPARE(table.getLangName(langId, 2), nameEn);
        QCOMPARE(table.getLangName(langId, 1), nameZh);
        QCOMPARE(table.getLangName(langId, 0), nameZh); // anything but 2 is Chinese
        // Expected presence is taken from the speech code, which is non-empty in every row except
        // id 5.
        QCOMPARE(table.containsLangId(langId), !speech.isEmpty());
    }

    // The match is exact and case-sensitive; no match, including the empty string, gives 0.
    void idByTextCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("langId");
        QTest::newRow("zh-Hans") << "zh-Hans" << 1;
        QTest::newRow("case-sensitive") << "zh-hans" << 0;
        QTest::newRow("he") << "he" << 39;
        QTest::newRow("unknown") << "xx" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void idByTextCode()
    {
        QFETCH(QString, code);
        QFETCH(int, langId);
        MyLangCode table;
        QCOMPARE(table.getLangIdByTextCode(code), langId);
    }

    // Input order 13, 1, 7 comes back as 1, 7, 13 with orders 1 to 3. langNameZh, langNameEn and
    // langHome land in nameZh, nameEn and nativeName.
    void onlineSortedWithOrders()
    {
        MyLangCode table;
        // ignoreMessage also fails the test if this info line, carrying the entry count, is never
        // logged.
        QTest::ignoreMessage(QtInfoMsg, "loadLangOnline,languageCode size: 3");
        table.loadLangOnline({entry(13, "ar-SA", "ar"), entry(1, "zh-CN", "zh-Hans"), entry(7, "ko-KR", "ko")});
        const QVector<LangCodeItem> &rows = table.getLangCodeList();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].langId, 1);
        QCOMPARE(rows[1].langId, 7);
        QCOMPARE(rows[2].langId, 13);
        QCOMPARE(rows[0].order, 1);
        QCOMPARE(rows[1].order, 2);
        QCOMPARE(rows[2].order, 3);
        QCOMPARE(rows[2].nameZh, QString("zh13"));
        QCOMPARE(rows[2].nameEn, QString("en13"));
        QCOMPARE(rows[2].nativeName, QString("home13"));
        QVERIFY(!table.containsLangId(2)); // the built-in rows are gone
    }

    // An empty speech code gets the placeholder; an empty text code or "1" gets the text
    // placeholder, while "11" is kept as a real code.
    void onlineCodeFallbacks_data()
    {
        QTest::addColumn<QString>("speechIn");
        QTest::addColumn<QString>("textIn");
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("text");
        QTest::newRow("no speech code, text 1") << "" << "1" << "58_speechCode" << "58_textCode";
        QTest::newRow("empty text") << "xx-XX" << "" << "xx-XX" << "58_textCode";
        QTest::newRow("both given") << "xx-XX" << "xx" << "xx-XX" << "xx";
        QTest::newRow("text 11 is a code") << "" << "11" << "58_speechCode" << "11";
    }
    void onlineCodeFallbacks()
    {
        QFETCH(QString, speechIn);
        QFETCH(QString, textIn);
        QFETCH(QString, speech);
        QFETCH(QString, text);
        MyLangCode table;
        table.loadLangOnline({entry(58, speechIn, textIn)});
        QCOMPARE(table.getSpeechCode(58), speech);
        QCOMPARE(table.getTextCode(58), text);
        // The reverse lookup finds id 58 through whatever text code was stored, placeholder
        // included.
        QCOMPARE(table.getLangIdByTextCode(text), 58);
    }

    // An empty list keeps the current rows, whether the 18 built-in ones or the single row of an
    // earlier online load.
    void onlineEmptyKeepsRows()
    {
        MyLangCode table;
        table.loadLangOnline({});
        QCOMPARE(table.getLangCodeList().size(), 18);
        table.loadLangOnline({entry(3, "ja-JP", "ja")});
        table.loadLangOnline({});
        QCOMPARE(table.getLangCodeList().size(), 1);
        QCOMPARE(table.getTextCode(3), QString("ja"));
    }

    // Id 4 comes twice: the later "fr-CA"/"second" entry wins, two rows remain, and id 4 sorts
    // second with order 2.
    void onlineLastDuplicateWins()
    {
        MyLangCode table;
        table.loadLangOnline({entry(4, "fr-FR", "fr", "first"), entry(2, "en-US", "en"), entry(4, "fr-CA", "fr", "second")});
        QCOMPARE(table.getLangCodeList().size(), 2);
        QCOMPARE(table.getSpeechCode(4), QString("fr-CA"));
        QCOMPARE(table.getLangName(4, 1), QString("second"));
        QCOMPARE(table.getLangCodeList().at(1).order, 2);
    }

    // The language type is only stored: getLangName still follows its own argument, so 1 still
    // gives the Chinese name.
    void languageTypeIsStoredOnly()
    {
        MyLangCode table;
        table.setLanguageType(2);
        QCOMPARE(table.languageType(), 2);
        QCOMPARE(table.getLangName(1, 1), QString::fromUtf8("中文"));
    }
};

// Runs the tests under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TstMyLangCode)
#include "tst_mylangcode.moc"
