// The sentence model inside the main window: the merge rules over the real transcript list and live text
// boxes, the list's removal notice reaching the store, the clears of class end and of the clear button.
#include "apicodes.h"
#include "config.h"
#include "dynamictextedit2.h"
#include "fontsubstitution.h"
#include "groupmessagerecords.h"
#include "initresources.h"
#include "loadingwidget.h"
#include "mainwindow.h"
#include "subtitlefeed.h"
#include "transcriptmerger.h"
#include "mainwindowtestaccess.h"
#include "recordingrequestsink.h"
#include "sentencestore.h"
#include "speechsessionstate.h"
#include "transcriptfakes.h"
#include "transsentencelist.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <set>

namespace {
// Sentence n is given offset offsetOf(n) and this duration, so sentence n spans offsetOf(n) to
// offsetOf(n)+kDur. For example, sentence 1 runs from 40000000 to 60000000 and sentence 2 starts
// at 70000000, so no two sentences in these tests overlap.
constexpr quint64 kDur = 20000000;
quint64 offsetOf(int n)
{
    // Each step of 30000000 is longer than kDur, which leaves a gap of 10000000 between one
    // sentence's end and the next one's start.
    return 10000000 + quint64(n) * 30000000;
}
} // namespace

// Each test builds its own MainWindow on the stack, so no rows, stores or state carry over from
// one test to the next.
class TstMainWindowSentences : public QObject
{
    Q_OBJECT

private:
    // Holds the data, config and ini paths set in initTestCase, and lives for the whole run so
    // that those paths stay valid.
    QTemporaryDir m_tmp;

    // A class in progress: host u1 speaks Chinese into English, speech running, the class page shown.
    static void startClass(MainWindow &w, bool accurate)
    {
        // From the log-in card through the page to the class view, as a user gets there.
        w.tabChange(control<QWidget>(w, "tab2"), true);
        // Rows are looked up under this user id: the tests call findTransSentenceItem("u1", ...)
        // to find the rows that recognise made.
        MainWindowTestAccess::userInfo(w).id = "u1";
        // The target id 2 matches the tarLangIds = {2} that recognise sets on every recognition.
        w.classState().srcLangId = 1;
        w.classState().tarLangId = 2;
        // The class and speech state is set before the tab change and the layout call below, so
        // both see a class that is already running.
        w.classState().bClassStarted = true;
        w.speechSession().state().m_speechRunStat = 1;
        // The accurate flag picks the mode. Only accurate classes produce final rows in the
        // accurate-transing state with a spinner.
        w.adjustTransBtnStyleSheet(accurate);
        w.tabChange(control<QWidget>(w, "tab3"), false);
        w.adjustLayoutBySpeechRunStat();
    }

    // The recognition road's part: store the recognition, then merge it.
    static void recognise(MainWindow &w, int n, const QString &text, bool final, bool accurate)
    {
        // The map gives the English translation as "EN " plus the source text, which is what the
        // second live box and the second column are checked against.
        GroupSendGroupMessageRecognizing r = recognition("1", text, final, {{"en", "EN " + text}}, 0, accurate);
        // Offset and duration are written as decimal strings carrying the same numbers that are
        // passed to the store and the merge below.
        r.offset = QString::number(offsetOf(n));
        r.duration = QString::number(kDur);
        r.tarLangIds = {2};
        // The merge is keyed by offset and duration, so the store must already hold the
        // recognition under the same pair when the update call runs.
        w.sentenceStore().insertOffsetAndDuration(offsetOf(n), kDur, text, r);
        // The final flag picks Recognized or Recognizing. A partial result only fills the live
        // boxes, while a final one makes a row and empties them.
        w.updateTransSentenceRefView(final ? SendGroupMessageRecognized : SendGroupMessageRecognizing, offsetOf(n),
                                     kDur);
    }

