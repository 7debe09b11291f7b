// The overlay settings dialog and its seven pages offscreen: the dialog's sizes and rows, its OK, Restore,
// Cancel, Close and Escape; each page's round trip and its own rules (layout tiles, the two switches' pages,
// the language rows and their compare rules, the shown-language list, background and logo sliders with
// their fields, the size page's bounds and fold); the colour and file choosers relabelled in Chinese.
// Logo files have a test program of their own.

#include "../common/interfacelanguage.h"
#include "../common/logcatcher.h"
#include "common.h"
#include "deskshow2bgsetting.h"
#include "deskshow2langsetting.h"
#include "deskshow2layoutsetting.h"
#include "deskshow2logosetting.h"
#include "deskshow2othersetting.h"
#include "deskshow2settingdialog.h"
#include "deskshow2subtitletogglesetting.h"
#include "deskshow2testkit.h"
#include "deskshow2transshowsetting.h"
#include "fontsubstitution.h"
#include "initresources.h"
#include "languagechoise.h"
#include "mytoolbutton.h"
#include "translangitem.h"
#include "translanglist.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives the overlay settings dialog and each of its pages through clicks, keystrokes and direct
// calls, then checks sizes, texts, style sheets, log lines and the records that getSetting
// returns. Each test gets a new parent widget and dialog from init, and cleanup deletes both, so
// widget state never carries from one case to the next. What the cases do share is the global
// language list, filled once with fourteen named entries, and g_languageType, which init sets back
// to Chinese. OtherSettingInfo is registered as a metatype here because otherRoundTrip_data uses
// it as a QTest column type, which QFETCH requires.
Q_DECLARE_METATYPE(OtherSettingInfo)

namespace {

// Languages 1..14, named "中文n" / "Langn".
void fillNamedLangList()
{
    // Cleared first so the list holds exactly ids 1 to 14. Later checks compare the picker's item
    // count with g_langList.size() and look up names such as the one for id 5.
    g_langList.clear();
    for (int i = 1; i <= 14; ++i) {
        LanguageItemData d;
        d.languageId = i;
        d.langNameZh = QString::fromUtf8("中文%1").arg(i);
        d.langNameEn = QString("Lang%1").arg(i);
        g_langList.append(d);
    }
}

// The name "L<id>" differs from the names in g_langList. A test can therefore tell a name carried
// in a record apart from one the page looked up in the global list.
OneLangSettingInfo lang(int id, int fontSize = 20, const QColor &color = Qt::white)
{
    OneLangSettingInfo l;
    l.langId = id;
    l.langName = QString("L%1").arg(id);
    l.fontSize = fontSize;
    l.fontColor = color;
    return l;
}

// Highlighting is switched on both for the record and for each entry. A record built here then
// compares equal after a round trip through the language page, which stamps its switches onto
// every entry it collects.
LangSettingInfo langsOf(const QVector<int> &ids, bool isFull = false)
{
    LangSettingInfo s;
    s.isFull = isFull;
    s.isEnableHighLightFont = true;
    for (int id : ids) {
        s.langs << lang(id);
        s.langs.last().isEnableHighLightFont = true; // each entry carries the page's switches
    }
    return s;
}

// Reads the visible label of each row from top to bottom, so renumbering after a delete can be
// checked as text, for example "1 L3：".
QStringList labelsOf(TransLangList *list)
{
    QStringList labels;
    for (int r = 0; r < list->count(); ++r)
        labels << list->rowWidget(r)->findChild<QLabel *>("labelLang")->text();
    return labels;
}

// findChild searches the whole subtree and returns null when no child has the name. form() relies
// on that null to show that removed widgets are absent.
template <typename T = QWidget>
T *childOf(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

QPushButton *buttonOf(QWidget *parent, const char *name)
{
    return childOf<QPushButton>(parent, name);
}


// The colour chooser a swatch press opened under `owner`.
QColorDialog *colorDialogOf(QWidget *owner)
{
    // Takes the first QColorDialog anywhere below the owner. colorDialog waits for each chooser to
    // delete itself before pressing again, so at most one is present when this runs.
    return owner->findChild<QColorDialog *>();
}

// Collects every button text and then every label text in the subtree. A relabelling check can
// then look for a string without knowing which widget holds it.
QStringList textsOf(QWidget *dialog)
{
    QStringList texts;
    for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
        texts << b->text();
    for (QLabel *l : dialog->findChildren<QLabel *>())
        texts << l->text();
    return texts;
}

} // namespace

// The dialog is recreated for every test in init. Tests that need a page on its own construct it
// directly, without a dialog, and those pages die at the end of the test body.
class TstOverlaySettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Owns the dialog through Qt parenthood, so resetting it in cleanup also deletes m_dialog.
    std::unique_ptr<QWidget> m_main;
    DeskShow2SettingDialog *m_dialog = nullptr; // a child of m_main

