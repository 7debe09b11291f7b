// The full-screen subtitle window on the offscreen 800 x 600 screen, the mouse sent through its QWindow:
// form, placement, the four layouts, the dialog's OK and its pane assignment, the font buttons, background,
// logo, tool bar, drag, pause, close, audio input, settings records, and screenshots.

#include "../common/imagecompare.h"
#include "../common/logcatcher.h"
#include "deskshow2full.h"
#include "deskshow2layoutbase.h"
#include "deskshow2langsetting.h"
#include "deskshow2settingdialog.h"
#include "deskshow2transshowsetting.h"
#include "languagechoise.h"
#include "subtitlesettingsteps.h"
#include "translangitem.h"
#include "deskshow2testkit.h"
#include "fontsubstitution.h"
#include "initresources.h"
#include "translation.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace deskshow2kit;

// Registers the layout enum with Qt's meta-type system, which QTest::addColumn and QFETCH need
// before a data column can hold Desk2ShowLayoutType values.
Q_DECLARE_METATYPE(Desk2ShowLayoutType)

namespace {

// A pane's place in the window: its top-left corner.
QPoint placeOf(QWidget *window, QWidget *pane)
{
    // Mapping through every parent puts panes that sit in different layout widgets into the
    // window's own coordinates, so their corners can be compared directly.
    return pane->mapTo(window, QPoint(0, 0));
}

} // namespace

// init and cleanup call the fixture's newWindow and dropWindow around every test function, so each
// function starts from a freshly built window. The window, mouse, temporary directory and main
// widget used below come from the WindowFixture base.
class TstDeskShow2Full : public QObject, public WindowFixture<DeskShow2Full>
{
    Q_OBJECT

private:
    // The dialog belongs to the window: construction checks that its parent widget is the window
    // itself.
    DeskShow2SettingDialog *dialog() const { return m_win->settingDialog(); }

    // OK of the dialog as a user gives it, with these pages; waits for the window to apply them.
    void okWith(const DeskShow2SettingInfo &pages)
    {
        // The spy is made before the setting button is clicked, so any emission caused by OK is
        // recorded. Because QVERIFY and QCOMPARE return from this helper only, a failure here ends
        // okWith while the calling test goes on.
        QSignalSpy changed(m_win.get(), &DeskShow2Full::s_settingChanged);
        clickToolButton("pushButtonSetting");
        QVERIFY(dialog()->isVisible());
        // Filling the open dialog's pages with the given record means OK hands exactly this record
        // to the window, as if the user had made those edits by hand.
        dialog()->setSetting(pages);
        // pushButton1 is the dialog's OK here; other tests use pushButton2 to close the dialog
        // without applying anything.
        QTest::mouseClick(settingDialogButton(dialog(), "pushButton1"), Qt::LeftButton);
        QVERIFY(dialog()->isHidden());
        // QTRY_COMPARE keeps polling until the timeout, so the window may apply the record after
        // the click returns. The count must then be exactly one, and the signal's first argument
        // must be true.
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toBool(), true);
    }
    // Returns the language ids of the leading panes that have a language, in the order paneSet
    // gives them, so tests can compare the order on screen with an expected list of ids.
    QVector<int> shownLangs() const
    {
        QVector<int> ids;
        for (DeskShow2Item *pane : m_win->paneSet().leadingPanesWithLanguage())
            ids << pane->getLangId();
        return ids;
    }
    // A logo file of the given size, drawn here.
    QString logoFile(const QSize &size, const QString &name = "logo.png")
    {
        // The image is written into the fixture's temporary directory, so logo files never outlive
        // the run.
        const QString path = m_tmp.filePath(name);
        QImage img(size, QImage::Format_ARGB32);
        img.fill(QColor(121, 81, 255));
        // QVERIFY expands to a bare return, which cannot compile in a function returning QString.
        // The immediately called lambda takes that return instead. On a failed save the test is
        // still marked failed, and the path is returned anyway.
        [&] { QVERIFY(img.save(path)); }();
        return path;
    }

