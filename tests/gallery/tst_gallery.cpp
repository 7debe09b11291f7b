// The gallery: every window built so far, with sample data, in Chinese and in English, saved as PNG files
// under build/screenshots/ for a look: <window>_<zh|en>.png as the window paints itself, and as the X
// server shows it over a grey stand-in main window, without a compositing manager (..._screen.png: the
// pop-ups, dialogs and toasts opaque) and with one (..._composited.png: translucent, with their shadows).
// Runs on an X server of its own, where it starts xcompmgr for the second pass. Add a row to `entries`
// for each new window.

#include "../common/audiodevice.h"
#include "../common/environmentskip.h"
#include "../common/xcompositor.h"
#include "../mainwindow/mainwindowtestaccess.h"
#include "accuratetransinfodialog.h"
#include "appdownloaddialog.h"
#include "appupgradedialog.h"
#include "audioinputchoise.h"
#include "classfinishdialog.h"
#include "clouddouble.h"
#include "classfinishsavedialog.h"
#include "common.h"
#include "config.h"
#include "confirmdialog.h"
#include "deskshow2.h"
#include "deskshow2full.h"
#include "deskshow2bgsetting.h"
#include "deskshow2langsetting.h"
#include "deskshow2logosetting.h"
#include "deskshow2settingdialog.h"
#include "desksettingdialog.h"
#include "detectlangsdialog.h"
#include "dynamictextedit3.h"
#include "fontsizedialog.h"
#include "languagechoise.h"
#include "languagechoise2.h"
#include "languagechoise3.h"
#include "languageitemdata.h"
#include "meetingcodedialog.h"
#include "meetingcodeqrcodedialog.h"
#include "meetingsetting_dialog.h"
#include "meetingsettingitem.h"
#include "meetingsettingitemchoise.h"
#include "packageservice.h"
#include "sentenceinfo.h"
#include "fontsubstitution.h"
#include "frame.h"
#include "initresources.h"
#include "quitgroupchoise.h"
#include "quotapromptdialog.h"
#include "record_audio.h"
#include "record_audio_fake.h"
#include "toastinfodialog.h"
#include "toastinfodialog3.h"
#include "translation.h"
#include "transsentencelist.h"
#include "userinfodialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QtTest>

#include <functional>
#include <type_traits>