    // Uses the kind's defaults with languages 1 and 2, so two language rows always exist. The
    // accurate flag decides whether the quick-translation row is shown, which changes the dialog
    // height in sizes().
    DeskShow2SettingInfo record(bool isFull, bool accurate) const
    {
        DeskShow2SettingInfo s = Common::getDefaultSettingInfo(isFull);
        s.transShowSetting.isAccurateTransEnabled = accurate;
        s.langSetting = langsOf({1, 2}, isFull);
        return s;
    }
    // Looks up one of the dialog's row containers by object name, for example widget_11 for the
    // language page.
    QWidget *row(const char *name) const { return childOf(m_dialog, name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Set once, before anything reads the data home, so any files the pages write land under
        // the temporary folder rather than the user's own data.
        qputenv("XDG_DATA_HOME", m_tmp.filePath("data").toLocal8Bit());
        varnoltInitResources();
        platform::installFontSubstitutions();
        fillNamedLangList();
    }
    void init()
    {
        // Reset before every test because many checks expect Chinese texts, and some tests switch
        // the interface language.
        g_languageType = LanguageTypeZh;
        m_main = std::make_unique<QWidget>();
        // A fixed geometry gives the dialog a parent of known size and place for every test.
        m_main->setGeometry(100, 50, 1000, 900);
        m_dialog = new DeskShow2SettingDialog(m_main.get());
    }
    // Deletes the dialog along with its parent. m_dialog dangles until the next init assigns a new
    // one.
    void cleanup() { m_main.reset(); }

    // ---- The dialog ----

    void form()
    {
        // The dialog is a frameless tool window with a translucent background, so its rounded
        // frame is drawn by the widgets rather than by the window system.
        QVERIFY(m_dialog->windowFlags().testFlag(Qt::Tool));
        QVERIFY(m_dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(m_dialog->testAttribute(Qt::WA_TranslucentBackground));
        // The window deletes it; closing only hides.
        QVERIFY(!m_dialog->testAttribute(Qt::WA_DeleteOnClose));
        // The title and the three button texts are the Chinese ones because init sets
        // LanguageTypeZh.
        QCOMPARE(childOf<QLabel>(m_dialog, "label_2")->text(), QString::fromUtf8("字幕样式设置"));
        QCOMPARE(deskshow2kit::settingDialogButton(m_dialog, "pushButton1")->text(), QString::fromUtf8("确认"));
        QCOMPARE(deskshow2kit::settingDialogButton(m_dialog, "pushButton2")->text(), QString::fromUtf8("取消"));
        QCOMPARE(deskshow2kit::settingDialogButton(m_dialog, "pushButtonRestore")->text(), QString::fromUtf8("恢复默认"));
        QVERIFY(deskshow2kit::settingDialogButton(m_dialog, "pushButtonClose"));
        // The stand-ins of the early dialog are gone.
        for (const char *gone : {"labelSummary", "checkBoxQuickTrans", "pushButtonOk", "pushButtonCancel"})
            QVERIFY2(!childOf(m_dialog, gone), gone);
        // Each page in its row.
        QCOMPARE(m_dialog->layoutPage()->parentWidget(), row("widget_10"));
        QCOMPARE(m_dialog->langPage()->parentWidget(), row("widget_11"));
        QCOMPARE(m_dialog->transShowPage()->parentWidget(), row("widget_15"));
        QCOMPARE(m_dialog->subtitleTogglePage()->parentWidget(), row("widget_16"));
        QCOMPARE(m_dialog->bgPage()->parentWidget(), row("widget_12"));
        QCOMPARE(m_dialog->logoPage()->parentWidget(), row("widget_13"));
        QCOMPARE(m_dialog->otherPage()->parentWidget(), row("widget_14"));
        // The same checks run on all seven pages.
        for (QWidget *page : QList<QWidget *>{m_dialog->layoutPage(), m_dialog->langPage(), m_dialog->bgPage(),
                                              m_dialog->transShowPage(), m_dialog->subtitleTogglePage(),
                                              m_dialog->logoPage(), m_dialog->otherPage()}) {
            // Each page's object name must equal its class name from the meta-object, for example
            // "DeskShow2BgSetting".
            QCOMPARE(page->objectName(), QString::fromLatin1(page->metaObject()->className()));
            QVERIFY(page->testAttribute(Qt::WA_TranslucentBackground));
            QLabel *title = childOf<QLabel>(page, "label");
            // Every page title is a bold label with a 14 px font.
            QCOMPARE(title->font().pixelSize(), 14);
            QVERIFY(title->font().bold());
        }
    }

    void sizes_data()
    {
        // Worked from the rows: the refined (accurate) row adds 62 px, as in 775 to 837 or 792 to
        // 854. Folding the compact window's size page removes 116 px, as in 792 to 676. The
        // full-screen kind shows the layout row but not the size row, and ends 17 px shorter than
        // compact.
        QTest::addColumn<bool>("isFull");
        QTest::addColumn<bool>("folded");
        QTest::addColumn<bool>("accurate");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("layoutRow");
        QTest::addColumn<bool>("sizeRow");
        QTest::newRow("full") << true << false << false << 775 << true << false;
        QTest::newRow("full, refined") << true << false << true << 837 << true << false;
        QTest::newRow("compact") << false << false << false << 792 << false << true;
        QTest::newRow("compact, refined") << false << false << true << 854 << false << true;
        QTest::newRow("compact folded") << false << true << false << 676 << false << false;
        QTest::newRow("compact folded, refined") << false << true << true << 738 << false << false;
    }
    void sizes()
    {
        QFETCH(bool, isFull);
        QFETCH(bool, folded);
        QFETCH(bool, accurate);
        QFETCH(int, height);
        QFETCH(bool, layoutRow);
        QFETCH(bool, sizeRow);
        // The position is set before showing, so the later position check proves that resizing by
        // setSetting keeps the top-left corner at 40, 30.
        m_dialog->move(40, 30);
        m_dialog->show();
        m_dialog->setSetting(record(isFull, accurate));
        if (folded)
            m_dialog->slot_showOtherConfig(false);
        // The width is always 750 px. The minimum size is pinned to the same value, so the dialog
        // cannot be dragged smaller than its content.
        QCOMPARE(m_dialog->size(), QSize(750, height));
        QCOMPARE(m_dialog->minimumSize(), QSize(750, height));
        QCOMPARE(m_dialog->pos(), QPoint(40, 30));
        QCOMPARE(row("widget_10")->isVisible(), layoutRow);
        QCOMPARE(row("widget_14")->isVisible(), sizeRow);
        QCOMPARE(row("widget_15")->isVisible(), accurate);
        // These rows stay visible in every combination of kind, fold and accurate flag.
        for (const char *always : {"widget2", "widget_11", "widget_16", "widget_12", "widget_13", "widget3"})
            QVERIFY2(row(always)->isVisible(), always);
        if (sizeRow)
            QCOMPARE(row("widget_14")->size(), QSize(700, 147));
        // Every shown row fits: nothing is squeezed below its page.
        QCoreApplication::processEvents();
        QVERIFY(row("widget_11")->height() >= 165);
        if (folded) {
            // Unfolding restores the compact height.
            m_dialog->slot_showOtherConfig(true);
            // Unfolding adds the 116 px back: 676 becomes 792 and 738 becomes 854.
            QCOMPARE(m_dialog->height(), accurate ? 854 : 792);
            QVERIFY(row("widget_14")->isVisible());
        }
    }

    // getSetting collects the pages, keeps the kind of the record last given, and holds the result.
    void getSettingCollectsThePages()
    {
        // Every page is given a value that differs from the defaults, so the equality check proves
        // each page carries its part through a round trip.
        DeskShow2SettingInfo s = record(true, true);
        s.layoutSetting.layoutType = Desk2ShowLayoutLeftRight;
        s.langSetting.langs[1].fontSize = 40;
        s.langSetting.langs[1].fontColor = QColor(10, 20, 30);
        s.transShowSetting.bShowQuickTrans = false;
        s.subtitleToggleSetting.bSyncPauseInput = false;
        s.bgSetting = {QColor(1, 2, 3), 35};
        s.logoSetting.logoRatio = 150;
        s.logoSetting.enable = false;
        // The fields are width, height, x and y, in that order, matching the four fields that
        // otherRoundTrip types into.
        s.otherSetting = {640, 200, -10, 20};
        m_dialog->setSetting(s);
        QCOMPARE(m_dialog->getSetting(), s);

        // The pages decide, the held record only gives the kind.
        m_dialog->layoutPage()->setSetting(Desk2ShowLayoutLeftRightShare);
        // The layout comes from the page as edited, while isFullDeskshow still comes from the
        // record given earlier.
        DeskShow2SettingInfo got = m_dialog->getSetting();
        QCOMPARE(got.layoutSetting.layoutType, Desk2ShowLayoutLeftRightShare);
        QVERIFY(got.isFullDeskshow);
        // getSetting stores what it collected as the held record.
        QCOMPARE(m_dialog->heldSetting(), got);

        // The size page alone; the held record is left alone.
        DeskShow2SettingInfo other = Common::getDefaultSettingInfo(false);
        other.otherSetting = {1, 2, 3, 4};
        // Only the size page takes the new values. The held record and the full-screen kind stay
        // as before, even though the passed record is the compact default.
        m_dialog->setOtherSetting(other);
        QCOMPARE(m_dialog->otherPage()->getSetting(), other.otherSetting);
        QCOMPARE(m_dialog->heldSetting(), got);
        QVERIFY(m_dialog->getSetting().isFullDeskshow);
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("successes");
        QTest::addColumn<QString>("logLine");
        // Each row names the button to press, the number of s_success emissions expected and a log
        // line. An empty button name means pressing Escape on the dialog.
        QTest::newRow("OK") << "pushButton1" << 1 << "on_pushButton1_clicked, save setting";
        QTest::newRow("Cancel") << "pushButton2" << 0 << "on_pushButton2_clicked, cancel save setting";
        QTest::newRow("Close") << "pushButtonClose" << 0 << "on_pushButtonClose_clicked";
        QTest::newRow("Escape") << QString() << 0 << "keyPressEvent, ignore Key_Escape, key:";
    }
    // Every way out hides the dialog (and the picker it opened, except Escape); only OK reports, with 1;
    // the pages keep the user's edits.
    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(int, successes);
        QFETCH(QString, logLine);
        m_dialog->setSetting(record(false, false));
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
        // The language picker is opened first so the test can see whether each way out also hides
        // it.
        QTest::mouseClick(buttonOf(m_dialog, "pushButtonAddLang"), Qt::LeftButton);
        LanguageChoise *picker = m_dialog->langPage()->langChoise();
        QVERIFY(picker && picker->isVisible());
        // A background edit made before leaving. The last check shows that the pages keep it even
        // after Cancel, Close or Escape.
        childOf<QSlider>(m_dialog, "horizontalSlider")->setValue(42);

        QSignalSpy success(m_dialog, &DeskShow2SettingDialog::s_success);
        LogCatcher log;
        if (button.isEmpty())
            QTest::keyClick(m_dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(deskshow2kit::settingDialogButton(m_dialog, qPrintable(button)), Qt::LeftButton);
        QVERIFY(m_dialog->isHidden());
        QCOMPARE(success.size(), successes);
        if (successes)
            QCOMPARE(success.first().first().toInt(), 1);
        QCOMPARE(log.matching(logLine).size(), 1);
        // The picker slides out with the dialog's own buttons; Escape leaves it alone.
        QTRY_COMPARE(picker->isVisible(), button.isEmpty());
        // Hiding does not reload the pages, so the slider value of 42 survives every exit.
        QCOMPARE(m_dialog->getSetting().bgSetting.transparency, 42);
    }

    // Restore loads the default record into the pages and marks the logo for removal; it takes effect on
    // OK only.
    void restore()
    {
        DeskShow2SettingInfo defaults = record(true, false);
        // The defaults differ from the shown record (only language 3), so the effect of Restore is
        // visible in the language list.
        defaults.langSetting = langsOf({3}, true);
        // A leftover upload path in the defaults shows that Restore clears the uploaded path
        // rather than copying it.
        defaults.logoSetting.uploadedLogoPath = "left over";
        m_dialog->setDefaultSetting(defaults);
        m_dialog->setSetting(record(true, false));
        m_dialog->show();
        QSignalSpy success(m_dialog, &DeskShow2SettingDialog::s_success);
        LogCatcher log;
        QTest::mouseClick(deskshow2kit::settingDialogButton(m_dialog, "pushButtonRestore"), Qt::LeftButton);
        // Restore neither reports success nor closes the dialog; it only loads the defaults.
        QCOMPARE(success.size(), 0);
        QVERIFY(m_dialog->isVisible());
        // The log line carries the default record's logo path.
        QCOMPARE(log.matching("on_pushButtonRestore_clicked, restore setting, logoPath:" + defaults.logoSetting.logoPath).size(), 1);
        const DeskShow2SettingInfo shown = m_dialog->getSetting();
        QCOMPARE(m_dialog->langPage()->list()->getLangIds(), QVector<int>{3});
        // The logo page now asks for the default logo, and the uploaded path is empty although the
        // defaults had one.
        QVERIFY(shown.logoSetting.isRestoreDefault);
        QVERIFY(shown.logoSetting.uploadedLogoPath.isEmpty());
    }

    void reloadLangReachesThePicker()
    {
        LogCatcher log;
        // The first five languages are offered, which gives the log line the ids 1 to 5.
        QVector<LanguageItemData> offered = g_langList.mid(0, 5);
        m_dialog->reloadLang(offered);
        QCOMPARE(log.matching("DeskShow2LangSetting reloadLang, data.size:5, langids:1,2,3,4,5").size(), 1);
        // Reloading does not create the picker.
        QVERIFY(!m_dialog->langPage()->langChoise());
        QTest::mouseClick(buttonOf(m_dialog, "pushButtonAddLang"), Qt::LeftButton);
        // The picker made by the press lists all 14 global languages; the earlier reload did not
        // reach it because the picker did not exist yet.
        QCOMPARE(m_dialog->langPage()->langChoise()->items().size(), g_langList.size());
        m_dialog->reloadLang(offered);
        // Once the picker exists, a reload reaches it and it lists the 5 offered languages.
        QCOMPARE(m_dialog->langPage()->langChoise()->items().size(), 5);
    }

    // The window's font buttons step the language rows and keep the other edits.
    void stepFontSizes()
    {
        DeskShow2SettingInfo s = record(false, true);
        // Worked steps with sizes from 16 to 96 in steps of 4: one step up takes 92 to 96 and 20
        // to 24. A second step up leaves 96 at 96 and takes 24 to 28. The step down then gives 92
        // and 24.
        s.langSetting.langs[0].fontSize = 92;
        m_dialog->setSetting(s);
        // Quick show is switched off before stepping, to prove that stepping keeps the other
        // pages' edits.
        m_dialog->transShowPage()->on_pushButtonEnableQuickShow_clicked();
        m_dialog->stepFontSizes(true);
        DeskShow2SettingInfo got = m_dialog->getSetting();
        QCOMPARE(got.langSetting.langs[0].fontSize, 96);
        QCOMPARE(got.langSetting.langs[1].fontSize, 24);
        QVERIFY(!got.transShowSetting.bShowQuickTrans);
        m_dialog->stepFontSizes(true);
        m_dialog->stepFontSizes(false);
        got = m_dialog->getSetting();
        QCOMPARE(got.langSetting.langs[0].fontSize, 92);
        QCOMPARE(got.langSetting.langs[1].fontSize, 24);
    }

    // ---- Layout page ----

    void layoutPage_data()
    {
        QTest::addColumn<QVector<int>>("given");
        QTest::addColumn<int>("result");
        // A new page starts at layout 1. Values 0 and 5 lie outside 1 to 4 and leave the previous
        // choice, so 4 then 0 gives 4 and 2 then 5 gives 2.
        QTest::newRow("new page") << QVector<int>{} << 1;
        QTest::newRow("3") << QVector<int>{3} << 3;
        QTest::newRow("4 then 0") << QVector<int>{4, 0} << 4;
        QTest::newRow("2 then 5") << QVector<int>{2, 5} << 2;
        QTest::newRow("1") << QVector<int>{1} << 1;
    }
    void layoutPage()
    {
        QFETCH(QVector<int>, given);
        QFETCH(int, result);
        DeskShow2LayoutSetting *page = m_dialog->layoutPage();
        for (int v : given)
            page->setSetting(static_cast<Desk2ShowLayoutType>(v));
        QCOMPARE(int(page->getSetting()), result);
        // Tile t carries the object name widget_(t+3), so tile 1 is widget_4. Only the selected
        // tile gets the white background with the purple border.
        for (int t = 1; t <= 4; ++t) {
            const QString sheet = page->tile(t)->styleSheet();
            if (t == result)
                QCOMPARE(sheet, QString("#widget_%1 {background: white; border-radius: 8px; border: 2px solid #7951FF;}").arg(t + 3));
            else
                QCOMPARE(sheet, QString("#widget_%1 {background: #F6F7FC; border-radius: 8px;}").arg(t + 3));
        }
    }

    // A press anywhere on a tile selects it: the tile, its picture, its name (any button).
    void layoutClicks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QPoint>("at"); // (-1, -1): the centre
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("result");
        // The names follow the same offset of 3: widget_6 is tile 3, pushButton_5 is tile 2 and
        // pushButton_7 is tile 4.
        QTest::newRow("tile") << "widget_6" << QPoint(3, 3) << int(Qt::LeftButton) << 3;
        QTest::newRow("picture") << "pushButton_5" << QPoint(30, 18) << int(Qt::LeftButton) << 2;
        QTest::newRow("the text 左右均分") << "pushButton_7" << QPoint(30, 50) << int(Qt::LeftButton) << 4;
        // The right button also selects, so selection does not depend on the mouse button.
        QTest::newRow("right button on a picture") << "pushButton_6" << QPoint(-1, -1) << int(Qt::RightButton) << 3;
    }
    void layoutClicks()
    {
        QFETCH(QString, target);
        QFETCH(QPoint, at);
        QFETCH(int, button);
        QFETCH(int, result);
        m_dialog->setSetting(record(true, false));
        m_dialog->show();
        QWidget *w = childOf(m_dialog->layoutPage(), qPrintable(target));
        // The point (-1, -1) means the widget's centre.
        if (at == QPoint(-1, -1))
            at = w->rect().center();
        // Only picture buttons carry a name. The plain tile widget_6 is not a MyToolButton and
        // skips this check.
        if (auto *b = qobject_cast<MyToolButton *>(w))
            QCOMPARE(b->text(), QString::fromUtf8(result == 4 ? "左右均分" : result == 3 ? "左右" : "纵向"));
        QTest::mouseClick(w, Qt::MouseButton(button), Qt::NoModifier, at);
        QCOMPARE(int(m_dialog->layoutPage()->getSetting()), result);
        // The dialog's collected record holds the same layout as the page.
        QCOMPARE(m_dialog->getSetting().layoutSetting.layoutType, result);
    }

    void layoutTileSizes_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QVector<int>>("tileWidths");
        QTest::addColumn<QVector<int>>("buttonWidths");
        // In English, tiles 1, 3 and 4 widen to 104 px and their buttons to 90 px, while tile 2
        // stays at 84 and 60. In Chinese, only tile 4 is wider, at 90 px.
        QTest::newRow("Chinese") << int(LanguageTypeZh) << QVector<int>{84, 84, 84, 90} << QVector<int>{60, 60, 60, 60};
        QTest::newRow("English") << int(LanguageTypeEn) << QVector<int>{104, 84, 104, 104} << QVector<int>{90, 60, 90, 90};
    }
    void layoutTileSizes()
    {
        QFETCH(int, language);
        QFETCH(QVector<int>, tileWidths);
        QFETCH(QVector<int>, buttonWidths);
        InterfaceLanguage lang(language);
        DeskShow2LayoutSetting page;
        // The standalone page is given a size and shown so that its tiles are laid out before
        // their sizes are read.
        page.resize(660, 120);
        page.show();
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(page.tile(i + 1)->size(), QSize(tileWidths[i], 84));
            QCOMPARE(childOf(&page, qPrintable(QString("pushButton_%1").arg(i + 4)))->size(), QSize(buttonWidths[i], 60));
        }
        QCOMPARE(childOf<MyToolButton>(&page, "pushButton_7")->text(),
                 language == LanguageTypeEn ? QString("Split Evenly") : QString::fromUtf8("左右均分"));
    }

    // ---- Quick-translation and subtitle-pause pages ----

    void quickTranslationSwitch()
    {
        DeskShow2TransShowSetting *page = m_dialog->transShowPage();
        // A new page shows quick translation.
        QVERIFY(page->getSetting().bShowQuickTrans);
        QLabel *label = childOf<QLabel>(page, "labelShow");
        QPushButton *sw = buttonOf(page, "pushButtonEnableQuickShow");
        LogCatcher log;
        QTest::mouseClick(sw, Qt::LeftButton);
        QVERIFY(!page->getSetting().bShowQuickTrans);
        QCOMPARE(label->text(), QString::fromUtf8("不在桌面展示"));
        // The switch icon fills the whole button.
        QCOMPARE(sw->iconSize(), sw->size());
        QCOMPARE(log.matching("on_pushButtonEnableQuickShow_clicked, m_bEnableQuickShow = false").size(), 1);
        QTest::mouseClick(sw, Qt::LeftButton);
        QVERIFY(page->getSetting().bShowQuickTrans);
        QCOMPARE(label->text(), QString::fromUtf8("在桌面字幕展示"));

        // The braces give bShowQuickTrans and then isAccurateTransEnabled, as the two checks that
        // follow read them back.
        page->setSetting({false, true});
        const TransShowSettingInfo got = page->getSetting();
        QVERIFY(!got.bShowQuickTrans);
        QVERIFY(got.isAccurateTransEnabled);
    }

    // Adding the first entry runs the entry's slot once, as the page is built.
    void subtitleToggleConstruction()
    {
        // The catcher is created before the page, so the log line from building the page is
        // captured.
        LogCatcher log;
        DeskShow2SubtitleToggleSetting page;
        QCOMPARE(log.matching("on_comboBox_currentIndexChanged, index = 0, m_bSyncPauseInput = true").size(), 1);
        QVERIFY(page.getSetting().bSyncPauseInput);
        QCOMPARE(childOf<QLabel>(&page, "labelShow")->text(), DeskShow2SubtitleToggleSetting::explanation(true));
    }

    void subtitleToggleSignals()
    {
        DeskShow2SubtitleToggleSetting *page = m_dialog->subtitleTogglePage();
        auto *box = childOf<QComboBox>(page, "comboBox");
        // Both signals append to one list, so their relative order can be checked.
        QStringList order;
        connect(page, &DeskShow2SubtitleToggleSetting::s_comboBoxIndexChanged, this,
                [&](int i) { order << QString("index %1").arg(i); });
        connect(page, &DeskShow2SubtitleToggleSetting::s_syncPauseInputChanged, this,
                [&](bool b) { order << QString("sync %1").arg(b); });

        // setSetting: quiet.
        page->setSetting({false});
        // false selects entry 1 and true selects entry 0, and the label follows.
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(childOf<QLabel>(page, "labelShow")->text(), DeskShow2SubtitleToggleSetting::explanation(false));
        page->setSetting({true});
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(childOf<QLabel>(page, "labelShow")->text(), DeskShow2SubtitleToggleSetting::explanation(true));
        // setSetting emits neither signal.
        QVERIFY(order.isEmpty());

        // The user picks the second entry: both signals once, in order.
        m_dialog->show();
        // The box needs focus for the key to reach it. Key_Down then moves to the next entry, as a
        // user would.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentIndex(), 1);
        // The index signal comes before the sync signal. The bool prints as 0.
        QCOMPARE(order, (QStringList{"index 1", "sync 0"}));
        QVERIFY(!page->getSetting().bSyncPauseInput);
        QCOMPARE(childOf<QLabel>(page, "labelShow")->text(), QString::fromUtf8("选择字幕独立控制，则暂停字幕仅影响字幕显示，会议依然正常进行收音、翻译。"));
    }

    void subtitleToggleLanguages_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("width");
        // The box is 180 px wide with the Chinese entries and 240 px wide with the English ones,
        // always 32 px high.
        QTest::newRow("Chinese") << int(LanguageTypeZh) << QStringList{QString::fromUtf8("与会议状态保持同步"), QString::fromUtf8("字幕独立控制")} << 180;
        QTest::newRow("English") << int(LanguageTypeEn) << QStringList{"Sync with meeting status", "Independent subtitle control"} << 240;
    }
    void subtitleToggleLanguages()
    {
        QFETCH(int, language);
        QFETCH(QStringList, entries);
        QFETCH(int, width);
        InterfaceLanguage lang(language);
        DeskShow2SubtitleToggleSetting page;
        auto *box = childOf<QComboBox>(&page, "comboBox");
        QCOMPARE(QStringList({box->itemText(0), box->itemText(1)}), entries);
        QCOMPARE(box->size(), QSize(width, 32));
    }

    // ---- Language page ----

    void langPageCompareRules_data()
    {
        QTest::addColumn<QVector<int>>("before");
        QTest::addColumn<QVector<int>>("after");
        QTest::addColumn<bool>("colourChange");
        QTest::addColumn<QVector<int>>("rows");
        QTest::addColumn<bool>("sameWidgets");
        QTest::addColumn<QString>("logLine");
        // Three outcomes are covered. Identical records log "is same" and keep the rows. Equal ids
        // with other fields changed keep the rows and update them. Different ids rebuild the rows.
        QTest::newRow("same") << QVector<int>{1, 2, 3} << QVector<int>{1, 2, 3} << false << QVector<int>{1, 2, 3} << true
                              << "langs setting is same, curSetting:3, setting:3";
        QTest::newRow("colour changed") << QVector<int>{1, 2, 3} << QVector<int>{1, 2, 3} << true << QVector<int>{1, 2, 3}
                                        << true << "langs setting langs same and other info not same, curSetting:3, setting:3";
        QTest::newRow("new order") << QVector<int>{1, 2, 3} << QVector<int>{3, 1, 2} << false << QVector<int>{3, 1, 2}
                                   << false << "langs setting justCheckLangId not same, curSetting:3, setting:3";
        QTest::newRow("one more") << QVector<int>{1, 2} << QVector<int>{1, 2, 4} << false << QVector<int>{1, 2, 4} << false
                                  << "langs setting justCheckLangId not same, curSetting:2, setting:3";
        // Ids 0 and -1 are dropped from the rows, yet the log still counts the 3 entries given.
        QTest::newRow("ids 0 and -1 skipped") << QVector<int>{1} << QVector<int>{0, 2, -1} << false << QVector<int>{2}
                                              << false << "langs setting justCheckLangId not same, curSetting:1, setting:3";
        QTest::newRow("emptied") << QVector<int>{1, 2} << QVector<int>{} << false << QVector<int>{} << false
                                 << "langs setting justCheckLangId not same, curSetting:2, setting:0";
        QTest::newRow("empty on empty") << QVector<int>{} << QVector<int>{} << false << QVector<int>{} << true
                                        << "langs setting is same, curSetting:0, setting:0";
    }
    void langPageCompareRules()
    {
        QFETCH(QVector<int>, before);
        QFETCH(QVector<int>, after);
        QFETCH(bool, colourChange);
        QFETCH(QVector<int>, rows);
        QFETCH(bool, sameWidgets);
        QFETCH(QString, logLine);
        DeskShow2LangSetting *page = m_dialog->langPage();
        page->setSetting(langsOf(before));
        // QPointer turns null when a row is deleted, so a rebuilt list can be detected without
        // touching freed widgets.
        QList<QPointer<TransLangItem>> widgets;
        for (int r = 0; r < page->list()->count(); ++r)
            widgets << page->list()->rowWidget(r);

        LangSettingInfo next = langsOf(after);
        if (colourChange)
            next.langs[1].fontColor = QColor(255, 0, 0);
        // Set on every new record, so the page's check box is checked in all three outcomes,
        // including the kept-rows ones.
        next.isShowLangName = true;
        LogCatcher log;
        page->setSetting(next);
        QCOMPARE(log.matching(logLine).size(), 1);
        QCOMPARE(page->list()->getLangIds(), rows);
        if (sameWidgets) {
            for (int r = 0; r < widgets.size(); ++r)
                QCOMPARE(page->list()->rowWidget(r), widgets[r].data());
        } else {
            // Rebuilt: the old rows are gone.
            for (const QPointer<TransLangItem> &w : widgets)
                QVERIFY(w.isNull());
        }
        if (colourChange) {
            QCOMPARE(page->getSetting().langs[1].fontColor, QColor(255, 0, 0));
            // The swatch style sheet holds the colour in lower-case #rrggbb form, so red becomes
            // #ff0000.
            QCOMPARE(childOf<QPushButton>(page->list()->rowWidget(1), "pushButtonColorPicker")->styleSheet(),
                     QString("background-color: #ff0000;border-radius: 4px;border: 1px solid #EEEEEE;"));
        }
        QVERIFY(childOf<QCheckBox>(page, "checkBox")->isChecked());
    }

    // Every collected entry carries the page's two switches, whatever its row holds.
    void langPageStampsTheSwitches()
    {
        DeskShow2LangSetting *page = m_dialog->langPage();
        LangSettingInfo s = langsOf({1, 2}, true);
        s.langs[0].isShowLangName = true;
        // Entry 1 has highlighting off and bold on. The page should override the first and keep
        // the second.
        s.langs[1].isEnableHighLightFont = false;
        s.langs[1].isBoldFont = true;
        page->setSetting(s);
        QTest::mouseClick(childOf<QCheckBox>(page, "checkBox"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
        const LangSettingInfo got = page->getSetting();
        // The click turns on the page's show-name switch, which started off for the record, and
        // every entry follows it.
        QVERIFY(got.isShowLangName);
        QVERIFY(got.isEnableHighLightFont);
        QVERIFY(got.isFull);
        for (const OneLangSettingInfo &l : got.langs) {
            QVERIFY(l.isShowLangName);
            QVERIFY(l.isEnableHighLightFont);
        }
        // Per-entry fields other than the two switches, such as bold, pass through unchanged.
        QVERIFY(got.langs[1].isBoldFont);
    }

    void langPagePicker_data()
    {
        QTest::addColumn<bool>("isFull");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<QString>("name");
        // The compact kind allows 6 languages at size 20, and the full-screen kind allows 12 at
        // size 24. The English interface takes names from langNameEn.
        QTest::newRow("compact") << false << int(LanguageTypeZh) << 6 << 20 << QString::fromUtf8("中文5");
        QTest::newRow("full screen") << true << int(LanguageTypeZh) << 12 << 24 << QString::fromUtf8("中文5");
        QTest::newRow("English interface") << false << int(LanguageTypeEn) << 6 << 20 << QString("Lang5");
    }
    // The picker: made on the first press, under the button, the page's limit, the shown languages ticked;
    // its answer adds rows (queued), each once, with the window kind's size, white.
    void langPagePicker()
    {
        QFETCH(bool, isFull);
        QFETCH(int, language);
        QFETCH(int, limit);
        QFETCH(int, fontSize);
        QFETCH(QString, name);
        // The language is set directly and set back at the end. If a check fails midway, init
        // restores it for the next test anyway.
        g_languageType = language;
        DeskShow2LangSetting *page = m_dialog->langPage();
        // Four languages are shown so the picker can be checked for ticking them.
        page->setSetting(langsOf({1, 2, 3, 4}, isFull));
        m_dialog->show();
        QVERIFY(!page->langChoise());
        QPushButton *add = buttonOf(page, "pushButtonAddLang");
        QTest::mouseClick(add, Qt::LeftButton);
        LanguageChoise *picker = page->langChoise();
        QVERIFY(picker);
        QCOMPARE(picker->parentWidget(), page);
        QCOMPARE(picker->maxLangCount, limit);
        QCOMPARE(picker->selectedLangs(), (QVector<int>{1, 2, 3, 4}));
        const QPoint at = add->mapToGlobal(QPoint(0, 0));
        // The anchor is the add button's global rectangle moved down by 10 px.
        QCOMPARE(picker->anchorRect(), QRect(at.x(), at.y() + 10, add->width(), add->height()));
        QTRY_VERIFY(picker->isVisible());
        // A second press reuses it.
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(page->langChoise(), picker);

        // Worked answer "5,2,99,x": id 2 is already shown and is not added again, "x" is not a
        // number and is skipped, and 99 is added although it is not in the global list.
        emit picker->s_langch("5,2,99,x");
        QCOMPARE(page->list()->getLangIds(), (QVector<int>{1, 2, 3, 4})); // queued
        // Rows are added through a queued call, so the list only changes once events run.
        QTRY_COMPARE(page->list()->getLangIds(), (QVector<int>{1, 2, 3, 4, 5, 99}));
        const LangSettingInfo got = page->getSetting();
        QCOMPARE(got.langs[4].langName, name);
        QCOMPARE(got.langs[4].fontSize, fontSize);
        QCOMPARE(got.langs[4].fontColor, QColor(Qt::white));
        QVERIFY(!got.langs[4].isBoldFont);
        // Id 99 has no entry in g_langList, so its name stays empty.
        QVERIFY(got.langs[5].langName.isEmpty()); // not in the service's list
        page->hideLangChoise();
        QTRY_VERIFY(picker->isHidden());
        g_languageType = LanguageTypeZh;
    }

    // ---- Shown-language list ----

    void listLabelsAndSizes_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("shownSize");
        // The label is the row's position, the name and a colon: full-width in Chinese, "：", and
        // plain in English, ":". The position is 1 although the id is 2.
        QTest::newRow("Chinese") << int(LanguageTypeZh) << QString::fromUtf8("英语") << 24 << QString::fromUtf8("1 英语：") << 24;
        QTest::newRow("English") << int(LanguageTypeEn) << QString("English") << 96 << QString("1 English:") << 96;
        // The offered sizes run from 16 to 96 in steps of 4. Sizes 18 and 100 are not among them,
        // so the row shows and records 16.
        QTest::newRow("size not offered") << int(LanguageTypeZh) << QString("X") << 18 << QString::fromUtf8("1 X：") << 16;
        QTest::newRow("no name") << int(LanguageTypeZh) << QString() << 100 << QString::fromUtf8("1 ：") << 16;
    }
    void listLabelsAndSizes()
    {
        QFETCH(int, language);
        QFETCH(QString, name);
        QFETCH(int, fontSize);
        QFETCH(QString, label);
        QFETCH(int, shownSize);
        InterfaceLanguage lang(language);
        TransLangList list;
        // The leading :: is needed because the local InterfaceLanguage named lang hides the helper
        // of the same name.
        OneLangSettingInfo info = ::lang(2, fontSize);
        info.langName = name;
        TransLangItem *row = list.addNewItem(info);
        QCOMPARE(childOf<QLabel>(row, "labelLang")->text(), label);
        auto *sizes = childOf<QComboBox>(row, "comboBox_2");
        // 21 entries, because (96 − 16) / 4 + 1 = 21.
        QCOMPARE(sizes->count(), 21);
        QCOMPARE(sizes->itemText(0), QString("16"));
        QCOMPARE(sizes->itemText(20), QString("96"));
        QCOMPARE(sizes->currentText(), QString::number(shownSize));
        QCOMPARE(row->info().fontSize, shownSize);
        auto *font = childOf<QComboBox>(row, "comboBox");
        QCOMPARE(font->count(), 1);
        // The font box has a single entry, named by Common::getLangFontName for the id and the
        // interface language.
        QCOMPARE(font->currentText(), Common::getLangFontName(2, language));
        // The colour area's tooltip follows the interface language.
        QCOMPARE(childOf(row, "widget_4")->toolTip(), language == LanguageTypeEn ? QString("Text Color") : QString::fromUtf8("颜色"));
    }

    void listButtonStates()
    {
        TransLangList list;
        TransLangItem *rows[] = {list.addNewItem(lang(1)), list.addNewItem(lang(2)), list.addNewItem(lang(3))};
        auto enabled = [](TransLangItem *row, const char *name) { return buttonOf(row, name)->isEnabled(); };
        // The first row cannot move up and the last cannot move down; the middle row can do both.
        QVERIFY(!enabled(rows[0], "pushButtonMoveUp") && enabled(rows[0], "pushButtonMoveDown"));
        QVERIFY(enabled(rows[1], "pushButtonMoveUp") && enabled(rows[1], "pushButtonMoveDown"));
        QVERIFY(enabled(rows[2], "pushButtonMoveUp") && !enabled(rows[2], "pushButtonMoveDown"));
        for (TransLangItem *row : rows)
            QVERIFY(enabled(row, "pushButtonDelete"));
        // Disabled move buttons use the _dis images in their style sheets.
        QVERIFY(buttonOf(rows[0], "pushButtonMoveUp")->styleSheet().contains("t38moveuplang_dis.png"));
        QVERIFY(buttonOf(rows[1], "pushButtonMoveUp")->styleSheet().contains("t38moveuplang.png"));
        QVERIFY(buttonOf(rows[2], "pushButtonMoveDown")->styleSheet().contains("t38movedownlang_dis.png"));
    }

    // Moves swap the rows' records, never the rows: numbers stay, names, sizes and colours move.
    void listMoves_data()
    {
        QTest::addColumn<int>("pressRow");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QVector<int>>("ids");
        // For example, "row 2 up" swaps the first two records and gives ids 2, 1, 3.
        QTest::newRow("row 2 up") << 1 << "pushButtonMoveUp" << QVector<int>{2, 1, 3};
        QTest::newRow("row 2 down") << 1 << "pushButtonMoveDown" << QVector<int>{1, 3, 2};
        QTest::newRow("row 1 up: nothing") << 0 << "pushButtonMoveUp" << QVector<int>{1, 2, 3};
        QTest::newRow("row 3 down: nothing") << 2 << "pushButtonMoveDown" << QVector<int>{1, 2, 3};
    }
    void listMoves()
    {
        QFETCH(int, pressRow);
        QFETCH(QString, button);
        QFETCH(QVector<int>, ids);
        TransLangList list;
        list.resize(600, 200);
        list.show();
        // Size and colour are tied to the id (size 20 × id, colour index id − 1), so after each
        // move the record each row holds can be checked from the id alone.
        TransLangItem *rows[] = {list.addNewItem(lang(1, 20, Qt::red)), list.addNewItem(lang(2, 40, Qt::green)),
                                 list.addNewItem(lang(3, 60, Qt::blue))};
        // The pressed button goes through the row's own slot, as a click would (disabled buttons take none).
        QMetaObject::invokeMethod(rows[pressRow], button == "pushButtonMoveUp" ? "on_pushButtonMoveUp_clicked"
                                                                                : "on_pushButtonMoveDown_clicked");
        QCOMPARE(list.getLangIds(), ids);
        for (int r = 0; r < 3; ++r) {
            // The row widgets stay in place; only their records move, so the label still starts
            // with the row's position, as in "1 L2" after row 2 moves up.
            QCOMPARE(list.rowWidget(r), rows[r]);
            const OneLangSettingInfo info = rows[r]->info();
            QCOMPARE(info.fontSize, 20 * ids[r]);
            QCOMPARE(info.fontColor, (QVector<QColor>{Qt::red, Qt::green, Qt::blue}).at(ids[r] - 1));
            QVERIFY(childOf<QLabel>(rows[r], "labelLang")->text().startsWith(QString("%1 L%2").arg(r + 1).arg(ids[r])));
        }
        if (ids != QVector<int>{1, 2, 3})
            QCOMPARE(list.currentRow(), pressRow);
    }

    // A row's own delete click: its entry leaves the list at once and the rest renumber; the row itself goes
    // once the click is handled.
    void listDeletes()
    {
        TransLangList list;
        list.resize(600, 200);
        list.show();
        // A QPointer shows when the pressed row is finally destroyed.
        QPointer<TransLangItem> second = list.addNewItem(lang(2));
        list.addNewItem(lang(3));
        list.addNewItem(lang(4));
        QCOMPARE(list.getLangIds(), (QVector<int>{2, 3, 4}));

        QTest::mouseClick(buttonOf(second, "pushButtonDelete"), Qt::LeftButton);
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.getLangIds(), (QVector<int>{3, 4}));
        // The remaining rows are renumbered from 1 at once.
        QCOMPARE(labelsOf(&list), (QStringList{QString::fromUtf8("1 L3："), QString::fromUtf8("2 L4：")}));
        QVERIFY(second); // destroyed later, not inside its own click
        QTRY_VERIFY(second.isNull());
        // The new first and last rows update their move buttons.
        QVERIFY(!buttonOf(list.rowWidget(0), "pushButtonMoveUp")->isEnabled());
        QVERIFY(!buttonOf(list.rowWidget(1), "pushButtonMoveDown")->isEnabled());

        QTest::mouseClick(buttonOf(list.rowWidget(0), "pushButtonDelete"), Qt::LeftButton);
        QCOMPARE(list.getLangIds(), QVector<int>{4});
        TransLangItem *last = list.rowWidget(0);
        QCOMPARE(labelsOf(&list), QStringList{QString::fromUtf8("1 L4：")});
        // A lone row has all three buttons disabled, delete included, so the last language cannot
        // be removed from its row.
        for (const char *name : {"pushButtonMoveUp", "pushButtonMoveDown", "pushButtonDelete"})
            QVERIFY2(!buttonOf(last, name)->isEnabled(), name);
        QVERIFY(buttonOf(last, "pushButtonDelete")->styleSheet().contains("t38dellang_dis.png"));

        list.clearAll();
        // clearAll leaves no rows.
        QCOMPARE(list.count(), 0);
    }

    // The wheel over a row's boxes changes neither the size nor the list's place.
    void listWheel()
    {
        TransLangList list;
        // Six rows in a 90 px tall list force the list to scroll.
        list.resize(600, 90);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        for (int id = 1; id <= 6; ++id)
            list.addNewItem(lang(id, 40));
        // Scrolling to the top first makes both scroll values start at 0.
        list.scrollToTop();
        QVERIFY(list.overlayScrollBar()->maximum() > 0);
        QVERIFY(list.overlayScrollBar()->isVisible());
        auto *sizes = childOf<QComboBox>(list.rowWidget(0), "comboBox_2");
        for (QWidget *target : {static_cast<QWidget *>(sizes), static_cast<QWidget *>(childOf<QComboBox>(list.rowWidget(0), "comboBox"))}) {
            const QPoint at = target->rect().center();
            // A delta of −120 is one wheel notch downward, sent straight to each box.
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        }
        // The size stays at 40 and neither scroll bar moves, so the wheel neither changes the box
        // nor scrolls the list.
        QCOMPARE(sizes->currentText(), QString("40"));
        QCOMPARE(list.verticalScrollBar()->value(), 0);
        QCOMPARE(list.overlayScrollBar()->value(), 0);
        // The overlay bar and the list move together.
        list.overlayScrollBar()->setValue(list.overlayScrollBar()->maximum());
        QCOMPARE(list.verticalScrollBar()->value(), list.overlayScrollBar()->maximum());
        // The overlay bar is 4 px wide and sits 4 px inside the viewport's right edge.
        QCOMPARE(list.overlayScrollBar()->width(), 4);
        QCOMPARE(list.overlayScrollBar()->x(), list.viewport()->geometry().right() - 4);
    }

    // ---- Background page ----

    void bgSliderAndField_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("slide");   // -1: none
        QTest::addColumn<QString>("type"); // typed after clearing the field; "-": none
        QTest::addColumn<int>("slider");
        QTest::addColumn<QString>("field");
        QTest::newRow("slider to 35") << 100 << 35 << "-" << 35 << "35";
        QTest::newRow("typed 80") << 100 << -1 << "80" << 80 << "80";
        // After "10" the slider follows to 10. The third keystroke would make 101, past the 0 to
        // 100 range, and it is not kept.
        QTest::newRow("typed 101 reverts") << 50 << -1 << "101" << 10 << "10";
        // An emptied field leaves the slider at the value given, 60, and the record takes the
        // slider's value.
        QTest::newRow("emptied keeps the slider") << 60 << -1 << "" << 60 << "";
        // Given values are clamped into 0 to 100 for both the slider and the field.
        QTest::newRow("given 150 clamps") << 150 << -1 << "-" << 100 << "100";
        QTest::newRow("given -5 clamps") << -5 << -1 << "-" << 0 << "0";
    }
    void bgSliderAndField()
    {
        QFETCH(int, given);
        QFETCH(int, slide);
        QFETCH(QString, type);
        QFETCH(int, slider);
        QFETCH(QString, field);
        DeskShow2BgSetting *page = m_dialog->bgPage();
        page->setSetting({QColor(9, 8, 7), given});
        auto *s = childOf<QSlider>(page, "horizontalSlider");
        auto *edit = childOf<QLineEdit>(page, "lineEdit");
        // A value of −1 means no slide.
        if (slide >= 0)
            s->setValue(slide);
        if (type != "-") {
            edit->clear();
            QTest::keyClicks(edit, type);
        }
        QCOMPARE(s->value(), slider);
        QCOMPARE(edit->text(), field);
        const BgSettingInfo got = page->getSetting();
        QCOMPARE(got.transparency, slider);
        QCOMPARE(got.bgColor, QColor(9, 8, 7));
        // The colour is written into the swatch style sheet as #rrggbb, so (9, 8, 7) becomes
        // #090807.
        QCOMPARE(childOf<QPushButton>(page, "pushButtonColorPicker")->styleSheet(),
                 QString("background-color: #090807;border-radius: 4px;border: 1px solid #EEEEEE;"));
    }

    // ---- Size and position page ----

    void otherRoundTrip_data()
    {
        QTest::addColumn<OtherSettingInfo>("given");
        QTest::addColumn<QStringList>("typed"); // width, height, x, y typed over the fields; empty: none
        QTest::addColumn<OtherSettingInfo>("result");
        // The bounds are width at most 7680, height at most 4320, x at least −7680 and y at most
        // 4320.
        QTest::newRow("clamped") << OtherSettingInfo{9999, 5000, -9000, 4400} << QStringList{}
                                 << OtherSettingInfo{7680, 4320, -7680, 4320};
        QTest::newRow("inside the bounds") << OtherSettingInfo{1920, 253, -100, 827} << QStringList{}
                                           << OtherSettingInfo{1920, 253, -100, 827};
        // An empty width and a lone "-" in x both read as 0.
        QTest::newRow("empty and a lone minus") << OtherSettingInfo{1, 1, 1, 1} << QStringList{"", "300", "-", "-40"}
                                                << OtherSettingInfo{0, 300, 0, -40};
    }
    void otherRoundTrip()
    {
        QFETCH(OtherSettingInfo, given);
        QFETCH(QStringList, typed);
        QFETCH(OtherSettingInfo, result);
        DeskShow2OtherSetting *page = m_dialog->otherPage();
        page->setSetting(given);
        const char *fields[] = {"lineEditWidth", "lineEditHeight", "lineEditX", "lineEditY"};
        for (int i = 0; i < typed.size(); ++i) {
            auto *edit = childOf<QLineEdit>(page, fields[i]);
            edit->clear();
            QTest::keyClicks(edit, typed[i]);
        }
        QCOMPARE(page->getSetting(), result);
        if (typed.isEmpty())
            QCOMPARE(childOf<QLineEdit>(page, "lineEditWidth")->text(), QString::number(given.width)); // as typed
    }

    void otherFold()
    {
        DeskShow2OtherSetting page;
        // A new page starts with widget_4 hidden.
        QVERIFY(childOf(&page, "widget_4")->isHidden());
        const QSize screen = QGuiApplication::primaryScreen()->size();
        // The label shows the primary screen's size, for example "1920px*1080px".
        QCOMPARE(childOf<QLabel>(&page, "label_10")->text(), QString("%1px*%2px").arg(screen.width()).arg(screen.height()));
        QList<QSize> sizesAtSignal;
        // Records the page size at the moment of the signal. The page has already resized itself
        // by then, so whoever receives the signal can size itself from the page.
        connect(&page, &DeskShow2OtherSetting::s_showOtherConfig, this, [&] { sizesAtSignal << page.size(); });
        QSignalSpy fold(&page, &DeskShow2OtherSetting::s_showOtherConfig);
        QPushButton *toggle = buttonOf(&page, "pushButton_DisplayMode");
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(fold.last().first().toBool(), false);
        QCOMPARE(toggle->text(), QString::fromUtf8("展开更多设置"));
        QVERIFY(childOf(&page, "widget")->isHidden());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(fold.last().first().toBool(), true);
        QCOMPARE(toggle->text(), QString::fromUtf8("收起更多设置"));
        QVERIFY(!childOf(&page, "widget")->isHidden());
        // Folded, the page is 32 px high; unfolded, it is 164 px high, always 611 px wide.
        QCOMPARE(sizesAtSignal, (QList<QSize>{QSize(611, 32), QSize(611, 164)}));

        // In the dialog, the fold resizes the dialog.
        m_dialog->setSetting(record(false, false));
        QTest::mouseClick(buttonOf(m_dialog->otherPage(), "pushButton_DisplayMode"), Qt::LeftButton);
        QVERIFY(!m_dialog->isOtherConfigShown());
        // In the dialog, folding the compact size page gives the folded height of 676 px.
        QCOMPARE(m_dialog->height(), 676);
    }

    // ---- Logo page ----

    void logoSliderAndField_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("slider");
        QTest::addColumn<QString>("field");
        // The field keeps a typed 15, but the slider stops at its minimum of 50, and the record
        // takes the slider's 50. "1" behaves the same way.
        QTest::newRow("15: slider to 50, field untouched") << "15" << 50 << "15";
        QTest::newRow("1") << "1" << 50 << "1";
        QTest::newRow("150") << "150" << 150 << "150";
        // 300 lies past the slider's maximum of 200, so the field falls back to the slider's 50.
        QTest::newRow("300 reverts") << "300" << 50 << "50";
        // An emptied field leaves the slider at the given 120.
        QTest::newRow("empty") << "" << 120 << "";
    }
    void logoSliderAndField()
    {
        QFETCH(QString, type);
        QFETCH(int, slider);
        QFETCH(QString, field);
        DeskShow2LogoSetting *page = m_dialog->logoPage();
        LogoSettingInfo logo = Common::getDefaultSettingInfo(false).logoSetting;
        logo.logoRatio = 120;
        page->setSetting(logo);
        auto *s = childOf<QSlider>(page, "horizontalSliderLogoRatio");
        auto *edit = childOf<QLineEdit>(page, "lineEditLogoRatio");
        QCOMPARE(s->minimum(), 50);
        QCOMPARE(s->maximum(), 200);
        edit->clear();
        QTest::keyClicks(edit, type);
        QCOMPARE(s->value(), slider);
        QCOMPARE(edit->text(), field);
        // The recorded ratio always comes from the slider, not from the field's text.
        QCOMPARE(page->getSetting().logoRatio, slider);
        // The slider rewrites the field without the field coming back to it.
        s->setValue(77);
        QCOMPARE(edit->text(), QString("77"));
        QCOMPARE(page->getSetting().logoRatio, 77);
    }

    void logoSwitchAndPreview()
    {
        DeskShow2LogoSetting *page = m_dialog->logoPage();
        LogoSettingInfo logo = Common::getDefaultSettingInfo(true).logoSetting;
        // The path points at a file that does not exist in the temporary folder.
        logo.logoPath = m_tmp.filePath("missing.png");
        page->setSetting(logo);
        // A missing logo previews the built-in default of the kind.
        QCOMPARE(page->previewPath(), Common::getDefaultLogoPath(true));
        // The hint text is fixed and does not depend on the record.
        QCOMPARE(childOf<QLabel>(page, "label_5")->text(), QString::fromUtf8("文件不超过10M，图片建议尺寸：140px*48px"));
        QPushButton *sw = buttonOf(page, "pushButtonEnableLogo");
        LogCatcher log;
        QTest::mouseClick(sw, Qt::LeftButton);
        QVERIFY(!page->getSetting().enable);
        QCOMPARE(childOf<QLabel>(page, "labelShow")->text(), QString::fromUtf8("不显示"));
        // Switching off also swaps the switch image to the off picture.
        QVERIFY(sw->styleSheet().contains("t36setting_off.png"));
        QCOMPARE(log.matching("on_pushButtonEnableLogo_clicked, m_bEnableLogo = false").size(), 1);
        QCOMPARE(page->previewPath(), Common::getDefaultLogoPath(true)); // the preview stays

        // An existing logo, unless the record asks for the default.
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString path = m_tmp.filePath("shown.png");
        QVERIFY(image.save(path));
        logo.logoPath = path;
        page->setSetting(logo);
        QCOMPARE(page->previewPath(), path);
        QVERIFY(page->getSetting().enable);
        // isRestoreDefault makes the preview show the built-in logo even though the file exists.
        logo.isRestoreDefault = true;
        page->setSetting(logo);
        QCOMPARE(page->previewPath(), Common::getDefaultLogoPath(true));
    }

    // ---- Relabelled choosers ----

    void colorDialog_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("background"); // the background page's swatch, else a language row's
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("texts");
        // Each row lists only texts that must appear, not every text of the chooser.
        QTest::newRow("row, Chinese") << int(LanguageTypeZh) << false << QString::fromUtf8("选择字体颜色")
                                      << QStringList{QString::fromUtf8("确定"), QString::fromUtf8("取消"),
                                                     QString::fromUtf8("基本颜色(B)"), QString::fromUtf8("自定义颜色(C)"),
                                                     QString::fromUtf8("色调"), QString::fromUtf8("红色"),
                                                     QString::fromUtf8("添加到自定义颜色(A)")};
        QTest::newRow("background, Chinese") << int(LanguageTypeZh) << true << QString::fromUtf8("选择背景颜色")
                                             << QStringList{QString::fromUtf8("确定"), QString::fromUtf8("基本颜色(B)")};
        // In English, the toolkit's own texts are left as they are, such as "&Basic colors".
        QTest::newRow("background, English") << int(LanguageTypeEn) << true << QString("Select Background Color")
                                             << QStringList{"OK", "&Basic colors"};
    }
    // The toolkit's own chooser, window-modal, relabelled in Chinese; a chosen colour reaches the swatch;
    // Escape closes it without a colour, and it deletes itself.
    void colorDialog()
    {
        QFETCH(int, language);
        QFETCH(bool, background);
        QFETCH(QString, title);
        QFETCH(QStringList, texts);
        InterfaceLanguage lang(language);
        m_dialog->setSetting(record(false, false));
        m_dialog->show();
        // Either the background page or the second language row, which record() guarantees to
        // exist.
        QWidget *owner = background ? static_cast<QWidget *>(m_dialog->bgPage())
                                    : static_cast<QWidget *>(m_dialog->langPage()->list()->rowWidget(1));
        QPushButton *swatch = buttonOf(owner, "pushButtonColorPicker");
        // Round 0 closes with Escape and round 1 accepts a colour. The swatch is checked only at
        // the end, after both rounds.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(swatch, Qt::LeftButton);
            QPointer<QColorDialog> chooser = colorDialogOf(owner);
            QVERIFY(chooser);
            QVERIFY(chooser->isVisible());
            QCOMPARE(chooser->windowModality(), Qt::WindowModal);
            QVERIFY(chooser->testOption(QColorDialog::DontUseNativeDialog));
            QCOMPARE(chooser->windowTitle(), title);
            const QStringList shown = textsOf(chooser);
            for (const QString &t : texts)
                QVERIFY2(shown.contains(t), qPrintable(t + " in " + shown.join("|")));
            if (round == 0) {
                QTest::keyClick(chooser, Qt::Key_Escape);
                // Waited for, because the chooser deletes itself later, not inside the key press.
                QTRY_VERIFY(chooser.isNull());
            } else {
                LogCatcher log;
                chooser->setCurrentColor(QColor(0x12, 0x34, 0x56));
                chooser->accept();
                QTRY_VERIFY(chooser.isNull());
                // The log line carries the accepted colour as #123456.
                QCOMPARE(log.matching(", on_pushButtonColorPicker_clicked, color:#123456").size(), 1);
            }
        }
        QCOMPARE(swatch->styleSheet(), QString("background-color: #123456;border-radius: 4px;border: 1px solid #EEEEEE;"));
        const DeskShow2SettingInfo got = m_dialog->getSetting();
        // The colour reaches the record of whichever page owns the swatch.
        QCOMPARE(background ? got.bgSetting.bgColor : got.langSetting.langs[1].fontColor, QColor(0x12, 0x34, 0x56));
    }

    // The file chooser: the toolkit's own, its English texts replaced 10 ms after it shows; the accept button
    // keeps its Chinese text when a file is picked; Escape closes it and it goes.
    void logoFileDialog()
    {
        DeskShow2LogoSetting *page = m_dialog->logoPage();
        m_dialog->setSetting(record(false, false));
        m_dialog->show();
        QTest::mouseClick(buttonOf(page, "pushButtonUploadLogo"), Qt::LeftButton);
        QPointer<QFileDialog> chooser = page->fileDialog();
        QVERIFY(chooser);
        QVERIFY(chooser->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(chooser->windowTitle(), QString::fromUtf8("选择Logo图片"));
        QCOMPARE(chooser->nameFilters(), QStringList{QString::fromUtf8("图片文件 (*.png *.jpg *.jpeg)")});
        // The chooser opens in the home folder.
        QCOMPARE(chooser->directory().absolutePath(), QDir::home().absolutePath());
        // The toolkit's own texts first: what the relabelling looks for.
        QAbstractButton *accept = chooser->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open);
        QVERIFY(accept);
        // Straight after showing, the toolkit's own "&Open" is still there, because the
        // relabelling runs later.
        QCOMPARE(accept->text(), QString("&Open"));
        QVERIFY(textsOf(chooser).contains("File &name:"));
        // Waited for, since the Chinese text only arrives after the delay.
        QTRY_COMPARE(accept->text(), QString::fromUtf8("打开"));
        const QStringList shown = textsOf(chooser);
        for (const char *t : {"取消", "文件名(&N):", "文件类型(&T):", "查找范围:"})
            QVERIFY2(shown.contains(QString::fromUtf8(t)), t);
        // Picking a file renames the accept button in the toolkit; the Chinese text stays.
        for (const QString &pick : {QFileInfo(Common::getDefaultLogoPath(false)).absolutePath(), Common::getDefaultLogoPath(false)}) {
            // A folder and then a file are picked. After each pick, with events run, the accept
            // button still shows the Chinese text.
            chooser->selectFile(pick);
            QCoreApplication::processEvents();
            QCOMPARE(accept->text(), QString::fromUtf8("打开"));
        }
        QTest::keyClick(chooser, Qt::Key_Escape);
        QTRY_VERIFY(chooser.isNull());
        // Escape closes the chooser without setting an upload.
        QVERIFY(page->getSetting().uploadedLogoPath.isEmpty());
    }

    void logoFileDialogEnglish()
    {
        InterfaceLanguage lang(LanguageTypeEn);
        DeskShow2LogoSetting page;
        QTest::mouseClick(buttonOf(&page, "pushButtonUploadLogo"), Qt::LeftButton);
        QFileDialog *chooser = page.fileDialog();
        QCOMPARE(chooser->windowTitle(), QString("Select Logo Image"));
        QCOMPARE(chooser->nameFilters(), QStringList{"Image files (*.png *.jpg *.jpeg)"});
        // The test waits three times the relabel delay. The texts are still the toolkit's English
        // ones, so no Chinese relabelling takes place for the English interface.
        QTest::qWait(3 * DeskShow2LogoSetting::kRelabelDelayMs);
        QVERIFY(textsOf(chooser).contains("File &name:"));
    }
};

// QTEST_MAIN creates the application object and runs each private slot in turn, with init and
// cleanup around each test and each data row run as its own case.
QTEST_MAIN(TstOverlaySettings)
#include "tst_overlaysettings.moc"
