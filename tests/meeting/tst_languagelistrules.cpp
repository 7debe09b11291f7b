// The language list's rules: a reload at class start prunes the class's languages, the detect-language
// choice builds its set, and the speech driver's map skips what it cannot detect.

#include "languagefixtures.h"
#include "languagelistrules.h"
#include "mylangcode.h"

#include <QtTest>

using meetingtest::languageList;
using meetingtest::languageTable;

// languageList turns bare ids into language items, and languageTable turns them into the lookup
// the rules consult.
class TstLanguageListRules : public QObject
{
    Q_OBJECT

private slots:
    // Order is ignored, but an added or replaced id makes the lists differ; two empty lists count
    // as the same.
    void sameIds_data()
    {
        QTest::addColumn<QVector<int>>("a");
        QTest::addColumn<QVector<int>>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("reordered") << QVector<int>{1, 2, 3} << QVector<int>{3, 1, 2} << true;
        QTest::newRow("one replaced") << QVector<int>{1, 2, 3} << QVector<int>{1, 2, 4} << false;
        QTest::newRow("one more") << QVector<int>{1, 2} << QVector<int>{1, 2, 3} << false;
        QTest::newRow("both empty") << QVector<int>{} << QVector<int>{} << true;
    }
    void sameIds()
    {
        QFETCH(QVector<int>, a);
        QFETCH(QVector<int>, b);
        QFETCH(bool, same);
        QCOMPARE(LanguageListRules::sameIds(languageList(a), languageList(b)), same);
        // ids gives the list's ids back in their original order.
        QCOMPARE(LanguageListRules::ids(languageList(a)), a);
    }

    void reload_data()
    {
        // from and desk are the class's current lists, and second is the third column's language
        // (0 for none). ids are the languages offered after the reload; the remaining columns are
        // the expected plan, with a changed flag for each list.
        QTest::addColumn<QVector<int>>("from");
        QTest::addColumn<QVector<int>>("desk");
        QTest::addColumn<int>("second");
        QTest::addColumn<QVector<int>>("ids");
        QTest::addColumn<bool>("fromChanged");
        QTest::addColumn<QVector<int>>("newFrom");
        QTest::addColumn<bool>("deskChanged");
        QTest::addColumn<QVector<int>>("newDesk");
        QTest::addColumn<bool>("clearSecond");
        // Every id is still offered, so nothing changes, and a list ordered unlike ids stays as it
        // is.
        QTest::newRow("everything still offered") << QVector<int>{1, 2} << QVector<int>{2, 1} << 3
                                                  << QVector<int>{1, 2, 3, 4} << false << QVector<int>{1, 2} << false
                                                  << QVector<int>{2, 1} << false;
        // The third column's 7 is no longer offered, so it is cleared while the other lists stay
        // untouched.
        QTest::newRow("third column's language gone") << QVector<int>{1, 2} << QVector<int>{1} << 7
                                                      << QVector<int>{1, 2, 3} << false << QVector<int>{1, 2}
                                                      << false << QVector<int>{1} << true;
        // 9 leaves from. The 0 in second is not cleared although 0 is not offered, so 0 counts as
        // no language.
        QTest::newRow("a detect language gone") << QVector<int>{1, 2, 9} << QVector<int>{} << 0
                                                << QVector<int>{1, 2, 3} << true << QVector<int>{1, 2} << false
                                                << QVector<int>{} << false;
        // 9 leaves the desktop list, and the survivors keep their own order {4, 1}, not the order
        // of ids.
        QTest::newRow("a desktop language gone, order kept") << QVector<int>{1} << QVector<int>{4, 9, 1} << 0
                                                             << QVector<int>{1, 4} << false << QVector<int>{1}
                                                             << true << QVector<int>{4, 1} << false;
        // Every id is still offered, yet the repeated 1 is collapsed and the list counts as
        // changed.
        QTest::newRow("a repeated detect language collapses") << QVector<int>{1, 1, 2} << QVector<int>{} << 0
                                                              << QVector<int>{1, 2} << true << QVector<int>{1, 2}
                                                              << false << QVector<int>{} << false;
    }
    void reload()
    {
        QFETCH(QVector<int>, from);
        QFETCH(QVector<int>, desk);
        QFETCH(int, second);
        QFETCH(QVector<int>, ids);
        QFETCH(bool, fromChanged);
        QFETCH(QVector<int>, newFrom);
        QFETCH(bool, deskChanged);
        QFETCH(QVector<int>, newDesk);
        QFETCH(bool, clearSecond);
        // The braces build the current state in the order from, desktop list, third column's
        // language.
        const auto plan = LanguageListRules::planReload({from, desk, second}, ids);
        QCOMPARE(plan.fromLanguagesChanged, fromChanged);
        QCOMPARE(plan.fromLanguages, newFrom);
        QCOMPARE(plan.deskshowChanged, deskChanged);
        QCOMPARE(plan.deskshowLangIds, newDesk);
        QCOMPARE(plan.clearSecondTarget, clearSecond);
    }