namespace {

struct Entry
{
    const char *name;
    // The class of the window the picture is about; it is on screen once `open` returns.
    const char *windowClass;
    // Builds and shows the window over the stand-in main window; returns it.
    std::function<QWidget *(QWidget *main, bool english)> open;
};

QString pick(bool english, const char *zh, const char *en)
{
    return english ? QString::fromUtf8(en) : QString::fromUtf8(zh);
}

// The save dialog as the main window fills it; with an address typed and, optionally, a check failed.
QWidget *saveDialog(QWidget *main, bool speakerSwitch, const char *email)
{
    auto *dialog = new ClassFinishSaveDialog(main, speakerSwitch, false);
    dialog->m_bShowSpeaker = true;
    dialog->setShowSpeakerBtnStyle(true);
    dialog->setRecordFilePath(QDir::homePath() + "/.local/share/Varnolt/mediarecorder/g1001.wav");
    dialog->show();
    if (email) {
        dialog->findChild<QLineEdit *>("lineEdit")->setText(QString::fromUtf8(email));
        dialog->findChild<QPushButton *>("pushButton1")->click(); // fails its check, stays open
    }
    return dialog;
}

// The transcript as a class shows it: a row in each status, speaker and third column on.
QWidget *transcript(QWidget *main)
{
    auto *list = new TransSentenceList(main);
    list->setWindowFlags(Qt::Window);
    list->resize(1280, 720);
    list->setStyleSheet("font: 57 16px;\nborder:none;");
    list->showSpeaker(true);
    list->showLangCh2(true);
    struct Row
    {
        int stat;
        const char *speaker;
        const char *zh;
        const char *en;
        const char *ja;
    };
    const Row rows[] = {
        {1, "说话人1", "大家好，欢迎参加今天的会议。", "Hello everyone, welcome to today's meeting.", "皆さん、こんにちは。"},
        {2, "说话人2", "我们先看一下上个季度的数据。", "Let's look at last quarter's figures first.", "まず前四半期のデータを見ましょう。"},
        {99, "Dr. Maximiliane Oberhauser-Lindqvist", "这个季度的收入比去年同期增长了百分之十二，主要来自海外市场。",
         "Revenue this quarter grew twelve percent on the same period last year, mainly from overseas markets.",
         "今四半期の売上は前年同期比12%増加しました。"},
        {3, "讲师A", "接下来请市场部介绍新的推广计划。", "Next, the marketing team will present the new campaign plan.",
         "次に、マーケティング部から新しい計画を紹介します。"},
        {5, "讲师A", "谢谢。", "Thank you.", "ありがとうございます。"},
        {200, "说话人3", "有没有问题？", "Are there any questions?", "質問はありますか？"},
    };
    int n = 0;
    for (const Row &r : rows) {
        _TransSentenceItemInfo info;
        info.key = "u1";
        info.offset = quint64(++n) * 30000000;
        info.duration = 20000000;
        info.langId1 = 1;
        info.langId2 = 2;
        info.langId3 = 3;
        info.text1 = QString::fromUtf8(r.zh);
        info.text2 = QString::fromUtf8(r.en);
        info.text3 = QString::fromUtf8(r.ja);
        info.speaker_id_type = 2;
        info.speaker_name = QString::fromUtf8(r.speaker);
        info.sentenceStat = r.stat;
        list->addNewItem(info);
    }
    list->show();
    return list;
}

QWidget *confirm(QWidget *main, const QString &desc, const QString &enter, const QString &cancel)
{
    auto *dialog = new ConfirmDialog(main);
    dialog->setDescText(desc);
    dialog->setEnterText(enter);
    dialog->setCancelText(cancel);
    dialog->show();
    return dialog;
}

DeskShow2SettingInfo overlaySetting(bool english, bool isFull = false)
{
    // The service's language list, whose names the panes' headers show.
    g_langList.clear();
    for (int id : {1, 2}) {
        LanguageItemData item;
        item.languageId = id;
        item.langHome = id == 1 ? QString::fromUtf8("中文") : QString("English");
        g_langList.append(item);
    }
    DeskShow2SettingInfo setting = Common::getDefaultSettingInfo(isFull);
    for (int id : {1, 2}) {
        OneLangSettingInfo lang;
        lang.langId = id;
        lang.langName = id == 1 ? pick(english, "简体中文", "Chinese (Simplified)") : pick(english, "英语", "English");
        lang.fontSize = 24;
        lang.isShowLangName = true;
        setting.langSetting.langs.append(lang);
    }
    return setting;
}

// A subtitle window (the compact strip along the bottom of the screen, or the full-screen one over it) with
// two languages with headers, the audio input as the main window reports it, and one sentence and its
// machine translation typed out by the panes at their own pace.
template <typename Window>
QWidget *subtitleWindow(QWidget *main, bool en)
{
    auto *window = new Window;
    window->setMainWindow(main);
    window->setSetting(overlaySetting(en, std::is_same<Window, DeskShow2Full>::value));
    window->slot_deskshow2_audioInputSelectChanged("mic", true);
    window->show();
    SentenceInfo sentence;
    sentence.userId = "host";
    sentence.srcLangId = "1";
    sentence.offset = "1000";
    sentence.duration = "20000000";
    sentence.type = 2;
    sentence.tarContentMap = {{"1", QString::fromUtf8("大家好，欢迎来到今天的课程。")},
                              {"2", "Hello everyone, welcome to today's class."}};
    window->slot_multiTarText(QVariant::fromValue(sentence));
    sentence.type = 3;
    window->slot_multiTarText(QVariant::fromValue(sentence));
    const auto edits = window->template findChildren<DynamicTextEdit3 *>();
    const bool typed = QTest::qWaitFor([&] {
        for (DynamicTextEdit3 *edit : edits) {
            const QString text = edit->documentText();
            if (edit->langId() > 0
                && (edit->isTyping() || (!text.contains(QString::fromUtf8("。")) && !text.contains("class."))))
                return false;
        }
        return true;
    }, 8000);
    if (!typed)
        qWarning() << "subtitleWindow, the panes did not type the sentence out in time";
    return window;
}

// The upgrade offer as the service sends it.
UserInfo upgradeOffer(bool forced)
{
    UserInfo u;
    u.version = "2.0.0";
    u.isForce = forced;
    u.changeLog = QString::fromUtf8("1. 新增 Linux 安装包，下载后由系统的软件中心安装\n2. 字幕窗口支持更多语种\n"
                                    "3. 修复长时间会议后转写列表滚动变慢的问题\n4. 提升弱网下的稳定性");
    u.changeLogEn = "1. New Linux package, installed by the system's software centre after the download\n"
                    "2. More languages in the subtitle windows\n3. Fixed slow scrolling of the transcript after long "
                    "meetings\n4. Better stability on weak networks";
    u.isNotice = true;
    u.noticeTextZh = QString::fromUtf8("服务将于本周六 02:00-04:00 升级维护，期间无法开始新的会议，请提前安排。");
    u.noticeTextEn = "The service will be upgraded this Saturday from 02:00 to 04:00. No new meeting can be started "
                     "meanwhile; please plan ahead.";
    return u;
}

QWidget *upgradeDialog(QWidget *main, bool upgradeMode, bool forced)
{
    auto *dialog = new AppUpgradeDialog(main, upgradeMode);
    dialog->setUpgradeInfo(upgradeOffer(forced));
    dialog->show();
    return dialog;
}

enum SettingCase { Full, Compact, Folded };

// A window's settings dialogs belong to the subtitle window, whose own look does not reach them; the stand-in
// main window's background sheet would. So they get a plain parent of their own, centred on the main window.
QWidget *plainParent(QWidget *main)
{
    auto *parent = new QWidget(nullptr, Qt::Window);
    parent->setGeometry(main->geometry());
    return parent;
}

// The subtitle window's style settings as its window loads them: three languages (one of them in a colour
// of its own), a logo ratio, a background; the compact window's size page with its live place, folded or not.
QWidget *settingDialog(QWidget *main, bool english, SettingCase kind, bool refined)
{
    QWidget *parent = plainParent(main);
    auto *dialog = new DeskShow2SettingDialog(parent);
    QObject::connect(dialog, &QObject::destroyed, parent, &QObject::deleteLater);
    DeskShow2SettingInfo setting = overlaySetting(english, kind == Full);
    OneLangSettingInfo third;
    third.langId = 3;
    third.langName = pick(english, "日语", "Japanese");
    third.fontSize = kind == Full ? 32 : 24;
    third.fontColor = QColor(255, 221, 87);
    setting.langSetting.langs.append(third);
    setting.langSetting.isShowLangName = true;
    setting.layoutSetting.layoutType = Desk2ShowLayoutLeftRight;
    setting.transShowSetting.isAccurateTransEnabled = refined;
    setting.bgSetting = {QColor(32, 36, 48), 80};
    setting.logoSetting.logoRatio = 120;
    setting.otherSetting = {1920, 253, 0, 827};
    dialog->setSetting(setting);
    if (kind == Folded)
        dialog->slot_showOtherConfig(false);
    uikit::moveToParentCenter(dialog, main);
    dialog->show();
    return dialog;
}

// The audio-input picker as the tool bar opens it in a class, over scripted devices: the microphone and the
// playback device at the given levels, speakers told apart or not.
QWidget *audioInputChoise(QWidget *main, bool english, bool speakerSwitch, const QString &out, float micLevel,
                          float speakerLevel, bool showSpeaker)
{
    static const auto endpoints = std::make_shared<am::fake_endpoints>();
    am::set_record_audio_factory(am::fake_endpoints::factory(endpoints));
    endpoints->set_peaks("mic1", {micLevel});
    endpoints->set_peaks("speakers", {speakerLevel});
    auto *picker = new AudioInputChoise(main, speakerSwitch);
    picker->setInputDevices({audioDevice("Default", "Default", true),
                             audioDevice("mic1", english ? "Built-in Microphone" : "内置麦克风", true),
                             audioDevice("mic2", "USB Headset (Logitech H390) Analog Stereo Mono", false),
                             audioDevice("mic3", english ? "Webcam Microphone" : "摄像头麦克风", false)});
    picker->setOutputDevices({audioDevice("Default", "Default", true), audioDevice("speakers", "Speakers", true)});
    picker->setSpeakerBtnEnable(showSpeaker);
    // Above the arrow beside the microphone button in the class view's tool bar.
    const QPoint button = main->mapToGlobal(QPoint(300, main->height() - 60));
    picker->setAnchorRect(QRect(button.x(), button.y() - picker->height() - 14 + 1, 14, 14));
    picker->setSelectedDevices("mic1", out);
    picker->showRun();
    picker->slot_captureAudioPeak();
    return picker;
}

// The service's languages as the pickers list them, in both interface languages.
QVector<LanguageItemData> pickerLanguages()
{
    const char *const names[][2] = {
        {"Chinese", "中文"},        {"English", "英语"},          {"Japanese", "日语"},   {"French", "法语"},
        {"Russian", "俄语"},        {"Korean", "韩语"},           {"Spanish", "西班牙语"}, {"Arabic", "阿拉伯语"},
        {"Turkish", "土耳其语"},    {"Malay", "马来语"},          {"Hindi", "印地语"},    {"Ukrainian", "乌克兰语"},
        {"Portuguese (Brazil)", "葡萄牙语（巴西）"}, {"Chinese (Traditional)", "中文（繁体）"}};
    QVector<LanguageItemData> list;
    int id = 0;
    for (const auto &name : names) {
        LanguageItemData item;
        item.languageId = ++id;
        item.langNameEn = name[0];
        item.langNameZh = QString::fromUtf8(name[1]);
        list << item;
    }
    g_langList = list;
    return list;
}

// A pop-up under a button near the main window's top left, as its owner anchors it.
template <typename Picker>
QWidget *slideIn(QWidget *main, Picker *picker)
{
    const QPoint button = main->mapToGlobal(QPoint(300, 120));
    picker->setAnchorRect(QRect(button.x(), button.y() + 10, 175, 40));
    picker->showRun();
    return picker;
}

// The target-language pop-up with recent languages whose names fill one, two or three rows.
QWidget *recentRows(QWidget *main, bool en, int rows)
{
    QVector<LanguageItemData> list = pickerLanguages();
    // Chosen by their widths in each interface: the second does not fit after the first, the third fits
    // after the second (two rows) or not (three).
    const int recent[][3] = {{3, 1, 4}, {13, en ? 12 : 14, 2}, {13, 14, 12}};
    if (rows == 3) {
        list[11].langNameEn = "Ukrainian (Ukraine, Cyrillic)";
        list[11].langNameZh = QString::fromUtf8("乌克兰语（乌克兰，西里尔文字）");
    }
    auto *picker = new LanguageChoise2(main);
    picker->loadLang(list);
    picker->setRecentlyUsedLangs({recent[rows - 1][0], recent[rows - 1][1], recent[rows - 1][2]});
    return slideIn(main, picker);
}

// The detect-language dialog with chips: the class's two languages fixed, the rest removable.
QWidget *detectDialog(QWidget *main, const QVector<LanguageItemData> &list, const QVector<int> &fixed,
                      const QVector<int> &extra)
{
    g_langList = list;
    auto *dialog = new DetectLangsDialog(main);
    dialog->loadLang(list);
    dialog->setFixedLangs(fixed);
    dialog->setExtraLangs(extra);
    dialog->show();
    return dialog;
}

// The share dialog as the main window fills it for a class; expanded shows the spokesman rows.
MeetingCodeDialog *shareDialog(QWidget *main, bool expanded)
{
    auto *dialog = new MeetingCodeDialog(main);
    const QString base = "http://127.0.0.1:18080/web/student.html";
    const QString spokesman = base + "?userId%3du1001%26groupId%3dg1001%26spokesmanPwd%3d4821%26srcLang%3d1%26tarLang"
                                     "%3d2%26industryId%3d18%26access_token%3dtok-0123456789abcdef";
    dialog->setMeetingCodeInfo("g1001", base + "?userId=u1001&groupId=g1001&srcLang=1&tarLang=2&access_token=tok-01234",
                               spokesman, QString::fromUtf8("demo 邀请你成为会议发言人 ") + spokesman + QString::fromUtf8("\n密码：4821"),
                               "4821");
    if (expanded)
        QMetaObject::invokeMethod(dialog, "on_pushButton_DisplayMode_clicked");
    dialog->show();
    return dialog;
}

// The double, for the download dialog's states (its package service).
cd::CloudDouble &cloudDouble()
{
    static std::unique_ptr<cd::CloudDouble> cloud;
    if (!cloud) {
        cloud = std::make_unique<cd::CloudDouble>();
        cloud->addDefaultModules();
        if (!cloud->start())
            qWarning() << "cloudDouble, the double did not start";
        qAddPostRoutine([] { cloud.reset(); });
    }
    return *cloud;
}

// The download dialog in one state: "progress" (held part-way), "done", or "error" (the package is gone).
QWidget *downloadDialog(QWidget *main, const QByteArray &state)
{
    cd::PackageService *package = cloudDouble().module<cd::PackageService>();
    cd::PackageService::Settings s;
    s.mode = state == "progress" ? cd::PackageService::Mode::Stall
             : state == "error"  ? cd::PackageService::Mode::NotFound
                                 : cd::PackageService::Mode::Normal;
    s.afterBytes = 4096;
    s.holdMs = 3000;
    package->setSettings(s);
    auto *dialog = new AppDownloadDialog(main);
    UserInfo u = upgradeOffer(false);
    u.packageUrl = cloudDouble().httpBase() + "/download/varnolt_2.0.0_amd64.deb";
    u.packageSize = static_cast<int>(package->size());
    dialog->setUpgradeInfo(u);
    dialog->show();
    dialog->start();
    if (state == "progress") {
        // Qt reports progress at most every 100 ms: the bar is set as a report would.
        QMetaObject::invokeMethod(dialog, "onDownloadProgress", Q_ARG(qlonglong, 458752), Q_ARG(qlonglong, 1048576));
    } else if (!QTest::qWaitFor([dialog] { return !dialog->isDownloading(); }, 10000)) {
        qWarning() << "downloadDialog, the download did not end in time";
    }
    return dialog;
}

// The account card under the user button of a 1200-pixel main window, as the main window places it.
QWidget *accountCard(QWidget *main, int remaining, const QString &version, const QString &groupId)
{
    auto *card = new UserInfoDialog(main);
    UserInfo info;
    info.name = "Demo Teacher";
    info.remainingTimeInSeconds = remaining;
    info.expirationDateInSeconds = 1924991999;
    info.version = version;
    info.backendUrl = "http://127.0.0.1:18080/console/index.html?client=varnolt";
    card->setUserInfo(info);
    card->setGroupId(groupId);
    card->setAnchorRect(QRect(1010, 26, 48, 50));
    card->showRun();
    return card;
}

// The library settings as the main window fills them for a class: many hot words (more than fit, so a
// "+n" chip), a long sensitive-word name, a term library whose name has a comma, no optimisation.
MeetingSettingDialog *librarySettings(QWidget *main, bool english)
{
    g_langList.clear();
    const char *langs[][4] = {{"1", "中文", "Chinese", "zh-CN"}, {"2", "英语", "English", "en-US"}, {"3", "日语", "Japanese", "ja-JP"}};
    for (const auto &l : langs) {
        LanguageItemData item;
        item.languageId = QString(l[0]).toInt();
        item.langNameZh = QString::fromUtf8(l[1]);
        item.langNameEn = l[2];
        item.speechLanguageCode = l[3];
        g_langList.append(item);
    }
    auto lib = [](const char *id, const char *name, int words, const char *src, const char *tar, bool chosen) {
        LibraryInfo info;
        info.libraryId = id;
        info.libraryName = QString::fromUtf8(name);
        info.wordCount = words;
        info.srcLang = src;
        info.tarLang = tar;
        info.bSelected = chosen;
        return info;
    };
    const QVector<LibraryInfo> hot{lib("L1", "Physics terms", 120, "2", "1", true), lib("L4", "课堂常用语", 240, "1", "", true),
                                   lib("L5", "Campus names", 60, "", "", true), lib("L10", "实验室器材", 40, "3", "", true),
                                   lib("L11", "Guest speakers", 25, "2", "", true), lib("L12", "Exam words", 30, "", "", false)};
    const QVector<LibraryInfo> sensitive{lib("L2", "Filtered words", 3, "1", "2", false),
                                         lib("L8", "公开课敏感词过滤（春季学期全校通用版本）", 86, "1", "", true)};
    const QVector<LibraryInfo> terms{lib("L3", "Course glossary", 40, "2", "1", true), lib("L6", "Lab glossary", 25, "2", "1", false),
                                     lib("L7", "Chemistry, Biology", 18, "3", "1", true)};
    const QVector<LibraryInfo> optimize{lib("L9", "Lecture cleanup", 15, "", "", false)};
    Q_UNUSED(english);
    auto *dialog = new MeetingSettingDialog(main);
    dialog->setLibraryItems(hot, sensitive, terms, optimize);
    dialog->show();
    return dialog;
}

// One kind's picker opened by a press on its field, as the host opens it.
QWidget *libraryPicker(QWidget *main, bool english, MeetingSettingDialog::Kind kind)
{
    MeetingSettingDialog *dialog = librarySettings(main, english);
    if (!QTest::qWaitForWindowExposed(dialog))
        qWarning() << "libraryPicker, the dialog was not exposed";
    QTest::mousePress(dialog->field(kind), Qt::LeftButton, Qt::NoModifier, QPoint(300, 17));
    return dialog->picker(kind);
}

// The hot-word picker after a tick past 500 words, with its toast where it shows on screen: both windows
// drawn into one picture.
QWidget *libraryPickerWithToast(QWidget *main, bool english)
{
    auto *picker = static_cast<MeetingSettingItemChoise *>(libraryPicker(main, english, MeetingSettingDialog::HotWords));
    if (!QTest::qWaitForWindowExposed(picker))
        qWarning() << "libraryPickerWithToast, the picker was not exposed";
    QTest::qWait(150);
    picker->row("L12")->setChecked(true); // 485 + 30 words
    ToastInfoDialog3 *toast = picker->toast();
    if (!QTest::qWaitForWindowExposed(toast))
        qWarning() << "libraryPickerWithToast, the toast was not exposed";
    // The English toast is wider than the picker: the picture holds both whole.
    const QRect both = picker->frameGeometry().united(toast->frameGeometry());
    QPixmap shot(both.size());
    shot.fill(Qt::transparent);
    QPainter painter(&shot);
    painter.drawPixmap(picker->pos() - both.topLeft(), picker->grab());
    painter.drawPixmap(toast->pos() - both.topLeft(), toast->grab());
    painter.end();
    auto *view = new QLabel(main, Qt::Tool | Qt::FramelessWindowHint);
    view->setPixmap(shot);
    view->resize(shot.size());
    view->show();
    return view;
}

enum class MainTab { Login, Page, ClassIdle, ClassRunning };

// The main window on one of its tabs in the picture's interface language (read from config.ini as at start):
// the log-in card, the meeting page's tab while the page loads, the class view before speech and while it
// runs with three languages and speakers.
QWidget *mainWindow(bool english, MainTab tab)
{
    Config::SetDefaultLanguage(english ? "2" : "1");
    auto *w = new MainWindow;
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        qWarning() << "mainWindow, the window was not exposed";
    switch (tab) {
    case MainTab::Login:
        w->addLoginLineEditIcons();
        break;
    case MainTab::Page:
        w->tabChange(control<QWidget>(*w, "tab2"), true);
        break;
    case MainTab::ClassIdle:
    case MainTab::ClassRunning:
        // From the page, where a class starts, at the page's size.
        w->tabChange(control<QWidget>(*w, "tab2"), true);
        w->tabChange(control<QWidget>(*w, "tab3"), false);
        // The class's two languages head the columns, as its start sets them.
        control<QLabel>(*w, "labelT3Y1Top2")->setText(pick(english, "中文", "Chinese"));
        control<QLabel>(*w, "labelT3Y2Top2")->setText(pick(english, "英语", "English"));
        if (tab == MainTab::ClassIdle)
            break;
        w->classState().bClassStarted = true;
        w->speechSession().state().m_speechRunStat = 1;
        MainWindowTestAccess::showLangCh2(*w) = true;
        control<TransSentenceList>(*w, "listWidget")->showLangCh2(true);
        control<QWidget>(*w, "widget_13")->show();
        control<QWidget>(*w, "widget_22")->show();
        w->showSpeaker(true);
        w->adjustLayoutBySpeechRunStat();
        w->setToolButtonsStyle(1, true);
        break;
    }
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(); // layouts settle on posted events
    return w;
}

// The language page's picker of the settings dialog, opened by its add button.
QWidget *settingLanguagePicker(QWidget *main, bool english)
{
    auto *dialog = static_cast<DeskShow2SettingDialog *>(settingDialog(main, english, Compact, false));
    if (!QTest::qWaitForWindowExposed(dialog))
        qWarning() << "settingLanguagePicker, the dialog was not exposed";
    pickerLanguages(); // the service's list, which the picker loads when it is first opened
    QTest::mouseClick(dialog->langPage()->findChild<QPushButton *>("pushButtonAddLang"), Qt::LeftButton);
    return dialog->langPage()->langChoise();
}

const std::vector<Entry> &entries()
{
    static const std::vector<Entry> list = {
        {"mainwindow_login", "MainWindow", [](QWidget *, bool en) { return mainWindow(en, MainTab::Login); }},
        {"mainwindow_page", "MainWindow", [](QWidget *, bool en) { return mainWindow(en, MainTab::Page); }},
        {"mainwindow_class", "MainWindow", [](QWidget *, bool en) { return mainWindow(en, MainTab::ClassIdle); }},
        {"mainwindow_class_running", "MainWindow", [](QWidget *, bool en) { return mainWindow(en, MainTab::ClassRunning); }},
        {"quitgroupchoise", "QuitGroupChoise", [](QWidget *main, bool) {
             auto *chooser = new QuitGroupChoise(main);
             // Over the leave button at the main window's bottom right, as the main window anchors it.
             const QPoint button = main->mapToGlobal(QPoint(main->width() - 110, main->height() - 56));
             chooser->setAnchorRect(QRect(button.x(), button.y() - 140, 90, 32));
             chooser->showRun();
             return static_cast<QWidget *>(chooser);
         }},
        {"confirmdialog", "ConfirmDialog", [](QWidget *main, bool) {
             auto *dialog = new ConfirmDialog(main); // the form's own texts
             dialog->show();
             return static_cast<QWidget *>(dialog);
         }},
        {"confirmdialog_nobuttons", "ConfirmDialog", [](QWidget *main, bool en) {
             return confirm(main, pick(en, "登录超时，请重新登录", "Login timeout, Please log in again."), QString(), QString());
         }},
        {"confirmdialog_clear", "ConfirmDialog", [](QWidget *main, bool en) {
             return confirm(main,
                            pick(en, "当前所有字幕中的历史记录将全部清空。\n确认清屏吗?",
                                 "The history of the meeting in all subtitles will be cleared.\nAre you sure you want to clear it now?"),
                            pick(en, " 清屏 ", "Clear Now"), pick(en, "取消", "Cancel"));
         }},
        {"confirmdialog_restart", "ConfirmDialog", [](QWidget *main, bool en) {
             return confirm(main, pick(en, "语音采集已中断，请重新开始", "Speech acquisition has been paused. Please restart."),
                            pick(en, "重新开始", "Restart"), QString());
         }},
        {"confirmdialog_forcedquit", "ConfirmDialog", [](QWidget *main, bool en) {
             return confirm(main, pick(en, "网络异常，请稍后再试", "Network error. Please try later"),
                            pick(en, "我知道了", "OK"), pick(en, "强制退出", "Forced Quit"));
         }},
        {"classfinishdialog", "ClassFinishDialog", [](QWidget *main, bool) {
             auto *dialog = new ClassFinishDialog(main, false);
             dialog->show();
             return static_cast<QWidget *>(dialog);
         }},
        {"classfinishsavedialog", "ClassFinishSaveDialog", [](QWidget *main, bool) { return saveDialog(main, true, nullptr); }},
        {"classfinishsavedialog_nospeaker", "ClassFinishSaveDialog", [](QWidget *main, bool) { return saveDialog(main, false, nullptr); }},
        {"classfinishsavedialog_error", "ClassFinishSaveDialog", [](QWidget *main, bool) { return saveDialog(main, true, "host@school"); }},
        {"toastinfodialog", "ToastInfoDialog", [](QWidget *main, bool en) {
             auto *toast = new ToastInfoDialog(main);
             toast->setText(pick(en, "麦克风已关闭", "The microphone is turned off"));
             toast->show();
             return static_cast<QWidget *>(toast);
         }},
        {"toastinfodialog3", "ToastInfoDialog3", [](QWidget *main, bool en) {
             auto *toast = new ToastInfoDialog3(main, 205, 255);
             toast->setText(pick(en, "最多可选择6个语种", "Select up to 6 languages"));
             toast->show();
             return static_cast<QWidget *>(toast);
         }},
        {"toastinfodialog3_wide", "ToastInfoDialog3", [](QWidget *main, bool en) {
             auto *toast = new ToastInfoDialog3(main, 205, 255);
             toast->resizeByLang(260, 380, 40);
             toast->setText(pick(en, "至少保留一个声音来源", "Keep at least one sound source selected"));
             toast->show();
             return static_cast<QWidget *>(toast);
         }},
        {"transsentencelist", "TransSentenceList", [](QWidget *main, bool) { return transcript(main); }},
        {"quotapromptdialog", "QuotaPromptDialog", [](QWidget *main, bool) {
             auto *prompt = new QuotaPromptDialog(main);
             prompt->show();
             return static_cast<QWidget *>(prompt);
         }},
        {"appupgradedialog", "AppUpgradeDialog", [](QWidget *main, bool) { return upgradeDialog(main, true, false); }},
        {"appupgradedialog_forced", "AppUpgradeDialog", [](QWidget *main, bool) { return upgradeDialog(main, true, true); }},
        {"appupgradedialog_notice", "AppUpgradeDialog", [](QWidget *main, bool) { return upgradeDialog(main, false, false); }},
        {"appdownloaddialog_progress", "AppDownloadDialog", [](QWidget *main, bool) { return downloadDialog(main, "progress"); }},
        {"appdownloaddialog_done", "AppDownloadDialog", [](QWidget *main, bool) { return downloadDialog(main, "done"); }},
        {"appdownloaddialog_error", "AppDownloadDialog", [](QWidget *main, bool) { return downloadDialog(main, "error"); }},
        {"audioinputchoise", "AudioInputChoise", [](QWidget *main, bool en) {
             return audioInputChoise(main, en, true, "", 0.4f, 0.0f, false);
         }},
        {"audioinputchoise_both", "AudioInputChoise", [](QWidget *main, bool en) {
             return audioInputChoise(main, en, true, "speakers", 0.0f, 0.6f, true);
         }},
        {"audioinputchoise_nospeaker", "AudioInputChoise", [](QWidget *main, bool en) {
             return audioInputChoise(main, en, false, "speakers", 0.5f, 0.0f, false);
         }},
        {"audioinputchoise_toast", "ToastInfoDialog3", [](QWidget *main, bool en) {
             // Unticking the microphone while computer sound is off: refused with the warning.
             auto *picker = static_cast<AudioInputChoise *>(audioInputChoise(main, en, true, "", 0.0f, 0.0f, false));
             QTest::mouseClick(picker->findChild<QCheckBox *>("checkBoxMic"), Qt::LeftButton);
             return static_cast<QWidget *>(picker->findChild<ToastInfoDialog3 *>());
         }},
        {"deskshow2", "DeskShow2", [](QWidget *main, bool en) { return subtitleWindow<DeskShow2>(main, en); }},
        {"deskshow2full", "DeskShow2Full", [](QWidget *main, bool en) { return subtitleWindow<DeskShow2Full>(main, en); }},
        {"desksettingdialog", "DeskSettingDialog", [](QWidget *main, bool) {
             auto *dialog = new DeskSettingDialog(main);
             dialog->show();
             return static_cast<QWidget *>(dialog);
         }},
        {"languagechoise", "LanguageChoise", [](QWidget *main, bool) {
             auto *picker = new LanguageChoise(main);
             picker->loadLang(pickerLanguages());
             picker->maxLangCount = 6;
             picker->setSelectedLangs({1, 2});
             picker->items().value(4).button->click();
             return slideIn(main, picker);
         }},
        {"languagechoise2", "LanguageChoise2", [](QWidget *main, bool) {
             auto *picker = new LanguageChoise2(main);
             picker->loadLang(pickerLanguages());
             picker->setRecentlyUsedLangs({3, 1, 4});
             return slideIn(main, picker);
         }},
        {"languagechoise2_builtin", "LanguageChoise2", [](QWidget *main, bool) {
             auto *picker = new LanguageChoise2(main);
             picker->loadDefaultLangs();
             return slideIn(main, picker);
         }},
        {"languagechoise2_recent1", "LanguageChoise2", [](QWidget *main, bool en) { return recentRows(main, en, 1); }},
        {"languagechoise2_recent2", "LanguageChoise2", [](QWidget *main, bool en) { return recentRows(main, en, 2); }},
        {"languagechoise2_recent3", "LanguageChoise2", [](QWidget *main, bool en) { return recentRows(main, en, 3); }},
        {"languagechoise3", "LanguageChoise3", [](QWidget *main, bool) {
             auto *picker = new LanguageChoise3(main);
             picker->maxLangCount = 10;
             picker->loadLang(pickerLanguages());
             picker->setSelectedLangs({1, 2});
             picker->setCheckedLangs({3, 13});
             picker->setRecentlyUsedLangs({1, 13, 5});
             return slideIn(main, picker);
         }},
        {"detectlangsdialog", "DetectLangsDialog", [](QWidget *main, bool) {
             return detectDialog(main, pickerLanguages(), {1, 2}, {3, 13, 14});
         }},
        {"detectlangsdialog_longnames", "DetectLangsDialog", [](QWidget *main, bool) {
             // Ten long names: do the chips stay inside the frame?
             QVector<LanguageItemData> list = pickerLanguages();
             QVector<int> ids;
             for (int i = 0; i < 10; ++i) {
                 list[i].langNameEn = QString("Language with a long name %1").arg(i + 1);
                 list[i].langNameZh = QString::fromUtf8("很长的语种名称第%1个").arg(i + 1);
                 ids << list[i].languageId;
             }
             return detectDialog(main, list, ids.mid(0, 2), ids.mid(2));
         }},
        {"deskshow2settingdialog_langpicker", "LanguageChoise",
         [](QWidget *main, bool en) { return settingLanguagePicker(main, en); }},
        {"fontsizedialog", "FontSizeDialog", [](QWidget *main, bool) {
             auto *dialog = new FontSizeDialog(main);
             dialog->setFontSize(20);
             dialog->show();
             return static_cast<QWidget *>(dialog);
         }},
        {"deskshow2settingdialog_full", "DeskShow2SettingDialog", [](QWidget *main, bool en) { return settingDialog(main, en, Full, false); }},
        {"deskshow2settingdialog_full_refined", "DeskShow2SettingDialog", [](QWidget *main, bool en) { return settingDialog(main, en, Full, true); }},
        {"deskshow2settingdialog_compact", "DeskShow2SettingDialog", [](QWidget *main, bool en) { return settingDialog(main, en, Compact, false); }},
        {"deskshow2settingdialog_compact_refined", "DeskShow2SettingDialog",
         [](QWidget *main, bool en) { return settingDialog(main, en, Compact, true); }},
        {"deskshow2settingdialog_folded", "DeskShow2SettingDialog", [](QWidget *main, bool en) { return settingDialog(main, en, Folded, false); }},
        {"deskshow2settingdialog_folded_refined", "DeskShow2SettingDialog", [](QWidget *main, bool en) { return settingDialog(main, en, Folded, true); }},
        {"colordialog", "QColorDialog", [](QWidget *main, bool) {
             // The background page's swatch, as the user presses it.
             QWidget *parent = plainParent(main);
             auto *page = new DeskShow2BgSetting(parent);
             page->setSetting({QColor(32, 36, 48), 80});
             QTest::mouseClick(page->findChild<QPushButton *>("pushButtonColorPicker"), Qt::LeftButton);
             auto *chooser = page->findChild<QColorDialog *>();
             QObject::connect(chooser, &QObject::destroyed, parent, &QObject::deleteLater);
             return static_cast<QWidget *>(chooser);
         }},
        {"logofiledialog", "QFileDialog", [](QWidget *main, bool) {
             QWidget *parent = plainParent(main);
             auto *page = new DeskShow2LogoSetting(parent);
             QTest::mouseClick(page->findChild<QPushButton *>("pushButtonUploadLogo"), Qt::LeftButton);
             QObject::connect(page->fileDialog(), &QObject::destroyed, parent, &QObject::deleteLater);
             // The built-in logos' folder, so that the picture does not depend on the home folder.
             page->fileDialog()->setDirectory(QFileInfo(Common::getDefaultLogoPath(false)).absolutePath());
             page->fileDialog()->resize(720, 460);
             return static_cast<QWidget *>(page->fileDialog());
         }},
        {"meetingcodedialog", "MeetingCodeDialog", [](QWidget *main, bool) { return static_cast<QWidget *>(shareDialog(main, false)); }},
        {"meetingcodedialog_expanded", "MeetingCodeDialog", [](QWidget *main, bool) { return static_cast<QWidget *>(shareDialog(main, true)); }},
        {"meetingcodeqrcodedialog", "MeetingCodeQRCodeDialog", [](QWidget *main, bool) {
             MeetingCodeDialog *share = shareDialog(main, false);
             QTest::mousePress(share->findChild<QLabel *>("label_QRCode"), Qt::LeftButton, Qt::NoModifier, QPoint(70, 70));
             return static_cast<QWidget *>(share->qrCodeDialog());
         }},
        {"meetingcodedialog_copied", "MeetingCodeDialog", [](QWidget *main, bool) {
             MeetingCodeDialog *share = shareDialog(main, true);
             share->copyInviteAction()->trigger();
             return static_cast<QWidget *>(share->findChild<QLabel *>("copySuccessLabel"));
         }},
        {"userinfodialog", "UserInfoDialog", [](QWidget *main, bool) { return accountCard(main, 3725 + 86400 * 3, "2.0.0", QString()); }},
        {"userinfodialog_overdrawn", "UserInfoDialog", [](QWidget *main, bool) { return accountCard(main, -120, QString(), QString()); }},
        {"userinfodialog_inclass", "UserInfoDialog", [](QWidget *main, bool) { return accountCard(main, 3725, "2.0.0", "g1001"); }},
        {"meetingsettingdialog", "MeetingSettingDialog", [](QWidget *main, bool en) { return static_cast<QWidget *>(librarySettings(main, en)); }},
        {"meetingsettingitemchoise_terms", "MeetingSettingItemChoise", [](QWidget *main, bool en) { return libraryPicker(main, en, MeetingSettingDialog::Term); }},
        {"meetingsettingitemchoise_hotwords", "MeetingSettingItemChoise",
         [](QWidget *main, bool en) { return libraryPicker(main, en, MeetingSettingDialog::HotWords); }},
        {"meetingsettingitemchoise_optimize", "MeetingSettingItemChoise",
         [](QWidget *main, bool en) { return libraryPicker(main, en, MeetingSettingDialog::Optimize); }},
        {"meetingsettingitemchoise_sensitive", "MeetingSettingItemChoise",
         [](QWidget *main, bool en) { return libraryPicker(main, en, MeetingSettingDialog::Sensitive); }},
        {"meetingsettingitemchoise_toast", "MeetingSettingItemChoise", [](QWidget *main, bool en) { return libraryPickerWithToast(main, en); }},
        {"accuratetransinfodialog", "AccurateTransInfoDialog", [](QWidget *main, bool) {
             auto *dialog = new AccurateTransInfoDialog(main);
             dialog->show();
             return static_cast<QWidget *>(dialog);
         }},
    };
    return list;
}

// Widget classes of the window folders that only live inside a window, never shown on their own, so the
// gallery has no entry for them. A new class here needs a reason.
const char *const kInsideWindows[] = {
    // Main window: its page view and busy indicator, a button of its form, its mouse-tracking areas.
    "WebBrowser", "Loading", "LangButton", "MouseWidget",
    // Pickers and dialogs: rows, chips, chip areas and buttons.
    "AudioInputItem", "DetectLangItem", "DetectLangListWidget", "GradientBorderButton", "GradientLabel",
    "MeetingSettingBtnItem", "MeetingSettingBtnListWidget", "MeetingSettingItem", "MultiTextCheckBox",
    // The example panel laid over the refined-translation explanation's card (in its picture).
    "AccurateTransExampleDialog",
    // Subtitle windows: panes, their four layouts and the containers they are built of, the text widgets.
    "DeskShow2Item", "DeskShow2LayoutBase", "DeskShow2HorizontalLayout", "DeskShow2VerticalLayout",
    "DeskShow2LeftRightLayout", "DeskShow2LeftRightShareLayout", "MyWidget", "DynamicTextEdit", "DynamicTextEdit3",
    // The settings dialog's seven pages, all shown in each of its pictures, and the shown-language list's rows.
    "DeskShow2LayoutSetting", "DeskShow2LangSetting", "DeskShow2TransShowSetting", "DeskShow2SubtitleToggleSetting",
    "DeskShow2BgSetting", "DeskShow2LogoSetting", "DeskShow2OtherSetting", "TransLangList", "TransLangItem",
};

// Windows whose title is not the product's name: the subtitle windows get theirs from the main window, the
// choosers have their own; the transcript is a window only in its picture.
const QSet<QString> kOwnTitles{"DeskShow2", "DeskShow2Full", "QColorDialog", "QFileDialog", "TransSentenceList"};

// The toolkit's widget classes the window folders derive from.
const char *const kToolkitWidgets[] = {"QWidget",     "QDialog",     "QMainWindow", "QFrame",        "QLabel",
                                       "QPushButton", "QToolButton", "QCheckBox",   "QRadioButton",  "QAbstractButton",
                                       "QTextEdit",   "QListWidget", "QListView",   "QScrollArea",   "QLineEdit",
                                       "QComboBox",   "QWebEngineView", "QStackedWidget", "QPlainTextEdit"};

struct SourceClass
{
    QString header;
    QStringList bases;
};

// Every class with bases declared in the headers under the given folders of the source tree.
QHash<QString, SourceClass> scanClasses(const QStringList &folders)
{
    QHash<QString, SourceClass> classes;
    static const QRegularExpression comments(R"(//[^\n]*|/\*.*?\*/)", QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression declaration(R"(\bclass\s+(\w+)\s*(?:final\s*)?:([^{;]*)\{)");
    static const QRegularExpression access(R"(\b(public|protected|private|virtual)\b)");
    for (const QString &folder : folders) {
        QDirIterator it(QString(VARNOLT_SOURCE_DIR) + "/" + folder, {"*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll()).remove(comments);
            auto match = declaration.globalMatch(text);
            while (match.hasNext()) {
                const QRegularExpressionMatch m = match.next();
                if (text.left(m.capturedStart()).trimmed().endsWith("enum"))
                    continue;
                SourceClass c;
                c.header = QDir(VARNOLT_SOURCE_DIR).relativeFilePath(path);
                for (QString base : m.captured(2).split(',')) {
                    base = base.remove(access).trimmed();
                    base = base.mid(base.lastIndexOf("::") + (base.contains("::") ? 2 : 0));
                    if (!base.isEmpty())
                        c.bases << base;
                }
                classes.insert(m.captured(1), c);
            }
        }
    }
    return classes;
}

// The widget classes among them: deriving from a toolkit widget, directly or through another.
QSet<QString> widgetClasses(const QHash<QString, SourceClass> &classes)
{
    QSet<QString> widgets;
    for (const char *name : kToolkitWidgets)
        widgets.insert(name);
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = classes.cbegin(); it != classes.cend(); ++it) {
            if (widgets.contains(it.key()))
                continue;
            for (const QString &base : it.value().bases) {
                if (widgets.contains(base)) {
                    widgets.insert(it.key());
                    grew = true;
                    break;
                }
            }
        }
    }
    for (const char *name : kToolkitWidgets)
        widgets.remove(name);
    return widgets;
}

} // namespace

