// IMProcessor against a recording fake of the SDK: the heartbeat table, message parsing and the log-in,
// join and quit paths, with every callback fired by the test.

#include "../common/logcatcher.h"
#include "fakeimsdk.h"
#include "common.h"
#include "improcessor.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Made-up signature checked against the log in signatureNeverLoggedInClear; it must never appear
// whole there, and the test expects a masked form that keeps its first four and last four
// characters.
const QString kSig = "sig-0123456789abcdef-secret";


// Records both message signals in emission order as "T:content" or "R:content".
struct Recorder
{
    QStringList events;
    // The lambdas are connected without a context object, so they stay connected as long as the
    // processor exists; the Recorder must stay alive for as long as the processor can still emit
    // either signal.
    void attach(IMProcessor *p)
    {
        QObject::connect(p, &IMProcessor::s_im_recvMessage, [this](QString u, QString g, QString c) {
            events << "T:" + c;
            ids << u + "/" + g;
        });
        QObject::connect(p, &IMProcessor::s_im_recvGroupReportMessage, [this](QString u, QString g, QString c) {
            events << "R:" + c;
            ids << u + "/" + g;
        });
    }
    // The user and group ids passed with each signal, as "user/group", in the same order as
    // events; each emission appends to both lists, so their indexes line up.
    QStringList ids;
};

} // namespace

// Each test builds its own IMProcessor against the process-wide fake returned by fakeImSdk(); the
// fake records every call and callback, so the tests fire callbacks by hand and count what the
// processor sent.
class TestIMProcessorUnit : public QObject
{
    Q_OBJECT

    std::unique_ptr<IMProcessor> make()
    {
        // The app id is a decimal number, so init passes a non-zero id to the SDK;
        // initWritesConfigurationAndAppId shows that "abc" or "" become 0.
        auto p = std::make_unique<IMProcessor>(nullptr, "1400000001", kSig);
        // Set before init, because init writes the SDK log folder into the configuration it sends.
        p->setDataPath("/tmp/varnolt-data");
        p->init();
        return p;
    }

private slots:
    // Qt Test runs init before every test function and before every data row, so no row sees
    // calls, results or callbacks left by an earlier one.
    void init() { fakeImSdk().reset(); }

    // Each row gives the starting state (login and join flags, a failed-connection notice, a kick,
    // an expired signature) and the SDK login status seen by one heartbeat. It then gives how many
    // logouts, logins, joins and signature requests that single call adds, and the login flags
    // after it.
    void checkLoginStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("netFailed");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("loggingIn");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<bool>("joining");
        QTest::addColumn<bool>("kicked");
        QTest::addColumn<bool>("sigExpired");
        QTest::addColumn<int>("logouts");
        QTest::addColumn<int>("logins");
        QTest::addColumn<int>("joins");
        QTest::addColumn<int>("sigRequests");
        QTest::addColumn<bool>("loggedInAfter");
        QTest::addColumn<bool>("loggingInAfter");

