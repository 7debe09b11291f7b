// The service client against the double's meeting API: every operation of the catalogue on the wire, the
// exactly-once result signal, failure replies, time-outs and the recognition posts of 21001.

#include "../common/logcatcher.h"
#include "clouddouble.h"
#include "meetingapi.h"
#include "sendgroupmessagetype.h"
#include "serviced.h"
#include "servicei.h"
#include "grouppostlane.h"
#include "config.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace {

// Drives ServiceI runnables on a thread pool against an in-process cloud double that serves a
// meeting API, and checks each operation's HTTP method, path, encoding, token header and single
// result signal. Each test builds parameters with the ServiceD marshal functions and starts a
// ServiceI on m_pool. A Receiver collects the result over queued connections, and the double's
// journal shows what reached the wire. init resets the time-out override, scripts, journal and
// per-test log before every function, while s_allLog keeps the whole run so the last test can scan
// every line for secrets. The find-and-send tests go through GroupPostLane, and each waits for
// every lane to go idle so no post spills into the next test.
std::unique_ptr<LogCatcher> s_log;    // this test function's lines
std::unique_ptr<LogCatcher> s_allLog; // every line of the run, whatever its level

// Returns only this test function's captured lines that contain the needle, because s_log is
// cleared in init.
QStringList logLines(const QString &needle)
{
    return s_log->matching(needle);
}

} // namespace

// Receives result signals on the test thread, as the main window does.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // First argument of every signal connected to either slot, in arrival order; its size is how
    // the tests count emissions.
    QList<QByteArray> bodies;
    // Offset, duration, recognized flag and URL of each find-language result, so tests can check
    // the extra arguments as well as the body.
    QList<QVariantList> findLang;
public slots:
    void onBody(QByteArray body) { bodies << body; }
    void onFind(QByteArray body, qulonglong offset, qulonglong duration, bool recognized, QString url)
    {
        bodies << body;
        findLang << QVariantList{offset, duration, recognized, url};
    }
};

// Lets cd::ScriptedReply be a QTest column type; addColumn in the failure and find-and-send tables
// needs this.
Q_DECLARE_METATYPE(cd::ScriptedReply)

class TestServiceI : public QObject
{
    Q_OBJECT

    std::unique_ptr<cd::CloudDouble> m_double;
    // Points into the module that m_double owns after the move in initTestCase, so it stays valid
    // only while m_double lives.
    cd::MeetingApi *m_api = nullptr;
    // Worker pool for every ServiceI the tests start; its thread limit is set in initTestCase.
    QThreadPool m_pool;

    // Base URL of the running double; it is only valid after start() succeeds in initTestCase.
    QString base() const { return m_double->httpBase(); }

    // Starts a request the way the main window does and returns what reached the receiver.
    void start(ServiceI *s, Receiver &r, const char *signal)
    {
        QVERIFY(connect(s, signal, &r, SLOT(onBody(QByteArray)), Qt::QueuedConnection));
        m_pool.start(s, 0);
    }

    // Runs one operation and returns its body only if exactly one signal arrived. Otherwise it
    // returns a "<signal count N>" marker, which failures rejects by its prefix.
    QByteArray callOnce(int op, const QByteArray &params, const char *signal, int waitMs = 3000)
    {
        Receiver r;
        // The pool takes ownership of the runnable once it is started, so it is not deleted here.
        auto *s = new ServiceI(base(), op, params, QByteArray());
        connect(s, signal, &r, SLOT(onBody(QByteArray)), Qt::QueuedConnection);
        m_pool.start(s, 0);
        QElapsedTimer t;
        t.start();
        // Polls in 5 ms steps so queued emissions from the worker thread get delivered to the
        // receiver on this thread.
        while (r.bodies.isEmpty() && t.elapsed() < waitMs)
            QTest::qWait(5);
        QTest::qWait(30); // a second emission would have arrived by now
        if (r.bodies.size() != 1)
            qWarning() << "signal count" << r.bodies.size();
        // For example, two emissions give "<signal count 2>", which can never equal a real reply
        // body.
        return r.bodies.size() == 1 ? r.bodies.first() : QByteArray("<signal count ") + QByteArray::number(r.bodies.size()) + ">";
    }

private slots:
    void initTestCase()
    {
        // Registered before any test stores a recognition request in a ServiceI argument through
        // QVariant.
        qRegisterMetaType<GroupSendGroupMessageRequest>();
        s_allLog = std::make_unique<LogCatcher>();
        // The per-test catcher; init clears it, while s_allLog above keeps every line until
        // cleanupTestCase.
        s_log = std::make_unique<LogCatcher>();
        // Ten workers leave room for the 30 concurrent find-and-send runs in the ordering test.
        m_pool.setMaxThreadCount(10);
        m_double = std::make_unique<cd::CloudDouble>();
        auto api = std::make_unique<cd::MeetingApi>();
        m_api = api.get();
        m_double->addModule(std::move(api));
        // Every later test uses base(), so the double must be listening before the first one runs.
        QVERIFY(m_double->start());
    }

    void cleanupTestCase()
    {
        // Lanes are drained first, then the pool, and only then is the double stopped, so no post
        // is still in flight against a closed server.
        QVERIFY(GroupPostLane::waitForAllIdle(5000));
        m_pool.waitForDone();
        m_double->stop();
        s_log.reset();
        s_allLog.reset();
    }

    void init()
    {
        // Zero clears any time-out override a previous test set, such as the 400 ms of failures or
        // the 300 ms of the find-and-send table.
        ServiceI::setTimeoutOverrideMs(0);
        m_api->clearScripts();
        m_api->clearJournal();
        s_log->clear();
    }

    void login()
    {
        AccountLoginRequest req;
        req.username = "plain";
        // The login must carry these form-significant characters through encoding intact; the
        // double's decoded parameter is compared below.
        req.password = "plain pass&=+%"; // every character that used to corrupt the form
        req.localMac = "AA:BB:CC:DD:EE:FF";
        req.localIp = "10.0.0.2";
        QByteArray params;
        // Marshals the account fields into the form-encoded parameter bytes that ServiceI sends as
        // the POST body.
        ServiceD::AccountLoginRequestMarshal(req, params);
        const QByteArray body = callOnce(API_UserInfo_Login, params, SIGNAL(userInfoLoginFinish(QByteArray)));
        AccountLoginReply reply;
        QVERIFY2(ServiceD::AccountLoginReplyUnmarshal(body, reply), body.constData());
        QVERIFY2(reply.ok, body.constData());
        QCOMPARE(reply.id, QString("u1002"));
        // The journal keeps every request the double received on this path, so exactly one entry
        // means no retry or duplicate send.
        const auto j = m_api->journal("/v1/user/login");
        QCOMPARE(j.size(), size_t(1));
        QCOMPARE(j[0].method, QString("POST"));
        // Login is the only call made before a token exists, so it carries no Accesstoken header.
        QVERIFY(j[0].accessTokenHeader.isEmpty());
        QCOMPARE(j[0].body, params);
        // The body is byte-for-byte the marshalled params, and the double decodes it back to the
        // original password, proving the encoding round-trips.
        QCOMPARE(j[0].param("password"), QString("plain pass&=+%"));
        QVERIFY(j[0].signatureOk);
        // The password and the token never reach the log in clear.
        for (const QString &l : s_log->lines()) {
            QVERIFY2(!l.contains("plain pass"), qPrintable(l));
            QVERIFY2(!l.contains("pass%26"), qPrintable(l));
            QVERIFY2(!l.contains(reply.accessToken), qPrintable(l));
        }
    }