class TstGallery : public QObject
{
    Q_OBJECT

    XCompositor m_compositor;
    QTemporaryDir m_tmp;

private slots:
    void initTestCase()
    {
        // The main window's per-user store and data folder are the test's own, and so is its config.ini: the
        // one beside the program with a service that refuses at once and no page loaded ahead.
        QVERIFY(m_tmp.isValid());
        qputenv("XDG_DATA_HOME", m_tmp.filePath("data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_tmp.filePath("config").toLocal8Bit());
        const QString ini = m_tmp.filePath("config.ini");
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/config.ini", ini));
        QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        {
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue("api/host", "http://127.0.0.1:1");
            settings.setValue("debug/weburlpreload", false);
            settings.setValue("debug/log", false);
        }
        Config::setPathOverride(ini);
        varnoltInitResources();
        // The fonts the program itself maps the interface font onto.
        QVERIFY(!platform::installFontSubstitutions().isEmpty());
        QVERIFY(QDir().mkpath(VARNOLT_SCREENSHOT_DIR));
    }

    void cleanupTestCase() { m_compositor.stop(); }

    // The gallery is the list of the program's windows: every widget class of the window folders is either
    // shown by an entry (itself or a class derived from it) or named above as living inside a window.
    void everyWindowHasAnEntry()
    {
        const QHash<QString, SourceClass> classes = scanClasses({"dialogs", "overlay", "mainwindow", "uikit", "transcript"});
        QVERIFY2(classes.contains("MainWindow") && classes.contains("DeskShow2"), VARNOLT_SOURCE_DIR);
        const QSet<QString> widgets = widgetClasses(classes);

        // Shown: the entries' classes and the classes they derive from.
        QSet<QString> shown;
        QStringList pending;
        for (const Entry &entry : entries())
            pending << entry.windowClass;
        while (!pending.isEmpty()) {
            const QString name = pending.takeLast();
            if (!shown.contains(name)) {
                shown.insert(name);
                pending << classes.value(name).bases;
            }
        }
        QSet<QString> inside;
        for (const char *name : kInsideWindows)
            inside.insert(name);

        QStringList missing;
        for (const QString &name : widgets) {
            const QString folder = classes.value(name).header.section('/', 0, 0);
            const bool windowFolder = folder == "dialogs" || folder == "overlay" || folder == "mainwindow";
            if (windowFolder && !shown.contains(name) && !inside.contains(name))
                missing << QString("%1 (%2)").arg(name, classes.value(name).header);
        }
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable("window classes without an entry in the gallery: " + missing.join(", ")));

        QStringList stale;
        for (const QString &name : qAsConst(inside)) {
            if (!widgets.contains(name) || shown.contains(name))
                stale << name;
        }
        stale.sort();
        QVERIFY2(stale.isEmpty(),
                 qPrintable("listed as living inside a window but gone, no widget, or shown by an entry: " + stale.join(", ")));
    }

    // Every window without a compositing manager first, then every window with one.
    void windows_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("composited");
        for (bool composited : {false, true}) {
            for (size_t i = 0; i < entries().size(); ++i) {
                for (bool english : {false, true}) {
                    const QString name = QString("%1_%2%3").arg(entries()[i].name, english ? "en" : "zh",
                                                                 composited ? "_composited" : "");
                    QTest::newRow(qPrintable(name)) << int(i) << english << composited;
                }
            }
        }
    }
    void windows()
    {
        QFETCH(int, index);
        QFETCH(bool, english);
        QFETCH(bool, composited);
        if (composited) {
            SKIP_UNLESS(testenv::Need::Compositor, XCompositor::available(), "needs xcompmgr");
            QVERIFY(m_compositor.start());
        } else {
            QVERIFY(m_compositor.stop());
        }
        g_languageType = english ? LanguageTypeEn : LanguageTypeZh;
        QVERIFY(Translation::apply(g_languageType));

        QWidget main;
        // Its own background only: a style sheet would reach the windows opened over it, its children.
        QPalette palette = main.palette();
        palette.setColor(QPalette::Window, QColor(0xF2, 0xF2, 0xF2));
        main.setPalette(palette);
        main.setAutoFillBackground(true);
        main.setGeometry(100, 60, 1200, 750);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const Entry &entry = entries()[size_t(index)];
        QPointer<QWidget> window = entry.open(&main, english);
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        // The class the entry stands for is on screen (the picture may show a widget of it, or two windows; the
        // account card is a panel inside the main window).
        bool classShown = false;
        for (QWidget *widget : QApplication::allWidgets())
            classShown = classShown || (widget->isVisible() && widget->inherits(entry.windowClass));
        QVERIFY2(classShown, entry.windowClass);
        // In the desktop's window list each window of the class bears the product's name, as the main window
        // does; but for the windows with a title of their own.
        if (!kOwnTitles.contains(QString::fromLatin1(entry.windowClass))) {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && widget->inherits(entry.windowClass))
                    QCOMPARE(widget->windowTitle(), pick(english, "Quessant会议同传", "Varnolt"));
        }
        QTest::qWait(150); // past the pop-ups' 100 ms placement animation

        const QImage shot = window->grab().toImage();
        const QString base = QString("%1/%2_%3").arg(VARNOLT_SCREENSHOT_DIR, entries()[size_t(index)].name,
                                                     english ? "en" : "zh");
        const QString path = base + (composited ? "_composited.png" : ".png");
        if (!composited)
            QVERIFY(shot.save(path));
        // What the user sees there.
        QVERIFY(screenCapture(window).save(base + (composited ? "_composited.png" : "_screen.png")));
        QCOMPARE(shot.size(), window->size() * window->devicePixelRatioF());
        // Something was drawn: not every pixel is transparent.
        bool drawn = false;
        for (int y = 0; y < shot.height() && !drawn; y += 2)
            for (int x = 0; x < shot.width() && !drawn; x += 2)
                drawn = qAlpha(shot.pixel(x, y)) > 200;
        QVERIFY2(drawn, qPrintable(path));

        delete window.data();
        g_languageType = LanguageTypeZh;
        QVERIFY(Translation::apply(LanguageTypeZh));
    }
};

QTEST_MAIN(TstGallery)
#include "tst_gallery.moc"
