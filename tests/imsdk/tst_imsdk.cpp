// The messaging SDK stand-in against the double's group service: results, callbacks on the SDK's own
// thread, re-entrant calls, batches, faults, and TIMUninit leaving nothing running.

#include "clouddouble.h"
#include "groupservice.h"
#include "timsdk.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>
#include <mutex>

namespace {

// Everything the callbacks saw, from whichever thread they ran on.
struct Events
{
    // Guards lines and batches only; callbacks and offThread are atomics, so add touches them
    // before it takes the lock.
    std::mutex mutex;
    QStringList lines;
    QList<QByteArray> batches;
    // Counts every add plus every log callback (onLog adds no line), so a test can compare it
    // before and after a window to prove that no callback at all ran.
    std::atomic<int> callbacks{0};
    // Starts true and only ever turns false, once any add runs on the test's own thread;
    // clearEvents sets it back to true, and tests assert it is still true to show callbacks ran
    // elsewhere.
    std::atomic<bool> offThread{true};
    // Set in initTestCase; until then nullptr, which no real thread id matches.
    Qt::HANDLE testThread = nullptr;

    // The count and the thread check run outside the lock; only the append to lines is locked.
    void add(const QString &line)
    {
        ++callbacks;
        if (QThread::currentThreadId() == testThread)
            offThread = false;
        std::lock_guard<std::mutex> lock(mutex);
        lines << line;
    }
    // Returns a copy taken under the lock, so callers can filter it while callbacks keep
    // appending.
    QStringList snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
    bool has(const QString &line) { return snapshot().contains(line); }
    // QList::value gives an empty QByteArray for an index past the end, so a missing batch parses
    // to an empty array and fails the size check instead of crashing.
    QByteArray batch(int i)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return batches.value(i);
    }
    // The prefix is escaped and anchored, so count("net:0") counts only lines that start with it,
    // and count("messages") counts each delivered batch once.
    int count(const QString &prefix) { return snapshot().filter(QRegExp("^" + QRegExp::escape(prefix))).size(); }
};

// The callbacks are plain functions reached only through a user pointer, so they find the recorder
// through this global, which initTestCase points at m_events.
Events *g_events = nullptr;

// user is read as a C string label, so a result line reads "label:code"; for example,
// TIMLogout(onResult, "logout") that succeeds leaves "logout:0".
void onResult(int32_t code, const char *, const char *, const void *user)
{
    g_events->add(QString("%1:%2").arg(static_cast<const char *>(user)).arg(code));
}

// Log-in's result joins the group from inside the callback.
void onLoginThenJoin(int32_t code, const char *, const char *, const void *user)
{
    // joinCall records TIMGroupJoin's immediate return, made from inside this callback; the join's
    // own result arrives later as a separate "join:<code>" line.
    g_events->add(QString("login:%1").arg(code));
    if (code == 0)
        g_events->add(QString("joinCall:%1").arg(TIMGroupJoin(static_cast<const char *>(user), "hi", onResult, "join")));
}

// The raw batch is stored before the "messages" line is added, so a test that has seen n
// "messages" lines can read batches 0 to n-1.
void onMessages(const char *json, const void *)
{
    {
        std::lock_guard<std::mutex> lock(g_events->mutex);
        g_events->batches << QByteArray(json);
    }
    g_events->add("messages");
}

void onUpdate(const char *, const void *)
{
    g_events->add("update");
}

void onNetwork(TIMNetworkStatus status, int32_t, const char *, const void *)
{
    g_events->add(QString("net:%1").arg(int(status)));
}

void onKicked(const void *)
{
    g_events->add("kicked");
}

void onSigExpired(const void *)
{
    g_events->add("sigExpired");
}

// Counts without adding a line, so log traffic leaves lines untouched but still shows up in
// callbacks.
void onLog(TIMLogLevel, const char *, const void *)
{
    ++g_events->callbacks;
}

