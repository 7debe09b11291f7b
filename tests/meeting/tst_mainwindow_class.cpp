// The class start and resume in the main window, through the recording sink on a fake clock: the page's
// start with its requests in order and the class view, refused and dropped starts, the refined switch, the
// add-group reply, the resume with the nine values and the last offset, the end of a class the service no
// longer has (and not on a stale reply), the runtime status reported one at a time, the speaker switch once
// per class and the word libraries.

#include "../common/logcatcher.h"
#include "apicodes.h"
#include "initresources.h"
#include "mediabase.h"
#include "classwindowfixture.h"
#include "replyfixtures.h"
#include "usersettingsstore.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using A = MainWindowTestAccess;
using namespace replies;

namespace {

QByteArray activeClass(const QString &groupId, const QString &extra = QString())
{
    return ok(QString(R"({"id":"%1","slang":"1","secondSrcLang":"2","industryId":"","optimizerSwitch":0,
        "detectLang":"1,2,5","audioType":"mic","audioChannel":"","startTime":"2027-01-15 07:59:00"%2})")
                  .arg(groupId, extra));
}

QVariantList activeArgs(int first, int reload, const QString &groupId)
{
    return {QVariant::fromValue<quint64>(first), QVariant::fromValue<quint64>(reload), groupId};
}

} // namespace

class TstMainWindowClass : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    void signIn(int refined = 1, const QByteArray &active = ok())
    {
        child<QLineEdit>("lineEditT1User")->setText("ann");
        child<QLineEdit>("lineEditT1Passwd")->setText("pw");
        QTest::mouseClick(child<QPushButton>("pushButtonT1Enter"), Qt::LeftButton);
        QVERIFY(m_sink.feedLast(API_UserInfo_Login, ok(account(refined))));
        QVERIFY(m_sink.feedLast(API_Language_GetLangList, langList({1, 2, 3, 5, 7})));
        QVERIFY(m_sink.feedLast(API_Group_FindActiveGroup, active));
        time().advance(0);
    }

    // As the page's CreateClass hands it on: optimizer switch "-1", meeting switch "0".
    void createClass(const QString &groupId, const QString &src = "1", const QString &tar = "2",
                     const QString &detect = "5,x,5,7")
    {
        QVERIFY(createClassFromPage(groupId, src, tar, "18", detect, "mic", ""));
    }

