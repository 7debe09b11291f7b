// The class view's pickers end to end, by mouse, in a class on the double with speech running: a third
// column language reaches the service as the audience's target languages, heads the column, the recent
// block and the per-user store; an extra detect language confirmed in the detect dialog reaches the
// service's meeting information and the speech service's candidate languages; the largest font size makes
// the transcript's rows 24 px.

#include "../common/environmentskip.h"
#include "apicodes.h"
#include "classwindowfixture.h"
#include "detectlangitem.h"
#include "detectlanglistwidget.h"
#include "detectlangsdialog.h"
#include "dynamictextedit2.h"
#include "fontsizedialog.h"
#include "initresources.h"
#include "langbutton.h"
#include "languagechoise2.h"
#include "languagechoise3.h"
#include "speechservice.h"
#include "transsentencelist.h"
#include "usersettingsstore.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QtTest>

namespace {

// The spoken line the double's script recogniser hears in the silence of the virtual microphone.
const char kLine[] = "good morning everyone";

// The candidate languages of the newest recognition that detects its language (the speaker-separating one
// does; the translation one is given its source language).
QStringList candidatesOfLastConfig(const cd::SpeechService &speech)
{
    const QJsonArray configs = speech.journal("config");
    for (int i = configs.size() - 1; i >= 0; --i) {
        const QJsonObject config = configs.at(i).toObject();
        if (config.value("candidates").toArray().isEmpty())
            continue;
        QStringList list;
        for (const QJsonValue &v : config.value("candidates").toArray())
            list << v.toString();
        return list;
    }
    return {};
}

} // namespace