// Shuts the SDK down from inside its own callback.
void onMessagesUninit(const char *, const void *)
{
    // Records what TIMUninit returns when called on the SDK's own callback path; the test expects
    // 0.
    g_events->add(QString("uninitInside:%1").arg(TIMUninit()));
}

} // namespace

class TestImSdk : public QObject
{
    Q_OBJECT

    cd::CloudDouble *m_double = nullptr;
    // Points into the module that m_double owns after addModule; it stays valid until m_double is
    // deleted in cleanupTestCase.
    cd::GroupService *m_group = nullptr;
    Events m_events;

    // Each test that wants events calls this before TIMInit, because cleanup's TIMUninit drops
    // every registration (uninitForgetsEveryRegistration checks this).
    void registerAll()
    {
        TIMAddRecvNewMsgCallback(onMessages, nullptr);
        TIMSetMsgUpdateCallback(onUpdate, nullptr);
        TIMSetNetworkStatusListenerCallback(onNetwork, nullptr);
        TIMSetKickedOfflineCallback(onKicked, nullptr);
        TIMSetUserSigExpiredCallback(onSigExpired, nullptr);
        TIMSetLogCallback(onLog, nullptr);
    }

    // callbacks is deliberately left alone; tests measure differences in it rather than absolute
    // values.
    void clearEvents()
    {
        std::lock_guard<std::mutex> lock(m_events.mutex);
        m_events.lines.clear();
        m_events.batches.clear();
        m_events.offThread = true;
    }

    // The signature comes from the double's own credentials for that user; one issued for another
    // user is rejected (signaturesChecked).
    QString sigFor(const QString &user) { return m_double->credentials().issue(cd::Credentials::UserSig, user); }

    // Init, log in as user and join group (the join made from inside log-in's result).
    bool loginAndJoin(const QString &user, const QString &group)
    {
        registerAll();
        if (TIMInit(1400000001, "{}") != 0)
            return false;
        // Static, so the pointer handed to TIMLogin as user data stays valid after this function
        // returns; each call overwrites it with the new group.
        static QByteArray groupName;
        groupName = group.toUtf8();
        const QByteArray u = user.toUtf8(), s = sigFor(user).toUtf8();
        // A 0 return only means the request was accepted; the outcome arrives through
        // onLoginThenJoin, which then joins the group.
        if (TIMLogin(u.constData(), s.constData(), onLoginThenJoin, groupName.constData()) != 0)
            return false;
        // A member from before (membership outlives a log-in) is told so.
        return QTest::qWaitFor([&] { return m_events.has("join:0") || m_events.has("join:10013"); }, 5000);
    }

private slots:
    void initTestCase()
    {
        // Set before any TIMInit, so the SDK reconnects every 20 ms and times out after 2 s in
        // every test.
        qputenv("IMSDK_RECONNECT_MS", "20");
        qputenv("IMSDK_TIMEOUT_MS", "2000");
        m_double = new cd::CloudDouble;
        auto group = std::make_unique<cd::GroupService>();
        m_group = group.get();
        // Ownership of the service moves to the double; m_group keeps only the raw observer taken
        // just before.
        m_double->addModule(std::move(group));
        QVERIFY(m_double->start());
        // The endpoint depends on the port the double got, so it can only be set after start
        // succeeds.
        qputenv("IMSDK_ENDPOINT", (m_double->wsBase() + "/v1/im").toUtf8());
        g_events = &m_events;
        m_events.testThread = QThread::currentThreadId();
    }

    void cleanupTestCase()
    {
        // Its return is ignored: cleanup has usually already uninitialised the SDK, so this may
        // report not initialised.
        TIMUninit();
        delete m_double;
    }

    void init()
    {
        clearEvents();
        // Tests switch the network off, so each test starts with it back up.
        m_group->setNetworkUp(true);
    }

    // Ends every test with the SDK stopped and its registrations gone; the result is ignored for
    // tests that already uninitialised.
    void cleanup() { TIMUninit(); }