private slots:
    void initTestCase() { varnoltInitResources(); }

    void init() { setUpWindow(); }
    void cleanup() { tearDownWindow(); }

    // The page's start: the class recorded, the eight requests and a heartbeat in order, each with the
    // class's values; StartClass opens the class view.
    void startFromThePage()
    {
        signIn();
        const int before = m_sink.count();
        createClass("g1");
        QCOMPARE(m_sink.ops().mid(before),
                 (QVector<int>{API_Group_StatusReport, API_Language_GetLangList, API_GroupLibraryOptionsSelect,
                               API_Group_FindActiveGroup, API_Group_GetUserSig, API_Group_AddGroup,
                               API_Group_FindStudentTranLang, API_Phrase_SelectPhraseByUserId,
                               API_Group_TeacherMonitoringHeartbeat}));
        QVERIFY(m_sink.paramText(before).startsWith(
            "access_token=tok-0123456789abcdef&user_id=u7&group_id=g1&srt_switch=1&meeting_switch=0&"
            "optimizer_switch=1&detect_lang=1,2,5,7&"));
        QCOMPARE(m_sink.calls().at(before + 1).args, QVariantList{QVariant::fromValue<qint64>(1)});
        QCOMPARE(m_sink.calls().at(before + 3).args, activeArgs(0, 1, "g1"));
        QVERIFY(m_sink.paramText(before + 5).contains("group_id=g1&"));
        QVERIFY(m_sink.paramText(before + 7).contains("src_lang=1,2&"));
        QVERIFY(m_sink.paramText(before + 8).contains("group_id=g1&"));

        QCOMPARE(w().classState().groupID, QString("g1"));
        QVERIFY(w().classState().bClassStarted);
        QCOMPARE(w().classState().srcLangId, 1);
        QCOMPARE(w().classState().tarLangId, 2);
        QCOMPARE(w().classState().currentFromLanguages, (QVector<int>{1, 2, 5, 7}));
        QCOMPARE(w().classState().industryId, QString("18"));
        QVERIFY(QRegularExpression("^[0-9]{4}$").match(w().classState().spokesmanPwd).hasMatch());
        QCOMPARE(A::recentlyUsedLangs(w()).mid(0, 2), (QVector<int>{1, 2}));
        QCOMPARE(UserSettingsStore::loadRecentlyUsedLangs("ann", nullptr).mid(0, 2), (QVector<int>{1, 2}));
        QCOMPARE(A::runtimeStatus(w()).srtSwitch, 1);
        QCOMPARE(A::runtimeStatus(w()).fromLanguages, (QVector<int>{1, 2, 5, 7}));
        QCOMPARE(child<QLabel>("labelT3Y1Top2")->text(), QString("语1"));
        QCOMPARE(child<QLabel>("labelT3Y2Top2")->text(), QString("语2"));
        QVERIFY(child<QRadioButton>("radioButtonT3BTest1")->isChecked());

        QVERIFY(QMetaObject::invokeMethod(&w(), "slot_webClassStartContinue"));
        QCOMPARE(child<QTabWidget>("tabWidget")->currentWidget()->objectName(), QString("tab3"));
        QCOMPARE(child<QPushButton>("pushButtonT3B8")->text(), QString("结 束"));
    }

    void refusedStarts_data()
    {
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("srcLang");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty group id") << "" << "1" << "webClassStart new class error: param is empty";
        QTest::newRow("empty source") << "g2" << "" << "webClassStart new class error: param is empty";
        QTest::newRow("second CreateClass while a class runs") << "g2" << "1" << "";
    }
    // A start without its ids logs and changes nothing; a second start while a class runs is dropped
    // without a word.
    void refusedStarts()
    {
        QFETCH(QString, groupId);
        QFETCH(QString, srcLang);
        QFETCH(QString, line);
        signIn();
        const bool held = line.isEmpty();
        if (held)
            createClass("g1", "3", "5", "");
        const QString groupBefore = w().classState().groupID;
        const int before = m_sink.count();
        LogCatcher log;
        createClass(groupId, srcLang, "7", "");
        QCOMPARE(m_sink.count(), before);
        QCOMPARE(w().classState().groupID, groupBefore);
        QCOMPARE(w().classState().srcLangId, held ? 3 : 0);
        QCOMPARE(w().classState().tarLangId, held ? 5 : 0);
        if (held)
            QVERIFY2(log.matching("webClassStart").isEmpty(), qPrintable(log.lines().join('\n')));
        else
            QCOMPARE(log.count(line), 1);
    }

    // A source that is not a number passes the check and gives language 0.
    void sourceNotANumber()
    {
        signIn();
        createClass("g1", "en", "2", "");
        QCOMPARE(w().classState().groupID, QString("g1"));
        QCOMPARE(w().classState().srcLangId, 0);
        QCOMPARE(w().classState().currentFromLanguages, QVector<int>{2});
    }

    void refinedSwitch_data()
    {
        QTest::addColumn<int>("accountSwitch");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("report");
        QTest::newRow("account on") << 1 << true << "optimizer_switch=1&";
        QTest::newRow("account off: hidden") << 0 << false << "optimizer_switch=0&";
    }
    void refinedSwitch()
    {
        QFETCH(int, accountSwitch);
        QFETCH(bool, shown);
        QFETCH(QString, report);
        signIn(accountSwitch);
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        const int before = m_sink.count();
        createClass("g1");
        QVERIFY(QMetaObject::invokeMethod(&w(), "slot_webClassStartContinue"));
        QCOMPARE(child<QPushButton>("pushButtonAccurateTrans")->isVisible(), shown);
        QCOMPARE(child<QWidget>("widget_5")->isVisible(), shown);
        QVERIFY(m_sink.paramText(before).contains(report));
        QCOMPARE(A::accurateTransMode(w()), shown);
    }

    // The add-group reply gives the member id and reports the audience's languages [source, target]; a
    // reply of another class gives nothing.
    void addGroupReply()
    {
        signIn();
        createClass("g1", "3", "5", "");
        const int addCall = m_sink.lastIndexOf(API_Group_AddGroup);
        QVERIFY(m_sink.feed(addCall, ok(R"({"groupId":"g0","slang":"3","id":"m-old"})")));
        QVERIFY(w().classState().groupMemberId.isEmpty());
        QCOMPARE(countOf(API_Group_SetStudentTranLang), 0);
        QVERIFY(m_sink.feed(addCall, ok(R"({"groupId":"g1","slang":"3","id":"m9"})")));
        QCOMPARE(w().classState().groupMemberId, QString("m9"));
        QCOMPARE(m_sink.ops().last(), API_Group_SetStudentTranLang);
        QVERIFY(m_sink.paramText(m_sink.count() - 1).contains("group_id=g1&group_member_id=m9&tar_lang=3,5&"));
    }

    // After a log-in the open class is resumed without the page: the nine values of the reply, the class
    // view, and the last offset from the class start's own query.
    void resume()
    {
        signIn(1, activeClass("g7"));
        QCOMPARE(w().classState().groupID, QString("g7"));
        QCOMPARE(child<QTabWidget>("tabWidget")->currentWidget()->objectName(), QString("tab3"));
        QCOMPARE(child<QPushButton>("pushButtonT3B8")->text(), QString("结 束"));
        QCOMPARE(w().classState().industryId, QString("18"));
        QCOMPARE(w().classState().currentFromLanguages, (QVector<int>{1, 2, 5}));
        // The resumed class's own switch (0), not the account's (1); the buttons stay.
        QCOMPARE(A::runtimeStatus(w()).optimizerSwitch, 0);
        QVERIFY(!child<QPushButton>("pushButtonAccurateTrans")->isHidden());
        const int query = m_sink.lastIndexOf(API_Group_FindActiveGroup);
        QCOMPARE(m_sink.calls().at(query).args, activeArgs(0, 1, "g7"));
        QCOMPARE(w().classState().lastOffsetWhenLeave, 0ULL);
        QVERIFY(m_sink.feed(query, activeClass("g7", R"(,"lastOffset":987654321)")));
        QCOMPARE(w().classState().lastOffsetWhenLeave, 987654321ULL);
        // A heartbeat's query does not touch the offset.
        QVERIFY(m_sink.feedLast(API_Group_TeacherMonitoringHeartbeat, ok()));
        QVERIFY(m_sink.feedLast(API_Group_FindActiveGroup, activeClass("g7", R"(,"lastOffset":5)")));
        QCOMPARE(w().classState().lastOffsetWhenLeave, 987654321ULL);
        QCOMPARE(w().classState().groupID, QString("g7"));
    }

    // Recordings a resumed class left on disk (the program was killed, the class left) come before the ones
    // it records now: the class's start takes them, oldest first, and only those of this class.
    void resumeTakesTheClassesRecordingsFromBefore()
    {
        const QString group = "g-resumed-recording";
        QDir().mkpath(MediaBase::recordingsFolder());
        const QString r = MediaBase::recordingsFolder() + "/";
        const QStringList files{r + group + "_2027_01_15_07_59_30.raw", r + group + "_2027_01_15_07_59_01.raw",
                                r + "g-other_2027_01_15_07_59_01.raw"};
        for (const QString &f : files) {
            QFile raw(f);
            QVERIFY(raw.open(QIODevice::WriteOnly));
            raw.write("pcm");
        }
        auto removeFiles = qScopeGuard([&] {
            for (const QString &f : files)
                QFile::remove(f);
        });
        LogCatcher log;
        signIn(1, activeClass(group));
        QCOMPARE(w().classState().groupID, group);
        QCOMPARE(w().speechSession().state().m_rawFiles, (QVector<QString>{files.at(1), files.at(0)}));
        QVERIFY(!log.matching("webClassStart, earlier recordings of the class:2").isEmpty());
    }

    // The query of a heartbeat that went out before the class started says nothing about the class; one
    // asked during the class that finds none ends it without saving.
    void staleNoClassReply()
    {
        signIn();
        QVERIFY(m_sink.feedLast(API_Group_TeacherMonitoringHeartbeat, ok()));
        const int earlyQuery = m_sink.lastIndexOf(API_Group_FindActiveGroup);
        QCOMPARE(m_sink.calls().at(earlyQuery).args, activeArgs(0, 0, ""));
        createClass("g1");
        LogCatcher log;
        QVERIFY(m_sink.feed(earlyQuery, ok()));
        QCOMPARE(log.count("classFinishPre because existActiveGroup=false but m_groupID="), 0);
        QCOMPARE(log.count("classFinishPre, type: 1"), 0);
        QCOMPARE(w().classState().groupID, QString("g1"));

        QVERIFY(m_sink.feedLast(API_Group_TeacherMonitoringHeartbeat, ok()));
        const int classQuery = m_sink.lastIndexOf(API_Group_FindActiveGroup);
        QCOMPARE(m_sink.calls().at(classQuery).args, activeArgs(0, 0, "g1"));
        // A failed query never ends the class.
        QVERIFY(m_sink.feed(classQuery, QByteArray()));
        QCOMPARE(log.count("classFinishPre"), 0);
        QVERIFY(m_sink.feed(classQuery, ok()));
        QCOMPARE(log.count("classFinishPre because existActiveGroup=false but m_groupID=g1"), 1);
        QCOMPARE(log.count("classFinishPre, type: 1"), 1);
    }

    // Switches reported one at a time: the next waits for the previous reply, and each carries the record
    // as it was when it was made.
    void statusReportsInOrder()
    {
        signIn();
        createClass("g1", "1", "2", "");
        const int start = m_sink.lastIndexOf(API_Group_StatusReport);
        const int before = m_sink.count();
        w().updateMeetingSwitchRuntimeStatus(1);
        w().updateSrtSwitchRuntimeStatus(0);
        w().updateMeetingSwitchRuntimeStatus(1); // unchanged: no report
        w().updateFromLanguagesRuntimeStatus({2, 1});
        w().updateOptimizerSwitchRuntimeStatus(0);
        QCOMPARE(countOf(API_Group_StatusReport), 1); // the class start's is still unanswered
        QVERIFY(m_sink.feed(start, ok()));
        QCOMPARE(m_sink.ops().mid(before), QVector<int>{API_Group_StatusReport});
        QVERIFY(m_sink.paramText(m_sink.count() - 1).contains("srt_switch=1&meeting_switch=1&optimizer_switch=1&"));
        QVERIFY(m_sink.feed(m_sink.count() - 1, ok()));
        QVERIFY(m_sink.paramText(m_sink.count() - 1).contains("srt_switch=0&meeting_switch=1&optimizer_switch=1&"));
        // A failed report lets the next go as well.
        QVERIFY(m_sink.feed(m_sink.count() - 1, QByteArray()));
        QVERIFY(m_sink.paramText(m_sink.count() - 1).contains("srt_switch=0&meeting_switch=1&optimizer_switch=0&"
                                                            "detect_lang=1,2&"));
        QVERIFY(m_sink.feed(m_sink.count() - 1, ok()));
        QCOMPARE(countOf(API_Group_StatusReport), 4);
        // With nothing on its way the next goes at once.
        w().updateMeetingSwitchAndSrtSwitchRuntimeStatus(0);
        QCOMPARE(countOf(API_Group_StatusReport), 5);
    }

    // The speaker switch goes once per class, never off; a new class may send it again. A resumed class
    // whose switch was sent before sends it once at its start.
    void speakerSwitchOnce()
    {
        signIn();
        createClass("g1");
        w().updateMeetingSpeakerSwitchRuntimeStatus(true);
        w().updateMeetingSpeakerSwitchRuntimeStatus(true);
        w().updateMeetingSpeakerSwitchRuntimeStatus(false);
        QCOMPARE(countOf(API_Group_UpdateMeetingSpeakerSwitch), 1);
        QVERIFY(m_sink.paramText(m_sink.lastIndexOf(API_Group_UpdateMeetingSpeakerSwitch)).contains("speaker_switch=1&"));

        w().classState().groupID.clear(); // as the class end leaves it
        UserSettingsStore::saveSpeakerStatusFlag("ann", "g2", true, true);
        createClass("g2");
        QCOMPARE(countOf(API_Group_UpdateMeetingSpeakerSwitch), 2);
        QVERIFY(A::showSpeakerColumn(w()));
        w().updateMeetingSpeakerSwitchRuntimeStatus(true);
        QCOMPARE(countOf(API_Group_UpdateMeetingSpeakerSwitch), 2);
    }

    // A library choice becomes one list of ids; a good update asks for the options again, whose reply
    // fills the lists.
    void libraryChoice()
    {
        signIn();
        createClass("g1");
        QVERIFY(QMetaObject::invokeMethod(&w(), "slot_libraryConfigChanged", Q_ARG(QString, "7,9"), Q_ARG(QString, ""),
                                          Q_ARG(QString, "9,12"), Q_ARG(QString, "")));
        const int update = m_sink.lastIndexOf(API_GroupLibraryOptionsUpdate);
        QVERIFY(update >= 0);
        QVERIFY(m_sink.paramText(update).contains("group_id=g1&library_ids[]=7&library_ids[]=9&library_ids[]=12&"));
        const int before = countOf(API_GroupLibraryOptionsSelect);
        QVERIFY(m_sink.feed(update, ok()));
        QCOMPARE(countOf(API_GroupLibraryOptionsSelect), before + 1);
        QVERIFY(m_sink.feedLast(API_GroupLibraryOptionsSelect,
                                ok(R"({"availableLibraryConfig":{"hotWordLibraries":[{"libraryId":"7"},{"libraryId":"9"}],
                                      "termLibraries":[{"libraryId":"12"}]},
                                      "selectedLibraryConfig":{"termLibraries":[{"libraryId":"12"}]}})")));
        QCOMPARE(A::hotWordLibraries(w()).size(), 2);
        QVERIFY(A::termLibraries(w()).at(0).bSelected);
        QVERIFY(m_sink.feedLast(API_GroupLibraryOptionsSelect, "broken"));
        QCOMPARE(A::hotWordLibraries(w()).size(), 2);
    }
};

QTEST_MAIN(TstMainWindowClass)
#include "tst_mainwindow_class.moc"
