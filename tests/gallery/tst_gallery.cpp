// The gallery: every window built so far, with sample data, in Chinese and in English, saved as PNG files
// under build/screenshots/<window>_<zh|en>.png for a look. Add a row to `entries` for each new window.

#include "classfinishdialog.h"
#include "classfinishsavedialog.h"
#include "common.h"
#include "confirmdialog.h"
#include "fontsubstitution.h"
#include "initresources.h"
#include "quitgroupchoise.h"
#include "quotapromptdialog.h"
#include "toastinfodialog.h"
#include "toastinfodialog3.h"
#include "translation.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QtTest>

#include <functional>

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

QWidget *confirm(QWidget *main, const QString &desc, const QString &enter, const QString &cancel)
{
    auto *dialog = new ConfirmDialog(main);
    dialog->setDescText(desc);
    dialog->setEnterText(enter);
    dialog->setCancelText(cancel);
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
        {"quotapromptdialog", [](QWidget *main, bool) {
             auto *prompt = new QuotaPromptDialog(main);
             prompt->show();
             return static_cast<QWidget *>(prompt);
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