    void loginJoinReceiveOnTheSdkThread()
    {
        QCOMPARE(TIMGetLoginStatus(), int(kTIMLoginStatus_UnLogined));
        QVERIFY(loginAndJoin("alice", "g1"));
        QVERIFY(m_events.has("joinCall:0"));
        QCOMPARE(TIMGetLoginStatus(), int(kTIMLoginStatus_Logined));
        QCOMPARE(m_group->members("g1"), QStringList{"alice"});

        // The third argument is the sender, checked below as message_sender.
        m_group->sendText("g1", "hello", "bob");
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("messages"), 5000);
        const QJsonArray batch = QJsonDocument::fromJson(m_events.batch(0)).array();
        QCOMPARE(batch.size(), 1);
        const QJsonObject msg = batch.at(0).toObject();
        QCOMPARE(msg.value("message_conv_id").toString(), QString("g1"));
        QCOMPARE(msg.value("message_sender").toString(), QString("bob"));
        const QJsonObject elem = msg.value("message_elem_array").toArray().at(0).toObject();
        QCOMPARE(elem.value("elem_type").toInt(), 0);
        QCOMPARE(elem.value("text_elem_content").toString(), QString("hello"));
        // The message callback ran on a thread other than the test's.
        QVERIFY(m_events.offThread);