    void detectSet_data()
    {
        // Detect ids come first in the text's order, with repeats, non-numbers and ids missing
        // from the table dropped. Source and target are then appended when known and not yet
        // present.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("src");
        QTest::addColumn<int>("tar");
        QTest::addColumn<QVector<int>>("expected");
        // Traced with table {3, 5, 7, 9}: 7 is kept, the second 7 dropped, "x" skipped and 9 kept,
        // then source 3 and target 5 are appended to give {7, 9, 3, 5}.
        QTest::newRow("7,7,x,9 with source 3, target 5") << "7,7,x,9" << 3 << 5 << QVector<int>{7, 9, 3, 5};
        QTest::newRow("unknown ids dropped silently") << "42,7" << 3 << 0 << QVector<int>{7, 3};
        // Source 3 is already first, so only target 5 is appended: {3, 9, 5}.
        QTest::newRow("source already chosen") << "3,9" << 3 << 5 << QVector<int>{3, 9, 5};
        // Empty text with 0 for both gives an empty set, since 0 is not in the table.
        QTest::newRow("empty choice") << "" << 0 << 0 << QVector<int>{};
        // Source 42 is not in the table, so only target 5 follows 7.
        QTest::newRow("unknown source") << "7" << 42 << 5 << QVector<int>{7, 5};
    }
    void detectSet()
    {
        QFETCH(QString, text);
        QFETCH(int, src);
        QFETCH(int, tar);
        QFETCH(QVector<int>, expected);
        QCOMPARE(LanguageListRules::detectLanguageSet(text, src, tar, languageTable({3, 5, 7, 9})), expected);
    }

    void detectMap()
    {
        // 13 and 5 share a speech code: the later one wins. 9 cannot be detected; 42 is not in the table.
        QVector<LanguageItemData> list = languageList({3, 5, 9, 13});
        // Index 3 holds id 13; giving it "s5" makes it clash with id 5.
        list[3].speechLanguageCode = "s5";
        MyLangCode table;
        // The table loads the edited list, so lookups by id return these speech codes.
        table.loadLangOnline(list);
        // The last argument says which ids cannot be detected: 9 is left out for that, and 42 for
        // being absent from the table.
        const auto map = LanguageListRules::detectLanguageMap({3, 5, 9, 42, 13}, table, [](int id) { return id == 9; });
        // Two entries remain: s3 from 3, and s5 from 13, which came after 5 and replaced it.
        QCOMPARE(map.size(), 2);
        QCOMPARE(map.value("s3"), 3);
        QCOMPARE(map.value("s5"), 13);
        // The codes are listed in parentheses, joined by a comma and a space.
        QCOMPARE(LanguageListRules::mapCodesText(map), QString("(s3, s5)"));
        // An empty id list yields an empty map, even with no predicate given.
        QCOMPARE(LanguageListRules::detectLanguageMap({}, table, nullptr).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstLanguageListRules)
#include "tst_languagelistrules.moc"
