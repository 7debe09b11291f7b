// The languages a class has in use, as the main window and the sentence model both ask for them.
#include "langids.h"
#include "mylangcode.h"

#include <QtTest>

class TstLangIds : public QObject
{
    Q_OBJECT

private:
    // A table that knows 3, 5, 7 and 9 (and nothing else).
    static MyLangCode table()
    {
        // Only the ids matter to these tests; the names and codes just make each item complete.
        MyLangCode code;
        QVector<LanguageItemData> list;
        for (int id : {3, 5, 7, 9}) {
            LanguageItemData item;
            item.languageId = id;
            item.langNameZh = QString("语言%1").arg(id);
            item.langNameEn = QString("Lang%1").arg(id);
            item.speechLanguageCode = QString("s%1").arg(id);
            item.textLanguageCode = QString("t%1").arg(id);
            list << item;
        }
        code.loadLangOnline(list);
        return code;
    }

private slots:
    void allLangIds_data()
    {
        // Expected lists follow the order source, target, second target, then desk-show ids, with
        // each id once. Ids 0 and -1, and any id the table lacks, add nothing. For example, 3, 5,
        // 7 with desk ids 9, 3, 5, 9 gives 3, 5, 7 and then 9 once.
        QTest::addColumn<int>("src");
        QTest::addColumn<int>("tar");
        QTest::addColumn<int>("second");
        QTest::addColumn<QVector<int>>("desk");
        QTest::addColumn<int>("except");
        QTest::addColumn<QVector<int>>("expected");
        // The second target is never compared with the excluded id.
        QTest::newRow("except 5") << 5 << 7 << 5 << QVector<int>{} << 5 << QVector<int>{7, 5};
        QTest::newRow("same source and target") << 3 << 3 << 0 << QVector<int>{} << 0 << QVector<int>{3};
        QTest::newRow("order and desk languages")
            << 3 << 5 << 7 << QVector<int>{9, 3, 5, 9} << 0 << QVector<int>{3, 5, 7, 9};
        // The excluded id drops the source 3, but the 3 from the desk list is still added at the
        // end.
        QTest::newRow("desk languages not excluded") << 3 << 5 << 0 << QVector<int>{3} << 3 << QVector<int>{5, 3};
        QTest::newRow("target excluded") << 3 << 5 << 0 << QVector<int>{} << 5 << QVector<int>{3};
        // Source 4 and desk id 8 are unknown, while target 0, second -1 and desk 0 are empty, so
        // only 7 remains.
        QTest::newRow("unknown and none") << 4 << 0 << -1 << QVector<int>{0, 8, 7} << 0 << QVector<int>{7};
        QTest::newRow("nothing") << 0 << 0 << 0 << QVector<int>{} << 0 << QVector<int>{};
    }
    void allLangIds()
    {
        QFETCH(int, src);
        QFETCH(int, tar);
        QFETCH(int, second);
        QFETCH(QVector<int>, desk);
        QFETCH(int, except);
        QFETCH(QVector<int>, expected);
        const MyLangCode code = table();
        ClassLangIds langs;
        langs.srcLangId = src;
        langs.tarLangId = tar;
        langs.secondTarLangId = second;
        langs.deskshowLangIDs = desk;
        QCOMPARE(getAllLangIds(langs, except, &code), expected);
    }

    void withoutTableNothing()
    {
        ClassLangIds langs;
        langs.srcLangId = 1;
        langs.tarLangId = 2;
        langs.deskshowLangIDs = {3};
        // With a null table the result is empty, even though the ids would otherwise be listed.
        QVERIFY(getAllLangIds(langs, 0, nullptr).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstLangIds)
#include "tst_langids.moc"
