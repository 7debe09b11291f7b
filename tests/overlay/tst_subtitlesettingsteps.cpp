// The settings steps of the subtitle windows as plain functions: font steps, background alpha, logo size
// and file, languages still offered, pane order after OK, and the compact window's height plan.

#include "common.h"
#include "subtitlesettingsteps.h"

#include <QTemporaryDir>
#include <QtTest>

// Runs the subtitle setting step functions through data-driven Qt tests: each `_data` slot fills a
// table of rows, and its partner slot fetches one row and compares the function's result with it.
// The local `langs` helper turns a list of ids into language entries with every other field at its
// default, so rows can be written as plain integer lists. `HeightPlan::Action` is declared as a
// metatype because `QTest::addColumn` and `QFETCH` can only carry registered types. The suite runs
// under a core application with no widgets.
Q_DECLARE_METATYPE(SubtitleSettingSteps::HeightPlan::Action)

namespace {

// Builds one default `OneLangSettingInfo` per id, keeping the ids' order, so tests can compare
// language order by id alone.
QVector<OneLangSettingInfo> langs(const QVector<int> &ids)
{
    QVector<OneLangSettingInfo> list;
    for (int id : ids) {
        OneLangSettingInfo l;
        l.langId = id;
        list << l;
    }
    return list;
}

} // namespace

