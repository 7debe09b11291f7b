// IMProcessor with the SDK stand-in against the double's group service: log-in and join, message order,
// recovery from a lost network, an expired signature, a kick and a refused join, and a clean shutdown.

#include "../common/logcatcher.h"
#include "clouddouble.h"
#include "groupservice.h"
#include "improcessor.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Stands in for the main window: its slots run on this (GUI) thread through queued connections.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // One entry per delivered signal in arrival order: "T:" for text or "R:" for a report, then
    // the content and "@user/group".
    QStringList events;
    // Latches false on the first slot that runs off the application thread and never becomes true
    // again.
    bool allOnGuiThread = true;
    // Tests take a snapshot of this count and compare it after a wait to show that nothing more
    // arrived.
    std::atomic<int> count{0};

    void attach(IMProcessor *p)
    {
        // Queued connections make the slots run in this object's thread, the test thread, whatever
        // thread emits. That is what allOnGuiThread checks.
        connect(p, &IMProcessor::s_im_recvMessage, this, &Receiver::slot_im_recvMessage, Qt::QueuedConnection);
        connect(p, &IMProcessor::s_im_recvGroupReportMessage, this, &Receiver::slot_im_recvGroupReportMessage,
                Qt::QueuedConnection);
    }
    // Anchored at the start, so kinds("R:") keeps only report entries.
    QStringList kinds(const QString &prefix) const { return events.filter(QRegExp("^" + prefix)); }

public slots:
    void slot_im_recvMessage(QString userId, QString groupId, QString content)
    {
        note("T:" + content + "@" + userId + "/" + groupId);
    }
    void slot_im_recvGroupReportMessage(QString userId, QString groupId, QString content)
    {
        note("R:" + content + "@" + userId + "/" + groupId);
    }

private:
    void note(const QString &e)
    {
        allOnGuiThread = allOnGuiThread && QThread::currentThread() == qApp->thread();
        events << e;
        ++count;
    }
};

} // namespace

// Shares one CloudDouble and group service across every test function, so each test takes its own
// numbered user and group.
class TestIMProcessor : public QObject
{
    Q_OBJECT

    std::unique_ptr<cd::CloudDouble> m_double;
    // Owned by m_double once handed over in initTestCase, and valid only while m_double lives.
    cd::GroupService *m_group = nullptr;
    // The one data path given to every client; the SDK writes its own log under imLog there.
    QTemporaryDir m_data;
    // Gives each start() call a new number, e.g. the third call yields user3 and group3, so tests
    // never meet each other's members or journal entries.
    int m_userSeq = 0;

    // A fresh user signature from the double's credentials; each call can yield a different value,
    // which the signature tests rely on.
    QString issue(const QString &user) { return m_double->credentials().issue(cd::Credentials::UserSig, user); }

    struct Client
    {
        QString user;
        QString group;
        QString sig;
        std::unique_ptr<IMProcessor> im;
        std::unique_ptr<Receiver> rx;
    };

    // A fresh user and group, logged in and joined, as a class start leaves it.
    Client start(bool join = true)
    {
        Client c;
        ++m_userSeq;
        c.user = QString("user%1").arg(m_userSeq);
        c.group = QString("group%1").arg(m_userSeq);
        c.sig = issue(c.user);
        // The parent is null, so the Client's unique_ptr alone owns and deletes the wrapper.
        c.im = std::make_unique<IMProcessor>(nullptr, "1400000001", c.sig);
        // The data path is set before init() so the SDK log lands in m_data.
        c.im->setDataPath(m_data.path());
        c.rx = std::make_unique<Receiver>();
        // The receiver is attached before init and joinGroup, so no message emitted during
        // start-up is missed.
        c.rx->attach(c.im.get());
        c.im->init();
        if (join)
            c.im->joinGroup(c.user, c.group);
        return c;
    }

    // Whatever the SDK thread is running now has finished once a result posted to it behind that comes back.
    static bool sdkCaughtUp()
    {
        // The flag is static because the lambda must stay captureless to convert to the C callback
        // pointer, and so cannot capture a local.
        static std::atomic<bool> back{false};
        back = false;
        TIMSetConfig("{}", [](int32_t, const char *, const char *, const void *) { back = true; }, nullptr);
        return QTest::qWaitFor([] { return back.load(); }, 10000);
    }