private slots:
    // The environment is prepared once for all test functions; windows are made and dropped per
    // function by init and cleanup.
    void initTestCase() { setUpEnvironment(); }
    void init() { newWindow(); }
    void cleanup() { dropWindow(); }

    // ---- Form ----

    void construction()
    {
        QCOMPARE(m_win->objectName(), QString("DeskShow2Full"));
        QVERIFY(m_win->isWindow());
        QCOMPARE(m_win->windowType(), Qt::Window);
        QVERIFY(m_win->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(m_win->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!m_win->windowFlags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(m_win->testAttribute(Qt::WA_TranslucentBackground));
        // A minimum of 200 by 85 pixels, while the maximum of 16777215 is Qt's QWIDGETSIZE_MAX,
        // that is, no upper bound.
        QCOMPARE(m_win->minimumSize(), QSize(200, 85));
        QCOMPARE(m_win->maximumSize(), QSize(16777215, 16777215));

        // All twelve panes exist from the start. Each stays hidden until a language is given to
        // it, and each is in full-screen mode.
        QCOMPARE(m_win->paneSet().panes().size(), 12);
        for (DeskShow2Item *pane : m_win->paneSet().panes()) {
            QVERIFY(pane->isHidden());
            QVERIFY(pane->getIsFull());
        }
        // Nothing of the window's own is transparent for the mouse: the logo takes its clicks.
        for (const char *name : {"widget", "widgetTop", "widgetBottom", "widgetMain", "widgetLogo", "pushButtonLogo",
                                 "widgetToolBar", "widgetToolBarBtn", "widgetToolBarFooter"}) {
            // Each named area must track the mouse and take its events, so hovering anywhere in
            // the window reaches the window's own handling.
            QVERIFY2(child(name)->hasMouseTracking(), name);
            QVERIFY2(!child(name)->testAttribute(Qt::WA_TransparentForMouseEvents), name);
        }
        QVERIFY(m_win->hasMouseTracking());
        // The four layouts in the bottom area, one of them on screen.
        for (int type = 1; type <= 4; ++type)
            QCOMPARE(m_win->layoutWidget(type)->parentWidget(), child("widgetBottom"));
        // Layout type 1 is on screen before any setting is applied.
        QCOMPARE(m_win->shownLayoutType(), 1);
        // Types 0 and 5 lie outside the four layouts, and layoutWidget returns null for them.
        QVERIFY(!m_win->layoutWidget(0) && !m_win->layoutWidget(5));
        QCOMPARE(dialog()->parentWidget(), m_win.get());
        QVERIFY(dialog()->isHidden());

        // The default background is fully opaque black, with alpha 255.
        QCOMPARE(child("widget")->styleSheet(), QString("background-color: rgba(0, 0, 0, 255);"));
        QCOMPARE(child("widgetTop")->maximumHeight(), 50);
        QCOMPARE(child("widgetToolBarBtn")->maximumHeight(), 48);
        QCOMPARE(button("pushButtonChoiceAudioInput")->size(), QSize(150, 22));
        QCOMPARE(button("pushButtonChoiceAudioInput")->text(), QString::fromUtf8("麦克风声音"));
        QCOMPARE(button("pushButtonChoiceAudioInput")->parentWidget(), child("widgetLogo"));
        // Every push button in the window, the dialog's included, refuses keyboard focus.
        for (QPushButton *b : m_win->findChildren<QPushButton *>())
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        // No top, bottom, full-width or lock buttons, no second separator.
        for (const char *name : {"pushButtonTopup", "pushButtonBottomup", "pushButtonAdaptWidth", "pushButtonLock",
                                 "label_2"}) {
            // The settings dialog's pages are the window's children too, with names of their own forms.
            QWidget *found = child(name);
            // A name is allowed to exist only inside the settings dialog, whose pages are also
            // children of the window. A match anywhere else fails with that name.
            QVERIFY2(!found || dialog()->isAncestorOf(found), name);
        }
        QVERIFY(m_win->defaultSetting().isFullDeskshow);
        QVERIFY(m_win->getSetting().isFullDeskshow);
    }

    // The tool bar row, left to right, 12 pixels after each item and 5 after the close button; the
    // audio-input button 8 pixels from the right of the logo area.
    void toolBarRow()
    {
        showWindow();
        // y 20 lies inside the 0 to 48 band that shows the tool bar, so its buttons are visible
        // and have their final geometry before they are measured.
        m_mouse->move(QPoint(400, 20));
        const QStringList order = {"pushButtonIncreaseFont", "pushButtonDecreaseFont", "label",
                                   "pushButtonPauseInput",   "pushButtonClearText",    "pushButtonSetting",
                                   "pushButtonClose"};
        for (int i = 0; i < order.size(); ++i) {
            QWidget *w = child(qPrintable(order[i]));
            QVERIFY2(w->isVisible(), qPrintable(order[i]));
            if (order[i] != "label") {
                QCOMPARE(w->size(), QSize(22, 22));
                QCOMPARE(w->cursor().shape(), Qt::PointingHandCursor);
            } else {
                QCOMPARE(w->size(), QSize(1, 16));
            }
            if (i > 0) {
                QWidget *prev = child(qPrintable(order[i - 1]));
                // QRect::right() is left + width - 1, so the gap is left - right - 1. A previous
                // button spanning 0..21 (right 21) followed by one at left 34 gives 34 - 21 - 1 =
                // 12.
                QCOMPARE(w->geometry().left() - prev->geometry().right() - 1, 12);
            }
        }
        QWidget *row = child("widgetToolBarBtn");
        // width - 1 is the row's last pixel column. A close button whose right edge is 5 pixels
        // short of it leaves a 5-pixel margin.
        QCOMPARE(row->width() - 1 - button("pushButtonClose")->geometry().right(), 5);
        QWidget *logoArea = child("widgetLogo");
        QCOMPARE(logoArea->width() - 1 - button("pushButtonChoiceAudioInput")->geometry().right(), 8);
        // The buttons sit in the top bar, to the right of the logo area.
        QVERIFY(centreOf(m_win.get(), button("pushButtonClose")).y() < 48);
        // The logo area must end before the tool bar starts.
        QVERIFY(logoArea->geometry().right() < child("widgetToolBar")->geometry().left());
    }

    // ---- Placement ----

    void coversTheScreen()
    {
        LogCatcher log;
        // On the 800 x 600 offscreen screen the window takes the whole screen. The logged bottomY
        // 0 and height 600 show that it is placed from the top.
        m_win->resetPos();
        QCOMPARE(m_win->geometry(), QRect(0, 0, 800, 600));
        QCOMPARE(log.matching("pos_init screenGeometry:(0, 0, 800 x 600), bottomY:0, currentHeight:600").size(), 1);
        // A saved size and position are carried but never applied.
        DeskShow2SettingInfo s = fullSettingWith({1});
        // The four values are stored and returned by getSetting, but resetPos still fills the
        // screen.
        s.otherSetting = {500, 200, 10, 20};
        m_win->setSetting(s);
        m_win->resetPos();
        QCOMPARE(m_win->geometry(), QRect(0, 0, 800, 600));
        QCOMPARE(m_win->getSetting().otherSetting, s.otherSetting);
    }

    // ---- Layouts ----

    // Which layout shows the configured languages, how many and where: panes of one column share their x
    // and go down in order; a later column lies to the right.
    void layouts_data()
    {
        // Each row gives a layout, the number of configured languages, and one column index per
        // visible pane. The vector's length is therefore the number of panes that show.
        QTest::addColumn<Desk2ShowLayoutType>("layout");
        QTest::addColumn<int>("count");
        QTest::addColumn<QVector<int>>("columns");
        QTest::newRow("horizontal, 3") << Desk2ShowLayoutHorizontal << 3 << QVector<int>{0, 0, 0};
        // With eight languages the horizontal layout shows only six panes, all in one column;
        // panes 7 and 8 stay hidden.
        QTest::newRow("horizontal, 8") << Desk2ShowLayoutHorizontal << 8 << QVector<int>{0, 0, 0, 0, 0, 0};
        QTest::newRow("vertical, 3") << Desk2ShowLayoutVertical << 3 << QVector<int>{0, 1, 2};
        QTest::newRow("vertical, 8") << Desk2ShowLayoutVertical << 8 << QVector<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("left-right, 3") << Desk2ShowLayoutLeftRight << 3 << QVector<int>{0, 0, 1};
        // Left-right with eight languages: two panes stacked on the left, and the other six in a
        // second column on the right.
        QTest::newRow("left-right, 8") << Desk2ShowLayoutLeftRight << 8 << QVector<int>{0, 0, 1, 1, 1, 1, 1, 1};
        QTest::newRow("shared, 3") << Desk2ShowLayoutLeftRightShare << 3 << QVector<int>{0, 1, 1};
        // The shared layout splits eight panes four and four, but three panes split one and two.
        QTest::newRow("shared, 8") << Desk2ShowLayoutLeftRightShare << 8 << QVector<int>{0, 0, 0, 0, 1, 1, 1, 1};
    }
    void layouts()
    {
        QFETCH(Desk2ShowLayoutType, layout);
        QFETCH(int, count);
        QFETCH(QVector<int>, columns);
        showWindow();
        LogCatcher log;
        // The panes take ids 1 to count in order, which is what the check on getLangId expects.
        m_win->setSetting(fullSettingWith(firstLangs(count), layout));
        QCOMPARE(log.matching(QString("setSetting, layoutSetting.layoutType:%1").arg(layout)).size(), 1);
        // Only the shared layout, index 4, logs the setItems line when a setting is applied.
        QCOMPARE(log.matching("slot_showModeChoise index:4 setItems count:").size(),
                 layout == Desk2ShowLayoutLeftRightShare ? 1 : 0);
        QCOMPARE(m_win->shownLayoutType(), int(layout));
        for (int type = 1; type <= 4; ++type)
            QCOMPARE(m_win->layoutWidget(type)->isVisible(), type == layout);

        DeskShow2LayoutBase *chosen = m_win->layoutWidget(layout);
        const QList<DeskShow2Item *> panes = m_win->paneSet().panes();
        for (int i = 0; i < count; ++i) {
            QCOMPARE(panes[i]->getLangId(), i + 1);
            QCOMPARE(textOf(panes[i])->layoutType(), layout);
            // A pane shows only if the layout has a place for it; the rest keep their language but
            // stay hidden.
            QCOMPARE(panes[i]->isVisible(), i < columns.size());
            if (i < columns.size())
                QVERIFY(chosen->isAncestorOf(panes[i]));
        }
        for (int i = count; i < 12; ++i)
            QVERIFY(!panes[i]->isVisible());
        // Pairwise check: within one column the earlier pane sits above the later one at the same
        // x. Across columns the earlier pane lies further left, which holds because the column
        // indices never decrease along a row.
        for (int i = 0; i < columns.size(); ++i) {
            for (int j = i + 1; j < columns.size(); ++j) {
                const QPoint a = placeOf(m_win.get(), panes[i]);
                const QPoint b = placeOf(m_win.get(), panes[j]);
                const QString what = QString("panes %1 and %2: (%3, %4) and (%5, %6)")
                                         .arg(i).arg(j).arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y());
                if (columns[i] == columns[j]) {
                    QVERIFY2(a.x() == b.x() && a.y() < b.y(), qPrintable(what));
                } else {
                    QVERIFY2(a.x() < b.x(), qPrintable(what));
                }
            }
        }
    }

    // A layout switch moves the same panes, with their texts, into the new layout.
    void switchKeepsTexts()
    {
        m_win->setSetting(fullSettingWith({1, 2, 3}, Desk2ShowLayoutVertical));
        showWindow();
        // Sentence of type 2 from user host at offset 100, with one text per language id as the
        // map key.
        m_win->slot_multiTarText(variant(sentence("host", 100, 2, {{"1", "t1"}, {"2", "t2"}, {"3", "t3"}})));
        // Index 4 selects the shared layout directly, without going through a setting.
        m_win->slot_showModeChoise(4, QString());
        QVERIFY(m_win->layoutWidget(4)->isVisible());
        QVERIFY(!m_win->layoutWidget(2)->isVisible());
        for (int id : {1, 2, 3}) {
            QVERIFY(m_win->layoutWidget(4)->isAncestorOf(paneOf(*m_win, id)));
            QCOMPARE(textsOf(paneOf(*m_win, id)), QStringList{QString("t%1").arg(id)});
        }
    }

    void unsupportedLayoutIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("5") << 5;
        QTest::newRow("0") << 0;
        QTest::newRow("-1") << -1;
    }
    void unsupportedLayoutIndex()
    {
        QFETCH(int, index);
        m_win->setSetting(fullSettingWith({1, 2, 3}, Desk2ShowLayoutVertical));
        showWindow();
        // The parents are recorded before the rejected switch, so the check can show that no pane
        // was moved into another layout.
        QList<QWidget *> parents;
        for (DeskShow2Item *pane : m_win->paneSet().panes())
            parents << pane->parentWidget();
        LogCatcher log;
        m_win->slot_showModeChoise(index, "name");
        // Each of the indices 5, 0 and -1 must log exactly one critical line. The vertical layout
        // (type 2) stays on screen.
        QCOMPARE(log.linesOf(QtCriticalMsg).filter(QString("slot_showModeChoise index:%1 not support").arg(index)).size(), 1);
        QCOMPARE(m_win->shownLayoutType(), 2);
        for (int type = 1; type <= 4; ++type)
            QCOMPARE(m_win->layoutWidget(type)->isVisible(), type == 2);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(m_win->paneSet().panes()[i]->parentWidget(), parents[i]);
        for (int id : {1, 2, 3})
            QVERIFY(paneOf(*m_win, id)->isVisible());
    }

    // ---- The dialog's OK and the pane assignment ----

    // OK keeps each kept language on its pane with its text; the same reorder handed over by setSetting
    // moves languages between panes, which start empty.
    void paneAssignment_data()
    {
        // keepText lists the languages whose earlier text must survive. Every other configured
        // language must find its pane empty.
        QTest::addColumn<QVector<int>>("newLangs");
        QTest::addColumn<bool>("byOk");
        QTest::addColumn<QVector<int>>("keepText");
        QTest::newRow("reordered by OK") << QVector<int>{3, 1, 2} << true << QVector<int>{1, 2, 3};
        QTest::newRow("one added at the end by OK") << QVector<int>{1, 2, 3, 4} << true << QVector<int>{1, 2, 3};
        // Adding language 4 at the front clears every pane, even though 1, 2 and 3 are still
        // configured.
        QTest::newRow("one added at the front by OK") << QVector<int>{4, 1, 2, 3} << true << QVector<int>{};
        // Removing language 2 keeps t1 and t3 on the panes of languages 1 and 3.
        QTest::newRow("one removed by OK") << QVector<int>{1, 3} << true << QVector<int>{1, 3};
        // The same reorder as the first row, when passed to setSetting, leaves all three panes
        // empty.
        QTest::newRow("reordered by setSetting") << QVector<int>{3, 1, 2} << false << QVector<int>{};
    }
    void paneAssignment()
    {
        QFETCH(QVector<int>, newLangs);
        QFETCH(bool, byOk);
        QFETCH(QVector<int>, keepText);
        m_win->setSetting(fullSettingWith({1, 2, 3}, Desk2ShowLayoutVertical));
        showWindow();
        // Panes 1 to 3 hold t1 to t3 before the change, so a kept text can be told from a cleared
        // one.
        m_win->slot_multiTarText(variant(sentence("host", 100, 2, {{"1", "t1"}, {"2", "t2"}, {"3", "t3"}})));

        const DeskShow2SettingInfo pages = fullSettingWith(newLangs, Desk2ShowLayoutVertical);
        if (byOk)
            okWith(pages);
        else
            m_win->setSetting(pages);

        // shownLangs must follow the new order, for example 3, 1, 2 after the reorder.
        QCOMPARE(shownLangs(), newLangs);
        QCOMPARE(m_win->getSetting().langSetting.langs.size(), newLangs.size());
        for (int i = 0; i < newLangs.size(); ++i) {
            DeskShow2Item *pane = paneOf(*m_win, newLangs[i]);
            const QStringList texts = textsOf(pane);
            if (keepText.contains(newLangs[i]))
                QCOMPARE(texts, QStringList{QString("t%1").arg(newLangs[i])});
            else
                QVERIFY2(texts.isEmpty(), qPrintable(QString("lang %1: %2").arg(newLangs[i]).arg(texts.join("|"))));
            // Side by side in the new order.
            QVERIFY(pane->isVisible());
            // In the vertical layout each following language must lie to the right of the one
            // before it.
            if (i > 0)
                QVERIFY(placeOf(m_win.get(), paneOf(*m_win, newLangs[i - 1])).x() < placeOf(m_win.get(), pane).x());
        }
        // A removed language leaves the layout one pane fewer.
        int visible = 0;
        for (DeskShow2Item *pane : m_win->paneSet().panes())
            visible += pane->isVisible() ? 1 : 0;
        QCOMPARE(visible, newLangs.size());
    }

    // OK applies the record's layout, background and logo; only ret 1 does anything.
    void okAppliesTheRecord()
    {
        m_win->setSetting(fullSettingWith({1, 2}));
        showWindow();
        DeskShow2SettingInfo pages = fullSettingWith({1, 2}, Desk2ShowLayoutLeftRight);
        pages.bgSetting.bgColor = QColor(10, 20, 30);
        pages.bgSetting.transparency = 50;
        pages.logoSetting.enable = false;
        okWith(pages);
        QCOMPARE(m_win->shownLayoutType(), 3);
        // Transparency 50 gives alpha 127, the same pair the background rows expect.
        QCOMPARE(child("widget")->styleSheet(), QString("background-color: rgba(10, 20, 30, 127);"));
        QVERIFY(child("widgetLogo")->isHidden());
        // The window's record afterwards equals the dialog's record field for field.
        QCOMPARE(m_win->getSetting(), pages);

        QSignalSpy changed(m_win.get(), &DeskShow2Full::s_settingChanged);
        // The dialog now holds language 5, yet ret 0 emits nothing and the window keeps languages
        // 1 and 2.
        dialog()->setSetting(fullSettingWith({5}));
        m_win->slot_deskshow2_setting_finish(0);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(shownLangs(), (QVector<int>{1, 2}));
    }

    // ---- Font buttons ----

    void fontSteps_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<QVector<int>>("sizes");
        // From 24 to 96 in steps of 4 is 19 sizes. One more 96 is added, so the twentieth click
        // proves the size stops at 96.
        QVector<int> up;
        for (int size = 24; size <= 96; size += 4)
            up << size;
        up << 96;
        QTest::newRow("20 up to 96 and no further") << 20 << QString(up.size(), '+') << up;
        // From 20 the first step down reaches 16, and a second step stays at 16.
        QTest::newRow("20 down to 16 and no further") << 20 << "--" << QVector<int>{16, 16};
        // 18 lies off the 4-step grid. Going down, 18 - 4 = 14 stops at 16; going up, 18 + 4 = 22.
        QTest::newRow("18 down") << 18 << "-" << QVector<int>{16};
        QTest::newRow("18 up") << 18 << "+" << QVector<int>{22};
    }
    void fontSteps()
    {
        QFETCH(int, start);
        QFETCH(QString, clicks);
        QFETCH(QVector<int>, sizes);
        m_win->setSetting(fullSettingWith({1, 2}, Desk2ShowLayoutLeftRight, start));
        showWindow();
        LogCatcher log;
        for (int i = 0; i < clicks.size(); ++i) {
            clickToolButton(clicks[i] == '+' ? "pushButtonIncreaseFont" : "pushButtonDecreaseFont");
            const DeskShow2SettingInfo s = m_win->getSetting();
            for (int id : {1, 2}) {
                QCOMPARE(s.langSetting.langs[id - 1].fontSize, sizes[i]);
                QCOMPARE(paneOf(*m_win, id)->getSetting().fontSize, sizes[i]);
                // The text widget gets allowedTextSize of the record's size, which need not equal
                // the size held in the record.
                QCOMPARE(textOf(paneOf(*m_win, id))->fontSize(), DeskShow2Item::allowedTextSize(sizes[i]));
                // The panes keep their layout.
                QCOMPARE(textOf(paneOf(*m_win, id))->layoutType(), Desk2ShowLayoutLeftRight);
                QVERIFY(m_win->layoutWidget(3)->isAncestorOf(paneOf(*m_win, id)));
            }
            // The language page offers 16 to 96 in steps of 4: a size between them shows (and steps) from 16.
            if (TransLangItem::fontSizes().contains(start))
                QCOMPARE(dialog()->getSetting().langSetting.langs[0].fontSize, sizes[i]);
            else
                QCOMPARE(dialog()->getSetting().langSetting.langs[0].fontSize,
                         SubtitleSettingSteps::steppedFontSize(16, clicks[0] == '+'));
        }
        QCOMPARE(m_win->shownLayoutType(), 3);
        // The increase log carries the layout number 3, and each log appears once per matching
        // click.
        QCOMPARE(log.matching("on_pushButtonIncreaseFont_clicked, layout:3").size(), clicks.count('+'));
        QCOMPARE(log.matching("on_pushButtonDecreaseFont_clicked").size(), clicks.count('-'));
    }

    // A font step changes the sizes in force and nothing else: a quick-translation switch the user turned
    // off in the dialog and then cancelled stays out, and the dialog keeps the user's edit with the new sizes.
    void fontStepLeavesCancelledEditsOut()
    {
        DeskShow2SettingInfo s = fullSettingWith({1, 2});
        // With accurate translation enabled, the dialog shows the quick-translation switch, which
        // the test then toggles.
        s.transShowSetting.isAccurateTransEnabled = true; // the quick-translation page shows
        m_win->setSetting(s);
        showWindow();
        clickToolButton("pushButtonSetting");
        auto *quick = dialog()->findChild<QPushButton *>("pushButtonEnableQuickShow");
        QVERIFY(quick->isVisible());
        QVERIFY(dialog()->transShowPage()->isQuickShowEnabled());
        QTest::mouseClick(quick, Qt::LeftButton);
        QVERIFY(!dialog()->transShowPage()->isQuickShowEnabled());
        // pushButton2 hides the dialog without applying the switch the user turned off.
        QTest::mouseClick(settingDialogButton(dialog(), "pushButton2"), Qt::LeftButton);
        QVERIFY(dialog()->isHidden());

        clickToolButton("pushButtonIncreaseFont");
        // The window's own record keeps quick translation on. One step of 4 takes the font to 28.
        QVERIFY(m_win->getSetting().transShowSetting.bShowQuickTrans);
        QCOMPARE(m_win->getSetting().langSetting.langs[0].fontSize, 28);
        // The dialog keeps the user's cancelled edit with quick translation off, but takes the new
        // font size from the step.
        QVERIFY(!dialog()->getSetting().transShowSetting.bShowQuickTrans);
        QCOMPARE(dialog()->getSetting().langSetting.langs[0].fontSize, 28);
        // The translation pane still shows quick translations.
        m_win->slot_multiTarText(variant(sentence("host", 100, 2, {{"1", "zh"}, {"2", "quick"}})));
        // Pane 2 still shows the quick-translation text, so the cancelled switch never reached the
        // window.
        QCOMPARE(textsOf(paneOf(*m_win, 2)), QStringList{"quick"});
    }

    // ---- Background ----

    void background_data()
    {
        QTest::addColumn<int>("transparency");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<bool>("logged");
        // Transparency 0 still gives alpha 2, not 0.
        QTest::newRow("0") << 0 << 2 << false;
        QTest::newRow("50") << 50 << 127 << false;
        QTest::newRow("100") << 100 << 255 << false;
        // Values above 100 and below 0 log a critical line and are drawn as alpha 255.
        QTest::newRow("101") << 101 << 255 << true;
        QTest::newRow("-1") << -1 << 255 << true;
    }
    void background()
    {
        QFETCH(int, transparency);
        QFETCH(int, alpha);
        QFETCH(bool, logged);
        LogCatcher log;
        m_win->onBackgroundColorSetting(QColor(10, 20, 30), transparency);
        QCOMPARE(child("widget")->styleSheet(), QString("background-color: rgba(10, 20, 30, %1);").arg(alpha));
        QCOMPARE(log.linesOf(QtCriticalMsg)
                     .filter(QString("onBackgroundColorSetting Invalid transparency value:%1, must be between 0 and 100.")
                                 .arg(transparency))
                     .size(),
                 logged ? 1 : 0);
        // #0a141e is the hex form of 10, 20, 30. The line is logged once for every row, valid or
        // not.
        QCOMPARE(log.matching(QString("onBackgroundColorSelected Background color changed to:#0a141e with alpha:%1").arg(alpha)).size(), 1);
    }

    void invalidColourChangesNothing()
    {
        m_win->onBackgroundColorSetting(QColor(1, 2, 3), 40);
        // The stylesheet is read after a valid call, so the check can show the invalid colour left
        // it untouched.
        const QString before = child("widget")->styleSheet();
        LogCatcher log;
        m_win->onBackgroundColorSetting(QColor(), 80);
        QCOMPARE(child("widget")->styleSheet(), before);
        QCOMPARE(log.linesOf(QtCriticalMsg).filter("onBackgroundColorSetting Invalid color:").size(), 1);
    }

    // ---- Logo ----

    void logo_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<int>("ratio");
        QTest::addColumn<QSize>("button");
        QTest::addColumn<int>("topBar");
        // An invalid QSize makes the path point at a missing file, so the built-in logo is drawn:
        // a 70 x 24 button in a 50-pixel top bar.
        QTest::newRow("built-in") << QSize() << 100 << QSize(70, 24) << 50;
        // In every row the top bar is the larger of 50 and the button height plus 2: 540 + 2 =
        // 542, 80 + 2 = 82, while 24 + 2 and 48 + 2 stay at 50.
        QTest::newRow("1000 high at 100") << QSize(100, 1000) << 100 << QSize(54, 540) << 542;
        // A 20 x 10 image at ratio 100 is drawn at 48 x 24, keeping its 2:1 shape.
        QTest::newRow("10 high at 100") << QSize(20, 10) << 100 << QSize(48, 24) << 50;
        QTest::newRow("96 high at 50") << QSize(192, 96) << 50 << QSize(96, 48) << 50;
        // Ratio 50 halves the image: 400 x 160 becomes 200 x 80.
        QTest::newRow("160 high at 50") << QSize(400, 160) << 50 << QSize(200, 80) << 82;
    }
    void logo()
    {
        QFETCH(QSize, image);
        QFETCH(int, ratio);
        QFETCH(QSize, button);
        QFETCH(int, topBar);
        LogoSettingInfo logo = m_win->getSetting().logoSetting;
        logo.logoRatio = ratio;
        logo.logoPath = image.isValid() ? logoFile(image) : m_tmp.filePath("missing.png");
        showWindow();
        m_win->showLogo(logo);
        QCOMPARE(child("pushButtonLogo")->size(), button);
        QCOMPARE(child("widgetTop")->height(), topBar);
        QVERIFY(child("pushButtonLogo")->isVisible());
        QVERIFY(child("widgetLogo")->isVisible());
        QCOMPARE(this->button("pushButtonLogo")->styleSheet(),
                 QString("QPushButton { text-align: left; border: none; background: transparent; outline: none; }"));
    }

    // A missing file and one that does not decode give the built-in image of the interface language.
    void builtInLogo_data()
    {
        QTest::addColumn<int>("languageType");
        QTest::addColumn<bool>("undecodable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zh, missing") << int(LanguageTypeZh) << false << ":/resources/images/t37setting_logo.png";
        QTest::newRow("zh, undecodable") << int(LanguageTypeZh) << true << ":/resources/images/t37setting_logo.png";
        QTest::newRow("en, missing") << int(LanguageTypeEn) << false << ":/resources/images/t37setting_logo_en.png";
        QTest::newRow("en, undecodable") << int(LanguageTypeEn) << true << ":/resources/images/t37setting_logo_en.png";
    }
    void builtInLogo()
    {
        QFETCH(int, languageType);
        QFETCH(bool, undecodable);
        QFETCH(QString, expected);
        // The interface language chooses which built-in image is expected. It is a global value
        // and is not reset by this test.
        g_languageType = languageType;
        LogoSettingInfo logo = m_win->getSetting().logoSetting;
        logo.logoPath = m_tmp.filePath("logo-file.png");
        // The file is removed first, so a missing row really has no file and an undecodable row
        // writes a fresh one.
        QFile::remove(logo.logoPath);
        if (undecodable) {
            QFile f(logo.logoPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not an image");
        }
        LogCatcher log;
        m_win->showLogo(logo);
        // Only a file that exists but does not decode logs the read failure; a missing file falls
        // back to the built-in image silently.
        QCOMPARE(log.matching("showLogo, cannot read image:").size(), undecodable ? 1 : 0);
        QPushButton *b = button("pushButtonLogo");
        // The icon is rendered at the button's icon size and compared with the resource image.
        COMPARE_IMAGES(b->icon().pixmap(b->iconSize()).toImage(), QImage(expected));
    }

    // Off: a 50-pixel top bar without logo, and the audio-input button goes with the logo area, also on
    // hover.
    void logoOff()
    {
        showWindow();
        LogoSettingInfo logo = m_win->getSetting().logoSetting;
        logo.logoPath = logoFile(QSize(400, 160));
        m_win->showLogo(logo);
        // At the default ratio a 160-pixel-high logo gives 160 + 2 = 162 for the top bar.
        QCOMPARE(child("widgetTop")->height(), 162);
        logo.enable = false;
        m_win->showLogo(logo);
        QCOMPARE(child("widgetTop")->height(), 50);
        QVERIFY(child("pushButtonLogo")->isHidden());
        QVERIFY(child("widgetLogo")->isHidden());
        // Hovering inside the top band shows the tool bar even though the logo area is hidden.
        m_mouse->move(QPoint(400, 20));
        QVERIFY(m_win->isToolBarShown());
        QVERIFY(button("pushButtonClose")->isVisible());
        QVERIFY(!button("pushButtonChoiceAudioInput")->isVisible());
        // The tool bar keeps its place at the right.
        QCOMPARE(child("widgetToolBarBtn")->width() - 1 - button("pushButtonClose")->geometry().right(), 5);
        // One pixel past the close button's 22-pixel width lies beyond x 700 of the 800-wide
        // window, so the bar stays at the right edge.
        QVERIFY(button("pushButtonClose")->mapTo(m_win.get(), QPoint(22, 0)).x() > 700);

        logo.enable = true;
        m_win->showLogo(logo);
        m_mouse->move(QPoint(400, 21));
        QVERIFY(button("pushButtonChoiceAudioInput")->isVisible());
    }

    // ---- Records ----

    void clearAndDefaultSetting()
    {
        m_win->setSetting(fullSettingWith({1, 2}, Desk2ShowLayoutVertical));
        LogCatcher log;
        m_win->clearSetting();
        QCOMPARE(log.matching("clearSetting").size(), 1);
        // Both the window and its dialog take Common::getDefaultSettingInfo(true) as their record.
        QCOMPARE(m_win->getSetting(), Common::getDefaultSettingInfo(true));
        QCOMPARE(dialog()->getSetting(), Common::getDefaultSettingInfo(true));
        // Nothing on screen changes.
        QCOMPARE(shownLangs(), (QVector<int>{1, 2}));
        QCOMPARE(m_win->shownLayoutType(), 2);

        // The restore values are taken whole, the size and position too.
        DeskShow2SettingInfo d = fullSettingWith({5}, Desk2ShowLayoutLeftRight);
        d.otherSetting = {10, 10, 1, 1};
        m_win->setDefaultSetting(d);
        // The restore record is stored whole, its size and position included, by both the window
        // and the dialog.
        QCOMPARE(m_win->defaultSetting(), d);
        QCOMPARE(dialog()->defaultSetting(), d);
    }

    void reloadLang()
    {
        m_win->setSetting(fullSettingWith({1, 2, 3}, Desk2ShowLayoutVertical));
        showWindow();
        QVector<LanguageItemData> offered = g_langList;
        LogCatcher log;
        // Offering the full list removes nothing, and reloadLang returns false.
        QVERIFY(!m_win->reloadLang(offered));
        // The language page has it, for its picker.
        QCOMPARE(log.matching(QString("DeskShow2LangSetting reloadLang, data.size:%1").arg(offered.size())).size(), 1);
        // Clicking the add-language button creates the language picker, so the reload can be
        // checked against its items.
        QTest::mouseClick(dialog()->findChild<QPushButton *>("pushButtonAddLang"), Qt::LeftButton);
        QVERIFY(dialog()->langPage()->langChoise());
        // g_langList is indexed by language id minus one, so removing index 1 withdraws language
        // 2.
        offered.remove(1);
        QVERIFY(m_win->reloadLang(offered));
        QCOMPARE(dialog()->langPage()->langChoise()->items().size(), offered.size());
        // The log counts three configured languages before the removal and two after it.
        QCOMPARE(log.matching("DeskShow2Full reloadLang, remove unavailable langs, old:3, new:2").size(), 1);
        QCOMPARE(shownLangs(), (QVector<int>{1, 3}));
        QCOMPARE(m_win->shownLayoutType(), 2);
        QVERIFY(!paneOf(*m_win, 2));
        // An empty offer returns false and removes nothing: both languages stay configured.
        QVERIFY(!m_win->reloadLang({}));
        QCOMPARE(m_win->getSetting().langSetting.langs.size(), 2);
    }

    void settingDialogCentred()
    {
        showWindow();
        m_win->setSetting(fullSettingWith({1}, Desk2ShowLayoutLeftRightShare));
        LogCatcher log;
        clickToolButton("pushButtonSetting");
        QVERIFY(dialog()->isVisible());
        QCOMPARE(log.matching("on_pushButtonSetting_clicked").size(), 1);
        QCOMPARE(log.matching("showSettingDialog").size(), 1);
        const QPoint centre = m_main->geometry().center();
        // The dialog's top-left is the main window's centre minus half of the dialog's size,
        // computed with integer division.
        QCOMPARE(dialog()->pos(), QPoint(centre.x() - dialog()->width() / 2, centre.y() - dialog()->height() / 2));
        QCOMPARE(dialog()->getSetting(), m_win->getSetting());
        m_win->hideSettingDialog();
        QVERIFY(dialog()->isHidden());
    }

    // ---- Mouse and tool bar ----

    void toolBarBand_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("shown");
        QTest::newRow("0") << 0 << true;
        QTest::newRow("24") << 24 << true;
        QTest::newRow("48") << 48 << true;
        // The tool bar shows for y from 0 to 48; y 49 is already outside the band.
        QTest::newRow("49") << 49 << false;
        QTest::newRow("300") << 300 << false;
    }
    void toolBarBand()
    {
        QFETCH(int, y);
        QFETCH(bool, shown);
        showWindow();
        QVERIFY(!m_win->isToolBarShown());
        m_mouse->move(QPoint(300, y));
        QCOMPARE(m_win->isToolBarShown(), shown);
        for (const char *name : {"label", "pushButtonChoiceAudioInput", "pushButtonIncreaseFont", "pushButtonClose"})
            QCOMPARE(child(name)->isVisible(), shown);
        // The cursor stays an arrow wherever the pointer is, since the full-screen window offers
        // no move or resize cursor.
        QCOMPARE(m_win->cursor().shape(), Qt::ArrowCursor);

        QEvent leave(QEvent::Leave);
        // A Leave event hides the tool bar again, whatever the hover showed.
        QApplication::sendEvent(m_win.get(), &leave);
        QVERIFY(!m_win->isToolBarShown());
    }

    // Presses move and resize nothing; a drag hides the audio-input chooser once.
    void dragMovesNothing()
    {
        m_win->setSetting(fullSettingWith({1, 2}));
        showWindow();
        const QRect before = m_win->geometry();
        QSignalSpy hide(m_win.get(), &DeskShow2Full::s_hideAudioInputChoise);
        const QPoint onPane = centreOf(m_win.get(), paneOf(*m_win, 2));
        // Dragging over a pane leaves the geometry unchanged, and each drag emits
        // s_hideAudioInputChoise once, with true.
        m_mouse->drag(onPane, QPoint(-40, -90), 4);
        QCOMPARE(m_win->geometry(), before);
        QCOMPARE(hide.size(), 1);
        QCOMPARE(hide.first().first().toBool(), true);
        m_mouse->drag(onPane, QPoint(10, 10), 3);
        QCOMPARE(hide.size(), 2);

        // On an edge: a recorded resize, still nothing.
        m_mouse->move(QPoint(797, 300));
        QCOMPARE(m_win->cursor().shape(), Qt::ArrowCursor);
        m_mouse->drag(QPoint(797, 300), QPoint(-100, 0), 3);
        QCOMPARE(m_win->geometry(), before);
        QCOMPARE(hide.size(), 2);
    }

    void escapeIgnored()
    {
        showWindow();
        LogCatcher log;
        // The key goes to the window's QWindow, the same handle the mouse uses. The window stays
        // visible and logs the ignored key.
        QTest::keyClick(m_mouse->handle(), Qt::Key_Escape);
        QVERIFY(m_win->isVisible());
        QCOMPARE(log.matching("keyPressEvent, ignore Key_Escape, key:").size(), 1);
    }

    // ---- Feed, pause, close, audio input ----

    void feedReachesPanes()
    {
        m_win->setSetting(fullSettingWith({1, 2}));
        LogCatcher log;
        // The texts reach the panes without the window ever being shown.
        m_win->slot_multiTarText(variant(sentence("host", 100, 2, {{"1", QString::fromUtf8("你好")}, {"2", "hello"}})));
        QCOMPARE(textsOf(paneOf(*m_win, 1)), QStringList{QString::fromUtf8("你好")});
        QCOMPARE(textsOf(paneOf(*m_win, 2)), QStringList{"hello"});
        // The full-screen info line leaves out the map's size.
        QCOMPARE(log.matching("slot_multiTarText[pauseInput=false][updateIds=], type: 2, userId:host").size(), 1);
        // The full-screen info line carries no tarContentMap part.
        QCOMPARE(log.matching("[tarContentMap=").size(), 0);

        DeskShow2SettingInfo s = fullSettingWith({1, 2});
        s.transShowSetting.bShowQuickTrans = false;
        m_win->setSetting(s);
        m_win->slot_multiTarText(variant(sentence("host", 200, 2, {{"1", "zh"}, {"2", "en"}})));
        // With quick translation off, the last line in pane 2 after a type 2 sentence is two
        // spaces.
        QCOMPARE(textsOf(paneOf(*m_win, 2)).last(), QString("  "));
    }

    void pauseClearClose()
    {
        m_win->setSetting(fullSettingWith({1}));
        showWindow();
        QSignalSpy changed(m_win.get(), &DeskShow2Full::s_pauseInputChanged);
        clickToolButton("pushButtonPauseInput");
        QCOMPARE(changed.size(), 1);
        // The paused state also swaps the button's style to the resume image.
        QVERIFY(m_win->isPauseInput());
        QVERIFY(button("pushButtonPauseInput")->styleSheet().contains("t39deskshowresume.png"));
        LogCatcher log;
        // A pause value equal to the current state only logs and emits nothing.
        m_win->slot_deskshow2_pauseInput(1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(log.matching("slot_deskshow2_pauseInput, pauseInput=1 is same as m_bPauseInput=true").size(), 1);
        m_win->slot_deskshow2_pauseInput(0);
        QCOMPARE(changed.size(), 2);

        m_win->slot_multiTarText(variant(sentence("host", 100, 2, {{"1", "a"}})));
        clickToolButton("pushButtonClearText");
        QVERIFY(textsOf(paneOf(*m_win, 1)).isEmpty());
        // Clearing stores the offset of the host's last sentence, 100, as its clear offset.
        QCOMPARE(m_win->feedFilter().offsets("host").lastTextClearSegOffset, 100);
        m_win->slot_multiTarText(variant(sentence("host", 200, 2, {{"1", "b"}})));
        // This call changes nothing the pause signal reports: the count stays at 2.
        m_win->updatePauseInputStatus(true, false);
        QCOMPARE(changed.size(), 2);

        QSignalSpy closed(m_win.get(), &DeskShow2Full::s_close);
        clickToolButton("pushButtonClose");
        // Closing emits s_close once, drops the pause without emitting s_pauseInputChanged, hides
        // the window, empties the panes and resets the clear offset to 0.
        QCOMPARE(closed.size(), 1);
        QCOMPARE(changed.size(), 2);
        QVERIFY(!m_win->isPauseInput());
        QVERIFY(m_win->isHidden());
        QVERIFY(textsOf(paneOf(*m_win, 1)).isEmpty());
        QCOMPARE(m_win->feedFilter().offsets("host").lastTextClearSegOffset, 0);
    }

    void audioInput()
    {
        showWindow();
        LogCatcher log;
        g_languageType = LanguageTypeEn;
        // An empty device id with the full-screen flag set shows the English label Computer Audio.
        m_win->slot_deskshow2_audioInputSelectChanged("", true);
        QCOMPARE(button("pushButtonChoiceAudioInput")->text(), QString("Computer Audio"));
        QCOMPARE(log.matching("slot_deskshow2_audioInputSelectChanged, isFullScreen:true, deviceId=").size(), 1);

        QSignalSpy show(m_win.get(), &DeskShow2Full::s_showAudioInputChoise);
        clickToolButton("pushButtonChoiceAudioInput");
        QCOMPARE(show.size(), 1);
        const QPoint g = button("pushButtonChoiceAudioInput")->mapToGlobal(QPoint(0, 0));
        // The chooser's place is the button's global top-left with 12 added to y: a button at
        // global (x, y) gives (x, y + 12). The size 150 x 22 matches the button's own.
        QCOMPARE(show.first(), (QList<QVariant>{true, g.x(), g.y() + 12, 150, 22}));
        QCOMPARE(log.matching("on_pushButtonChoiceAudioInput_clicked, isFullScreen:true").size(), 1);
    }

    // ---- Screenshots ----

    // The window as it covers a 1920 x 1080 screen: each layout with 3 and 8 languages, the tool bar, the
    // logo at 100 %, at 50 % and off, and the background at 50 %.
    void screenshots_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Desk2ShowLayoutType>("layout");
        QTest::addColumn<int>("count");
        // Any ratio above 0 draws the logo below at that ratio.
        QTest::addColumn<int>("logoRatio"); // 0: no logo; -1: the built-in one
        QTest::addColumn<int>("transparency");
        QTest::addColumn<bool>("toolBar");
        const struct
        {
            const char *name;
            Desk2ShowLayoutType type;
        } layouts[] = {{"horizontal", Desk2ShowLayoutHorizontal},
                       {"vertical", Desk2ShowLayoutVertical},
                       {"leftright", Desk2ShowLayoutLeftRight},
                       {"leftrightshare", Desk2ShowLayoutLeftRightShare}};
        for (const auto &l : layouts) {
            for (int count : {3, 8}) {
                const QString name = QString("deskshow2full-%1-%2").arg(l.name).arg(count);
                // Each layout with three and with eight languages uses the built-in logo, an
                // opaque background and a hidden tool bar.
                QTest::newRow(qPrintable(name)) << name << l.type << count << -1 << 100 << false;
            }
        }
        QTest::newRow("tool bar") << "deskshow2full-toolbar" << Desk2ShowLayoutHorizontal << 3 << -1 << 100 << true;
        QTest::newRow("logo 100") << "deskshow2full-logo-100" << Desk2ShowLayoutHorizontal << 3 << 100 << 100 << false;
        QTest::newRow("logo 50") << "deskshow2full-logo-50" << Desk2ShowLayoutHorizontal << 3 << 50 << 100 << false;
        QTest::newRow("logo off") << "deskshow2full-logo-off" << Desk2ShowLayoutHorizontal << 3 << 0 << 100 << true;
        QTest::newRow("background 50") << "deskshow2full-background-50" << Desk2ShowLayoutVertical << 3 << -1 << 50
                                       << false;
    }
    void screenshots()
    {
        QFETCH(QString, name);
        QFETCH(Desk2ShowLayoutType, layout);
        QFETCH(int, count);
        QFETCH(int, logoRatio);
        QFETCH(int, transparency);
        QFETCH(bool, toolBar);

        // Eight languages under their service ids (which choose the text font), named in the interface
        // language with their own names as the service's home names.
        struct Lang
        {
            int id;
            const char *name;
            const char *home;
            QStringList lines;
        };
        // The ids are listed as 1, 2, 3, 7, 4, 5, 6, 8. The three-language shots use ids 1 to 3,
        // and the eight-language shots use all of them.
        const QList<Lang> langs = {
            {1, "中文", "简体中文",
             {QString::fromUtf8("大家好，欢迎来到今天的课程。"), QString::fromUtf8("我们先回顾一下上周讲到的三个重点，然后进入新的内容。"),
              QString::fromUtf8("请大家打开讲义的第十二页")}},
            {2, "英语", "English",
             {"Hello everyone, and welcome to today's class.",
              "Let us first review the three key points from last week, then move on to new material.",
              "Please open your handouts at page twelve"}},
            {3, "日语", "日本語",
             {QString::fromUtf8("皆さん、こんにちは。今日の授業へようこそ。"),
              QString::fromUtf8("まず先週の三つの要点を復習してから、新しい内容に進みます。"),
              QString::fromUtf8("資料の十二ページを開いてください")}},
            {7, "韩语", "한국어",
             {QString::fromUtf8("여러분 안녕하세요, 오늘 수업에 오신 것을 환영합니다."),
              QString::fromUtf8("먼저 지난주의 세 가지 요점을 복습한 뒤 새로운 내용으로 넘어가겠습니다."),
              QString::fromUtf8("자료 12페이지를 펴 주세요")}},
            {4, "法语", "Français",
             {QString::fromUtf8("Bonjour à tous, et bienvenue au cours d'aujourd'hui."),
              QString::fromUtf8("Revoyons d'abord les trois points clés de la semaine dernière."),
              QString::fromUtf8("Ouvrez vos documents à la page douze")}},
            {5, "德语", "Deutsch",
             {QString::fromUtf8("Hallo zusammen und willkommen zur heutigen Stunde."),
              QString::fromUtf8("Wiederholen wir zuerst die drei Kernpunkte der letzten Woche."),
              QString::fromUtf8("Bitte schlagen Sie Seite zwölf auf")}},
            {6, "西班牙语", "Español",
             {QString::fromUtf8("Hola a todos y bienvenidos a la clase de hoy."),
              QString::fromUtf8("Primero repasemos los tres puntos clave de la semana pasada."),
              QString::fromUtf8("Abran sus apuntes en la página doce")}},
            {8, "俄语", "Русский",
             {QString::fromUtf8("Всем привет и добро пожаловать на сегодняшнее занятие."),
              QString::fromUtf8("Сначала повторим три главных момента прошлой недели."),
              QString::fromUtf8("Откройте раздаточный материал на странице двенадцать")}}};
        // The home names of the global language list are overwritten below, so the list is saved
        // here and restored before the final check.
        const QVector<LanguageItemData> savedList = g_langList;
        QVector<int> ids;
        for (int i = 0; i < count; ++i) {
            ids << langs[i].id;
            // Entries of g_langList are indexed by id minus one.
            g_langList[langs[i].id - 1].langHome = QString::fromUtf8(langs[i].home);
        }

        // Eight languages get font size 24, three get 36.
        DeskShow2SettingInfo s = fullSettingWith(ids, layout, count > 3 ? 24 : 36, true);
        const QColor colours[] = {QColor(255, 255, 255), QColor(255, 221, 87), QColor(140, 220, 255),
                                  QColor(180, 255, 170)};
        for (int i = 0; i < count; ++i) {
            s.langSetting.langs[i].langName = QString::fromUtf8(langs[i].name);
            // The four colours repeat: the pane at index 4 takes the first colour again.
            s.langSetting.langs[i].fontColor = colours[i % 4];
        }
        // Ratio 0 switches the logo off. Ratio -1 keeps it on without drawing a file here.
        s.logoSetting.enable = logoRatio != 0;
        if (logoRatio > 0) {
            // Our own school logo: a mark and a name on a transparent ground.
            QImage logo(QSize(700, 160), QImage::Format_ARGB32_Premultiplied);
            logo.fill(Qt::transparent);
            {
                QPainter p(&logo);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(121, 81, 255));
                p.drawRoundedRect(QRect(0, 10, 140, 140), 28, 28);
                p.setBrush(Qt::white);
                p.drawEllipse(QRect(35, 45, 70, 70));
                QFont f(Common::getDefaultFontFamily());
                f.setPixelSize(60);
                f.setBold(true);
                p.setFont(f);
                p.setPen(Qt::white);
                p.drawText(QRect(170, 0, 530, 160), Qt::AlignVCenter | Qt::AlignLeft, "Varnolt Academy");
            }
            s.logoSetting.logoPath = m_tmp.filePath("academy.png");
            QVERIFY(logo.save(s.logoSetting.logoPath));
            s.logoSetting.logoRatio = logoRatio;
        }
        m_win->setSetting(s);
        m_win->onBackgroundColorSetting(Qt::black, transparency);
        m_win->slot_deskshow2_audioInputSelectChanged("mic-1", false);
        showWindow();
        const QSize screen(1920, 1080);
        // The window is resized to 1920 x 1080 after it is shown, whatever the size of the
        // offscreen screen.
        m_win->setGeometry(QRect(QPoint(0, 0), screen));
        PaneClock clock;
        clock.attach(*m_win);

        // Maps each language's id, as text, to its k-th line, which matches the keys of the
        // sentence's text map.
        auto textsAt = [&](int k) {
            QMap<QString, QString> texts;
            for (int i = 0; i < count; ++i)
                texts.insert(QString::number(langs[i].id), langs[i].lines[k]);
            return texts;
        };
        for (int k = 0; k < 2; ++k)
            m_win->slot_multiTarText(variant(sentence("host", 1000 * (k + 1), 2, textsAt(k))));
        clock.settle(*m_win);
        m_win->slot_multiTarText(variant(sentence("host", 3000, 1, textsAt(2))));
        clock.typePartWay(*m_win);
        // The second line, about the three key points, must still be in pane 2's document after
        // the third sentence has begun.
        QVERIFY2(textOf(paneOf(*m_win, 2))->documentText().contains("three key points"),
                 qPrintable(textOf(paneOf(*m_win, 2))->documentText()));

        // Hovering at y 20 inside the top band shows the tool bar for the rows that want it in the
        // shot.
        if (toolBar)
            m_mouse->move(QPoint(300, 20));
        QCOMPARE(m_win->isToolBarShown(), toolBar);
        // Pending events are run so the hover and the latest texts are painted before the window
        // is captured.
        QCoreApplication::processEvents();
        // The list is restored before the last QVERIFY, because a failed check returns at once and
        // would skip the restore.
        g_langList = savedList;
        QVERIFY(saveOverBackdrop(*m_win, screen, QPoint(0, 0), name));
    }
};

// QTEST_MAIN builds the application and runs every private slot. The included .moc file carries
// the meta-object code for this class, which is declared in the .cpp.
QTEST_MAIN(TstDeskShow2Full)
#include "tst_deskshow2full.moc"