class TstSubtitleSettingSteps : public QObject
{
    Q_OBJECT

private slots:
    // Rows show a step of 4 clamped to 16..96, not snapped to multiples of 4: 18 up gives 22,
    // while 18 down stops at 16 instead of 14.
    void fontSteps_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("increase");
        QTest::addColumn<int>("expected");
        QTest::newRow("20 up") << 20 << true << 24;
        QTest::newRow("92 up") << 92 << true << 96;
        QTest::newRow("96 up stays") << 96 << true << 96;
        QTest::newRow("20 down") << 20 << false << 16;
        QTest::newRow("16 down stays") << 16 << false << 16;
        QTest::newRow("18 down") << 18 << false << 16;
        QTest::newRow("18 up") << 18 << true << 22;
    }
    void fontSteps()
    {
        QFETCH(int, size);
        QFETCH(bool, increase);
        QFETCH(int, expected);
        QCOMPARE(SubtitleSettingSteps::steppedFontSize(size, increase), expected);
    }

    // Each language is stepped on its own: 96 stays at the cap while 20 and 18 still rise to 24
    // and 22 in the same call.
    void fontStepsEveryLanguage()
    {
        DeskShow2SettingInfo s;
        s.langSetting.langs = langs({1, 2, 3});
        s.langSetting.langs[0].fontSize = 20;
        s.langSetting.langs[1].fontSize = 96;
        s.langSetting.langs[2].fontSize = 18;
        SubtitleSettingSteps::stepFontSizes(s, true);
        QCOMPARE(s.langSetting.langs[0].fontSize, 24);
        QCOMPARE(s.langSetting.langs[1].fontSize, 96);
        QCOMPARE(s.langSetting.langs[2].fontSize, 22);
    }

    // In-range rows match `transparency * 255 / 100` truncated (50 → 127, 2 → 5), except that 0
    // and 1 both give 2. Out-of-range input reports failure and yields 255.
    void backgroundAlpha_data()
    {
        QTest::addColumn<int>("transparency");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<bool>("inRange");
        QTest::newRow("0 is never fully clear") << 0 << 2 << true;
        QTest::newRow("1") << 1 << 2 << true;
        QTest::newRow("2") << 2 << 5 << true;
        QTest::newRow("50") << 50 << 127 << true;
        QTest::newRow("100") << 100 << 255 << true;
        QTest::newRow("101") << 101 << 255 << false;
        QTest::newRow("-1") << -1 << 255 << false;
    }
    void backgroundAlpha()
    {
        QFETCH(int, transparency);
        QFETCH(int, alpha);
        QFETCH(bool, inRange);
        // `ok` starts as the opposite of the expected flag, so the comparison below only passes if
        // the function actually writes it.
        bool ok = !inRange;
        QCOMPARE(SubtitleSettingSteps::backgroundAlpha(transparency, &ok), alpha);
        QCOMPARE(ok, inRange);
    }

    // The alpha is passed through as given, and the colour's channels are written in red, green,
    // blue order.
    void backgroundStyleSheet()
    {
        QCOMPARE(SubtitleSettingSteps::backgroundStyleSheet(QColor(12, 34, 56), 127),
                 QString("background-color: rgba(12, 34, 56, 127);"));
    }

    // The logo height is the image height times `ratio` percent, clamped to 24..540, and the width
    // follows the aspect ratio truncated. For example, 140x100 at 27 gives height 27 and width
    // 140*27/100 = 37.8 → 37, and 500x1000 capped at 540 gives width 270. A zero or null height
    // yields an invalid size.
    void logoSize_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<int>("ratio");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("1000 high at 100 is capped") << QSize(500, 1000) << 100 << QSize(270, 540);
        QTest::newRow("10 high is raised") << QSize(30, 10) << 100 << QSize(72, 24);
        QTest::newRow("96 high at 50") << QSize(96, 96) << 50 << QSize(48, 48);
        QTest::newRow("the built-in overlay logo") << QSize(140, 80) << 100 << QSize(140, 80);
        QTest::newRow("width truncated") << QSize(100, 30) << 100 << QSize(100, 30);
        QTest::newRow("aspect 1.4 at 27 high") << QSize(140, 100) << 27 << QSize(37, 27);
        QTest::newRow("no height") << QSize(140, 0) << 100 << QSize();
        QTest::newRow("null image") << QSize() << 100 << QSize();
    }
    void logoSize()
    {
        QFETCH(QSize, image);
        QFETCH(int, ratio);
        QFETCH(QSize, expected);
        QCOMPARE(SubtitleSettingSteps::logoSize(image, ratio), expected);
    }

    // An existing file is returned as given. Otherwise the fallback is a resource picked by the
    // boolean (false gives the overlay images) and by the language, with English getting the `_en`
    // variant. An empty path also falls back.
    void logoImagePath()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("logo.png");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        QCOMPARE(SubtitleSettingSteps::logoImagePath(file, false, LanguageTypeZh), file);
        const QString missing = dir.filePath("missing.png");
        QCOMPARE(SubtitleSettingSteps::logoImagePath(missing, false, LanguageTypeZh),
                 QString(":/resources/images/t37setting_logo_overlay.png"));
        QCOMPARE(SubtitleSettingSteps::logoImagePath(missing, false, LanguageTypeEn),
                 QString(":/resources/images/t37setting_logo_overlay_en.png"));
        QCOMPARE(SubtitleSettingSteps::logoImagePath(missing, true, LanguageTypeZh),
                 QString(":/resources/images/t37setting_logo.png"));
        QCOMPARE(SubtitleSettingSteps::logoImagePath(QString(), true, LanguageTypeEn),
                 QString(":/resources/images/t37setting_logo_en.png"));
        // A folder of that name is not a logo.
        QCOMPARE(SubtitleSettingSteps::logoImagePath(dir.path(), false, LanguageTypeZh),
                 QString(":/resources/images/t37setting_logo_overlay.png"));
    }

    // Checks every default of the spare entry: id 0, no name, size 20, white, not bold, no name
    // shown, no highlight.
    void spareLang()
    {
        const OneLangSettingInfo spare = SubtitleSettingSteps::spareLang();
        QCOMPARE(spare.langId, 0);
        QVERIFY(spare.langName.isEmpty());
        QCOMPARE(spare.fontSize, 20);
        QVERIFY(!spare.isBoldFont);
        QCOMPARE(spare.fontColor, QColor(Qt::white));
        QVERIFY(!spare.isShowLangName);
        QVERIFY(!spare.isEnableHighLightFont);
    }

    // Languages missing from the offer are dropped in their shown order, and the return value
    // reports whether any were dropped. The offer's own order does not matter, and an empty offer
    // is treated as no information and removes nothing.
    void keepOfferedLangs_data()
    {
        QTest::addColumn<QVector<int>>("shown");
        QTest::addColumn<QVector<int>>("offered");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QVector<int>>("kept");
        QTest::newRow("all offered") << QVector<int>{1, 2} << QVector<int>{2, 1, 7} << false << QVector<int>{1, 2};
        QTest::newRow("empty offer changes nothing") << QVector<int>{1, 2} << QVector<int>{} << false
                                                     << QVector<int>{1, 2};
        QTest::newRow("one gone, order kept") << QVector<int>{3, 1, 2} << QVector<int>{2, 3} << true
                                              << QVector<int>{3, 2};
        QTest::newRow("all gone") << QVector<int>{1} << QVector<int>{5} << true << QVector<int>{};
    }
    void keepOfferedLangs()
    {
        QFETCH(QVector<int>, shown);
        QFETCH(QVector<int>, offered);
        QFETCH(bool, removed);
        QFETCH(QVector<int>, kept);
        DeskShow2SettingInfo s;
        s.langSetting.langs = langs(shown);
        QCOMPARE(SubtitleSettingSteps::keepOfferedLangs(s, offered), removed);
        QVector<int> ids;
        for (const OneLangSettingInfo &l : qAsConst(s.langSetting.langs))
            ids << l.langId;
        QCOMPARE(ids, kept);
    }

    // Each language that already has a pane keeps it where the new order allows; new languages take the
    // panes not taken, in order.
    void paneOrder_data()
    {
        // `current` holds the language id in each of four panes, where 0 marks a spare pane, and
        // every expected order is a permutation of 0..3.
        QTest::addColumn<QVector<int>>("current");
        QTest::addColumn<QVector<int>>("wanted");
        QTest::addColumn<QVector<int>>("order");
        QTest::newRow("same") << QVector<int>{1, 2, 0, 0} << QVector<int>{1, 2} << QVector<int>{0, 1, 2, 3};
        // Language 3 sat in pane 2, so it heads the order, followed by panes 0 and 1 for languages
        // 1 and 2; the unused pane 3 comes last.
        QTest::newRow("reordered") << QVector<int>{1, 2, 3, 0} << QVector<int>{3, 1, 2} << QVector<int>{2, 0, 1, 3};
        QTest::newRow("added at the end") << QVector<int>{1, 2, 0, 0} << QVector<int>{1, 2, 5}
                                          << QVector<int>{0, 1, 2, 3};
        QTest::newRow("added at the front") << QVector<int>{1, 2, 0, 0} << QVector<int>{5, 1, 2}
                                            << QVector<int>{0, 1, 2, 3};
        QTest::newRow("one removed") << QVector<int>{1, 2, 3, 0} << QVector<int>{1, 3} << QVector<int>{0, 2, 1, 3};
        // Language 2 was in pane 3 and language 4 in pane 1, so they come first in wanted order,
        // then spare panes 0 and 2 follow in their original order.
        QTest::newRow("spare panes stay in order") << QVector<int>{0, 4, 0, 2} << QVector<int>{2, 4}
                                                   << QVector<int>{3, 1, 0, 2};
    }
    void paneOrder()
    {
        QFETCH(QVector<int>, current);
        QFETCH(QVector<int>, wanted);
        QFETCH(QVector<int>, order);
        QCOMPARE(SubtitleSettingSteps::paneOrderFor(current, langs(wanted)), order);
    }

    // The first argument, 24, is added to the pane total: 3 * 60 + 24 = 204. The result is the
    // larger of that and `logoNeed`. With no language the rows expect 75, not 24.
    void requiredHeight_data()
    {
        QTest::addColumn<int>("langCount");
        QTest::addColumn<int>("paneHeight");
        QTest::addColumn<int>("logoNeed");
        QTest::addColumn<int>("expected");
        QTest::newRow("three languages") << 3 << 60 << 0 << 204;
        QTest::newRow("no language") << 0 << 60 << 0 << 75;
        QTest::newRow("a 110 logo raises it") << 0 << 60 << 134 << 134;
        QTest::newRow("the panes beat the logo") << 3 << 60 << 134 << 204;
    }
    void requiredHeight()
    {
        QFETCH(int, langCount);
        QFETCH(int, paneHeight);
        QFETCH(int, logoNeed);
        QFETCH(int, expected);
        QCOMPARE(SubtitleSettingSteps::requiredHeight(24, langCount, paneHeight, logoNeed), expected);
    }

    void heightPlan_data()
    {
        using P = SubtitleSettingSteps::HeightPlan;
        QTest::addColumn<QRect>("current");
        QTest::addColumn<bool>("hasScreen");
        QTest::addColumn<int>("required");
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<P::Action>("action");
        QTest::addColumn<int>("height");
        QTest::addColumn<QRect>("geometry");
        // A null rectangle stands for nothing saved, and as an expected geometry it means the plan
        // leaves the window's geometry alone.
        const QRect none;
        // Screen (0, 0, 1920, 1080).
        QTest::newRow("no screen, too low") << QRect(10, 20, 800, 100) << false << 204 << none << P::NoScreenGrow
                                            << 204 << QRect(10, 20, 800, 204);
        QTest::newRow("no screen, high enough") << QRect(10, 20, 800, 300) << false << 204 << none
                                                << P::NoScreenKeep << 204 << QRect();
        // The bottom is 827 + 253 = 1080, the screen's bottom, so the window keeps its bottom and
        // moves up: 1080 - 313 = 767.
        QTest::newRow("on the bottom edge grows upward") << QRect(0, 827, 1920, 253) << true << 313 << none
                                                         << P::GrowUp << 313 << QRect(0, 767, 1920, 313);
        // A bottom of 1077 or 1083 still counts as on the edge, so the tolerance is 3 pixels
        // either side. A bottom of 1076 in the next row is outside it.
        QTest::newRow("3 above the bottom counts as on it") << QRect(0, 824, 1920, 253) << true << 313 << none
                                                            << P::GrowUp << 313 << QRect(0, 764, 1920, 313);
        QTest::newRow("3 below the bottom counts as on it") << QRect(0, 830, 1920, 253) << true << 313 << none
                                                            << P::GrowUp << 313 << QRect(0, 770, 1920, 313);
        QTest::newRow("4 above the bottom grows downward") << QRect(0, 823, 1920, 253) << true << 313 << none
                                                           << P::GrowDown << 313 << QRect(0, 823, 1920, 313);
        QTest::newRow("elsewhere grows downward") << QRect(100, 100, 900, 100) << true << 204 << none
                                                  << P::GrowDown << 204 << QRect(100, 100, 900, 204);
        // A required height of 2000 is clamped to the screen's 1080, and the top stops at 0.
        QTest::newRow("never above the screen's top") << QRect(0, 980, 800, 100) << true << 2000 << none
                                                      << P::GrowUp << 1080 << QRect(0, 0, 800, 1080);
        QTest::newRow("high enough, the saved size returns") << QRect(5, 6, 700, 300) << true << 204
                                                             << QRect(40, 50, 900, 280) << P::KeepSaved << 204
                                                             << QRect(40, 50, 900, 280);
        // The saved 150 is below the required 204, so the height is raised while the saved bottom
        // of 650 is kept: 650 - 204 = 446.
        QTest::newRow("saved lower than needed keeps its bottom") << QRect(5, 6, 700, 300) << true << 204
                                                                  << QRect(40, 500, 900, 150) << P::KeepSaved
                                                                  << 204 << QRect(40, 446, 900, 204);
        QTest::newRow("high enough, nothing saved") << QRect(5, 6, 700, 300) << true << 204 << none << P::KeepSaved
                                                    << 204 << QRect();
    }
    void heightPlan()
    {
        using P = SubtitleSettingSteps::HeightPlan;
        QFETCH(QRect, current);
        QFETCH(bool, hasScreen);
        QFETCH(int, required);
        QFETCH(QRect, saved);
        QFETCH(P::Action, action);
        QFETCH(int, height);
        QFETCH(QRect, geometry);
        const QRect screen(0, 0, 1920, 1080);
        OtherSettingInfo other;
        // The saved fields are set only when a rectangle is given, so the "nothing saved" rows
        // leave `OtherSettingInfo` at its defaults.
        if (!saved.isNull()) {
            other.x = saved.x();
            other.y = saved.y();
            other.width = saved.width();
            other.height = saved.height();
        }
        // A null screen pointer selects the NoScreen branches, which only compare the current
        // height with `required`.
        const P plan = SubtitleSettingSteps::planHeight(current, hasScreen ? &screen : nullptr, required, other);
        QCOMPARE(plan.action, action);
        QCOMPARE(plan.height, height);
        QCOMPARE(plan.geometry, geometry);
    }
};

// Creates a `QCoreApplication` rather than a GUI application, which is enough because the tested
// functions take sizes, rectangles and paths, not widgets.
QTEST_GUILESS_MAIN(TstSubtitleSettingSteps)
#include "tst_subtitlesettingsteps.moc"