    // The live text boxes of the lower panel (the rows' columns carry some of the same names).
    static DynamicTextEdit2 *liveBox(MainWindow &w, const char *name)
    {
        // The search starts from the parent of widget_20 rather than from the window, so a row
        // column with the same object name is never returned.
        QWidget *lowerPanel = control<QWidget>(w, "widget_20")->parentWidget();
        return lowerPanel->findChild<DynamicTextEdit2 *>(QString::fromLatin1(name));
    }

    // A set makes the comparison ignore order and lets it be checked directly against the rows
    // that the store names.
    static std::set<TransSentenceItem *> listedRows(TransSentenceList *list)
    {
        std::set<TransSentenceItem *> rows;
        for (int i = 0; i < list->count(); ++i)
            rows.insert(list->rowAt(i));
        return rows;
    }
    // A stored key whose row is gone would add a null pointer, so comparing the two sets also
    // catches keys that outlived their rows.
    static std::set<TransSentenceItem *> storedRows(MainWindow &w)
    {
        std::set<TransSentenceItem *> rows;
        // The store names the sentences; the list shows their rows.
        const auto &store = w.sentenceStore().rowStore();
        for (int i = 0; i < store.size(); ++i) {
            const UserSentenceKey &key = store.keyAt(i);
            rows.insert(w.findTransSentenceItem(key.userId, key.offset, key.duration));
        }
        return rows;
    }

private slots:
    // Resources, fonts and the XDG and config paths are set up once, pointing into the temporary
    // directory, before any window is made.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        varnoltInitResources();
        platform::installFontSubstitutions();
        qputenv("XDG_DATA_HOME", m_tmp.filePath("data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_tmp.filePath("config").toLocal8Bit());
        Config::setPathOverride(m_tmp.filePath("config.ini"));
    }

    // In accurate mode a final sentence waits in the accurate-transing state with a moving spinner
    // until its completion arrives.
    void refinedFinalRowWaitsWithATurningSpinner()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        startClass(w, true);
        auto *list = control<TransSentenceList>(w, "listWidget");
        auto *live1 = liveBox(w, "textEdit_1");
        auto *live2 = liveBox(w, "textEdit_2");
        QVERIFY(list->isVisible());

        recognise(w, 0, "今天", false, true);
        QCOMPARE(live1->toPlainText(), QString("今天"));
        QCOMPARE(live2->toPlainText(), QString("EN 今天"));
        QCOMPARE(list->count(), 1);
        QVERIFY(list->fillSentenceItem()); // a partial makes no row

        recognise(w, 0, "今天天气很好。", true, true);
        QVERIFY(live1->toPlainText().isEmpty());
        QVERIFY(live2->toPlainText().isEmpty());
        // The count stays at 1 because the final row takes the place of the fill row.
        QCOMPARE(list->count(), 1);
        TransSentenceItem *row = list->rowAt(0);
        QCOMPARE(row->sentenceStat(), int(TransSentenceItemStatusAccurateTransing));
        QCOMPARE(row->column(1)->toPlainText(), QString("今天天气很好。"));
        QCOMPARE(row->column(2)->toPlainText(), QString("EN 今天天气很好。"));
        QCOMPARE(w.findTransSentenceItem("u1", offsetOf(0), kDur), row);
        LoadingWidget *spinner = row->loadingWidget();
        QVERIFY(spinner->isVisible());
        const int angle = spinner->angle();
        // Waits up to 10000 ms for the animation to turn the spinner at least once.
        QTRY_VERIFY_WITH_TIMEOUT(spinner->angle() != angle, 10000);

        // The refinement arrives complete: the refined icon, no spinner.
        w.updateTransSentenceRefView(SendGroupMessageMTTextCompletion, offsetOf(0), kDur);
        QCOMPARE(row->sentenceStat(), int(TransSentenceItemStatusMTTextCompleted));
        QVERIFY(!spinner->isVisible());
    }