class TstE2eLangPickers : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    cd::SpeechService *m_speech = nullptr;

    QString lastParam(const QString &path, const QString &key)
    {
        const auto requests = m_api->journal(path);
        return requests.empty() ? QString() : requests.back().param(key);
    }

    // The host's row of the scripted line.
    TransSentenceItem *spokenRow()
    {
        auto *list = child<TransSentenceList>("listWidget");
        for (int i = 0; i < list->count(); ++i)
            if (TransSentenceItem *row = list->rowAt(i))
                if (row->getItemInfo().text1 == kLine)
                    return row;
        return nullptr;
    }

    void startClassAndSpeech()
    {
        typeAndSignIn();
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab2"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(A::webLoaded(*m_w), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(pageBridgeUp(*m_page), 30000);
        m_page->postAction(QJsonObject{{"action", "createAndStart"}, {"srcLang", "2"}, {"tarLang", "1"},
                                       {"audioType", "mic"}, {"micName", "VirtualMic"}});
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab3"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_group->members(m_w->classState().groupID), QStringList{"u1001"}, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_api->journal("/v1/group/studentTranToLang").empty(), 20000);
        QTest::mouseClick(child<QPushButton>("pushButtonT3Y1Start"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_w->speechSession().state().m_speechRunStat, 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_speech->runningSessions() >= 1, 20000);
    }

    // The third column's header, as the host brings it up with the translation-language tool button.
    void showThirdColumn()
    {
        QWidget *header = child<QWidget>("pushButtonT3Y3");
        if (m_w->metaObject()->indexOfSlot("on_toolButtonT3B3_clicked()") >= 0) {
            QTest::mouseClick(child<QWidget>("toolButtonT3B3"), Qt::LeftButton);
        } else {
            // This build's tool bar does not show the column yet: the column as that button shows it.
            A::showLangCh2(*m_w) = true;
            child<TransSentenceList>("listWidget")->showLangCh2(true);
            child<QWidget>("widget_13")->show();
            child<QWidget>("widget_22")->show();
        }
        QTRY_VERIFY(header->isVisible());
    }

private slots:
    void initTestCase()
    {
        SKIP_UNLESS(testenv::Need::PulseAudio, testenv::privatePulseAnswers(),
                    "needs the private PulseAudio of scripts/test");
        varnoltInitResources();
        initCapture();
    }
    void cleanupTestCase() { endCapture(); }

    void init()
    {
        setUpCase();
        m_speech = m_double->module<cd::SpeechService>();
        QVERIFY(m_speech);
        qputenv("SPEECHSDK_ENDPOINT", (m_double->wsBase() + "/speech/v1").toUtf8());
        m_speech->setRecognizer("script");
        cd::SpeechLine line;
        line.begin = 32000;  // one second into the stream
        line.end = 96000;
        line.text = kLine;
        line.translations = {{"zh-Hans", QString::fromUtf8("大家早上好")}};
        line.mode = "translation";
        m_speech->setScript({line});
    }
    void cleanup() { tearDownCase(); }

    void pickersInAClass()
    {
        startClassAndSpeech();
        const QString groupId = m_w->classState().groupID;

        // --- the font size: the largest, and the rows follow
        QTRY_VERIFY_WITH_TIMEOUT(spokenRow(), 30000);
        QCOMPARE(spokenRow()->column(1)->textSize(), 16);
        meetingtest::DialogHook hook([](QDialog *d) {
            QTest::mouseClick(d->findChild<QRadioButton *>("radioButton3"), Qt::LeftButton);
            QTest::mouseClick(d->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(child<QWidget>("toolButtonT3B6"), Qt::LeftButton);
        QCOMPARE(hook.seen.size(), 1);
        QCOMPARE(hook.seen.first().className, QString("FontSizeDialog"));
        for (int c = 1; c <= 2; ++c) {
            QCOMPARE(spokenRow()->column(c)->textSize(), 24);
            QCOMPARE(QFontInfo(spokenRow()->column(c)->font()).pixelSize(), 24);
        }
        QCOMPARE(child<DynamicTextEdit2>("textEdit_1")->textSize(), 24);
        screenshot(m_w.get(), "langpickers_class_font24_zh");

        // --- a third column language
        showThirdColumn();
        auto *header = child<LangButton>("pushButtonT3Y3");
        const size_t tranToLangBefore = m_api->journal("/v1/group/studentTranToLang").size();
        QTest::mouseClick(header, Qt::LeftButton);
        LanguageChoise2 *single = m_w->findChild<LanguageChoise2 *>();
        QVERIFY(single);
        QTRY_VERIFY(single->isVisible());
        QVERIFY(header->isOpen());
        QPushButton *japanese = nullptr;
        for (const LanguageChoise2::Item &item : single->items())
            if (item.languageId == 3)
                japanese = item.button;
        QVERIFY(japanese);
        QCOMPARE(japanese->text(), QString::fromUtf8("日语"));
        QTest::mouseClick(japanese, Qt::LeftButton);
        QTRY_COMPARE(header->text(), QString::fromUtf8("日语"));
        QTRY_VERIFY_WITH_TIMEOUT(m_api->journal("/v1/group/studentTranToLang").size() > tranToLangBefore, 20000);
        QVERIFY(lastParam("/v1/group/studentTranToLang", "tar_lang").split(',').contains("3"));
        QTRY_VERIFY(!single->isVisible());
        QTRY_VERIFY(!header->isOpen());
        // It heads the recent block at the next opening, and the per-user store.
        QTest::mouseClick(header, Qt::LeftButton);
        QTRY_VERIFY(single->isVisible());
        QCOMPARE(single->findChild<QPushButton *>("pushButton_1")->text(), QString::fromUtf8("日语"));
        const QString stored = QSettings("zembrin", UserSettingsStore::accountAppName("demo"))
                                   .value("recentlyUsedLangs").toString();
        QCOMPARE(stored.split(',').first(), QString("3"));
        screenshot(single, "langpickers_recent_zh");
        QTest::keyClick(single->findChild<QLineEdit *>("lineEdit_search"), Qt::Key_Escape);
        QVERIFY(!single->isVisible());

        // --- an extra detect language
        QTest::mouseClick(child<QWidget>("toolButtonT3B0"), Qt::LeftButton);
        DetectLangsDialog *dialog = A::detectLangsDialog(*m_w);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->fixedLangs(), (QVector<int>{2, 1}));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTest::mouseClick(dialog->chipArea()->chips().first()->label(), Qt::LeftButton);
        LanguageChoise3 *detect = dialog->picker();
        QVERIFY(detect);
        QTRY_VERIFY(detect->isVisible());
        QCheckBox *french = nullptr;
        for (const LanguageChoise3::Item &item : detect->items())
            if (item.languageId == 4)
                french = item.button;
        QVERIFY(french);
        QTest::mouseClick(french, Qt::LeftButton, Qt::NoModifier, QPoint(8, 15));
        QVERIFY(french->isChecked());
        QTRY_COMPARE(dialog->chipArea()->chips().size(), 3);
        for (DetectLangItem *chip : dialog->chipArea()->chips())
            QVERIFY(chip->isVisible());
        screenshot(dialog, "langpickers_detect_zh");
        const size_t meetingInfoBefore = m_api->journal("/v1/group/updateMeetingInfo").size();
        const int configsBefore = m_speech->journal("config").size();
        QTest::mouseClick(dialog->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(m_api->journal("/v1/group/updateMeetingInfo").size() > meetingInfoBefore, 20000);
        QVERIFY(lastParam("/v1/group/updateMeetingInfo", "detect_lang").split(',').contains("4"));
        QTRY_COMPARE_WITH_TIMEOUT(m_api->classState(groupId)->detectLang.split(',').contains("4"), true, 20000);
        QCOMPARE(m_w->classState().currentFromLanguages, (QVector<int>{4, 2, 1}));
        // The speech driver starts a recognition with the new candidates.
        QTRY_VERIFY_WITH_TIMEOUT(m_speech->journal("config").size() > configsBefore, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(candidatesOfLastConfig(*m_speech).contains("fr-FR"), 20000);
        QVERIFY(candidatesOfLastConfig(*m_speech).contains("en-US"));
        QVERIFY(candidatesOfLastConfig(*m_speech).contains("zh-CN"));
    }
};

QTEST_MAIN(TstE2eLangPickers)
#include "tst_e2e_langpickers.moc"
