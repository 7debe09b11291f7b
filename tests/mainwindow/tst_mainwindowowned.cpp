// The windows the main window builds once (subtitle windows and their companions, the dimming layer), the
// hiding of its pop-ups, and the subtitle windows' language defaults at class start.
#include "config.h"
#include "deskshow2full.h"
#include "deskshow2settinginfo.h"
#include "deskshow2.h"
#include "initresources.h"
#include "mainwindow.h"
#include "subtitlefeed.h"
#include "mainwindowtestaccess.h"
#include "meetingsetting_dialog.h"
#include "meetingsettingitemchoise.h"
#include "mylangcode.h"
#include "quitgroupchoise.h"
#include "toastinfodialog.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using A = MainWindowTestAccess;

namespace {
int topLevelCount(const char *className)
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits(className))
            ++n;
    return n;
}
} // namespace

class TstMainWindowOwned : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    std::unique_ptr<MainWindow> m_w;

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        QVERIFY(m_tmp.isValid());
        qputenv("XDG_DATA_HOME", m_tmp.filePath("data").toLocal8Bit());
        // No page is fetched here: the preload is off.
        QFile ini(m_tmp.filePath("config.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[app]\ndefaultLanguage=1\n[debug]\nweburlpreload=false\nlog=false\n");
        ini.close();
        Config::setPathOverride(m_tmp.filePath("config.ini"));
    }
    void init() { m_w = std::make_unique<MainWindow>(); }
    void cleanup() { m_w.reset(); }

    // A second active-class reply changes nothing: same windows, no second set.
    void createNonModelDialogBuildsOnce()
    {
        const int compactBefore = topLevelCount("DeskShow2");
        const int fullBefore = topLevelCount("DeskShow2Full");
        m_w->createNonModelDialog();
        DeskShow2 *compact = A::deskShow2(*m_w);
        DeskShow2Full *full = A::deskShow2Full(*m_w);
        QWidget *toast = A::toastInfoDialog(*m_w);
        QWidget *chooser = A::quitGroupChoise(*m_w);
        DetectLangsDialog *detect = A::detectLangsDialog(*m_w);
        QVERIFY(compact && full && toast && chooser && detect);
        // Parentless windows over the desktop; the companions are the main window's children.
        QVERIFY(compact->parent() == nullptr && full->parent() == nullptr);
        QCOMPARE(toast->parent(), m_w.get());
        QCOMPARE(chooser->parent(), m_w.get());
        QCOMPARE(detect->parent(), m_w.get());
        for (QWidget *w : {static_cast<QWidget *>(compact), static_cast<QWidget *>(full), toast, chooser,
                           static_cast<QWidget *>(detect)})
            QVERIFY(!w->isVisible());
        QCOMPARE(compact->windowTitle(), QString("Quessant会议同传 - 桌面字幕"));
        QCOMPARE(compact->mainWindow(), m_w.get());
        QCOMPARE(full->mainWindow(), m_w.get());

        m_w->createNonModelDialog();
        QCOMPARE(A::deskShow2(*m_w), compact);
        QCOMPARE(A::deskShow2Full(*m_w), full);
        QCOMPARE(A::toastInfoDialog(*m_w), toast);
        QCOMPARE(A::quitGroupChoise(*m_w), chooser);
        QCOMPARE(A::detectLangsDialog(*m_w), detect);
        QCOMPARE(topLevelCount("DeskShow2"), compactBefore + 1);
        QCOMPARE(topLevelCount("DeskShow2Full"), fullBefore + 1);
        QCOMPARE(m_w->findChildren<ToastInfoDialog *>().size(), 1);
        QCOMPARE(m_w->findChildren<QuitGroupChoise *>().size(), 1);
    }

    // The subtitle feed and the main window feed each subtitle window through their own signals: one
    // receiver per window.
    void subtitleWindowsAreFed()
    {
        m_w->createNonModelDialog();
        // Each window takes its own signal of the feed (a disconnect says whether the connection was there;
        // it is made again at once).
        SubtitleFeed *feed = &m_w->subtitleFeed();
        SubtitleWindow *compact = A::deskShow2(*m_w);
        SubtitleWindow *full = A::deskShow2Full(*m_w);
        QVERIFY(!QObject::disconnect(feed, &SubtitleFeed::s_setDeskMultiTarText, full, &SubtitleWindow::slot_multiTarText));
        QVERIFY(!QObject::disconnect(feed, &SubtitleFeed::s_setDeskMultiTarTextFull, compact,
                                     &SubtitleWindow::slot_multiTarText));
        QVERIFY(QObject::disconnect(feed, &SubtitleFeed::s_setDeskMultiTarText, compact, &SubtitleWindow::slot_multiTarText));
        QVERIFY(QObject::disconnect(feed, &SubtitleFeed::s_setDeskMultiTarTextFull, full,
                                    &SubtitleWindow::slot_multiTarText));
        QObject::connect(feed, &SubtitleFeed::s_setDeskMultiTarText, compact, &SubtitleWindow::slot_multiTarText,
                         Qt::QueuedConnection);
        QObject::connect(feed, &SubtitleFeed::s_setDeskMultiTarTextFull, full, &SubtitleWindow::slot_multiTarText,
                         Qt::QueuedConnection);
        QCOMPARE(A::receivers(*m_w, "s_setDeskCleanContent(int)"), 1);
        QCOMPARE(A::receivers(*m_w, "s_setDeskCleanContentFull(int)"), 1);
        QCOMPARE(A::receivers(*m_w, "s_setDeskPauseInput(int)"), 1);
        QCOMPARE(A::receivers(*m_w, "s_setDeskPauseInputFull(int)"), 1);
        QCOMPARE(A::receivers(*m_w, "s_setDeskShowAudioInputSelectChanged(QString,bool)"), 2);
        m_w->createNonModelDialog();
        QCOMPARE(A::receivers(*m_w, "s_setDeskShowAudioInputSelectChanged(QString,bool)"), 2);
    }

    void hideNonModelDialogsLeavesTheOverlays()
    {
        m_w->createNonModelDialog();
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        // Stand-ins for the pop-ups not built yet; the detect-language dialog (ninth) and the library settings
        // (eleventh) are the real ones.
        auto *librarySettings = new MeetingSettingDialog(m_w.get());
        QList<QWidget *> standIns;
        for (int i = 0; i < 12; ++i)
            standIns << (i == 8    ? A::detectLangsDialog(*m_w)
                         : i == 10 ? librarySettings
                                   : new QWidget(m_w.get(), Qt::Tool | Qt::FramelessWindowHint));
        A::setOwnedStandIns(*m_w, standIns);
        for (QWidget *p : standIns)
            p->show();
        // A picker of the library settings is up too: a window of its own, it goes with the dialog.
        librarySettings->widgetItem6Clicked();
        MeetingSettingItemChoise *picker = librarySettings->picker(MeetingSettingDialog::HotWords);
        QVERIFY(picker && picker->isVisible());
        A::toastInfoDialog(*m_w)->show();
        A::deskShow2(*m_w)->show();
        A::deskShow2Full(*m_w)->show();

        m_w->hideNonModelDialogs();
        QVERIFY(A::deskShow2(*m_w)->isVisible());
        QVERIFY(A::deskShow2Full(*m_w)->isVisible());
        QVERIFY(!A::toastInfoDialog(*m_w)->isVisible());
        QVERIFY(!A::detectLangsDialog(*m_w)->isVisible());
        // Every pop-up slot but the app dialogs (upgrade, notice, download), which have their own rules.
        const QList<int> hidden{0, 1, 2, 3, 4, 9, 10, 11};
        for (int i : hidden)
            QVERIFY2(!standIns.at(i)->isVisible(), qPrintable(QString::number(i)));
        for (int i : {5, 6, 7})
            QVERIFY2(standIns.at(i)->isVisible(), qPrintable(QString::number(i)));
        QTRY_VERIFY(!picker->isVisible());
        A::deskShow2(*m_w)->hide();
        A::deskShow2Full(*m_w)->hide();
    }

    void createTransparentOverlayOnce()
    {
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        m_w->createTransparentOverlay();
        QWidget *layer = A::transparentOverlay(*m_w);
        QVERIFY(layer);
        QCOMPARE(layer->objectName(), QString("transparentOverlay"));
        QCOMPARE(layer->parent(), m_w.get());
        QVERIFY(!layer->isVisible());
        QVERIFY(layer->testAttribute(Qt::WA_NoMousePropagation));
        QCOMPARE(layer->geometry(), control<QWidget>(*m_w, "tabWidget")->geometry());
        QCOMPARE(layer->styleSheet(), QString("#transparentOverlay { background-color: rgba(0, 0, 0, 128); }"));
        m_w->createTransparentOverlay();
        QCOMPARE(A::transparentOverlay(*m_w), layer);
        QCOMPARE(m_w->findChildren<QWidget *>("transparentOverlay").size(), 1);
    }

    // An empty subtitle window gets one entry per class language; one the user already arranged keeps its
    // languages, and only the full-screen flags change.
    void initDeskShowLangSettings_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("arranged");
        QTest::newRow("compact, empty") << false << false;
        QTest::newRow("full screen, empty") << true << false;
        QTest::newRow("compact, arranged") << false << true;
        QTest::newRow("full screen, arranged") << true << true;
    }
    void initDeskShowLangSettings()
    {
        QFETCH(bool, full);
        QFETCH(bool, arranged);
        // Nothing happens while the windows are missing.
        m_w->initDeskShowLangSettings(full);
        QVERIFY(!A::deskShow2(*m_w));
        m_w->createNonModelDialog();
        // The service's list knows both class languages.
        QVector<LanguageItemData> list;
        for (const auto &l : {std::make_tuple(3, "Japanese", "日语"), std::make_tuple(5, "German", "德语")}) {
            LanguageItemData item;
            item.languageId = std::get<0>(l);
            item.langNameEn = std::get<1>(l);
            item.langNameZh = QString::fromUtf8(std::get<2>(l));
            list << item;
        }
        A::langCode(*m_w)->loadLangOnline(list);
        m_w->classState().srcLangId = 3;
        m_w->classState().tarLangId = 5;
        m_w->classState().secondTarLangId = 0;
        A::syncPauseInput(*m_w) = false;

        // The two windows are different classes: the test reaches either through the same three calls.
        struct Settings
        {
            std::function<DeskShow2SettingInfo()> get;
            std::function<void(const DeskShow2SettingInfo &)> set;
            std::function<DeskShow2SettingInfo()> defaults;
        };
        auto settingsOf = [&](bool ofFull) -> Settings {
            if (ofFull) {
                DeskShow2Full *w = A::deskShow2Full(*m_w);
                return {[w] { return w->getSetting(); }, [w](const DeskShow2SettingInfo &s) { w->setSetting(s); },
                        [w] { return w->defaultSetting(); }};
            }
            DeskShow2 *w = A::deskShow2(*m_w);
            return {[w] { return w->getSetting(); }, [w](const DeskShow2SettingInfo &s) { w->setSetting(s); },
                    [w] { return w->defaultSetting(); }};
        };
        const Settings window = settingsOf(full);
        const Settings other = settingsOf(!full);
        const DeskShow2SettingInfo otherBefore = other.get();
        DeskShow2SettingInfo start = window.get();
        start.isFullDeskshow = !full;
        start.logoSetting.isFull = !full;
        start.bgSetting.transparency = 40; // a user's choice that the class start must not undo
        if (arranged) {
            OneLangSettingInfo mine;
            mine.langId = 7;
            mine.langName = "mine";
            mine.fontSize = 40;
            start.langSetting.langs = {mine};
            start.langSetting.isFull = !full;
        }
        window.set(start);

        m_w->initDeskShowLangSettings(full);
        const DeskShow2SettingInfo s = window.get();
        QCOMPARE(s.isFullDeskshow, full);
        QCOMPARE(s.logoSetting.isFull, full);
        QCOMPARE(s.bgSetting.transparency, 40);
        if (arranged) {
            QCOMPARE(s.langSetting.langs.size(), 1);
            QCOMPARE(s.langSetting.langs.first().langId, 7);
            QCOMPARE(s.langSetting.langs.first().fontSize, 40);
            QCOMPARE(s.langSetting.isFull, !full);
        } else {
            QCOMPARE(s.langSetting.langs.size(), 2);
            QCOMPARE(s.langSetting.isFull, full);
            const int ids[] = {3, 5};
            for (int i = 0; i < 2; ++i) {
                const OneLangSettingInfo &one = s.langSetting.langs.at(i);
                QCOMPARE(one.langId, ids[i]);
                QCOMPARE(one.langName, QString::fromUtf8(i == 0 ? "日语" : "德语"));
                QCOMPARE(one.fontSize, full ? 24 : 20);
                QCOMPARE(one.isBoldFont, false);
                QCOMPARE(one.fontColor, QColor(Qt::white));
                QCOMPARE(one.isShowLangName, start.langSetting.isShowLangName);
                QCOMPARE(one.isEnableHighLightFont, start.langSetting.isEnableHighLightFont);
            }
        }
        // The compact window's restore values keep its default strip along the screen's bottom; the
        // full-screen window takes the record whole.
        DeskShow2SettingInfo expectedDefault = s;
        if (!full) {
            const QRect screen = m_w->screen()->geometry();
            expectedDefault.otherSetting = {screen.width(), 253, screen.x(), screen.y() + screen.height() - 253};
        }
        QCOMPARE(window.defaults(), expectedDefault);
        QVERIFY(A::syncPauseInput(*m_w));
        // The other window keeps its own record; only the sync-pause switch reaches both windows (and the
        // compact window, applying a record, stores where it stands).
        DeskShow2SettingInfo otherAfter = other.get();
        QVERIFY(otherAfter.subtitleToggleSetting.bSyncPauseInput);
        otherAfter.subtitleToggleSetting = otherBefore.subtitleToggleSetting;
        otherAfter.otherSetting = otherBefore.otherSetting;
        QCOMPARE(otherAfter, otherBefore);
    }
};

QTEST_MAIN(TstMainWindowOwned)
#include "tst_mainwindowowned.moc"