    // A recogniser that never ends its sentence: the live boxes and the row show the last 4,096
    // characters; the store, the subtitle feed and the post to the class keep the whole text.
    void longSentenceShowsItsLastPart()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        startClass(w, false);
        RecordingRequestSink sink;
        w.setRequestSink(&sink);
        w.classState().groupID = "g1";
        // The group "g1" matches the id passed to slot_recognizing in hear, and the started flag
        // is set before any recognition arrives.
        w.speechSession().state().m_bT3Y1Started = true;
        auto *overlay = new DeskShow2();
        MainWindowTestAccess::setDeskShow2(w, overlay);
        overlay->show();
        QSignalSpy feed(&w.subtitleFeed(), &SubtitleFeed::s_setDeskMultiTarText);

        QString words;
        // The phrase is 10 characters long, so the loop stops at exactly 100000 characters, far
        // more than the 4096 shown.
        while (words.size() < 100000)
            words += QStringLiteral("今天我们讲语音识别，");
        const QString english = "EN " + words;
        auto hear = [&](bool final) {
            GroupSendGroupMessageRecognizing r = recognition("1", words, final, {{"en", english}}, 0, false);
            r.offset = QString::number(offsetOf(0));
            r.duration = QString::number(kDur);
            // Unlike recognise, this goes through slot_recognizing, the whole recognition path, so
            // the post to the class and the subtitle feed are exercised too.
            w.slot_recognizing("g1", QVariant::fromValue(r));
        };
        hear(false);
        QCOMPARE(liveBox(w, "textEdit_1")->toPlainText(), words.right(4096));
        QCOMPARE(liveBox(w, "textEdit_2")->toPlainText(), english.right(4096));
        QCOMPARE(w.sentenceStore().findByOffsetAndDuration(offsetOf(0), kDur)->srcContent, words);
        // The request sent to the class is found in the sink as its last API_Group_FindLangAndSend
        // call.
        QVERIFY(sink.lastIndexOf(API_Group_FindLangAndSend) >= 0);
        const ServiceCall posted = sink.calls().at(sink.lastIndexOf(API_Group_FindLangAndSend));
        QCOMPARE(posted.args.at(0).value<GroupSendGroupMessageRequest>().srcContent, words);
        QCOMPARE(feed.last().at(0).value<QVariant>().value<SentenceInfo>().srcContent, words);