        //                                        st  net    login  loging joined joining kicked sigExp  lo li jo sr  loginAfter logingAfter
        QTest::newRow("1, connect failed: logout") << 1 << true << true << false << true << false << false << false << 1 << 0 << 0 << 0 << true << false;
        // With a failed-connection notice, statuses 1 and 2 both cause one logout, and the
        // heartbeat leaves the logged-in and logging-in flags as they were.
        QTest::newRow("2, connect failed: logout") << 2 << true << false << true << false << false << false << false << 1 << 0 << 0 << 0 << false << true;
        QTest::newRow("1, joined: nothing") << 1 << false << true << false << true << false << false << false << 0 << 0 << 0 << 0 << true << false;
        // The join was refused with TIM_ERR_GROUP_NOT_FOUND, so the heartbeat sends the join again
        // with the same group and message.
        QTest::newRow("1, join refused: join again") << 1 << false << true << false << false << false << false << false << 0 << 0 << 1 << 0 << true << false;
        // joining means the join call is still pending, so no second join goes out while it waits.
        QTest::newRow("1, join outstanding: nothing") << 1 << false << true << false << false << true << false << false << 0 << 0 << 0 << 0 << true << false;
        QTest::newRow("2, logging in: nothing") << 2 << false << false << true << false << false << false << false << 0 << 0 << 0 << 0 << false << true;
        // Under statuses 3 and 4 a set isLogin flag is only cleared; no login goes out on this
        // call, and the "flags clear" rows show that the next heartbeat logs in.
        QTest::newRow("3, stale m_isLogin: clear") << 3 << false << true << false << true << false << false << false << 0 << 0 << 0 << 0 << false << false;
        QTest::newRow("4, stale m_isLogin: clear") << 4 << false << true << false << true << false << false << false << 0 << 0 << 0 << 0 << false << false;
        QTest::newRow("3, stale m_isLogin, kicked: clear") << 3 << false << true << false << true << false << true << false << 0 << 0 << 0 << 0 << false << false;
        QTest::newRow("3, flags clear: login") << 3 << false << false << false << false << false << false << false << 0 << 1 << 0 << 0 << false << true;
        QTest::newRow("4, flags clear: login") << 4 << false << false << false << false << false << false << false << 0 << 1 << 0 << 0 << false << true;
        QTest::newRow("other status, flags clear: login") << 0 << false << false << false << false << false << false << false << 0 << 1 << 0 << 0 << false << true;
        // A failed-connection notice under status 3 causes no logout; in these rows only statuses
        // 1 and 2 log out on it.
        QTest::newRow("3, connect failed, flags clear: login") << 3 << true << false << false << false << false << false << false << 0 << 1 << 0 << 0 << false << true;
        QTest::newRow("3, login outstanding: nothing") << 3 << false << false << true << false << false << false << false << 0 << 0 << 0 << 0 << false << true;
        QTest::newRow("other status, login outstanding: nothing") << 7 << false << false << true << false << false << false << false << 0 << 0 << 0 << 0 << false << true;
        // After a kick, the heartbeat does not log in even with every flag clear;
        // kickStopsLoginUntilJoinedAgain shows that joinGroup lifts this.
        QTest::newRow("3, kicked: no login") << 3 << false << false << false << false << false << true << false << 0 << 0 << 0 << 0 << false << false;
        // With an expired signature, the heartbeat emits s_im_userSigRequired once instead of
        // logging in with the old signature.
        QTest::newRow("3, signature expired: ask for one") << 3 << false << false << false << false << false << false << true << 0 << 0 << 0 << 1 << false << false;
    }

    // Builds the row's starting state by finishing the fake's pending calls, checks that this
    // state was reached, and only then counts what the one heartbeat call adds.
    void checkLoginStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, netFailed);
        QFETCH(bool, loggedIn);
        QFETCH(bool, loggingIn);
        QFETCH(bool, joined);
        QFETCH(bool, joining);
        QFETCH(bool, kicked);
        QFETCH(bool, sigExpired);
        QFETCH(int, logouts);
        QFETCH(int, logins);
        QFETCH(int, joins);
        QFETCH(int, sigRequests);
        QFETCH(bool, loggedInAfter);
        QFETCH(bool, loggingInAfter);

        auto &f = fakeImSdk();
        auto p = make();
        // Before login, joinGroup only logs in; the join is sent later, when the login callback
        // reports success, so f.joins stays empty until logins[0] finishes with 0.
        p->joinGroup("u1", "g1");
        QCOMPARE(int(f.logins.size()), 1);
        if (loggedIn) {
            FakeImSdk::finish(f.logins[0], 0);
            QCOMPARE(int(f.joins.size()), 1);
            // Three join outcomes: success, a refusal with TIM_ERR_GROUP_NOT_FOUND, or left
            // pending when joining is set.
            if (joined)
                FakeImSdk::finish(f.joins[0], 0);
            else if (!joining)
                FakeImSdk::finish(f.joins[0], TIM_ERR_GROUP_NOT_FOUND);
        } else if (!loggingIn) {
            // A failed login clears both login flags; leaving the login pending keeps isLogining
            // true.
            FakeImSdk::finish(f.logins[0], TIM_ERR_NETWORK);
        }
        if (netFailed)
            f.network(kTIMConnectFailed, TIM_ERR_NETWORK, "down", f.networkUser);
        if (kicked)
            f.kicked(f.kickedUser);
        if (sigExpired)
            f.sigExpired(f.sigExpiredUser);
        QCOMPARE(p->isLogin(), loggedIn);
        QCOMPARE(p->isLogining(), loggingIn);
        QCOMPARE(p->isJoinedGroup(), joined);

        // Baselines, so that the setup's own login and join are not counted against the row.
        const int logouts0 = int(f.logouts.size());
        const int logins0 = int(f.logins.size());
        const int joins0 = int(f.joins.size());
        QSignalSpy sig(p.get(), &IMProcessor::s_im_userSigRequired);
        f.loginStatus = status;
        p->checkLoginStatus();

        QCOMPARE(int(f.logouts.size()) - logouts0, logouts);
        QCOMPARE(int(f.logins.size()) - logins0, logins);
        QCOMPARE(int(f.joins.size()) - joins0, joins);
        QCOMPARE(sig.count(), sigRequests);
        QCOMPARE(p->isLogin(), loggedInAfter);
        QCOMPARE(p->isLogining(), loggingInAfter);
        QCOMPARE(p->isJoinedGroup(), joined); // the heartbeat never changes the join flag itself
        // A new login carries "user|signature" with the id given to joinGroup, and a new join
        // carries "group|message".
        if (logins)
            QCOMPARE(QString::fromStdString(f.logins.back().arg), "u1|" + kSig);
        if (joins)
            QCOMPARE(QString::fromStdString(f.joins.back().arg), QString("g1|Want Join Group, Thank you"));
    }

    // The rows show the parsing rules. A batch is walked from its last message to its first, and
    // each message's elements from front to back. Integer type 0 emits its text content, and type
    // 8 emits its group report data. Anything else or malformed input emits nothing.
    void parseMsg_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("events");

        QTest::newRow("last message first")
            << R"([{"message_elem_array":[{"elem_type":0,"text_elem_content":"c"}]},
                   {"message_elem_array":[{"elem_type":0,"text_elem_content":"b"}]},
                   {"message_elem_array":[{"elem_type":0,"text_elem_content":"a"}]}])"
            << QStringList{"T:a", "T:b", "T:c"};
        QTest::newRow("elements keep their order")
            << R"([{"message_elem_array":[{"elem_type":0,"text_elem_content":"t"},{"elem_type":8,"group_report_elem_user_data":"r"}]}])"
            << QStringList{"T:t", "R:r"};
        QTest::newRow("missing elem_type reads as text")
            << R"([{"message_elem_array":[{"text_elem_content":"x"}]}])" << QStringList{"T:x"};
        QTest::newRow("missing content is empty")
            << R"([{"message_elem_array":[{"elem_type":0},{"elem_type":8}]}])" << QStringList{"T:", "R:"};
        QTest::newRow("other kinds skipped")
            << R"([{"message_elem_array":[{"elem_type":1},{"elem_type":3,"custom_elem_data":"x"},{"elem_type":99},{"elem_type":0,"text_elem_content":"k"}]}])"
            << QStringList{"T:k"};
        // The string "0" and the number 8.5 are not read as integer types, so neither element
        // emits.
        QTest::newRow("negative or non-numeric type is neither")
            << R"([{"message_elem_array":[{"elem_type":-1,"text_elem_content":"n"},{"elem_type":"0","text_elem_content":"s"},{"elem_type":8.5,"group_report_elem_user_data":"f"}]}])"
            << QStringList{};
        QTest::newRow("content of the wrong type is empty")
            << R"([{"message_elem_array":[{"elem_type":0,"text_elem_content":{"a":1}},{"elem_type":8,"group_report_elem_user_data":[1]}]}])"
            << QStringList{"T:", "R:"};
        // Malformed JSON ends parsing with no signal and no exception leaving parseMsg.
        QTest::newRow("not JSON") << "[{" << QStringList{};
        // Deeper than the JSON reader's stack limit, which it reports by throwing.
        QTest::newRow("nested too deep") << QString(3000, '[') << QStringList{};
        QTest::newRow("an object, not an array") << R"({"message_elem_array":[{"elem_type":0,"text_elem_content":"o"}]})"
                                                 << QStringList{};
        // Entries that are not objects, or whose message_elem_array is not an array, are skipped,
        // and later entries are still parsed.
        QTest::newRow("odd members skipped")
            << R"([1,"x",{"message_elem_array":"no"},{"message_elem_array":[null,{"elem_type":0,"text_elem_content":"ok"}]}])"
            << QStringList{"T:ok"};
        QTest::newRow("unicode") << QString::fromUtf8(R"([{"message_elem_array":[{"elem_type":0,"text_elem_content":"你好"}]}])")
                                 << QStringList{QString::fromUtf8("T:你好")};
    }

    // No init is needed, because parseMsg is called directly; only the emitted events are
    // compared, not the ids "me" and "g9".
    void parseMsg()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, events);
        IMProcessor p(nullptr, "1", kSig);
        Recorder r;
        r.attach(&p);
        p.parseMsg("me", "g9", json, "0", 2);
        QCOMPARE(r.events, events);
    }

    // The signal carries the ids given to joinGroup, not the conversation id or sender in the
    // message; f.recv reaches the processor through f.recvUser.
    void messagesCarryOwnIdsCopiedAtArrival()
    {
        auto &f = fakeImSdk();
        auto p = make();
        p->joinGroup("me", "g1");
        Recorder r;
        r.attach(p.get());
        f.recv(R"([{"message_conv_id":"other","message_sender":"someone","message_elem_array":[{"elem_type":0,"text_elem_content":"x"}]}])",
               f.recvUser);
        QCOMPARE(r.events, QStringList{"T:x"});
        QCOMPARE(r.ids, QStringList{"me/g1"});
    }

    // An empty user id or an empty group id makes joinGroup return before logging in, and it
    // leaves the current ids empty.
    void joinGroupWithEmptyIdsChangesNothing()
    {
        auto &f = fakeImSdk();
        auto p = make();
        p->joinGroup("", "g1");
        p->joinGroup("u1", "");
        QVERIFY(f.logins.empty());
        QVERIFY(p->currentUserId().isEmpty());
        QVERIFY(p->currentGroupId().isEmpty());
    }

    // TIM_ERR_ALREADY_GROUP_MEMBER counts as a successful join, and s_im_joinGroupSuccess carries
    // the group id as its second argument.
    void alreadyMemberCountsAsJoined()
    {
        auto &f = fakeImSdk();
        auto p = make();
        QSignalSpy joined(p.get(), &IMProcessor::s_im_joinGroupSuccess);
        p->joinGroup("u1", "g1");
        FakeImSdk::finish(f.logins[0], 0);
        FakeImSdk::finish(f.joins[0], TIM_ERR_ALREADY_GROUP_MEMBER);
        QVERIFY(p->isJoinedGroup());
        QCOMPARE(joined.count(), 1);
        QCOMPARE(joined.at(0).at(1).toString(), QString("g1"));
    }

    // Switching groups while joined quits the old group, logs out and logs in again, and the new
    // join is only sent once that login succeeds.
    void joinGroupWhenJoinedQuitsThenLogsInAgain()
    {
        auto &f = fakeImSdk();
        auto p = make();
        p->joinGroup("u1", "g1");
        FakeImSdk::finish(f.logins[0], 0);
        FakeImSdk::finish(f.joins[0], 0);
        p->joinGroup("u1", "g2");
        QCOMPARE(int(f.quits.size()), 1);
        QCOMPARE(QString::fromStdString(f.quits[0].arg), QString("g1"));
        QCOMPARE(int(f.logouts.size()), 1);
        QCOMPARE(int(f.logins.size()), 2);
        FakeImSdk::finish(f.logins[1], 0);
        QCOMPARE(int(f.joins.size()), 2);
        QCOMPARE(QString::fromStdString(f.joins[1].arg), QString("g2|Want Join Group, Thank you"));
    }

    // After a successful quit, the join flag, the login flag and the user id are all clear; across
    // quit and uninit there is exactly one logout and one SDK uninit.
    void uninitAfterQuitLogsOutOnce()
    {
        auto &f = fakeImSdk();
        auto p = make();
        p->joinGroup("u1", "g1");
        FakeImSdk::finish(f.logins[0], 0);
        FakeImSdk::finish(f.joins[0], 0);
        p->quitGroup();
        QVERIFY(!p->isJoinedGroup());
        QVERIFY(!p->isLogin());
        QVERIFY(p->currentUserId().isEmpty());
        p->uninit();
        QCOMPARE(int(f.logouts.size()), 1);
        QCOMPARE(f.uninitCalls, 1);
        p.reset();
        QCOMPARE(f.uninitCalls, 1); // destroying after uninit does not shut the SDK down twice
    }

    // A refused quit leaves the join flag set and logs nothing out, but uninit still logs out.
    void refusedQuitKeepsFlagsAndUninitStillLogsOut()
    {
        auto &f = fakeImSdk();
        auto p = make();
        p->joinGroup("u1", "g1");
        FakeImSdk::finish(f.logins[0], 0);
        FakeImSdk::finish(f.joins[0], 0);
        f.quitResult = TIM_ERR_NOT_LOGGED_IN;
        p->quitGroup();
        QVERIFY(p->isJoinedGroup());
        QVERIFY(f.logouts.empty());
        p->uninit();
        QCOMPARE(int(f.logouts.size()), 1);
    }

    // The destructor runs the SDK uninit when uninit was never called.
    void destroyingWithoutUninitShutsTheSdkDown()
    {
        auto &f = fakeImSdk();
        make().reset();
        QCOMPARE(f.uninitCalls, 1);
    }

    // The fake's callbacks follow the most recently initialised object; destroying the older one
    // leaves the SDK running, and only the newer one's destruction shuts it down.
    void aNewerObjectTakesOverTheSdk()
    {
        auto &f = fakeImSdk();
        auto older = make();
        auto newer = make();
        QCOMPARE(f.recvUser, static_cast<const void *>(newer.get()));
        older.reset(); // the newer object still owns the SDK
        QCOMPARE(f.uninitCalls, 0);
        newer.reset();
        QCOMPARE(f.uninitCalls, 1);
    }

    // The app id is read as an unsigned number; text that is not a number and the empty string
    // both give 0.
    void initWritesConfigurationAndAppId_data()
    {
        QTest::addColumn<QString>("appId");
        QTest::addColumn<quint64>("expected");
        QTest::newRow("number") << "1400000001" << quint64(1400000001);
        QTest::newRow("not a number") << "abc" << quint64(0);
        QTest::newRow("empty") << "" << quint64(0);
    }

    void initWritesConfigurationAndAppId()
    {
        QFETCH(QString, appId);
        QFETCH(quint64, expected);
        auto &f = fakeImSdk();
        IMProcessor p(nullptr, appId, kSig);
        p.setDataPath("/data/Varnolt");
        // The fake refuses init when the id is 0, so init's return value follows the SDK's result.
        f.initResult = expected ? 0 : TIM_ERR_INVALID_PARAMS;
        QCOMPARE(p.init(), expected != 0);
        QCOMPARE(f.lastAppId, expected);
        // Each init sets the configuration twice, writes the log folder as data path plus
        // "/imLog", and registers all six callbacks, including on the rows where init fails.
        QCOMPARE(f.setConfigCalls, 2);
        QVERIFY(f.lastInitJson.find("\"sdk_config_log_file_path\" : \"/data/Varnolt/imLog\"") != std::string::npos);
        QVERIFY(f.recv && f.network && f.kicked && f.sigExpired && f.log && f.update);
        p.uninit();
    }

    // Without setDataPath the SDK's folder is the application's data folder, not "/imLog" at the root.
    void sdkFolderDefaultsToTheDataFolder()
    {
        auto &f = fakeImSdk();
        IMProcessor p(nullptr, "1400000001", kSig);
        QString data = Common::getAppDataPath();
        // Trailing slashes are stripped so the expected path has one separator; the size check
        // rules out the root, where the expected path would wrongly be "/imLog".
        while (data.endsWith('/'))
            data.chop(1);
        QVERIFY(data.size() > 1);
        QCOMPARE(p.sdkFolder(), data + "/imLog");
        f.initResult = 0;
        QVERIFY(p.init());
        QVERIFY2(f.lastInitJson.find("\"sdk_config_log_file_path\" : \"" + (data + "/imLog").toStdString() + "\"")
                     != std::string::npos,
                 f.lastInitJson.c_str());
        p.uninit();
    }

    // A login refused with TIM_ERR_USER_SIG_EXPIRED asks for a signature once and waits.
    // Heartbeats do not retry with the refused signature. setUserSig logs in at once with the new
    // one and ends the wait.
    void refusedSignatureWaitsForANewOne()
    {
        auto &f = fakeImSdk();
        auto p = make();
        QSignalSpy ask(p.get(), &IMProcessor::s_im_userSigRequired);
        p->joinGroup("u1", "g1");
        FakeImSdk::finish(f.logins[0], TIM_ERR_USER_SIG_EXPIRED);
        QCOMPARE(ask.count(), 1);
        QVERIFY(p->isWaitingForUserSig());
        f.loginStatus = kTIMLoginStatus_UnLogined;
        p->checkLoginStatus();
        QCOMPARE(int(f.logins.size()), 1); // no second try with the refused signature
        p->setUserSig("fresh-signature-0123456789");
        QCOMPARE(int(f.logins.size()), 2);
        QCOMPARE(QString::fromStdString(f.logins[1].arg), QString("u1|fresh-signature-0123456789"));
        QVERIFY(!p->isWaitingForUserSig());
    }

    // A kick emits s_im_kickedOffline with the user id, and no number of heartbeats logs in again;
    // a new joinGroup clears the kicked flag and logs in.
    void kickStopsLoginUntilJoinedAgain()
    {
        auto &f = fakeImSdk();
        auto p = make();
        QSignalSpy kicked(p.get(), &IMProcessor::s_im_kickedOffline);
        p->joinGroup("u1", "g1");
        FakeImSdk::finish(f.logins[0], 0);
        FakeImSdk::finish(f.joins[0], 0);
        f.kicked(f.kickedUser);
        QCOMPARE(kicked.count(), 1);
        QCOMPARE(kicked.at(0).at(0).toString(), QString("u1"));
        f.loginStatus = kTIMLoginStatus_UnLogined;
        for (int i = 0; i < 3; ++i)
            p->checkLoginStatus();
        QCOMPARE(int(f.logins.size()), 1);
        p->joinGroup("u1", "g1");
        QVERIFY(!p->isKickedOffline());
        QCOMPARE(int(f.logins.size()), 2);
    }

    void signatureNeverLoggedInClear()
    {
        auto &f = fakeImSdk();
        QStringList logLines;
        {
            // LogCatcher collects log lines while it lives; the processor is destroyed inside its
            // scope, so the log lines written on shutdown are checked too.
            LogCatcher log;
            {
                auto p = make();
                p->joinGroup("u1", "g1");
                FakeImSdk::finish(f.logins[0], TIM_ERR_USER_SIG_INVALID);
                p->setUserSig("another-secret-signature-value");
            }
            logLines = log.lines();
        }
        QVERIFY(!logLines.isEmpty());
        for (const QString &line : logLines) {
            QVERIFY2(!line.contains(kSig), qPrintable(line));
            QVERIFY2(!line.contains("another-secret-signature-value"), qPrintable(line));
        }
        // At least two lines show the masked form: the first four characters, three stars, the
        // last four characters, then "(".
        QVERIFY(logLines.filter("userSig=sig-***cret(").size() >= 2);
    }

    // Known types give the enum name with the number in parentheses; other numbers give
    // "Unknown(n)".
    void elemTypeNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("text") << 0 << "kTIMElem_Text(0)";
        QTest::newRow("report") << 8 << "kTIMElem_GroupReport(8)";
        QTest::newRow("merge") << 12 << "kTIMElem_Merge(12)";
        QTest::newRow("invalid") << -1 << "kTIMElem_Invalid(-1)";
        QTest::newRow("unknown") << 42 << "Unknown(42)";
    }

    void elemTypeNames()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QCOMPARE(IMProcessor::elemTypeName(type), name);
    }
};

QTEST_GUILESS_MAIN(TestIMProcessorUnit)
#include "tst_improcessorunit.moc"
