// The gallery: every window built so far, with sample data, in Chinese and in English, saved as PNG files
// under build/screenshots/<window>_<zh|en>.png for a look. Add a row to `entries` for each new window.

#include "classfinishdialog.h"
#include "classfinishsavedialog.h"
#include "common.h"
#include "confirmdialog.h"
#include "deskshow2.h"
#include "deskshow2full.h"
#include "deskshow2bgsetting.h"
#include "deskshow2logosetting.h"
#include "deskshow2settingdialog.h"
#include "desksettingdialog.h"
#include "dynamictextedit3.h"
#include "languageitemdata.h"
#include "sentenceinfo.h"
#include "fontsubstitution.h"
#include "frame.h"
#include "initresources.h"
#include "quitgroupchoise.h"
#include "quotapromptdialog.h"
#include "toastinfodialog.h"
#include "toastinfodialog3.h"
#include "translation.h"
#include "transsentencelist.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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

enum SettingCase { Full, Compact, Folded };

// The subtitle window's style settings as its window loads them: three languages (one of them in a colour
// of its own), a logo ratio, a background; the compact window's size page with its live place, folded or not.
// A window's settings dialogs belong to the subtitle window, whose own look does not reach them; the stand-in
// main window's background sheet would. So they get a plain parent of their own, centred on the main window.
QWidget *plainParent(QWidget *main)
{
    auto *parent = new QWidget(nullptr, Qt::Window);
    parent->setGeometry(main->geometry());
    return parent;
}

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

