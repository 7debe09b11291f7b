// The newcomer's road end to end, as scripts/run --tour walks it with the real program: the demo account
// signed in through the form; on the double's page English chosen as the spoken language and "创建并开始"
// clicked; the start button, and espeak-ng sentences played into the private PulseAudio's microphone, heard
// by the double's offline recogniser (PocketSphinx, English only); partials in the live box turn final rows,
// and the double's translations reach them; "桌面字幕" and the compact overlay, then the full-screen one,
// each showing what was said; "结 束" and the end dialogs; the title bar's close logs out and closes the
// window. What PocketSphinx hears of espeak-ng is rough: the checks look for a few keywords, never for the
// exact text. A picture of each step goes to build/screenshots/tour_*.png.

#include "classwindowfixture.h"

#include "../common/environmentskip.h"
#include "accuratetransinfodialog.h"
#include "apicodes.h"
#include "classfinishdialog.h"
#include "classfinishsavedialog.h"
#include "desksettingdialog.h"
#include "deskshow2.h"
#include "deskshow2full.h"
#include "deskshow2item.h"
#include "dynamictextedit2.h"
#include "dynamictextedit3.h"
#include "initresources.h"
#include "pocketsphinxdecoder.h"
#include "speechservice.h"
#include "toursentences.h"
#include "transsentencelist.h"
#include "webbrowser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using tour::kSentences;

// The words of the sentences but the commonest two, which the recogniser puts in anywhere.
QSet<QString> keywords()
{
    QSet<QString> words;
    for (const char *s : kSentences)
        for (const QString &w : QString(s).split(' '))
            if (w != "the" && w != "and" && w.size() >= 3)
                words.insert(w);
    return words;
}

// The keywords found among heard words: the same word, or one of the same stem ("talked" for "talk").
QSet<QString> keywordsHeard(const QStringList &finals)
{
    QSet<QString> found;
    for (const QString &text : finals)
        for (const QString &heard : text.toLower().split(QRegularExpression("[^a-z']+"), Qt::SkipEmptyParts))
            for (const QString &k : keywords())
                if (heard == k || (k.size() >= 4 && heard.size() >= 4 && heard.left(4) == k.left(4)))
                    found.insert(k);
    return found;
}

} // namespace

class TstE2eTour : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    QTemporaryDir m_sounds;
    cd::SpeechService *m_speech = nullptr;
    QStringList m_heard; // every final, in order
    int m_shot = 0;

    QString wav(int n) const { return m_sounds.filePath(QString("sentence%1.wav").arg(n)); }

    void say(int n)
    {
        QVERIFY(QProcess::startDetached("paplay", {"-d", "micfeed", wav(n)}));
    }

    void picture(QWidget *window, const QString &name)
    {
        // Translucent windows on a backdrop, as they show over a desktop.
        QImage image(window->size(), QImage::Format_ARGB32);
        image.fill(QColor(40, 44, 52));
        QPainter painter(&image);
        painter.drawPixmap(0, 0, window->grab());
        painter.end();
        QDir().mkpath(VARNOLT_SCREENSHOT_DIR);
        QVERIFY(image.save(QString("%1/tour_%2_%3.png").arg(VARNOLT_SCREENSHOT_DIR).arg(++m_shot).arg(name)));
    }

    DynamicTextEdit2 *liveBox() { return child<DynamicTextEdit2>("textEdit_1"); }

    // The host's final rows, oldest first.
    QList<TransSentenceItem *> finalRows()
    {
        QList<TransSentenceItem *> rows;
        auto *list = child<TransSentenceList>("listWidget");
        for (int i = 0; i < list->count(); ++i) {
            TransSentenceItem *row = list->rowAt(i);
            if (row && row->getItemInfo().key == A::userInfo(*m_w).id
                && row->getItemInfo().sentenceStat >= TransSentenceItemStatusRecognized
                && !row->getItemInfo().text1.trimmed().isEmpty())
                rows << row;
        }
        return rows;
    }

    // Says sentence n and waits for its final row; the row's text goes to m_heard.
    TransSentenceItem *sayAndWaitForFinal(int n, QStringList *partials = nullptr)
    {
        const int before = finalRows().size();
        QMetaObject::Connection watch;
        if (partials) {
            watch = connect(liveBox(), &QTextEdit::textChanged, this, [this, partials] {
                const QString t = liveBox()->toPlainText().trimmed();
                if (!t.isEmpty() && (partials->isEmpty() || partials->last() != t))
                    *partials << t;
            });
        }
        say(n);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(finalRows().size() > before, 30000); }();
        disconnect(watch);
        if (QTest::currentTestFailed())
            return nullptr;
        TransSentenceItem *row = finalRows().last();
        m_heard << row->getItemInfo().text1;
        qInfo() << "heard" << row->getItemInfo().text1 << "for" << kSentences[n];
        return row;
    }

    // The text a subtitle window's pane of a language holds for the sentence at offset.
    template <typename Window>
    QString paneText(Window *window, int langId, quint64 offset)
    {
        for (DeskShow2Item *pane : window->paneSet().panes()) {
            if (pane->getLangId() != langId)
                continue;
            if (auto *text = pane->template findChild<DynamicTextEdit3 *>())
                for (const DynamicTextEdit3::TextSeg3 &seg : text->textMap())
                    if (seg.offset == offset)
                        return seg.text;
        }
        return QString();
    }

    // "桌面字幕", a tile of the subtitle-mode dialog, OK.
    void pickSubtitleMode(const char *tile)
    {
        QTest::mouseClick(child<QWidget>("toolButtonT3B4"), Qt::LeftButton);
        auto *modes = m_w->findChild<DeskSettingDialog *>();
        QVERIFY(modes);
        QTRY_VERIFY_WITH_TIMEOUT(modes->isVisible(), 5000);
        QWidget *choice = modes->findChild<QWidget *>(tile);
        QTest::mouseClick(choice, Qt::LeftButton, Qt::NoModifier, QPoint(choice->width() / 2, 12));
        QTest::mouseClick(modes->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!modes->isVisible(), 5000);
    }

    QJsonObject pageEventAfter(const QString &type, qint64 seq)
    {
        for (const QJsonObject &e : m_page->events())
            if (e.value("type").toString() == type && qint64(e.value("seq").toDouble()) > seq)
                return e;
        return QJsonObject();
    }
    qint64 lastPageEvent()
    {
        qint64 seq = 0;
        for (const QJsonObject &e : m_page->events())
            seq = qMax(seq, qint64(e.value("seq").toDouble()));
        return seq;
    }