    void wrongPasswordIsRefused()
    {
        QByteArray params;
        // A refused login still gives a body that parses; only ok and code show the refusal.
        ServiceD::AccountLoginRequestMarshal({"demo", "demo&x", "", "", ""}, params);
        const QByteArray body = callOnce(API_UserInfo_Login, params, SIGNAL(userInfoLoginFinish(QByteArray)));
        AccountLoginReply reply;
        QVERIFY(ServiceD::AccountLoginReplyUnmarshal(body, reply));
        QVERIFY(!reply.ok);
        // The double's refusal code must reach the caller unchanged in the parsed reply.
        QCOMPARE(reply.code, 81000009);
    }

    void catalogue_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("form"); // 0 GET, 1 GET without query, 2 form POST, 3 JSON POST
        QTest::addColumn<bool>("token");
        QTest::addColumn<int>("code");
        // Most rows send a token and expect code 200, so those are defaults; rows override them
        // only where they differ.
        auto row = [](const char *name, int op, const char *method, const char *path, const char *signal, int form,
                      bool token = true, int code = 200) {
            QTest::newRow(name) << op << QString(method) << QString(path) << QString(signal) << form << token << code;
        };
        row("10102 logout", API_UserInfo_Logout, "GET", "/v1/user/logout", SIGNAL(userInfoLogoutFinish(QByteArray)), 0);
        row("10103 user info", API_UserInfo_GetUserInfo, "GET", "/v1/user/getUserInfo",
            SIGNAL(userInfoGetUserInfoFinish(QByteArray)), 0);
        row("10104 user sig", API_Group_GetUserSig, "GET", "/v1/user/getUserSign", SIGNAL(groupGetUserSigFinish(QByteArray)), 0);
        // The log config row expects no Accesstoken header, which catalogue checks both in the
        // journal and in the logged request line.
        row("10105 log config", API_Log_GetConfig, "GET", "/v1/log/info", SIGNAL(logGetConfigFinish(QByteArray)), 0, false);
        row("10106 speech token", API_UserSpeechToken, "GET", "/v1/user/getSpeechToken",
            SIGNAL(userInfoGetSpeechTokenFinish(QByteArray)), 0);
        row("10107 im info", API_IMInfo, "GET", "/v1/im/info", SIGNAL(userIMInfoFinish(QByteArray)), 0);
        row("10108 channel", API_UserInfo_GetUserChannelInfo, "GET", "/v1/user/channel/info",
            SIGNAL(userInfoGetUserChannelInfoFinish(QByteArray)), 0);
        row("10111 heartbeat", API_Group_TeacherMonitoringHeartbeat, "GET", "/v1/user/heartbeat",
            SIGNAL(groupTeacherMonitoringHeartbeatFinish(QByteArray)), 0);
        row("10112 end", API_Group_EndGroup, "POST", "/v1/group/endGroup", SIGNAL(groupEndGroupFinish(QByteArray)), 2);
        // This row sends sendMsg as a form POST and expects a non-200 code from the double, so
        // catalogue skips the signature check for it.
        row("10113 form sendMsg", API_Group_SendGroupMessage, "POST", "/v1/group/sendMsg",
            SIGNAL(groupSendGroupMessageFinish(QByteArray)), 2, true, 40000001);
        row("10114 audience", API_Group_FindStudentTranLang, "GET", "/v1/group/findStudentTranToLang",
            SIGNAL(groupFindStudentTranLangFinish(QByteArray, qulonglong, qulonglong, bool, QString)), 0);
        row("10115 start", API_Group_Start, "POST", "/v1/group/startGroup", SIGNAL(groupStartFinish(QByteArray)), 2);
        row("10116 restart", API_Group_Restart, "POST", "/v1/group/restartGroup", SIGNAL(groupRestartFinish(QByteArray)), 2);
        row("10117 active", API_Group_FindActiveGroup, "GET", "/v1/group/getActiveGroup",
            SIGNAL(groupFindActiveGroupFinish(QByteArray, qulonglong, qulonglong, QString)), 0);
        row("10118 add", API_Group_AddGroup, "POST", "/v1/group/addGroup", SIGNAL(groupAddGroupFinish(QByteArray)), 2);
        row("10119 set audience", API_Group_SetStudentTranLang, "POST", "/v1/group/studentTranToLang",
            SIGNAL(groupSetStudentTranLangFinish(QByteArray)), 2);
        row("10120 optimizer", API_Group_SetOptimizerSwitch, "POST", "/v1/group/setOptimizerSwitch",
            SIGNAL(groupSetOptimizerSwitchFinish(QByteArray)), 2);
        row("10121 meeting switch", API_Group_NotifyMeetingSwitch, "POST", "/v1/group/meetingSwitch",
            SIGNAL(groupNotifyMeetingSwitchFinish(QByteArray)), 2);
        row("10122 status", API_Group_StatusReport, "POST", "/v1/group/statusReport",
            SIGNAL(groupStatusReportFinish(QByteArray)), 2);
        row("10123 leave", API_Group_LeaveGroup, "POST", "/v1/group/offline", SIGNAL(groupLeaveGroupFinish(QByteArray)), 2);
        row("10124 libraries", API_GroupLibraryOptionsSelect, "GET", "/v1/group/libraryOptions",
            SIGNAL(groupLibraryOptionsSelectFinish(QByteArray)), 0);
        row("10125 library update", API_GroupLibraryOptionsUpdate, "POST", "/v1/group/updateLibraryConfig",
            SIGNAL(groupLibraryOptionsUpdateFinish(QByteArray)), 2);
        row("10126 meeting info", API_Group_UpdateMeetingInfo, "POST", "/v1/group/updateMeetingInfo",
            SIGNAL(groupUpdateMeetingInfoFinish(QByteArray)), 2);
        row("10127 speaker", API_Group_UpdateSpeakerRequest, "POST", "/v1/group/updateSpeaker",
            SIGNAL(groupUpdateSpeakerFinish(QByteArray)), 2);
        row("10128 speaker switch", API_Group_UpdateMeetingSpeakerSwitch, "POST", "/v1/group/updateMeetingSpeakerSwitch",
            SIGNAL(groupUpdateMeetingSpeakerSwitchFinish(QByteArray)), 2);
        row("10129 voiceprint", API_Group_CompareSpeakerVoiceprint, "POST", "/v1/group/voiceprintCompare",
            SIGNAL(groupCompareSpeakerVoiceprintFinish(QByteArray, qulonglong, qulonglong, QString, QString, QString, QString, QString)), 3);
        row("10201 languages", API_Language_GetLangList, "POST", "/v1/common/getLangList",
            SIGNAL(languageGetLangListFinish(QByteArray, qlonglong)), 2);
        row("10301 phrases", API_Phrase_SelectPhraseByUserId, "POST", "/v1/phrase/getPhraseByUserId",
            SIGNAL(phraseSelectPhraseByUserIdFinish(QByteArray)), 2);
        // Form 1: a GET whose parameters must not appear as a query at all, though catalogue still
        // marshals a token for it.
        row("10401 code messages", API_Common_GetCodeMsg, "GET", "/v1/common/getCodeMsg",
            SIGNAL(commonGetCodeMsgFinish(QByteArray)), 1);
        row("22001 version", API_APPVersion, "GET", "/v1/app/version", SIGNAL(appVersionFinish(QByteArray)), 0);
    }

    void catalogue()
    {
        QFETCH(int, op);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, signal);
        QFETCH(int, form);
        QFETCH(bool, token);
        QFETCH(int, code);

        // A fresh token and class per row keep rows from depending on each other's state.
        const QString tok = m_api->signIn("demo");
        const QString user = "u1001";
        const QString group = m_api->startClass("demo", "g-cat", "1");
        QByteArray params;
        switch (op) {
        case API_UserInfo_GetUserInfo:
            ServiceD::AccountGetUserInfoRequestMarshal({user, tok}, params);
            // Only this operation gets the signature suffix appended to its marshalled parameters;
            // the channel case below uses the same fields without it.
            params += ServiceD::signSuffix().toUtf8();
            break;
        case API_UserInfo_GetUserChannelInfo:
            ServiceD::AccountGetUserInfoRequestMarshal({user, tok}, params);
            break;
        case API_Log_GetConfig:
            ServiceD::LogGetConfigRequestMarshal({}, params);
            break;
        case API_Group_GetUserSig:
        case API_Group_FindActiveGroup:
            ServiceD::GroupActiveGroupSelectRequestMarshal({user, tok}, params);
            break;
        case API_Group_TeacherMonitoringHeartbeat:
            ServiceD::GroupTeacherMonitoringHeartbeatRequestMarshal({tok, group, user, "1.0.0", "AA:BB", "10.0.0.2"}, params);
            break;
        case API_Group_EndGroup: {
            GroupEndGroupRequest r;
            r.accessToken = tok;
            r.groupId = group;
            r.userId = user;
            r.confirmWord = "1";
            r.fileType = "1";
            r.email = "a+b@example.com";
            ServiceD::GroupEndGroupRequestMarshal(r, params);
            break;
        }
        case API_Group_FindStudentTranLang:
            ServiceD::GroupStudentTranLangRequestMarshal({tok, group}, params);
            break;
        case API_Group_Start:
        case API_Group_Restart:
        case API_Group_AddGroup:
        case API_Group_SendGroupMessage:
            ServiceD::GroupAddGroupRequestMarshal({user, tok, group}, params);
            break;
        case API_Group_SetStudentTranLang: {
            // The member id comes from the add-group reply.
            QByteArray addParams;
            ServiceD::GroupAddGroupRequestMarshal({user, tok, group}, addParams);
            GroupAddGroupReply add;
            QVERIFY(ServiceD::GroupAddGroupReplyUnmarshal(
                callOnce(API_Group_AddGroup, addParams, SIGNAL(groupAddGroupFinish(QByteArray))), add));
            QVERIFY(!add.groupMemberId.isEmpty());
            // The helper add-group call must not count toward the single journal entry and single
            // log line this row checks.
            m_api->clearJournal();
            s_log->clear();
            ServiceD::GroupSetStudentTranLangRequestMarshal({tok, group, add.groupMemberId, "2,3"}, params);
            break;
        }
        case API_Group_SetOptimizerSwitch:
            ServiceD::GroupSetOptimizerSwitchRequestMarshal({tok, user, group, "1"}, params);
            break;
        case API_Group_NotifyMeetingSwitch:
            ServiceD::GroupNotifyMeetingSwitchRequestMarshal({tok, user, group, "1"}, params);
            break;
        case API_Group_StatusReport:
            // The trailing list fills the request's list field, so the status report also covers a
            // repeated parameter.
            ServiceD::GroupStatusReportRequestMarshal({tok, user, group, "1", "1", "0", {1, 2}}, params);
            break;
        case API_Group_LeaveGroup:
            ServiceD::GroupLeaveGroupRequestMarshal({tok, group}, params);
            break;
        case API_GroupLibraryOptionsSelect:
            ServiceD::GroupLibraryOptionsSelectRequestMarshal({user, tok, group}, params);
            break;
        case API_GroupLibraryOptionsUpdate:
            ServiceD::GroupLibraryOptionsUpdateRequestMarshal({user, tok, group, {"L1", "L3"}}, params);
            break;
        case API_Group_UpdateMeetingInfo:
            // The audio channel holds '&' and '=', which would split the form if left unencoded;
            // the double's decoded value is checked after the call.
            ServiceD::GroupUpdateMeetingInfoRequestMarshal({user, tok, group, "1,2", "2", "Mic & Line=1"}, params);
            break;
        case API_Group_UpdateSpeakerRequest:
            // '+' would decode as a space if sent raw, so this speaker name also tests form
            // encoding.
            ServiceD::GroupUpdateSpeakerRequestMarshal({user, tok, group, "100", "200", "s1", "Ann+Bob", ""}, params);
            break;
        case API_Group_UpdateMeetingSpeakerSwitch:
            ServiceD::GroupUpdateMeetingSpeakerSwitchRequestMarshal({user, tok, group, "1"}, params);
            break;
        case API_Group_CompareSpeakerVoiceprint: {
            GroupCompareSpeakerVoiceprintRequest r;
            r.accessToken = tok;
            r.userId = user;
            r.groupId = group;
            r.offset = "23000000";
            // 64 bytes of voice data go inside the JSON body, the one JSON POST in the table.
            r.voice = QByteArray(64, '\x7f');
            ServiceD::GroupCompareSpeakerVoiceprintRequestMarshal(r, params);
            break;
        }
        case API_Language_GetLangList:
            ServiceD::LanguageGetLangListRequestMarshal({tok, user, "zh"}, params);
            break;
        case API_Phrase_SelectPhraseByUserId:
            ServiceD::PhraseSelectRequestMarshal({user, "2", tok}, params);
            break;
        case API_APPVersion:
            ServiceD::APPVersionRequestMarshal({tok, "windows", "1.0.0", ""}, params);
            break;
        default:
            // Logout, user sig, speech token, IM info and code messages need only the token.
            ServiceD::CommonRequestMarshal({tok}, params);
        }

        // The signal text from the data row is used as SIGNAL() would give it, so each row
        // connects to its own result signal.
        const QByteArray body = callOnce(op, params, signal.toLatin1().constData());
        const auto j = m_api->journal(path);
        QCOMPARE(j.size(), size_t(1));
        const cd::MeetingRequest &r = j[0];
        QCOMPARE(r.method, method);
        QCOMPARE(r.reply, body); // the signal carries the body as it came
        // GETs must carry the params verbatim as the query, form 1 carries none, and POSTs carry
        // them as the body with the row's content type.
        if (form == 0) {
            QCOMPARE(r.rawQuery, params);
        } else if (form == 1) {
            QVERIFY(r.rawQuery.isEmpty());
        } else {
            QCOMPARE(r.body, params);
            QCOMPARE(r.contentType, QString(form == 2 ? "application/x-www-form-urlencoded;charset=UTF-8"
                                                      : "application/json;charset=UTF-8"));
        }
        // Rows without a token must send no Accesstoken header at all, not an empty one.
        QCOMPARE(r.accessTokenHeader, token ? tok : QString());
        // The double does not check a signature on every path, and the non-200 sendMsg row is
        // exempt.
        if (r.signatureChecked && code == 200)
            QVERIFY(r.signatureOk);
        const QJsonObject reply = QJsonDocument::fromJson(body).object();
        QCOMPARE(reply.value("code").toInt(), code);
        if (op == API_Group_UpdateMeetingInfo)
            QCOMPARE(r.param("audio_channel"), QString("Mic & Line=1"));
        if (op == API_GroupLibraryOptionsUpdate)
            QCOMPARE(r.params("library_ids[]"), QStringList({"L1", "L3"}));

        // Header order in the request: Content-Type, Content-Length, then Accesstoken, which is masked in the log.
        const QStringList lines = logLines(form >= 2 ? "ServiceI::opPost req" : "ServiceI::opGet req");
        QCOMPARE(lines.size(), 1);
        const QString l = lines.first();
        // The logged request must never show the token itself, even though the Accesstoken header
        // name appears.
        QVERIFY2(!l.contains(tok), qPrintable(l));
        if (form >= 2) {
            const int ct = l.indexOf("| Content-Type: ");
            const int cl = l.indexOf("| Content-Length: ");
            QVERIFY(ct >= 0 && cl > ct);
            if (token)
                QVERIFY(l.indexOf("| Accesstoken: ") > cl);
        } else {
            // A logged GET has no Content-Type line, and its Accesstoken line appears exactly when
            // the row sends a token.
            QVERIFY(!l.contains("Content-Type"));
            QCOMPARE(l.contains("| Accesstoken: "), token);
        }
    }

    // The wire itself, as the service's HTTP layer reads it: the header lines in order.
    void wireHeaderOrder_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QByteArray>("contentType");
        // Each row's token is "tok+1", so the raw header check below also shows the header value
        // is not URL-encoded.
        QTest::newRow("form POST") << API_Group_AddGroup << QByteArray("user_id=u&access_token=tok%2B1&group_id=g&")
                                   << QByteArray("application/x-www-form-urlencoded;charset=UTF-8");
        QTest::newRow("JSON POST") << API_Group_CompareSpeakerVoiceprint
                                   << QByteArray(R"({"access_token":"tok+1","offset":"1"})")
                                   << QByteArray("application/json;charset=UTF-8");
    }
    void wireHeaderOrder()
    {
        QFETCH(int, op);
        QFETCH(QByteArray, params);
        QFETCH(QByteArray, contentType);
        // A bare TCP server captures the exact bytes Qt writes, which the double's journal cannot
        // show.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QByteArray raw;
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            QTcpSocket *s = server.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [s, &raw] {
                raw += s->readAll();
                // Answer once the whole body is in: it may arrive in a later packet than the headers.
                const int end = raw.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // "Content-Length: " is 16 characters, so for "Content-Length: 42\r\n" the mid()
                // call yields "42". A length found after the header block is ignored.
                const int at = raw.indexOf("Content-Length: ");
                const int length =
                    at < 0 || at > end ? 0 : raw.mid(at + 16, raw.indexOf("\r\n", at) - at - 16).toInt();
                // The reply waits until the header block, its four-byte terminator and the full
                // body have arrived.
                if (raw.size() < end + 4 + length)
                    return;
                // Connection: close with a two-byte body lets the client finish reading without
                // waiting for a time-out.
                s->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
                s->disconnectFromHost();
            });
        });
        Receiver r;
        auto *s = new ServiceI(QString("http://127.0.0.1:%1").arg(server.serverPort()), op, params, QByteArray());
        // Both result signals are connected because the row's op decides which one fires.
        connect(s, SIGNAL(groupAddGroupFinish(QByteArray)), &r, SLOT(onBody(QByteArray)), Qt::QueuedConnection);
        connect(s, SIGNAL(groupCompareSpeakerVoiceprintFinish(QByteArray, qulonglong, qulonglong, QString, QString, QString, QString, QString)),
                &r, SLOT(onBody(QByteArray)), Qt::QueuedConnection);
        m_pool.start(s);
        QTRY_COMPARE(r.bodies.size(), 1);
        QCOMPARE(r.bodies.first(), QByteArray("{}"));
        // Splitting on '\n' leaves a trailing '\r' on each line, but header names are cut at the
        // colon, so that does not matter.
        const QList<QByteArray> lines = raw.left(raw.indexOf("\r\n\r\n")).split('\n');
        QVERIFY(lines.first().startsWith("POST /v1/group/"));
        QList<QByteArray> names;
        for (const QByteArray &l : lines.mid(1))
            names << l.left(l.indexOf(':'));
        const int ct = names.indexOf("Content-Type");
        const int cl = names.indexOf("Content-Length");
        const int at = names.indexOf("Accesstoken");
        // The request lists Content-Type, Content-Length, Accesstoken (see the catalogue's log check); on the
        // wire Qt's HTTP layer writes Content-Length itself, after the caller's headers.
        QVERIFY2(ct >= 0 && at == ct + 1 && cl > at, raw.constData());
        // The length Qt writes must equal the params size, and the body must be the very last
        // bytes on the wire.
        QVERIFY(raw.contains("Content-Length: " + QByteArray::number(params.size()) + "\r\n"));
        QVERIFY(raw.contains("Content-Type: " + contentType + "\r\n"));
        QVERIFY(raw.contains("Accesstoken: tok+1\r\n"));
        QVERIFY(raw.endsWith(params));
    }

    // The main window connects by signature text, with the 64-bit names it uses.
    void callersConnectBySignatureText()
    {
        ServiceI s(base(), API_Group_FindActiveGroup, QByteArray(), QByteArray());
        Receiver r;
        // The leading '2' is the prefix SIGNAL() adds. Each connect must succeed with these
        // quint64 and qint64 spellings, as the main window writes them.
        const char *sigs[] = {"2groupFindActiveGroupFinish(QByteArray,quint64,quint64,QString)",
                                 "2groupFindStudentTranLangFinish(QByteArray,quint64,quint64,bool,QString)",
                                 "2groupCompareSpeakerVoiceprintFinish(QByteArray,quint64,quint64,QString,QString,QString,QString,QString)",
                                 "2languageGetLangListFinish(QByteArray,qint64)"};
        for (const char *sig : sigs)
            QVERIFY2(connect(&s, sig, &r, SLOT(onBody(QByteArray)), Qt::QueuedConnection), sig);
        // This ServiceI lives on the stack and is never given to the pool.
        s.setAutoDelete(false);
    }

    void argumentsComeBack()
    {
        const QString tok = m_api->signIn("demo");
        QByteArray params;
        ServiceD::GroupActiveGroupSelectRequestMarshal({"u1001", tok}, params);
        Receiver r;
        auto *s = new ServiceI(base(), API_Group_FindActiveGroup, params, QByteArray());
        // The three arguments set here must come back unchanged in the result signal after the
        // body.
        s->setArg1(QVariant::fromValue<qulonglong>(1));
        s->setArg2(QVariant::fromValue<qulonglong>(0));
        s->setArg3(QString("g-held"));
        QList<QVariantList> got;
        // The lambda runs in r's thread through the queued connection, so got is only touched on
        // the test thread.
        connect(s, &ServiceI::groupFindActiveGroupFinish, &r,
                [&got](QByteArray, qulonglong a, qulonglong b, QString g) { got << QVariantList{a, b, g}; },
                Qt::QueuedConnection);
        m_pool.start(s);
        QTRY_COMPARE(got.size(), 1);
        QCOMPARE(got[0], (QVariantList{qulonglong(1), qulonglong(0), QString("g-held")}));

        // The same params variable is reused for the find-language request; its final bytes are
        // what the URL check below compares against.
        ServiceD::GroupStudentTranLangRequestMarshal({tok, m_api->startClass("demo", "g-args", "1")}, params);
        auto *f = new ServiceI(base(), API_Group_FindStudentTranLang, params, QByteArray());
        f->setArg1(QVariant::fromValue<qulonglong>(7));
        connect(f, &ServiceI::groupFindStudentTranLangFinish, &r, &Receiver::onFind, Qt::QueuedConnection);
        m_pool.start(f);
        QTRY_COMPARE(r.findLang.size(), 1);
        QCOMPARE(r.findLang[0].at(0).toULongLong(), 7ULL);
        // The recognized flag comes back true for this call, which succeeds against the double.
        QCOMPARE(r.findLang[0].at(2).toBool(), true);
        // The last argument is the full request URL: base, path, '?' and the query bytes exactly
        // as sent.
        QCOMPARE(r.findLang[0].at(3).toString(), base() + "/v1/group/findStudentTranToLang?" + QString::fromUtf8(params));
    }

    void aBadBaseAddressFailsOnce_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("op");
        // An empty base and a port with nothing listening must each give exactly one signal with
        // an empty body, for both GET and POST operations.
        QTest::newRow("empty, GET") << QString() << API_IMInfo;
        QTest::newRow("empty, POST") << QString() << API_Group_LeaveGroup;
        QTest::newRow("nothing listening") << QString("http://127.0.0.1:9") << API_IMInfo;
    }
    void aBadBaseAddressFailsOnce()
    {
        QFETCH(QString, host);
        QFETCH(int, op);
        Receiver r;
        auto *s = new ServiceI(host, op, "access_token=t&", QByteArray());
        connect(s, SIGNAL(userIMInfoFinish(QByteArray)), &r, SLOT(onBody(QByteArray)), Qt::QueuedConnection);
        connect(s, SIGNAL(groupLeaveGroupFinish(QByteArray)), &r, SLOT(onBody(QByteArray)), Qt::QueuedConnection);
        m_pool.start(s);
        QTRY_COMPARE(r.bodies.size(), 1);
        // Waits past the first emission so that a second one would be caught by the count check.
        QTest::qWait(30);
        QCOMPARE(r.bodies.size(), 1);
        QVERIFY(r.bodies.first().isEmpty());
    }

    void codesThatSendNothing_data()
    {
        QTest::addColumn<int>("op");
        // These codes and an unknown number must start no request and emit nothing.
        QTest::newRow("10211") << API_MT_Text;
        QTest::newRow("10212") << API_MT_TextCompletion;
        QTest::newRow("10231") << API_Rabbitmq_Send;
        QTest::newRow("unknown") << 4242;
    }
    void codesThatSendNothing()
    {
        QFETCH(int, op);
        Receiver r;
        auto *s = new ServiceI(base(), op, "access_token=x", QByteArray());
        connect(s, SIGNAL(rabbitmqSendFinish(QByteArray)), &r, SLOT(onBody(QByteArray)), Qt::QueuedConnection);
        connect(s, SIGNAL(MTTextFinish(QByteArray, qulonglong, qulonglong, QString, QString, QString)), &r,
                SLOT(onBody(QByteArray)), Qt::QueuedConnection);
        m_pool.start(s);
        // Waiting for the pool makes sure the runnable has finished before the absence of signals
        // and journal entries is checked.
        m_pool.waitForDone();
        QTest::qWait(50);
        QVERIFY(r.bodies.isEmpty());
        QVERIFY(m_api->journal().empty());
    }

    // ------------------------------------------------------------ failures: one signal, a body the parser judges

    void failures_data()
    {
        QTest::addColumn<bool>("get");
        QTest::addColumn<cd::ScriptedReply>("script");
        QTest::addColumn<QByteArray>("expected"); // "<any>" for the double's own envelope
        QTest::addColumn<bool>("parses");
        for (bool get : {true, false}) {
            const QByteArray m = get ? "GET " : "POST ";
            cd::ScriptedReply s;
            s.status = 404;
            s.body = QByteArray("<html>not found</html>");
            // On an HTTP error a GET hands on the server's body, while a POST hands on an empty
            // one. So the JSON 500 body parses only for GET.
            QTest::newRow(m + "404") << get << s << (get ? *s.body : QByteArray()) << false;
            s.status = 500;
            s.body = QByteArray(R"({"code":500,"msg":"boom"})");
            QTest::newRow(m + "500") << get << s << (get ? *s.body : QByteArray()) << get;
            cd::ScriptedReply d;
            d.drop = true;
            // A dropped connection gives an empty body that does not parse.
            QTest::newRow(m + "dropped") << get << d << QByteArray() << false;
            cd::ScriptedReply slow;
            slow.delayMs = 3000; // far past the 400 ms time-out, so that who closes the connection shows
            QTest::newRow(m + "time-out") << get << slow << QByteArray() << false;
            cd::ScriptedReply e;
            e.body = QByteArray();
            QTest::newRow(m + "empty") << get << e << QByteArray() << false;
            e.body = QByteArray("ok, not json");
            // Text that is not JSON is passed through unchanged and fails to parse; a JSON array
            // passes through and parses but is not ok.
            QTest::newRow(m + "not json") << get << e << *e.body << false;
            e.body = QByteArray("[1,2]");
            QTest::newRow(m + "array") << get << e << *e.body << true;
            cd::ScriptedReply c;
            c.code = QJsonValue("200");
            // "<any>" rows get the double's own envelope with a changed code: a string "200", no
            // code at all, or 500. Each parses, yet none is ok.
            QTest::newRow(m + "code string") << get << c << QByteArray("<any>") << true;
            cd::ScriptedReply mc;
            mc.omitCode = true;
            QTest::newRow(m + "code missing") << get << mc << QByteArray("<any>") << true;
            cd::ScriptedReply n;
            n.code = QJsonValue(500);
            QTest::newRow(m + "code 500") << get << n << QByteArray("<any>") << true;
        }
    }

    void failures()
    {
        QFETCH(bool, get);
        QFETCH(cd::ScriptedReply, script);
        QFETCH(QByteArray, expected);
        QFETCH(bool, parses);
        // Only 400 ms, so the 3000 ms delayed row times out well before the double would answer.
        ServiceI::setTimeoutOverrideMs(400);
        const QString tok = m_api->signIn("demo");
        const QString group = m_api->startClass("demo", "g-fail", "1");
        const QString path = get ? "/v1/group/getActiveGroup" : "/v1/group/addGroup";
        // The script replaces the normal handler for just this path, so the sign-in and class
        // start above still work.
        m_api->script(path, script);
        QByteArray params;
        if (get)
            ServiceD::GroupActiveGroupSelectRequestMarshal({"u1001", tok}, params);
        else
            ServiceD::GroupAddGroupRequestMarshal({"u1001", tok, group}, params);
        QElapsedTimer t;
        t.start();
        const QByteArray body =
            get ? callOnce(API_Group_FindActiveGroup, params,
                           SIGNAL(groupFindActiveGroupFinish(QByteArray, qulonglong, qulonglong, QString)))
                : callOnce(API_Group_AddGroup, params, SIGNAL(groupAddGroupFinish(QByteArray)));
        // Exactly one signal per call, whatever the failure.
        QVERIFY2(!body.startsWith("<signal count"), body.constData());
        if (expected != "<any>")
            QCOMPARE(body, expected);
        bool parsed;
        bool ok = true;
        if (get) {
            GroupActiveGroupSelectReply r;
            parsed = ServiceD::GroupActiveGroupSelectReplyUnmarshal(body, r);
            ok = r.ok;
        } else {
            GroupAddGroupReply r;
            parsed = ServiceD::GroupAddGroupReplyUnmarshal(body, r);
            ok = r.ok;
        }
        QCOMPARE(parsed, parses);
        // No failure row may produce an ok reply, whether or not the body parses.
        QVERIFY(!ok);
        if (script.delayMs > 0) {
            // 1100 ms covers the 400 ms time-out plus the 30 ms and polling waits in callOnce.
            QVERIFY2(t.elapsed() < 1100, "the time-out did not end the call");
            QCOMPARE(logLines("netManager timeout...").size(), 1);
            // The timed-out request is given up on the wire too: the double sees its connection close
            // while it is still holding the answer back, not when it finally answers.
            QTRY_COMPARE_WITH_TIMEOUT(m_double->openHttpConnections(), 0, 1500);
            // With a 3000 ms delay this bound is 2800 ms, so the connection must close because of
            // the client, not because the double answered.
            QVERIFY2(t.elapsed() < script.delayMs - 200, "the connection stayed open until the double answered");
        }
    }

    void badTimeoutSettingsStillLetCallsThrough_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("missing") << QString();
        QTest::newRow("not a number") << QString("timeout=ten\n");
        QTest::newRow("zero") << QString("timeout=0\n");
        QTest::newRow("negative") << QString("timeout=-5\n");
    }
    void badTimeoutSettingsStillLetCallsThrough()
    {
        QFETCH(QString, setting);
        QTemporaryDir dir;
        QFile f(dir.filePath("config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Each row writes a host line plus a timeout setting that is missing, not a number, zero
        // or negative.
        f.write(("[api]\nhost=" + base() + "\n" + setting).toUtf8());
        f.close();
        Config::setPathOverride(f.fileName());
        // Every one of these bad settings falls back to 10000 ms rather than blocking calls or
        // timing them out at once.
        QCOMPARE(ServiceI::currentTimeoutMs(), 10000);
        const QString tok = m_api->signIn("demo");
        QByteArray params;
        ServiceD::CommonRequestMarshal({tok}, params);
        const QByteArray body = callOnce(API_IMInfo, params, SIGNAL(userIMInfoFinish(QByteArray)));
        // The override is cleared before the checks, so a failed check cannot leave this file in
        // force for later tests.
        Config::setPathOverride(QString());
        UserIMInfoReply reply;
        QVERIFY2(ServiceD::UserIMInfoReplyUnmarshal(body, reply) && reply.ok, body.constData());
        // No time-out line may be logged, showing the bad setting did not become a zero or
        // negative time-out.
        QVERIFY(logLines("netManager timeout...").isEmpty());
    }

    // ------------------------------------------------------------ 21001

    static GroupSendGroupMessageRequest recognition(const QString &group, int n, SendGroupMessageType type,
                                                    const QString &session = "s1")
    {
        GroupSendGroupMessageRequest r;
        r.userId = "u1001";
        r.groupId = group;
        r.sessionId = session;
        r.srcLang = "1";
        r.srcContent = QString("text %1").arg(n);
        r.type = sendGroupMessageTypeText(type);
        // Offsets grow by 10000000 per index, so n = 3 gives "30000000", which the find-language
        // signal hands back as its offset.
        r.offset = QString::number(10000000ULL * n);
        r.srcOffset = r.offset;
        r.duration = "5000000";
        r.timestamp = QString::number(QDateTime::currentMSecsSinceEpoch());
        // Four target languages; a find-and-send post keeps only those some viewer asked for, or
        // all four when the audience query fails.
        r.transLanguages = {{"2", "en"}, {"3", "ja"}, {"4", "fr"}, {"6", "ru"}};
        return r;
    }

    // Returns an unstarted runnable, so callers can connect signals before the pool runs it.
    ServiceI *findAndSend(const QString &tok, const QString &group, const GroupSendGroupMessageRequest &rec)
    {
        QByteArray params;
        ServiceD::GroupStudentTranLangRequestMarshal({tok, group}, params);
        auto *s = new ServiceI(base(), API_Group_FindLangAndSend, params, QByteArray());
        // The recognition rides in the first argument, so its metatype has to be registered, as
        // done in initTestCase.
        s->setArg1(QVariant::fromValue(rec));
        s->setArg2(QString("1"));
        s->setArg3(QString("2"));
        return s;
    }

    void findLangAndSendKeepsWantedTranslations()
    {
        const QString tok = m_api->signIn("demo");
        const QString group = m_api->startClass("demo", "g21-a", "1");
        // The viewers ask for {3,4} and {4,2}, whose union is {2,3,4}, so "6" must be dropped from
        // the post.
        m_api->setAudience(group, "viewer1", {"3", "4"});
        m_api->setAudience(group, "viewer2", {"4", "2"});
        Receiver r;
        ServiceI *s = findAndSend(tok, group, recognition(group, 3, SendGroupMessageRecognized));
        connect(s, &ServiceI::groupFindStudentTranLangFinish, &r, &Receiver::onFind, Qt::QueuedConnection);
        m_pool.start(s);
        QVERIFY(m_api->waitForRequests("/v1/group/sendMsg", 1, 3000));
        QTRY_COMPARE(r.findLang.size(), 1);
        // 30000000 is the offset of recognition 3, and 5000000 its duration, echoed back with
        // recognized true.
        QCOMPARE(r.findLang[0].at(0).toULongLong(), 30000000ULL);
        QCOMPARE(r.findLang[0].at(1).toULongLong(), 5000000ULL);
        QCOMPARE(r.findLang[0].at(2).toBool(), true);
        const auto posts = m_api->journal("/v1/group/sendMsg");
        QCOMPARE(posts[0].accessTokenHeader, tok);
        // The post goes out as JSON with this exact type, without the charset suffix that the
        // catalogue's JSON POST carries.
        QCOMPARE(posts[0].contentType, QString("application/json"));
        QStringList langs;
        for (const QJsonValue &v : posts[0].json.value("tar_lang").toArray())
            langs << QString::number(v.toObject().value("tar_lang").toInt());
        // The surviving languages keep the recognition's own order, 2, 3, 4, not the order the
        // viewers listed them.
        QCOMPARE(langs, QStringList({"2", "3", "4"}));
        QCOMPARE(posts[0].json.value("src_content").toString(), QString("text 3"));
        QCOMPARE(m_api->journal("/v1/group/findStudentTranToLang")[0].accessTokenHeader, tok);
        // The post lane must drain so that this class's post does not land in the next test's
        // journal.
        QVERIFY(GroupPostLane::waitForAllIdle(3000));
    }

    void findLangAndSendPostsWhateverTheQueryReturned_data()
    {
        QTest::addColumn<cd::ScriptedReply>("script");
        cd::ScriptedReply s;
        // Rows cover a non-200 code, an HTTP error, a dropped connection and a 1000 ms reply
        // against a 300 ms time-out.
        s.code = QJsonValue(401);
        QTest::newRow("code 401") << s;
        cd::ScriptedReply e;
        e.status = 500;
        e.body = QByteArray("<html>");
        QTest::newRow("HTTP 500") << e;
        cd::ScriptedReply d;
        d.drop = true;
        QTest::newRow("dropped") << d;
        cd::ScriptedReply slow;
        slow.delayMs = 1000;
        QTest::newRow("time-out") << slow;
    }
    void findLangAndSendPostsWhateverTheQueryReturned()
    {
        QFETCH(cd::ScriptedReply, script);
        ServiceI::setTimeoutOverrideMs(300);
        const QString tok = m_api->signIn("demo");
        const QString group = m_api->startClass("demo", "g21-b", "1");
        m_api->setAudience(group, "viewer1", {"3"});
        m_api->script("/v1/group/findStudentTranToLang", script);
        Receiver r;
        ServiceI *s = findAndSend(tok, group, recognition(group, 1, SendGroupMessageRecognizing));
        connect(s, &ServiceI::groupFindStudentTranLangFinish, &r, &Receiver::onFind, Qt::QueuedConnection);
        m_pool.start(s);
        QVERIFY(m_api->waitForRequests("/v1/group/sendMsg", 1, 3000));
        QVERIFY(GroupPostLane::waitForAllIdle(3000));
        QTest::qWait(30);
        // Even though the audience query failed, the post still goes out once.
        QCOMPARE(r.findLang.size(), 0); // the languages reach the caller only on code 200
        const auto posts = m_api->journal("/v1/group/sendMsg");
        // With no trusted audience list, all four translations go into the post.
        QCOMPARE(posts[0].json.value("tar_lang").toArray().size(), 4); // every translation kept
    }

    void postsOfOneClassKeepTheirOrder()
    {
        const QString tok = m_api->signIn("demo");
        const QString group = m_api->startClass("demo", "g21-order", "1");
        m_api->setAudience(group, "viewer1", {"3"});
        // Replies in random order: without the lane, later recognitions overtake earlier ones.
        m_api->setDelay("/v1/group/findStudentTranToLang", 0, 60);
        m_api->setDelay("/v1/group/sendMsg", 0, 20);
        const int n = 30;
        // Thirty recognitions of one class start at once, each with its own session id, so only
        // the lane can keep their posts in start order.
        for (int i = 0; i < n; ++i)
            m_pool.start(findAndSend(tok, group, recognition(group, i, SendGroupMessageRecognized, QString("s%1").arg(i))));
        QVERIFY(m_api->waitForRequests("/v1/group/sendMsg", n, 10000));
        QVERIFY(GroupPostLane::waitForAllIdle(5000));
        const auto posts = m_api->journal("/v1/group/sendMsg");
        QCOMPARE(int(posts.size()), n);
        // Journal order is arrival order at the double, so index i must hold "text i".
        for (int i = 0; i < n; ++i)
            QCOMPARE(posts[i].json.value("src_content").toString(), QString("text %1").arg(i));
    }

    void aStalePartialNeverFollowsItsFinal()
    {
        const QString tok = m_api->signIn("demo");
        const QString group = m_api->startClass("demo", "g21-partial", "1");
        // The first post is slow, so the sentence's later updates queue up behind it.
        cd::ScriptedReply slow;
        // 300 ms gives the five partials and the final time to queue behind the first post.
        slow.delayMs = 300;
        m_api->script("/v1/group/sendMsg", slow);
        Receiver r;
        auto start = [&](const GroupSendGroupMessageRequest &rec) {
            ServiceI *s = findAndSend(tok, group, rec);
            connect(s, SIGNAL(groupFindStudentTranLangFinish(QByteArray, qulonglong, qulonglong, bool, QString)), &r,
                    SLOT(onFind(QByteArray, qulonglong, qulonglong, bool, QString)), Qt::QueuedConnection);
            m_pool.start(s);
        };
        start(recognition(group, 0, SendGroupMessageRecognized, "first"));
        QVERIFY(m_api->waitForRequests("/v1/group/sendMsg", 1, 3000));
        for (int i = 0; i < 5; ++i) {
            // Partials and the final share offset and session "s", marking them as updates of the
            // same sentence.
            GroupSendGroupMessageRequest p = recognition(group, 1, SendGroupMessageRecognizing, "s");
            p.srcContent = QString("partial %1").arg(i);
            start(p);
        }
        GroupSendGroupMessageRequest fin = recognition(group, 1, SendGroupMessageRecognized, "s");
        fin.srcContent = "final";
        start(fin);
        QVERIFY(GroupPostLane::waitForAllIdle(5000));
        const auto posts = m_api->journal("/v1/group/sendMsg");
        // At least the first sentence's post and this sentence's final must have been posted.
        QVERIFY(posts.size() >= 2);
        QCOMPARE(posts.back().json.value("src_content").toString(), QString("final"));
        // Seven runs were started: the first, five partials and the final. Fewer than seven posts
        // means some partials were dropped.
        QVERIFY(posts.size() < 7); // stale partials were dropped, not posted late
        // ... but every one of them asked for the audience's languages and handed the answer on.
        QTRY_COMPARE(r.findLang.size(), 7);
        // Every run still queried the audience once, so the query journal holds all seven.
        QCOMPARE(int(m_api->journal("/v1/group/findStudentTranToLang").size()), 7);
    }

    void slowPostsDoNotHoldOtherOperations()
    {
        QThreadPool small;
        // With only two workers and three slow posts, the heartbeat gets a thread only if the
        // find-and-send runs give theirs up before their posts finish.
        small.setMaxThreadCount(2);
        const QString tok = m_api->signIn("demo");
        const QString group = m_api->startClass("demo", "g21-busy", "1");
        // Every sendMsg reply is held for 700 ms, longer than the 500 ms bound the heartbeat must
        // beat.
        m_api->setDelay("/v1/group/sendMsg", 700, 700);
        for (int i = 0; i < 3; ++i)
            small.start(findAndSend(tok, group, recognition(group, i, SendGroupMessageRecognized, QString("b%1").arg(i))));
        QByteArray params;
        ServiceD::GroupTeacherMonitoringHeartbeatRequestMarshal({tok, group, "u1001", "1.0.0", "", ""}, params);
        Receiver r;
        auto *hb = new ServiceI(base(), API_Group_TeacherMonitoringHeartbeat, params, QByteArray());
        connect(hb, SIGNAL(groupTeacherMonitoringHeartbeatFinish(QByteArray)), &r, SLOT(onBody(QByteArray)),
                Qt::QueuedConnection);
        QElapsedTimer t;
        t.start();
        small.start(hb);
        QTRY_COMPARE_WITH_TIMEOUT(r.bodies.size(), 1, 3000);
        // Requests that held a worker for their whole post would keep it for 700 ms at least.
        QVERIFY2(t.elapsed() < 500, qPrintable(QString::number(t.elapsed())));
        QVERIFY(GroupPostLane::waitForAllIdle(6000));
        // The delay is removed so later tests get prompt sendMsg replies.
        m_api->setDelay("/v1/group/sendMsg", 0, 0);
    }

    void hubSeesEveryPost()
    {
        // The group service of the double echoes posts; here the hub is watched directly.
        std::atomic<int> seen{0};
        // Counts only posts for this group by this user, so posts left from earlier tests cannot
        // raise the count.
        m_double->hub().onGroupMessagePosted([&seen](const QString &g, const QJsonObject &, const QString &u) {
            if (g == "g21-hub" && u == "u1001")
                ++seen;
        });
        const QString tok = m_api->signIn("demo");
        const QString group = m_api->startClass("demo", "g21-hub", "1");
        m_pool.start(findAndSend(tok, group, recognition(group, 1, SendGroupMessageRecognized)));
        QVERIFY(m_api->waitForRequests("/v1/group/sendMsg", 1, 3000));
        QTRY_COMPARE(seen.load(), 1);
        QVERIFY(GroupPostLane::waitForAllIdle(3000));
    }

    // Last, so that it sees every line of the run: the failure tables, the log-in and the posts above, and a
    // log-in and a failing signed GET of its own. No secret the double issued (tokens, user signatures,
    // upload tokens), no password and no request signature appears in clear in any line, at any level.
    void noSecretInAnyLogLine()
    {
        AccountLoginRequest req;
        req.username = "plain";
        req.password = "plain pass&=+%";
        QByteArray params;
        ServiceD::AccountLoginRequestMarshal(req, params);
        const QByteArray login = callOnce(API_UserInfo_Login, params, SIGNAL(userInfoLoginFinish(QByteArray)));
        // The login reply must carry an upload token, so that secret is issued and goes into the
        // credential list checked below.
        QVERIFY2(login.contains("uploadToken"), login.constData());
        AccountLoginReply reply;
        QVERIFY(ServiceD::AccountLoginReplyUnmarshal(login, reply) && reply.ok);

        cd::ScriptedReply notFound;
        notFound.status = 404;
        notFound.body = QByteArray("<html>not found</html>");
        // A 404 on this path drives the signed GET into its failure branch, whose log line must
        // also stay free of secrets.
        m_api->script("/v1/group/getActiveGroup", notFound);
        ServiceD::GroupActiveGroupSelectRequestMarshal({"u1002", reply.accessToken}, params);
        callOnce(API_Group_FindActiveGroup, params, SIGNAL(groupFindActiveGroupFinish(QByteArray, qulonglong, qulonglong)));
        QVERIFY(!logLines("ServiceI::get Failed:").isEmpty());

        // The secrets are every credential the double issued, every request signature it
        // journalled, and the password in clear and encoded form.
        QStringList secrets = m_double->credentials().values();
        for (const auto &r : m_api->journal())
            if (!r.param("sign").isEmpty())
                secrets << r.param("sign");
        secrets << "plain pass" << "pass%26";
        // More than five entries shows the list was really filled, so the scan below is not
        // vacuous.
        QVERIFY(secrets.size() > 5);
        const QStringList allLog = s_allLog->lines();
        // More than a hundred lines shows the run-wide catcher captured the earlier tests.
        QVERIFY(allLog.size() > 100);
        for (const QString &line : qAsConst(allLog))
            for (const QString &secret : qAsConst(secrets))
                QVERIFY2(!line.contains(secret), qPrintable(secret + " in: " + line));
    }
};

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(TestServiceI)
#include "tst_servicei.moc"