    int logins(const QString &user, const QString &sig = QString())
    {
        // Counts "login" journal entries for the user. With no sig given, any signature counts, so
        // a first log-in plus one resume gives 2.
        int n = 0;
        for (const QJsonObject &e : m_group->journal())
            if (e.value("op") == "login" && e.value("userId") == user && (sig.isEmpty() || e.value("userSig") == sig))
                ++n;
        return n;
    }

private slots:
    void initTestCase()
    {
        // Set before the double and any client exist, with a 20 ms reconnect so recovery happens
        // well inside the 5 s waits below.
        qputenv("IMSDK_RECONNECT_MS", "20");
        qputenv("IMSDK_TIMEOUT_MS", "2000");
        m_double = std::make_unique<cd::CloudDouble>();
        auto group = std::make_unique<cd::GroupService>();
        // The raw pointer is taken before ownership moves into the double.
        m_group = group.get();
        m_double->addModule(std::move(group));
        QVERIFY(m_double->start());
        // The endpoint is known only after start(), so it is exported last.
        qputenv("IMSDK_ENDPOINT", (m_double->wsBase() + "/v1/im").toUtf8());
        // Zero delays let translations follow the echo at once.
        m_group->setTranslationDelays(0, 0);
    }

    // Destroys the double, and with it the group service m_group points to.
    void cleanupTestCase() { m_double.reset(); }