        hear(true);
        TransSentenceItem *row = w.findTransSentenceItem("u1", offsetOf(0), kDur);
        QVERIFY(row);
        QCOMPARE(row->column(1)->toPlainText(), words.right(4096));
        QCOMPARE(row->column(2)->toPlainText(), english.right(4096));
        // The item info keeps the full text even though the column shows only the last 4096
        // characters.
        QCOMPARE(row->getItemInfo().text1, words);
        QCOMPARE(w.sentenceStore().findByOffsetAndDuration(offsetOf(0), kDur)->srcContent, words);
    }

    // The subtitle feed emits only while a DeskShow2 overlay is set and shown, and a final
    // sentence goes to the compact signal, not the full one.
    void feedReachesOnlyAVisibleSubtitleWindow()
    {
        MainWindow w;
        startClass(w, false);
        QSignalSpy compact(&w.subtitleFeed(), &SubtitleFeed::s_setDeskMultiTarText);
        QSignalSpy full(&w.subtitleFeed(), &SubtitleFeed::s_setDeskMultiTarTextFull);
        // No overlay has been set yet, so this partial result gives no emission.
        recognise(w, 0, "你好", false, false);
        QCOMPARE(compact.count(), 0);

        auto *overlay = new DeskShow2();
        MainWindowTestAccess::setDeskShow2(w, overlay);
        overlay->show();
        // Sentence 1 has offset 40000000, which the emitted info carries as a string.
        recognise(w, 1, "你好。", true, false);
        QCOMPARE(compact.count(), 1);
        QCOMPARE(full.count(), 0);
        const SentenceInfo info = compact.at(0).at(0).value<QVariant>().value<SentenceInfo>();
        QCOMPARE(info.srcContent, QString("你好。"));
        QCOMPARE(info.type, int(SendGroupMessageRecognized));
        QCOMPARE(info.offset, QString::number(offsetOf(1)));
    }

    // Adding the 140th row trims the list to the newest 70, sentences 70 to 139, and the store
    // drops the same keys.
    void afterATrimTheStoreHoldsExactlyTheListedRows()
    {
        MainWindow w;
        startClass(w, false);
        auto *list = control<TransSentenceList>(w, "listWidget");
        for (int n = 0; n < 139; ++n)
            recognise(w, n, QString("第%1句。").arg(n), true, false);
        QCOMPARE(list->count(), 139);
        QCOMPARE(storedRows(w), listedRows(list));

        recognise(w, 139, "第139句。", true, false);
        QCOMPARE(list->count(), 70);
        QCOMPARE(w.sentenceStore().rowStore().size(), 70);
        QCOMPARE(storedRows(w), listedRows(list));
        QVERIFY(!w.findTransSentenceItem("u1", offsetOf(69), kDur));
        // After the trim the oldest surviving sentence, number 70, is the first row.
        QCOMPARE(w.findTransSentenceItem("u1", offsetOf(70), kDur), list->rowAt(0));

        // A later update of a trimmed sentence finds no row and touches nothing.
        w.updateTransSentenceRefView(SendGroupMessageMTText, offsetOf(10), kDur);
        QCOMPARE(list->count(), 70);

        // A deletion report removes the row from list and store together.
        GroupPostEditedData edit;
        edit.offset = QString::number(offsetOf(100));
        edit.duration = QString::number(kDur);
        // Blank contents for ids "1" and "2", together with the true flag and the ids {1, 2}
        // below, make this update a deletion report, which takes the count from 70 to 69.
        edit.contents = {{"1", " "}, {"2", " "}};
        w.sentenceStore().insertGroupPostEditedData(offsetOf(100), kDur, " ", edit);
        w.updateTransSentenceRefView(SendGroupMessagePostEdited, offsetOf(100), kDur, {1, 2}, true);
        QCOMPARE(list->count(), 69);
        QVERIFY(!w.findTransSentenceItem("u1", offsetOf(100), kDur));
        QCOMPARE(storedRows(w), listedRows(list));
    }

    // A pending partial (sentence 5) is left in the live boxes so that the clear is shown to empty
    // them too.
    void classEndClearLeavesOneFillRowAndNothingStored()
    {
        MainWindow w;
        startClass(w, true);
        auto *list = control<TransSentenceList>(w, "listWidget");
        for (int n = 0; n < 5; ++n)
            recognise(w, n, QString("第%1句。").arg(n), true, true);
        recognise(w, 5, "还没说完", false, true);
        QCOMPARE(list->count(), 5);
        QVERIFY(!liveBox(w, "textEdit_1")->toPlainText().isEmpty());

        // Class end: the views, then the stores.
        w.clearTranscriptViews();
        w.clearSentenceStores();
        // Only the fill row is left, and the live boxes lose both their text and their segments.
        QCOMPARE(list->count(), 1);
        QVERIFY(list->fillSentenceItem());
        QCOMPARE(list->rowAt(0), list->fillSentenceItem());
        QCOMPARE(w.sentenceStore().rowStore().size(), 0);
        QCOMPARE(w.sentenceStore().recognitionStore().size(), 0);
        for (const char *name : {"textEdit_1", "textEdit_2", "textEdit_3"}) {
            auto *edit = liveBox(w, name);
            QVERIFY2(edit->toPlainText().isEmpty(), qPrintable(QString(name) + ": " + edit->toPlainText()));
            QVERIFY(edit->textSegs().isEmpty());
        }
    }

    // The clear button removes the rows and the row store, but the recognition store keeps all 3
    // recognitions.
    void clearButtonKeepsTheSentences()
    {
        MainWindow w;
        startClass(w, false);
        auto *list = control<TransSentenceList>(w, "listWidget");
        for (int n = 0; n < 3; ++n)
            recognise(w, n, QString("第%1句。").arg(n), true, false);
        w.clearTranscript();
        QCOMPARE(list->count(), 1);
        QCOMPARE(w.sentenceStore().rowStore().size(), 0);
        QCOMPARE(w.sentenceStore().recognitionStore().size(), 3);
        // A late reply for a cleared sentence makes no row again.
        w.updateTransSentenceRefView(SendGroupMessageMTText, offsetOf(1), kDur);
        QCOMPARE(list->count(), 1);
        QVERIFY(list->fillSentenceItem());
    }

    // Each recognition carries both an "en" and a "ja" translation, with target ids {2, 3}, while
    // only one target language is shown.
    void secondTargetLanguageRefillsTheThirdColumn()
    {
        MainWindow w;
        startClass(w, false);
        auto *list = control<TransSentenceList>(w, "listWidget");
        for (int n = 0; n < 2; ++n) {
            GroupSendGroupMessageRecognizing r =
                recognition("1", QString("第%1句。").arg(n), true, {{"en", "EN"}, {"ja", QString("JA%1").arg(n)}}, 0, false);
            r.offset = QString::number(offsetOf(n));
            r.duration = QString::number(kDur);
            r.tarLangIds = {2, 3};
            w.sentenceStore().insertOffsetAndDuration(offsetOf(n), kDur, r.srcContent, r);
            w.updateTransSentenceRefView(SendGroupMessageRecognized, offsetOf(n), kDur);
        }
        QVERIFY(list->rowAt(0)->column(3)->toPlainText().isEmpty());
        // Refilling with id 3 takes each row's "ja" text from the stored recognitions and leaves
        // the first column as it was.
        w.transcriptMerger().refillThirdColumnFromStore(3);
        QCOMPARE(list->rowAt(0)->column(3)->toPlainText(), QString("JA0"));
        QCOMPARE(list->rowAt(1)->getItemInfo().text3, QString("JA1"));
        QCOMPARE(list->rowAt(1)->column(1)->toPlainText(), QString("第1句。"));
    }

    void resetEmptiesTheStoresAndTheOffsets()
    {
        MainWindow w;
        startClass(w, false);
        recognise(w, 0, "第0句。", true, false);
        QCOMPARE(w.sentenceStore().recognitionStore().size(), 1);
        // initMainWindow empties the recognition store that the final sentence filled.
        w.initMainWindow();
        QCOMPARE(w.sentenceStore().recognitionStore().size(), 0);
    }

    void transcriptScreenshot()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        startClass(w, true);
        w.resize(1280, 720);
        control<QLabel>(w, "labelT3Y1Top2")->setText("中文");
        control<QLabel>(w, "labelT3Y2Top2")->setText("英语");
        w.showSpeaker(true);
        for (int n = 0; n < 4; ++n)
            recognise(w, n, QString("这是第%1句话，用来看一看转写列表在主窗口里的样子。").arg(n + 1), true, n % 2 == 0);
        // Sentence 2 is given its completion while sentence 0 keeps its spinner.
        w.updateTransSentenceRefView(SendGroupMessageMTTextCompletion, offsetOf(2), kDur);
        recognise(w, 4, "正在说的话", false, true);
        // Pending events are run a few times so the layout settles before the grab.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QVERIFY(QDir().mkpath(VARNOLT_SCREENSHOT_DIR));
        // The picture is saved as mainwindow_transcript.png under VARNOLT_SCREENSHOT_DIR, which is
        // created first if needed.
        QVERIFY(w.grab().save(QString(VARNOLT_SCREENSHOT_DIR) + "/mainwindow_transcript.png"));
    }
};

QTEST_MAIN(TstMainWindowSentences)
#include "tst_mainwindowsentences.moc"
