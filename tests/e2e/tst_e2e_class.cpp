// A class through the real window against the double: signed in through the form, the meeting page starts
// a class (the class view, the requests in their order, the host in the messaging group with its target
// languages); the account signed in elsewhere is told; the service ending the class is noticed at the next
// heartbeat; and a class left open on the service is resumed after a fresh sign-in without the page, in
// English, from its last offset.

#include "apicodes.h"
#include "classwindowfixture.h"
#include "clouddouble.h"
#include "common.h"
#include "groupservice.h"
#include "initresources.h"
#include "meetingapi.h"
#include "meetingpage.h"
#include "meetingtestkit.h"
#include "modalexec.h"
#include "pagetestkit.h"

#include <httplib.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

class TstE2eClass : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    void signIn() { typeAndSignIn(); }

    // The nine calls of a class start, found by the status report that opens them.
    int classStartIndex(const QString &groupId)
    {
        for (int i = 0; i < m_sink.count(); ++i)
            if (m_sink.calls().at(i).op == API_Group_StatusReport
                && m_sink.paramText(i).contains("&group_id=" + groupId + "&"))
                return i;
        return -1;
    }

    void checkClassStartCalls(const QString &groupId)
    {
        const int start = classStartIndex(groupId);
        QVERIFY(start >= 0);
        QVERIFY(m_sink.count() >= start + 9);
        QCOMPARE(m_sink.ops().mid(start, 9),
                 (QVector<int>{API_Group_StatusReport, API_Language_GetLangList, API_GroupLibraryOptionsSelect,
                               API_Group_FindActiveGroup, API_Group_GetUserSig, API_Group_AddGroup,
                               API_Group_FindStudentTranLang, API_Phrase_SelectPhraseByUserId,
                               API_Group_TeacherMonitoringHeartbeat}));
        QCOMPARE(m_sink.calls().at(start + 1).args, QVariantList{QVariant::fromValue<qint64>(1)});
        QCOMPARE(m_sink.calls().at(start + 3).args,
                 (QVariantList{QVariant::fromValue<quint64>(0), QVariant::fromValue<quint64>(1), groupId}));
    }

    // Every line logged, at every level.
    void checkNoTokenInLog()
    {
        const QString token = A::userInfo(*m_w).accessToken;
        QVERIFY(token.size() >= 16);
        const QString encoded = QString::fromStdString(Common::urlEncode(token.toStdString()));
        const QString encodedUpper = QString::fromLatin1(QUrl::toPercentEncoding(token));
        int pageLines = 0;
        for (const QString &l : m_log->lines()) {
            QVERIFY2(!l.contains(token) && !l.contains(encoded) && !l.contains(encodedUpper), qPrintable(l));
            pageLines += l.contains("access_token=") ? 1 : 0;
        }
        QVERIFY(pageLines > 0); // the addresses were logged, masked
        QCOMPARE(m_log->matching("slot_webClassStartContinue group started, curUrl=").size(), 1);
    }

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        initCapture();
    }
    void cleanupTestCase() { endCapture(); }

    void init() { setUpCase(); }
    void cleanup() { tearDownCase(); }

    // Signed in through the form, the page loaded through the first recovery starts a class: the class
    // view with "结 束" and the language names, the requests in order, the host in the messaging group with
    // [source, target]; a sign-in elsewhere is told in a one-button notice; the service ending the class is
    // found by the next heartbeat's query, which ends the class without saving.
    void pageStartsAClass()
    {
        signIn();
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab2"), 20000);
        // The page on screen and its bridge up (after the view's own reload of the personalised address).
        QTRY_VERIFY_WITH_TIMEOUT(A::webLoaded(*m_w), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(logIndex("reload, m_reloadCount=") >= 0, 20000);
        const int reload = logIndex("reload, m_reloadCount=");
        QTRY_VERIFY_WITH_TIMEOUT(logIndex("Page loaded successfully, url:", reload) >= 0, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(pageBridgeUp(*m_page), 30000);

        m_page->postAction(QJsonObject{{"action", "createAndStart"}, {"srcLang", "1"}, {"tarLang", "2"},
                                       {"detectLangs", "3"}, {"audioType", "mic"}, {"micName", "VirtualMic"}});
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab3"), 30000);
        const QString groupId = m_w->classState().groupID;
        QVERIFY(!groupId.isEmpty());
        QCOMPARE(child<QPushButton>("pushButtonT3B8")->text(), QString("结 束"));
        QCOMPARE(child<QLabel>("labelT3Y1Top2")->text(), QString("中文"));
        QCOMPARE(child<QLabel>("labelT3Y2Top2")->text(), QString("英语"));
        QCOMPARE(m_w->classState().currentFromLanguages, (QVector<int>{1, 2, 3}));
        checkClassStartCalls(groupId);

        // On the double: the class with the page's choices, the host in the group, [source, target].
        QCOMPARE(m_api->classState(groupId)->industryId, QString("18"));
        QTRY_COMPARE_WITH_TIMEOUT(m_group->members(groupId), QStringList{"u1001"}, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hostTargetLanguages(groupId), (QStringList{"1", "2"}), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_api->classState(groupId)->statusReports.empty(), 20000);
        const QJsonObject report = m_api->classState(groupId)->statusReports.front();
        QCOMPARE(report.value("srtSwitch").toString(), QString("1"));
        QCOMPARE(report.value("meetingSwitch").toString(), QString("0"));
        QCOMPARE(report.value("detectLang").toString(), QString("1,2,3"));
        QTRY_VERIFY_WITH_TIMEOUT(m_api->classState(groupId)->hostLastHeartbeatMs > 0, 20000);
        screenshot(m_w.get(), "class_view_state0_zh");

        // The account signs in elsewhere: a one-button notice says so.
        meetingtest::DialogHook hook([this](QDialog *d) {
            if (QTest::qWaitForWindowExposed(d))
                screenshot(d, "class_kicked_notice_zh");
            QTest::mouseClick(d->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        m_group->kick("u1001");
        QTRY_COMPARE_WITH_TIMEOUT(hook.seen.size(), 1, 20000);
        QVERIFY(hook.seen.first().labels.contains("账号已在另一台设备登录"));
        QCOMPARE(hook.seen.first().visibleButtons, QStringList{"确定"});
        QCOMPARE(m_w->classState().groupID, groupId);

        // The service ends the class; the heartbeat's tick (the timer's own, without waiting its 10 s) asks,
        // and the answer ends the class held.
        httplib::Client control("127.0.0.1", m_double->httpPort());
        auto ended = control.Post("/_control/meeting/endClass",
                                  QJsonDocument(QJsonObject{{"groupId", groupId}}).toJson().toStdString(),
                                  "application/json");
        QVERIFY(ended && ended->status == 200);
        QCOMPARE(m_api->classState(groupId)->status, QString("2"));
        const QString line = "classFinishPre because existActiveGroup=false but m_groupID=" + groupId;
        QCOMPARE(m_log->matching(line).size(), 0);
        QVERIFY(QMetaObject::invokeMethod(A::heartbeatTimer(*m_w), "timeout"));
        QTRY_COMPARE_WITH_TIMEOUT(m_log->matching(line).size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_log->matching("classFinishPre, type: 1").isEmpty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_log->matching("classFinish,  m_groupID:" + groupId).isEmpty(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab2"), 20000);

        // The whole road, sign-in to the page again, logged every line of it: the page addresses it names
        // (the class's start and end among them) never show the access token, plain or URL-encoded.
        checkNoTokenInLog();
    }

    // A page that hands over a class without its id and then opens it: the class is refused, and the
    // opening finds no class held: a warning, the page stays, nothing of a class is sent or shown. A proper
    // class from the same page starts as usual afterwards.
    void startWithoutAClassKeepsThePage()
    {
        signIn();
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab2"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(A::webLoaded(*m_w), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(pageBridgeUp(*m_page), 30000);
        const QString leaveOrEnd = child<QPushButton>("pushButtonT3B8")->text();
        const int callsBefore = m_sink.count();

        m_page->postAction(QJsonObject{{"action", "createAndStart"}, {"srcLang", "1"}, {"tarLang", "2"},
                                       {"audioType", "microphone"}, {"groupId", ""}});
        QTRY_VERIFY_WITH_TIMEOUT(!m_log->matching("JsFunc::StartClass").isEmpty(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_log->matching("slot_webClassStartContinue, no class is held").isEmpty(), 10000);
        QCOMPARE(m_log->matching("webClassStart new class error: param is empty").size(), 1);
        // The page's calls reached the client, the first with an empty group id.
        const std::vector<cd::PageCall> calls = m_page->calls();
        QVERIFY(calls.size() >= 2);
        QCOMPARE(calls.at(calls.size() - 2).name, QString("CreateClass"));
        QCOMPARE(calls.at(calls.size() - 2).args.at(0).toString(), QString());
        QCOMPARE(calls.back().name, QString("StartClass"));

        QCoreApplication::processEvents();
        QCOMPARE(currentTab(), QString("tab2"));
        QVERIFY(m_w->classState().groupID.isEmpty());
        QCOMPARE(child<QPushButton>("pushButtonT3B8")->text(), leaveOrEnd);
        QVERIFY(m_log->matching("slot_webClassStartContinue group started").isEmpty());
        // No class-start request; the account's heartbeats (at their own pace) name no class, and the class
        // the page made on the service never hears from the host.
        for (int i = callsBefore; i < m_sink.count(); ++i) {
            const int op = m_sink.calls().at(i).op;
            QVERIFY2(op != API_Group_StatusReport && op != API_Group_AddGroup && op != API_Group_GetUserSig,
                     qPrintable(QString::number(op)));
            if (op == API_Group_TeacherMonitoringHeartbeat)
                QVERIFY2(!m_sink.paramText(i).contains(QRegularExpression("group_id=[^&]")),
                         qPrintable(m_sink.paramText(i)));
        }
        // The page reports its class without waiting for the report, while it goes on to the bridge calls:
        // the report may reach the double after them.
        const auto createdByPage = [this] {
            QString id;
            for (const QJsonObject &e : m_page->events())
                if (e.value("type").toString() == "classCreated")
                    id = e.value("groupId").toString();
            return id;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!createdByPage().isEmpty(), 20000);
        const QString created = createdByPage();
        QCOMPARE(m_api->classState(created)->hostLastHeartbeatMs, qint64(0));
        QVERIFY(m_group->members(created).isEmpty());
        screenshot(m_w.get(), "class_start_without_id_page_stays");

        // The page as it should be: the class starts.
        m_page->postAction(QJsonObject{{"action", "createAndStart"}, {"srcLang", "1"}, {"tarLang", "2"},
                                       {"audioType", "microphone"}, {"micName", "VirtualMic"}});
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab3"), 30000);
        QVERIFY(!m_w->classState().groupID.isEmpty());
        checkClassStartCalls(m_w->classState().groupID);
    }

    // A class opened on the service before a fresh client signs in is resumed without the page: the class
    // view at once, the nine values of the reply, and the last offset of the class start's own query. The
    // interface is English, chosen on the log-in page.
    void resumedWithoutThePage()
    {
        httplib::Client control("127.0.0.1", m_double->httpPort());
        auto opened = control.Post("/_control/meeting/class",
                                   R"({"username":"demo","groupId":"g-resume","srcLang":"2","tarLang":"1",
                                       "industryId":"7","detectLangs":"2,1,3","audioType":"mic",
                                       "micName":"VirtualMic","startTime":"2026-01-02 03:04:05",
                                       "lastOffset":123456789012})",
                                   "application/json");
        QVERIFY(opened && opened->status == 200);

        QTest::mouseClick(child<QRadioButton>("radioButtonT1EN"), Qt::LeftButton);
        QTRY_VERIFY(child<QRadioButton>("radioButtonT1EN")->isChecked());
        signIn();
        QTRY_COMPARE_WITH_TIMEOUT(m_w->classState().groupID, QString("g-resume"), 20000);
        QCOMPARE(currentTab(), QString("tab3"));
        QTRY_COMPARE_WITH_TIMEOUT(m_w->classState().lastOffsetWhenLeave, 123456789012ULL, 20000);
        QCOMPARE(child<QPushButton>("pushButtonT3B8")->text(), QString("End"));
        QCOMPARE(child<QLabel>("labelT3Y1Top2")->text(), QString("English"));
        QCOMPARE(child<QLabel>("labelT3Y2Top2")->text(), QString("Chinese"));
        QCOMPARE(m_w->classState().industryId, QString("7"));
        QCOMPARE(m_w->classState().currentFromLanguages, (QVector<int>{2, 1, 3}));
        checkClassStartCalls("g-resume");
        // Never through the page: no personalised address was loaded.
        for (const cd::PageLoad &l : m_page->loads())
            QVERIFY2(!l.rawQuery.startsWith("userId="), l.rawQuery.constData());
        QTRY_COMPARE_WITH_TIMEOUT(m_group->members("g-resume"), QStringList{"u1001"}, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hostTargetLanguages("g-resume"), (QStringList{"2", "1"}), 20000);
        screenshot(m_w.get(), "class_view_state0_en");
    }
};

QTEST_MAIN(TstE2eClass)
#include "tst_e2e_class.moc"