    void logsInAndJoins()
    {
        // Started without joining so the join signal is connected before the join is requested.
        Client c = start(false);
        // Counted on this thread (queued), as the SDK thread emits it.
        QStringList joined;
        connect(c.im.get(), &IMProcessor::s_im_joinGroupSuccess, c.rx.get(),
                [&](QString user, QString group) { joined << user + "/" + group; });
        c.im->joinGroup(c.user, c.group);
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isJoinedGroup(), 5000);
        QVERIFY(c.im->isLogin());
        QVERIFY(!c.im->isLogining());
        QTRY_COMPARE(joined, QStringList{c.user + "/" + c.group});
        QCOMPARE(m_group->members(c.group), QStringList{c.user});
        QVERIFY(m_group->isLoggedIn(c.user));
        QVERIFY(!QDir(m_data.path() + "/imLog").entryList(QDir::Files).isEmpty()); // the SDK's own log
        // Every test ends with uninit so the next test starts from a shut-down processor.
        c.im->uninit();
    }

    void messagesArriveInOrderOnTheGuiThread()
    {
        Client c = start();
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isJoinedGroup(), 5000);
        // The third message carries two elements, and each element arrives as its own event in
        // element order: "T:b", then "R:r2".
        m_group->sendBatch(c.group, {QJsonArray{cd::GroupService::textElement("a")},
                                     QJsonArray{cd::GroupService::reportElement(c.group, "r1")},
                                     QJsonArray{cd::GroupService::textElement("b"),
                                                cd::GroupService::reportElement(c.group, "r2")}});
        m_group->sendText(c.group, "c", "someone-else");
        m_group->sendReport(c.group, "r3");
        // Every event names the wrapper's own user, even the text sent as someone-else, as the
        // expected "T:c" entry shows.
        const QString me = "@" + c.user + "/" + c.group;
        QTRY_COMPARE_WITH_TIMEOUT(c.rx->events.size(), 6, 5000);
        QCOMPARE(c.rx->events, (QStringList{"T:a" + me, "R:r1" + me, "T:b" + me, "R:r2" + me, "T:c" + me, "R:r3" + me}));
        QVERIFY(c.rx->allOnGuiThread);
        c.im->uninit();
    }

    void postedRecognitionIsEchoedAndTranslated_data()
    {
        QTest::addColumn<bool>("refined");
        QTest::newRow("machine translation only") << false;
        QTest::newRow("refined account") << true;
    }

    void postedRecognitionIsEchoedAndTranslated()
    {
        QFETCH(bool, refined);
        Client c = start();
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isJoinedGroup(), 5000);
        const QString user = c.user;
        m_group->setRefinedLookup([user, refined](const QString &u) { return refined && u == user; });
        // The offset 5000000000 is larger than a 32-bit int, so it is written as a double and
        // compared as one below.
        const QJsonObject partial{{"user_id", c.user}, {"group_id", c.group}, {"src_lang", 1}, {"src_content", "hel"},
                                  {"type", 1}, {"offset", 5000000000.0}, {"duration", 2000000}};
        // The final copies the partial and changes its type, content and duration. It also adds
        // two targets, leaving the second target's text empty.
        QJsonObject final = partial;
        final["src_content"] = "hello";
        final["type"] = 2;
        final["duration"] = 9000000;
        final["tar_lang"] = QJsonArray{QJsonObject{{"tar_lang", 2}, {"tar_content", "bonjour"}},
                                       QJsonObject{{"tar_lang", 3}, {"tar_content", ""}}};
        m_double->hub().groupMessagePosted(c.group, partial, c.user);
        m_double->hub().groupMessagePosted(c.group, final, c.user);
        // Echo of the partial (type 1), echo of the final (2) and the machine translation (3). A
        // refined account adds type 4, giving 4 events instead of 3.
        const int expected = refined ? 4 : 3;
        QTRY_COMPARE_WITH_TIMEOUT(c.rx->events.size(), expected, 5000);
        // A short wait after reaching the count, so an extra late event would show up in the next
        // comparison.
        QTest::qWait(50);
        QCOMPARE(c.rx->events.size(), expected); // nothing more follows

        QList<QJsonObject> msgs;
        for (const QString &e : c.rx->events) {
            QVERIFY(e.startsWith("T:"));
            // The JSON sits between the "T:" prefix and the last '@'. For "T:{…}@user3/group3",
            // mid(2, len-2) takes exactly the braces.
            msgs << QJsonDocument::fromJson(e.mid(2, e.lastIndexOf('@') - 2).toUtf8()).object();
        }
        QCOMPARE(msgs[0].value("type").toInt(), 1);
        QCOMPARE(msgs[0].value("srcContent").toString(), QString("hel"));
        QCOMPARE(msgs[1].value("type").toInt(), 2);
        QCOMPARE(msgs[2].value("type").toInt(), 3);
        if (refined)
            QCOMPARE(msgs[3].value("type").toInt(), 4);
        // Index 0 is the partial's echo. Every later message must carry the final's user, offset,
        // duration and content.
        for (int i = 1; i < msgs.size(); ++i) {
            QCOMPARE(msgs[i].value("userId").toString(), c.user);
            QCOMPARE(msgs[i].value("offset").toDouble(), 5000000000.0);
            QCOMPARE(msgs[i].value("duration").toDouble(), 9000000.0);
            QCOMPARE(msgs[i].value("srcContent").toString(), QString("hello"));
            const QJsonArray t = msgs[i].value("transLanguages").toArray();
            QCOMPARE(t.size(), 2);
            // Going through toVariant reads the language as 2 whether it came as a number or as
            // the string "2".
            QCOMPARE(t.at(0).toObject().value("tarLang").toVariant().toInt(), 2);
            if (i >= 2) // the service's own translations fill what the client left empty
                QVERIFY(!t.at(1).toObject().value("tarContent").toString().isEmpty());
        }
        // Cleared so later tests see no refined accounts.
        m_group->setRefinedLookup(nullptr);
        c.im->uninit();
    }

    void networkLossRecoversWithinThreeHeartbeats()
    {
        Client c = start();
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isJoinedGroup(), 5000);
        m_group->setNetworkUp(false);
        // The wrapper must notice the dead link before the first heartbeat, or that step has no
        // failure to act on.
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isNetworkConnectFailed(), 5000);

        c.im->checkLoginStatus(); // 1: still "logged in" but the link failed: log out
        // Read straight from the SDK, since the logout completes asynchronously.
        QTRY_COMPARE_WITH_TIMEOUT(TIMGetLoginStatus(), int(kTIMLoginStatus_UnLogined), 5000);
        m_group->setNetworkUp(true);
        QTRY_VERIFY_WITH_TIMEOUT(!c.im->isNetworkConnectFailed(), 5000);
        c.im->checkLoginStatus(); // 2: not logged in, stale flag: clear it
        QVERIFY(!c.im->isLogin());
        c.im->checkLoginStatus(); // 3: log in; its success joins the group again
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isLogin(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_group->isLoggedIn(c.user), 5000);
        m_group->sendText(c.group, "back");
        QTRY_VERIFY_WITH_TIMEOUT(c.rx->events.contains("T:back@" + c.user + "/" + c.group), 5000);
        c.im->uninit();
    }

    // The link comes back before any heartbeat runs, so only the SDK's own resume restores the
    // session.
    void shortLossResumesWithoutHeartbeat()
    {
        Client c = start();
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isJoinedGroup(), 5000);
        m_group->setNetworkUp(false);
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isNetworkConnectFailed(), 5000);
        m_group->setNetworkUp(true);
        QTRY_VERIFY_WITH_TIMEOUT(!c.im->isNetworkConnectFailed(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_group->isLoggedIn(c.user), 5000);
        m_group->sendText(c.group, "still here");
        QTRY_VERIFY_WITH_TIMEOUT(c.rx->events.size() == 1, 5000);
        c.im->checkLoginStatus(); // nothing to mend
        QCOMPARE(logins(c.user), 2); // the first log-in and the SDK's own resume
        c.im->uninit();
    }

    void expiredSignatureIsReplacedBeforeLoggingInAgain()
    {
        Client c = start();
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isJoinedGroup(), 5000);
        QString fresh;
        // The owner's part: fetch a new signature when asked and hand it over.
        connect(c.im.get(), &IMProcessor::s_im_userSigRequired, c.rx.get(), [&](QString user, QString) {
            fresh = issue(user);
            c.im->setUserSig(fresh);
        });
        m_group->expireUserSig(c.user);
        QTRY_VERIFY_WITH_TIMEOUT(!fresh.isEmpty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_group->isLoggedIn(c.user) && c.im->isLogin(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isJoinedGroup(), 5000);
        // With the old signature the journal shows only the first log-in; the new signature shows
        // exactly one.
        QCOMPARE(logins(c.user, c.sig), 1); // the expired signature was never tried again
        QCOMPARE(logins(c.user, fresh), 1);
        // Three heartbeats on a healthy session add no log-in, so the total stays 2.
        for (int i = 0; i < 3; ++i)
            c.im->checkLoginStatus();
        QCOMPARE(logins(c.user), 2);
        m_group->sendText(c.group, "renewed");
        QTRY_VERIFY_WITH_TIMEOUT(c.rx->events.size() == 1, 5000);
        c.im->uninit();
    }

    void refusedSignatureAtStartAsksForAnother()
    {
        Client c = start(false);
        QSignalSpy ask(c.im.get(), &IMProcessor::s_im_userSigRequired);
        c.im->setUserSig(QString()); // as when the signature reply failed
        c.im->joinGroup(c.user, c.group);
        // The join cannot log in without a signature, so it asks for one instead.
        QTRY_COMPARE_WITH_TIMEOUT(ask.count(), 1, 5000);
        QVERIFY(!c.im->isLogin());
        c.im->checkLoginStatus(); // asks again instead of logging in with nothing
        // Checked without waiting: the second request is emitted during the heartbeat call itself.
        QCOMPARE(ask.count(), 2);
        c.im->setUserSig(issue(c.user));
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isJoinedGroup(), 5000);
        c.im->uninit();
    }

    void kickStopsReloginAndIsReported()
    {
        Client c = start();
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isJoinedGroup(), 5000);
        QStringList kicked;
        connect(c.im.get(), &IMProcessor::s_im_kickedOffline, c.rx.get(), [&](QString user) { kicked << user; });
        m_group->kick(c.user);
        QTRY_COMPARE_WITH_TIMEOUT(kicked, QStringList{c.user}, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(TIMGetLoginStatus(), int(kTIMLoginStatus_UnLogined), 5000);
        // Four heartbeats after a kick still attempt no log-in, so the count stays at the first
        // one.
        for (int i = 0; i < 4; ++i)
            c.im->checkLoginStatus();
        QTest::qWait(50);
        QCOMPARE(logins(c.user), 1);
        QVERIFY(!m_group->isLoggedIn(c.user));
        // The user chooses to come back.
        c.im->joinGroup(c.user, c.group);
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isLogin() && m_group->isLoggedIn(c.user), 5000);
        c.im->uninit();
    }

    void refusedJoinIsRetriedByTheHeartbeat()
    {
        // Collects log output so the test can wait for the wrapper's own report of the refused
        // join.
        LogCatcher log;
        // Refuses the next single join with code 10010, the code the log line below must show.
        m_group->failJoins(1, 10010);
        Client c = start();
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isLogin(), 5000);
        // The heartbeat joins again only once the refusal has reached the wrapper (its join no longer pending).
        QTRY_VERIFY_WITH_TIMEOUT(!log.matching("IM doJoinGroup Failure, code=10010").isEmpty(), 10000);
        // Drains the SDK thread so the checks below see the state after the refusal, not in the
        // middle of it.
        QVERIFY(sdkCaughtUp());
        QTest::qWait(50);
        QVERIFY(!c.im->isJoinedGroup());
        QVERIFY(m_group->members(c.group).isEmpty());
        // One heartbeat is enough to retry the join once it is no longer pending.
        c.im->checkLoginStatus();
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isJoinedGroup(), 5000);
        QCOMPARE(m_group->members(c.group), QStringList{c.user});
        c.im->uninit();
    }

    void joiningAnotherGroupMovesToIt()
    {
        Client c = start();
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isJoinedGroup(), 5000);
        const QString next = c.group + "-next";
        c.im->joinGroup(c.user, next); // quits, logs out, logs in again, joins the new group
        // Read without waiting: the new group id is recorded before any of the asynchronous moves
        // finish.
        QCOMPARE(c.im->currentGroupId(), next);
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isJoinedGroup() && c.im->isLogin(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(m_group->members(next), QStringList{c.user}, 5000);
        QVERIFY(m_group->members(c.group).isEmpty());
        m_group->sendText(c.group, "old");
        m_group->sendText(next, "new");
        // The old group's "old" message must not arrive; only the new group's message appears.
        QTRY_COMPARE_WITH_TIMEOUT(c.rx->events, QStringList{"T:new@" + c.user + "/" + next}, 5000);
        c.im->uninit();
    }

    void aStaleObjectNoLongerReceives()
    {
        Client a = start();
        QTRY_VERIFY_WITH_TIMEOUT(a.im->isJoinedGroup(), 5000);
        // The next class's object, while the previous one was never shut down.
        auto b = std::make_unique<IMProcessor>(nullptr, "1400000001", issue(a.user));
        Receiver rb;
        rb.attach(b.get());
        b->setDataPath(m_data.path());
        b->init();
        b->joinGroup(a.user, a.group);
        QTRY_VERIFY_WITH_TIMEOUT(b->isJoinedGroup(), 5000);
        m_group->sendText(a.group, "once");
        QTRY_COMPARE_WITH_TIMEOUT(rb.events.size(), 1, 5000);
        QTest::qWait(50);
        // After the wait a has received nothing: only the newest object gets messages.
        QVERIFY(a.rx->events.isEmpty());
        a.im.reset(); // deleting the stale one leaves the SDK running for the new one
        m_group->sendText(a.group, "twice");
        // b keeps receiving after a is deleted, so a's destructor did not shut the SDK down under
        // b.
        QTRY_COMPARE_WITH_TIMEOUT(rb.events.size(), 2, 5000);
        b->uninit();
    }

    void reportsFromTheMeetingApiReachTheGroup()
    {
        Client c = start();
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isJoinedGroup(), 5000);
        m_double->hub().groupReport(c.group, QJsonObject{{"item", "CLEAN_SRT"}, {"value", "1"}, {"user_id", "u9"}});
        QTRY_COMPARE_WITH_TIMEOUT(c.rx->events.size(), 1, 5000);
        const QString e = c.rx->events.at(0);
        QVERIFY(e.startsWith("R:"));
        const QJsonObject report = QJsonDocument::fromJson(e.mid(2, e.lastIndexOf('@') - 2).toUtf8()).object();
        QCOMPARE(report.value("item").toString(), QString("CLEAN_SRT"));
        QCOMPARE(report.value("user_id").toString(), QString("u9"));
        c.im->uninit();
    }

    void quitLogoutUninitLeaveNothingRunning()
    {
        Client c = start();
        QTRY_VERIFY_WITH_TIMEOUT(c.im->isJoinedGroup(), 5000);
        std::atomic<bool> stop{false};
        // Sends to the group about every 300 µs, so messages are still in flight while the client
        // quits and shuts down.
        std::thread flood([&] {
            while (!stop) {
                m_group->sendText(c.group, "flood");
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
        // Its destructor stops and joins the flood thread on every exit, including a failed
        // QVERIFY returning early. Destroying a still-joinable std::thread would call
        // std::terminate. Declared after c, it is destroyed before c.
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
        // Waiting past 10 deliveries shows the flood is reaching the receiver before the quit.
        QTRY_VERIFY_WITH_TIMEOUT(c.rx->count > 10, 5000);
        c.im->quitGroup();
        // Checked at once: quitGroup clears the joined flag before it returns.
        QVERIFY(!c.im->isJoinedGroup());
        c.im->uninit();
        QTRY_VERIFY_WITH_TIMEOUT(!m_group->isLoggedIn(c.user), 5000);
        QVERIFY(m_group->members(c.group).isEmpty());
        c.im.reset(); // deleting right after uninit must be safe
        // Delivers signals already queued before the count is sampled, so only later arrivals
        // could change it.
        QCoreApplication::processEvents(); // signals already queued to the receiver
        const int seen = c.rx->count;
        QTest::qWait(100);
        QCOMPARE(c.rx->count.load(), seen);
    }
};

// Runs on a QCoreApplication, so qApp->thread() is the thread the tests and Receiver slots run on.
QTEST_GUILESS_MAIN(TestIMProcessor)
#include "tst_improcessor.moc"