const std::vector<Entry> &entries()
{
    static const std::vector<Entry> list = {
        {"quitgroupchoise", [](QWidget *main, bool) {
             auto *chooser = new QuitGroupChoise(main);
             // Over the leave button at the main window's bottom right, as the main window anchors it.
             const QPoint button = main->mapToGlobal(QPoint(main->width() - 110, main->height() - 56));
             chooser->setAnchorRect(QRect(button.x(), button.y() - 140, 90, 32));
             chooser->showRun();
             return static_cast<QWidget *>(chooser);
         }},
        {"confirmdialog", [](QWidget *main, bool) {
             auto *dialog = new ConfirmDialog(main); // the form's own texts
             dialog->show();
             return static_cast<QWidget *>(dialog);
         }},
        {"confirmdialog_nobuttons", [](QWidget *main, bool en) {
             return confirm(main, pick(en, "登录超时，请重新登录", "Login timeout, Please log in again."), QString(), QString());
         }},
        {"confirmdialog_clear", [](QWidget *main, bool en) {
             return confirm(main,
                            pick(en, "当前所有字幕中的历史记录将全部清空。\n确认清屏吗?",
                                 "The history of the meeting in all subtitles will be cleared.\nAre you sure you want to clear it now?"),
                            pick(en, " 清屏 ", "Clear Now"), pick(en, "取消", "Cancel"));
         }},
        {"confirmdialog_restart", [](QWidget *main, bool en) {
             return confirm(main, pick(en, "语音采集已中断，请重新开始", "Speech acquisition has been paused. Please restart."),
                            pick(en, "重新开始", "Restart"), QString());
         }},
        {"confirmdialog_forcedquit", [](QWidget *main, bool en) {
             return confirm(main, pick(en, "网络异常，请稍后再试", "Network error. Please try later"),
                            pick(en, "我知道了", "OK"), pick(en, "强制退出", "Forced Quit"));
         }},
        {"classfinishdialog", [](QWidget *main, bool) {
             auto *dialog = new ClassFinishDialog(main, false);
             dialog->show();
             return static_cast<QWidget *>(dialog);
         }},
        {"classfinishsavedialog", [](QWidget *main, bool) { return saveDialog(main, true, nullptr); }},
        {"classfinishsavedialog_nospeaker", [](QWidget *main, bool) { return saveDialog(main, false, nullptr); }},
        {"classfinishsavedialog_error", [](QWidget *main, bool) { return saveDialog(main, true, "host@school"); }},
        {"toastinfodialog", [](QWidget *main, bool en) {
             auto *toast = new ToastInfoDialog(main);
             toast->setText(pick(en, "麦克风已关闭", "The microphone is turned off"));
             toast->show();
             return static_cast<QWidget *>(toast);
         }},
        {"toastinfodialog3", [](QWidget *main, bool en) {
             auto *toast = new ToastInfoDialog3(main, 205, 255);
             toast->setText(pick(en, "最多可选择6个语种", "Select up to 6 languages"));
             toast->show();
             return static_cast<QWidget *>(toast);
         }},
        {"toastinfodialog3_wide", [](QWidget *main, bool en) {
             auto *toast = new ToastInfoDialog3(main, 205, 255);
             toast->resizeByLang(260, 380, 40);
             toast->setText(pick(en, "至少保留一个声音来源", "Keep at least one sound source selected"));
             toast->show();
             return static_cast<QWidget *>(toast);
         }},
        {"transsentencelist", [](QWidget *main, bool) { return transcript(main); }},
        {"quotapromptdialog", [](QWidget *main, bool) {
             auto *prompt = new QuotaPromptDialog(main);
             prompt->show();
             return static_cast<QWidget *>(prompt);
         }},
        {"deskshow2", [](QWidget *main, bool en) { return subtitleWindow<DeskShow2>(main, en); }},
        {"deskshow2full", [](QWidget *main, bool en) { return subtitleWindow<DeskShow2Full>(main, en); }},
        {"desksettingdialog", [](QWidget *main, bool) {
             auto *dialog = new DeskSettingDialog(main);
             dialog->show();
             return static_cast<QWidget *>(dialog);
         }},
        {"deskshow2settingdialog_full", [](QWidget *main, bool en) { return settingDialog(main, en, Full, false); }},
        {"deskshow2settingdialog_full_refined", [](QWidget *main, bool en) { return settingDialog(main, en, Full, true); }},
        {"deskshow2settingdialog_compact", [](QWidget *main, bool en) { return settingDialog(main, en, Compact, false); }},
        {"deskshow2settingdialog_compact_refined",
         [](QWidget *main, bool en) { return settingDialog(main, en, Compact, true); }},
        {"deskshow2settingdialog_folded", [](QWidget *main, bool en) { return settingDialog(main, en, Folded, false); }},
        {"deskshow2settingdialog_folded_refined", [](QWidget *main, bool en) { return settingDialog(main, en, Folded, true); }},
        {"colordialog", [](QWidget *main, bool) {
             // The background page's swatch, as the user presses it.
             QWidget *parent = plainParent(main);
             auto *page = new DeskShow2BgSetting(parent);
             page->setSetting({QColor(32, 36, 48), 80});
             QTest::mouseClick(page->findChild<QPushButton *>("pushButtonColorPicker"), Qt::LeftButton);
             auto *chooser = page->findChild<QColorDialog *>();
             QObject::connect(chooser, &QObject::destroyed, parent, &QObject::deleteLater);
             return static_cast<QWidget *>(chooser);
         }},
        {"logofiledialog", [](QWidget *main, bool) {
             QWidget *parent = plainParent(main);
             auto *page = new DeskShow2LogoSetting(parent);
             QTest::mouseClick(page->findChild<QPushButton *>("pushButtonUploadLogo"), Qt::LeftButton);
             QObject::connect(page->fileDialog(), &QObject::destroyed, parent, &QObject::deleteLater);
             // The built-in logos' folder, so that the picture does not depend on the home folder.
             page->fileDialog()->setDirectory(QFileInfo(Common::getDefaultLogoPath(false)).absolutePath());
             page->fileDialog()->resize(720, 460);
             return static_cast<QWidget *>(page->fileDialog());
         }},
    };
    return list;
}

} // namespace

class TstGallery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        // The fonts the program itself maps the interface font onto.
        QVERIFY(!platform::installFontSubstitutions().isEmpty());
        QVERIFY(QDir().mkpath(VARNOLT_SCREENSHOT_DIR));
    }

    void windows_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("english");
        for (size_t i = 0; i < entries().size(); ++i) {
            QTest::newRow(qPrintable(QString("%1_zh").arg(entries()[i].name))) << int(i) << false;
            QTest::newRow(qPrintable(QString("%1_en").arg(entries()[i].name))) << int(i) << true;
        }
    }
    void windows()
    {
        QFETCH(int, index);
        QFETCH(bool, english);
        g_languageType = english ? LanguageTypeEn : LanguageTypeZh;
        QVERIFY(Translation::apply(g_languageType));

        QWidget main;
        main.setStyleSheet("background:#F2F2F2;");
        main.setGeometry(100, 60, 1200, 750);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QPointer<QWidget> window = entries()[size_t(index)].open(&main, english);
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        QTest::qWait(150); // past the pop-ups' 100 ms placement animation

        const QImage shot = window->grab().toImage();
        const QString path = QString("%1/%2_%3.png").arg(VARNOLT_SCREENSHOT_DIR, entries()[size_t(index)].name,
                                                          english ? "en" : "zh");
        QVERIFY(shot.save(path));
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