        // A second join of the same group: already a member.
        QCOMPARE(TIMGroupJoin("g1", "again", onResult, "join2"), 0);
        // 10013 is the result this test treats as "already a member".
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("join2:10013"), 5000);
        m_group->sendUpdate("g1", QJsonArray{cd::GroupService::textElement("edited")});
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("update"), 5000);

        // Quitting removes the membership, unlike log-out or a kick, which leave it in place
        // (kickedWhenSignedInElsewhere).
        QCOMPARE(TIMGroupQuit("g1", onResult, "quit"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("quit:0"), 5000);
        QVERIFY(m_group->members("g1").isEmpty());
        QCOMPARE(TIMLogout(onResult, "logout"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("logout:0"), 5000);
        QCOMPARE(TIMGetLoginStatus(), int(kTIMLoginStatus_UnLogined));
        QVERIFY(!m_group->isLoggedIn("alice"));
    }

    void argumentsAndStateChecked()
    {
        // Before TIMInit, calls fail at once with their return code.
        QCOMPARE(TIMLogin("u", "s", onResult, "x"), int(TIM_ERR_NOT_INITIALIZED));
        QCOMPARE(TIMGroupJoin("g", "", onResult, "x"), int(TIM_ERR_NOT_INITIALIZED));
        QCOMPARE(TIMUninit(), int(TIM_ERR_NOT_INITIALIZED));
        // An app id of 0 is refused, while 7 is accepted on the next line.
        QCOMPARE(TIMInit(0, "{}"), int(TIM_ERR_INVALID_PARAMS));
        QCOMPARE(TIMInit(7, "{}"), 0);
        QCOMPARE(TIMLogin("", "s", onResult, "x"), int(TIM_ERR_INVALID_PARAMS));
        QCOMPARE(TIMGroupJoin("", "", onResult, "x"), int(TIM_ERR_INVALID_PARAMS));
        // Joining before logging in is refused by the SDK itself.
        QCOMPARE(TIMGroupJoin("g", "", onResult, "early"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has(QString("early:%1").arg(TIM_ERR_NOT_LOGGED_IN)), 5000);
    }

    void configResultArrivesAfterInitOnTheSdkThread()
    {
        QCOMPARE(TIMSetConfig("{\"a\":1}", onResult, "config"), 0);
        QCOMPARE(TIMSetConfig("not json", onResult, "bad"), int(TIM_ERR_INVALID_PARAMS));
        // Gives any premature delivery a chance to show up before the assertion.
        QTest::qWait(20);
        QVERIFY(!m_events.has("config:0")); // nothing runs before the SDK thread exists
        QCOMPARE(TIMInit(7, "{}"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("config:0"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has(QString("bad:%1").arg(TIM_ERR_INVALID_PARAMS)), 5000);
        QVERIFY(m_events.offThread);
    }

    void signaturesChecked()
    {
        registerAll();
        QCOMPARE(TIMInit(7, "{}"), 0);
        QCOMPARE(TIMLogin("carol", "never-issued", onResult, "bad"), 0);
        // The status moves to logging-in as soon as TIMLogin returns, before the result arrives.
        QCOMPARE(TIMGetLoginStatus(), int(kTIMLoginStatus_Logining));
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has(QString("bad:%1").arg(TIM_ERR_USER_SIG_INVALID)), 5000);
        QCOMPARE(TIMGetLoginStatus(), int(kTIMLoginStatus_UnLogined));
        // Someone else's signature is no better.
        const QByteArray other = sigFor("dave").toUtf8();
        QCOMPARE(TIMLogin("carol", other.constData(), onResult, "other"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has(QString("other:%1").arg(TIM_ERR_USER_SIG_INVALID)), 5000);
        // A signature once accepted and then revoked reads as expired.
        const QByteArray sig = sigFor("carol").toUtf8();
        QCOMPARE(TIMLogin("carol", sig.constData(), onResult, "good"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("good:0"), 5000);
        // Revoked on the service side, which must raise the expired-signature callback and drop
        // the login; reusing the same signature then yields expired rather than invalid.
        m_group->expireUserSig("carol");
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("sigExpired"), 5000);
        QCOMPARE(TIMGetLoginStatus(), int(kTIMLoginStatus_UnLogined));
        QCOMPARE(TIMLogin("carol", sig.constData(), onResult, "again"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has(QString("again:%1").arg(TIM_ERR_USER_SIG_EXPIRED)), 5000);
    }

    void batchesNewestFirst()
    {
        QVERIFY(loginAndJoin("erin", "g2"));
        // Sent oldest to newest as first, report, third; the assertions below expect index 0 to be
        // "third" and index 2 to be "first".
        m_group->sendBatch("g2", {QJsonArray{cd::GroupService::textElement("first")},
                                  QJsonArray{cd::GroupService::reportElement("g2", "{\"item\":\"CLEAN_SRT\"}")},
                                  QJsonArray{cd::GroupService::textElement("third")}});
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("messages"), 5000);
        const QJsonArray batch = QJsonDocument::fromJson(m_events.batch(0)).array();
        QCOMPARE(batch.size(), 3);
        auto first = [&](int i) { return batch.at(i).toObject().value("message_elem_array").toArray().at(0).toObject(); };
        QCOMPARE(first(0).value("text_elem_content").toString(), QString("third"));
        QCOMPARE(first(1).value("elem_type").toInt(), 8);
        QCOMPARE(first(1).value("group_report_elem_user_data").toString(), QString("{\"item\":\"CLEAN_SRT\"}"));
        QCOMPARE(first(2).value("text_elem_content").toString(), QString("first"));
        // Newest first also shows in the sequence numbers: the first entry's message_seq is larger
        // than the last's.
        QVERIFY(batch.at(0).toObject().value("message_seq").toInt() > batch.at(2).toObject().value("message_seq").toInt());
    }

    void networkLossIsReportedAndTheSessionResumes()
    {
        QVERIFY(loginAndJoin("frank", "g3"));
        // net:0 is the connected report that follows init and log-in.
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("net:0"), 5000);
        m_group->setNetworkUp(false);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("net:3"), 5000);
        const QStringList seen = m_events.snapshot().filter("net:");
        // connected, lost, one attempt, failed; further failed attempts stay quiet
        QCOMPARE(seen.mid(seen.indexOf("net:1")), (QStringList{"net:1", "net:2", "net:3"}));
        QCOMPARE(TIMGetLoginStatus(), int(kTIMLoginStatus_Logined)); // the SDK keeps the session meanwhile
        // With a 20 ms reconnect interval, 100 ms allows several more failed attempts, yet net:3
        // must still have been reported only once.
        QTest::qWait(100);
        QCOMPARE(m_events.count("net:3"), 1);

        m_group->setNetworkUp(true);
        // Two connected reports: the first connection and the resumed one.
        QTRY_COMPARE_WITH_TIMEOUT(m_events.count("net:0"), 2, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_group->isLoggedIn("frank"), 5000);
        m_group->sendText("g3", "after", "x");
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("messages"), 5000);
    }

    void silentNetworkIsDetectedByKeepAlive()
    {
        // Short keep-alive and time-outs for this test only (read at TIMInit).
        qputenv("IMSDK_PING_MS", "40");
        qputenv("IMSDK_TIMEOUT_MS", "300");
        const bool ok = loginAndJoin("nora", "g9");
        // Restored right after loginAndJoin and before QVERIFY, so a failed log-in cannot leave
        // the short values for later tests.
        qputenv("IMSDK_PING_MS", "5000");
        qputenv("IMSDK_TIMEOUT_MS", "2000");
        QVERIFY(ok);
        // Unlike setNetworkUp(false), the link stays open and simply stops answering.
        m_group->setNetworkStalled(true);
        // Nothing closes: only the missing answers tell the SDK the link is gone.
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("net:1"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("net:3"), 5000);
        m_group->setNetworkStalled(false);
        QTRY_COMPARE_WITH_TIMEOUT(m_events.count("net:0"), 2, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_group->isLoggedIn("nora"), 5000);
    }

    void requestsWhileDownFail()
    {
        registerAll();
        // Down before init, so the SDK reports a failed connection without any log-in.
        m_group->setNetworkUp(false);
        QCOMPARE(TIMInit(7, "{}"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("net:3"), 5000);
        const QByteArray sig = sigFor("gina").toUtf8();
        QCOMPARE(TIMLogin("gina", sig.constData(), onResult, "down"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has(QString("down:%1").arg(TIM_ERR_NETWORK)), 5000);
        QCOMPARE(TIMGetLoginStatus(), int(kTIMLoginStatus_UnLogined));
        QCOMPARE(TIMLogout(onResult, "logoutDown"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("logoutDown:0"), 5000);
    }

    void kickedWhenSignedInElsewhere()
    {
        QVERIFY(loginAndJoin("hank", "g4"));
        m_group->kick("hank");
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("kicked"), 5000);
        QCOMPARE(TIMGetLoginStatus(), int(kTIMLoginStatus_UnLogined));
        QVERIFY(!m_group->isLoggedIn("hank"));
        QCOMPARE(m_group->members("g4"), QStringList{"hank"}); // membership outlives the log-in
    }

    void controlRoutesForOutsideTests()
    {
        QVERIFY(loginAndJoin("kim", "g7"));
        // The control routes are driven over plain HTTP on the double's port; post counts only a
        // 200 status as success.
        httplib::Client http("127.0.0.1", m_double->httpPort());
        auto post = [&](const char *path, const QJsonObject &body) {
            auto res = http.Post(path, QJsonDocument(body).toJson().toStdString(), "application/json");
            return res && res->status == 200;
        };
        QVERIFY(post("/_control/im/text", {{"groupId", "g7"}, {"content", "from outside"}}));
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("messages"), 5000);
        QVERIFY(post("/_control/im/report", {{"groupId", "g7"}, {"content", QJsonObject{{"item", "SRT_SWITCH"}}}}));
        QTRY_COMPARE_WITH_TIMEOUT(m_events.count("messages"), 2, 5000);
        // The report's content object arrives as a JSON string inside the batch, so its quotes
        // appear escaped in the raw bytes.
        QVERIFY(m_events.batch(1).contains(R"(\"item\":\"SRT_SWITCH\")"));
        auto state = http.Get("/_control/im/state");
        QVERIFY(state && state->status == 200);
        const QJsonObject st = QJsonDocument::fromJson(QByteArray::fromStdString(state->body)).object();
        QCOMPARE(st.value("groups").toObject().value("g7").toArray(), QJsonArray{"kim"});
        QVERIFY(post("/_control/im/network", {{"up", false}}));
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("net:3"), 5000);
        QVERIFY(post("/_control/im/network", {{"up", true}}));
        QTRY_COMPARE_WITH_TIMEOUT(m_events.count("net:0"), 2, 5000);
        QVERIFY(post("/_control/im/kick", {{"userId", "kim"}}));
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("kicked"), 5000);
        // loginAndJoin waits for "join:0" or "join:10013", and one of those is already in lines
        // from the first log-in, so without this the wait would pass at once.
        clearEvents();
        QVERIFY(loginAndJoin("kim", "g7"));
        QVERIFY(post("/_control/im/expireSig", {{"userId", "kim"}}));
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("sigExpired"), 5000);
    }

    void uninitForgetsEveryRegistration()
    {
        QVERIFY(loginAndJoin("lena", "g8"));
        // Uninitialised explicitly so the re-init below starts with no registrations; cleanup's
        // later call then just reports not initialised.
        QCOMPARE(TIMUninit(), 0);
        clearEvents();
        const int before = m_events.callbacks.load();
        QCOMPARE(TIMInit(7, "{}"), 0); // nothing registered this time
        const QByteArray sig = sigFor("lena").toUtf8();
        QCOMPARE(TIMLogin("lena", sig.constData(), onResult, "plain"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("plain:0"), 5000);
        QCOMPARE(TIMGroupJoin("g8", "", onResult, "j"), 0);
        // lena is still a member from the first log-in, so the join reports 10013.
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("j:10013"), 5000);
        // With no message callback registered, this message must produce no callback.
        m_group->sendText("g8", "unheard");
        QTest::qWait(100);
        // Only the two results: no network, log or message callback from the old registrations.
        QCOMPARE(m_events.callbacks.load() - before, 2);
    }

    void uninitInsideACallback()
    {
        QVERIFY(loginAndJoin("ivy", "g5"));
        TIMAddRecvNewMsgCallback(onMessagesUninit, nullptr);
        m_group->sendText("g5", "stop", "x");
        QTRY_VERIFY_WITH_TIMEOUT(m_events.has("uninitInside:0"), 5000);
        // A second TIMUninit reports not initialised, showing the call inside the callback took
        // effect.
        QCOMPARE(TIMUninit(), int(TIM_ERR_NOT_INITIALIZED));
        // The SDK comes back afterwards.
        QVERIFY(loginAndJoin("ivy", "g5"));
    }

    void uninitLeavesNoCallbackRunning()
    {
        QVERIFY(loginAndJoin("jack", "g6"));
        std::atomic<bool> stop{false};
        // Sends a message about every 300 µs from a separate thread, so callbacks are still being
        // delivered when TIMUninit is called.
        std::thread flood([&] {
            while (!stop) {
                m_group->sendText("g6", "flood", "x");
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
        // Stops and joins the flood thread on every exit path, including an early return from a
        // failed QTRY or QCOMPARE; destroying a still-joinable std::thread would call
        // std::terminate.
        struct Join
        {
            std::atomic<bool> &stop;
            std::thread &t;
            ~Join()
            {
                stop = true;
                t.join();
            }
        } join{stop, flood};
        // More than five batches shows delivery is in full flow before the shutdown.
        QTRY_VERIFY_WITH_TIMEOUT(m_events.count("messages") > 5, 5000);
        QCOMPARE(TIMUninit(), 0);
        // Read as soon as TIMUninit returns; if the count is unchanged 100 ms later while the
        // flood keeps sending, no callback ran or started after the return.
        const int after = m_events.callbacks.load();
        QTest::qWait(100);
        QCOMPARE(m_events.callbacks.load(), after);
        QCOMPARE(TIMGetLoginStatus(), int(kTIMLoginStatus_UnLogined));
    }
};

// Runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestImSdk)
#include "tst_imsdk.moc"