private slots:
    void initTestCase()
    {
        SKIP_UNLESS(testenv::Need::PulseAudio, testenv::privatePulseAnswers() && testenv::hasPrograms({"paplay"}),
                    "needs the private PulseAudio of scripts/test and paplay");
        SKIP_UNLESS(testenv::Need::EspeakNg, testenv::hasPrograms({"espeak-ng"}), "needs espeak-ng");
        SKIP_UNLESS(testenv::Need::PocketSphinx, cd::PocketSphinxDecoder::modelInstalled(),
                    "needs PocketSphinx and its English model");
        QVERIFY(m_sounds.isValid());
        for (int n = 0; n < tour::kSentenceCount; ++n)
            QCOMPARE(QProcess::execute("espeak-ng", {"-v", "en-us", "-s", "140", "-w", wav(n), kSentences[n]}), 0);
        varnoltInitResources();
        initCapture();
        m_streamSpeech = true;
        setUpCase();
        m_speech = m_double->module<cd::SpeechService>();
        QVERIFY(m_speech);
        m_speech->setRecognizer("pocketsphinx");
    }
    void cleanupTestCase()
    {
        if (m_double)
            tearDownCase();
        endCapture();
        qunsetenv("SPEECHSDK_ENDPOINT");
    }

    void theRoad()
    {
        // Signed in through the form.
        QCOMPARE(currentTab(), QString("tab1"));
        picture(m_w.get(), "sign_in");
        typeAndSignIn();
        waitForPage();
        picture(m_w.get(), "page");

        // English spoken, Chinese beside it, chosen in the page's form; then a click on its button.
        qint64 seq = lastPageEvent();
        m_page->postAction(QJsonObject{{"action", "choose"}, {"page", "userId="}, {"srcLang", "2"}, {"tarLang", "1"},
                                       {"audioType", "microphone"}, {"micName", ""}});
        QTRY_VERIFY_WITH_TIMEOUT(!pageEventAfter("chosen", seq).isEmpty(), 20000);
        QCOMPARE(pageEventAfter("chosen", seq).value("srcLang").toString(), QString("2"));
        seq = lastPageEvent();
        m_page->postAction(QJsonObject{{"action", "locate"}, {"page", "userId="}, {"id", "createAndStart"}});
        QTRY_VERIFY_WITH_TIMEOUT(!pageEventAfter("located", seq).isEmpty(), 20000);
        const QJsonObject button = pageEventAfter("located", seq);
        QVERIFY(!button.value("missing").toBool());
        pagetest::clickAt(A::webBrowser(*m_w), button);
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab3"), 30000);
        const QString groupId = m_w->classState().groupID;
        QVERIFY(!groupId.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(m_group->members(groupId).contains("u1001"), 20000);
        QCOMPARE(m_api->classState(groupId)->srcLang, QString("2"));
        // The first class explains refined translation; the newcomer puts it away.
        if (auto *explanation = m_w->findChild<AccurateTransInfoDialog *>(); explanation && explanation->isVisible()) {
            QTest::mouseClick(explanation->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
            QTRY_VERIFY(!explanation->isVisible());
        }
        picture(m_w.get(), "class_view");

        // Speech: partials grow in the live box and turn into a final row; the double's translation of the
        // final (a marked copy) reaches the row.
        QTest::mouseClick(child<QPushButton>("pushButtonT3Y1Start"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_w->speechSession().state().m_speechRunStat, 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_speech->runningSessions() >= 1 && m_speech->audioBytes() > 32000, 20000);
        QStringList partials;
        TransSentenceItem *first = sayAndWaitForFinal(0, &partials);
        QVERIFY(first);
        QVERIFY2(!partials.isEmpty(), "no partial in the live box");
        const QString firstText = first->getItemInfo().text1;
        QTRY_VERIFY_WITH_TIMEOUT(first->getItemInfo().text2.startsWith("[zh-Hans] " + firstText), 20000);
        // The row's target line comes with the final (the speech double's marked copy); the posts of the
        // partial and the final go out on their own lane and may reach the double later.
        QTRY_VERIFY_WITH_TIMEOUT(postedMessageTypes().contains(1) && postedMessageTypes().contains(2), 20000);
        // The next sentence's partial under the first one's row.
        const int rowsBefore = finalRows().size();
        say(1);
        QTRY_VERIFY_WITH_TIMEOUT(!liveBox()->toPlainText().trimmed().isEmpty(), 30000);
        picture(m_w.get(), "speaking");
        QTRY_VERIFY_WITH_TIMEOUT(finalRows().size() > rowsBefore, 30000);
        m_heard << finalRows().last()->getItemInfo().text1;

        // The compact overlay shows what is said next.
        DeskShow2 *compact = A::deskShow2(*m_w);
        pickSubtitleMode("widget_5");
        QTRY_VERIFY_WITH_TIMEOUT(compact->isVisible(), 5000);
        TransSentenceItem *third = sayAndWaitForFinal(2);
        QVERIFY(third);
        const _TransSentenceItemInfo thirdInfo = third->getItemInfo();
        QTRY_COMPARE_WITH_TIMEOUT(paneText(compact, 2, thirdInfo.offset), thirdInfo.text1, 10000);
        // and its target line, the double's marked copy.
        QTRY_VERIFY_WITH_TIMEOUT(paneText(compact, 1, thirdInfo.offset).startsWith("[zh-Hans] " + thirdInfo.text1), 10000);
        picture(compact, "compact_overlay");

        // Then the full-screen one, in its place.
        DeskShow2Full *full = A::deskShow2Full(*m_w);
        pickSubtitleMode("widget_15");
        QTRY_VERIFY_WITH_TIMEOUT(full->isVisible(), 5000);
        QVERIFY(!compact->isVisible());
        TransSentenceItem *fourth = sayAndWaitForFinal(3);
        QVERIFY(fourth);
        const _TransSentenceItemInfo fourthInfo = fourth->getItemInfo();
        QTRY_COMPARE_WITH_TIMEOUT(paneText(full, 2, fourthInfo.offset), fourthInfo.text1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(paneText(full, 1, fourthInfo.offset).startsWith("[zh-Hans] " + fourthInfo.text1), 10000);
        picture(full, "full_screen_overlay");
        // Put away with the close button of its tool bar, which the pointer at the top brings in.
        QTest::mouseMove(full->windowHandle(), QPoint(full->width() / 2, 24));
        auto *closeFull = full->findChild<QPushButton *>("pushButtonClose");
        QTRY_VERIFY_WITH_TIMEOUT(closeFull->isVisible(), 5000);
        QTest::mouseClick(full->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          closeFull->mapTo(full, closeFull->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(!full->isVisible(), 5000);

        // What the recogniser heard holds some of what was said.
        const QSet<QString> found = keywordsHeard(m_heard);
        QVERIFY2(found.size() >= 2, qPrintable(m_heard.join(" | ")));

        // "结 束", the end choice and the two dialogs: the class is over at the double, the page is back.
        QCOMPARE(endClassThroughDialogs("host@school.example.org"), 2);
        QTRY_VERIFY_WITH_TIMEOUT(m_api->classState(groupId)->ended.has_value(), 20000);
        QCOMPARE(m_api->classState(groupId)->ended->email, QString("host@school.example.org"));
        picture(m_w.get(), "class_ended");

        // The title bar's close: logged out at the double, the window gone.
        QTest::mouseClick(child<QPushButton>("pushButtonClose"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_api->journal("/v1/user/logout").empty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_w->isVisible(), 20000);
        QVERIFY(!A::userInfo(*m_w).isLogin);
    }
};

QTEST_MAIN(TstE2eTour)
#include "tst_e2e_tour.moc"
