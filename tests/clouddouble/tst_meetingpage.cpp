// The double's meeting page over plain HTTP: what it serves, what it records of each load, the faults the
// meeting script stages on it, the action queue the page polls and the class it creates.

#include "clouddouble.h"
#include "meetingapi.h"
#include "meetingpage.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <QWebChannel>

namespace {
QJsonValue json(const httplib::Result &r)
{
    // Without a reply (a failed or refused connection) the document stays null, so callers get
    // empty JSON and never dereference a missing response.
    const QJsonDocument d = r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)) : QJsonDocument();
    // Listing endpoints answer with arrays and the others with objects; a null or unparsable body
    // ends up as an empty QJsonObject, which the tests read as "nothing" (for example an empty
    // action queue).
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}
} // namespace

// One double serves the whole class; init() clears the page records and the meeting scripts before
// each test function, so counts such as loads().size() start from zero.
class TestMeetingPage : public QObject
{
    Q_OBJECT
    std::unique_ptr<cd::CloudDouble> m_double;
    // Looked up from m_double in initTestCase and only used through it; the test never deletes it.
    cd::MeetingApi *m_api = nullptr;
    cd::MeetingPage *m_page = nullptr;
    std::unique_ptr<httplib::Client> m_http;

    // The returned Result is falsy when the request fails, which the QVERIFY(postJson(...)) checks
    // rely on.
    httplib::Result postJson(const char *path, const QJsonObject &o)
    {
        return m_http->Post(path, QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    }

private slots:
    // Modules are added before start() and looked up after it; the HTTP client comes last because
    // it needs httpPort() of the running double.
    void initTestCase()
    {
        m_double = std::make_unique<cd::CloudDouble>();
        m_double->addDefaultModules();
        QVERIFY(m_double->start());
        m_api = m_double->module<cd::MeetingApi>();
        m_page = m_double->module<cd::MeetingPage>();
        QVERIFY(m_api && m_page);
        m_http = std::make_unique<httplib::Client>("127.0.0.1", m_double->httpPort());
    }
    void cleanupTestCase() { m_double->stop(); }
    void init()
    {
        // Without this, loads from earlier tests would add to the exact counts checked in
        // recordsEachLoad and scriptedDropRefusesTheLoad.
        m_page->reset();
        // Drops staged faults, such as the drop and 503 scripts left by
        // scriptedDropRefusesTheLoad.
        m_api->clearScripts();
    }

    void servesBothPagesWithTheLanguages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("meeting page") << "/web/index.html";
        QTest::newRow("reservation page") << "/web/reservation.html";
    }
    void servesBothPagesWithTheLanguages()
    {
        QFETCH(QString, path);
        auto r = m_http->Get(path.toStdString().c_str());
        QVERIFY(r);
        QCOMPARE(r->status, 200);
        const QString html = QString::fromStdString(r->body);
        // The page fetches the channel client from the double's own /qwebchannel.js and talks over
        // qt.webChannelTransport.
        QVERIFY(html.contains("<script src=\"/qwebchannel.js\"></script>"));
        QVERIFY(html.contains("qt.webChannelTransport"));
        // The placeholder must be gone, which shows the language list was filled into the
        // template.
        QVERIFY(!html.contains("@LANGUAGES@"));
        // Every language of the fixtures, by name.
        for (const char *name : {"\"Japanese\"", "\"日语\"", "\"Arabic\""})
            QVERIFY2(html.contains(QString::fromUtf8(name)), name);
    }

    // The copy taken at build time is Qt's own client script, byte for byte.
    void servesQtsChannelClient()
    {
        // Constructing a QWebChannel makes the test use the QtWebChannel library, whose resource
        // holds :/qtwebchannel/qwebchannel.js opened below.
        QWebChannel keepLinked;
        QFile qt(":/qtwebchannel/qwebchannel.js");
        QVERIFY(qt.open(QIODevice::ReadOnly));
        auto r = m_http->Get("/qwebchannel.js");
        QVERIFY(r);
        QCOMPARE(r->status, 200);
        QCOMPARE(QByteArray::fromStdString(r->body), qt.readAll());
    }

    void recordsEachLoad()
    {
        // An explicit Host header replaces the client's default, so the second load records
        // "localhost:1234".
        httplib::Headers host{{"Host", "localhost:1234"}};
        QVERIFY(m_http->Get("/web/index.html"));
        QVERIFY(m_http->Get("/web/index.html?userId=u1&srcLangText=%E4%B8%AD%E6%96%87&backendUrl=http%3a%2f%2fb%3fx%3d1"
                            "&recentlyUsedLangs=&z=a%20b",
                            host));
        // Records are kept in arrival order: loads[0] is the plain load, loads[1] the one with the
        // query.
        const auto loads = m_page->loads();
        QCOMPARE(int(loads.size()), 2);
        QVERIFY(loads[0].rawQuery.isEmpty());
        QVERIFY(loads[0].query.isEmpty());
        // The port comes from httpPort() at run time, so only the host part is fixed.
        QVERIFY(loads[0].host.startsWith("127.0.0.1:"));
        QCOMPARE(loads[1].host, QString("localhost:1234"));
        // rawQuery keeps the query exactly as sent, including lowercase escapes such as %3a.
        QCOMPARE(loads[1].rawQuery,
                 QByteArray("userId=u1&srcLangText=%E4%B8%AD%E6%96%87&backendUrl=http%3a%2f%2fb%3fx%3d1"
                            "&recentlyUsedLangs=&z=a%20b"));
        const cd::Pairs expected{{"userId", "u1"},
                                 {"srcLangText", QString::fromUtf8("中文")},
                                 {"backendUrl", "http://b?x=1"},
                                 {"recentlyUsedLangs", ""},
                                 {"z", "a b"}};
        QCOMPARE(loads[1].query, expected);
        // The same over the control API.
        const QJsonArray listed = json(m_http->Get("/_control/page/loads")).toArray();
        // The listing renders each pair as a two-element array, so at(1).at(1) below is the value
        // of the second pair, srcLangText.
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.at(1).toObject().value("query").toArray().at(1).toArray().at(1).toString(),
                 QString::fromUtf8("中文"));
    }

    // The audience page behind the share link and the account console behind the usage link show the query
    // they were opened with, escaped; they are not meeting-page loads.
    void linkPagesShowTheirQuery_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("shown");
        // The page escapes "&", "<" and ">" of the query before showing it.
        QTest::newRow("audience") << "/web/student.html?userId=u1&groupId=g1&access_token=t<1>"
                                  << "userId=u1&amp;groupId=g1&amp;access_token=t&lt;1&gt;";
        // An encoded query is shown as received: %3d and %26 are not decoded into "=" and "&".
        QTest::newRow("spokesman, encoded query") << "/web/student.html?userId%3du1%26groupId%3dg1"
                                                  << "userId%3du1%26groupId%3dg1";
        QTest::newRow("console") << "/console/index.html?client=varnolt&path=operation/usage"
                                 << "client=varnolt&amp;path=operation/usage";
    }
    void linkPagesShowTheirQuery()
    {
        QFETCH(QString, target);
        QFETCH(QString, shown);
        auto r = m_http->Get(target.toStdString().c_str());
        QVERIFY(r);
        QCOMPARE(r->status, 200);
        // On failure the whole body is printed.
        QVERIFY2(QString::fromStdString(r->body).contains("<p id=\"query\">" + shown + "</p>"), r->body.c_str());
        // These pages add nothing to the meeting-page load records.
        QVERIFY(m_page->loads().empty());
    }

    // The accounts' console address carries a query of its own, as the service's does: the usage path is
    // appended to it with "&".
    void accountsHaveAConsoleWithAQuery()
    {
        QFile fixtures(":/clouddouble/fixtures.json");
        QVERIFY(fixtures.open(QIODevice::ReadOnly));
        const QJsonArray accounts =
            QJsonDocument::fromJson(fixtures.readAll()).object().value("meeting").toObject().value("accounts").toArray();
        // An empty list would let the loop below pass without checking anything.
        QVERIFY(!accounts.isEmpty());
        for (const QJsonValue &a : accounts)
            QVERIFY(QUrl(a.toObject().value("backendUrl").toString()).hasQuery());
    }

    // "drop" on a page path closes the connection before the page: the load fails, and is recorded as
    // refused; the next load is served again.
    void scriptedDropRefusesTheLoad()
    {
        // "times" 2 makes the drop apply to the next two loads of that path only; the third is
        // served normally.
        QVERIFY(postJson("/_control/meeting/script", QJsonObject{{"path", "/web/index.html"}, {"drop", true}, {"times", 2}}));
        for (int i = 0; i < 2; ++i) {
            auto r = m_http->Get("/web/index.html?userId=u1");
            // A cut connection usually yields a null Result; if bytes did arrive, fewer than 1024
            // of them is taken as no page delivered.
            QVERIFY2(!r || r->body.size() < 1024, "a refused load must not deliver the page");
        }
        auto good = m_http->Get("/web/index.html?userId=u1");
        QVERIFY(good);
        QCOMPARE(good->status, 200);
        const auto loads = m_page->loads();
        QCOMPARE(int(loads.size()), 3);
        // Refused loads are still recorded, with status 0 because no status line was sent.
        QVERIFY(loads[0].refused && loads[1].refused && !loads[2].refused);
        QCOMPARE(loads[0].status, 0);
        QCOMPARE(loads[2].status, 200);
        // The reservation page keeps its own script queue.
        QVERIFY(postJson("/_control/meeting/script", QJsonObject{{"path", "/web/reservation.html"}, {"status", 503}, {"body", "busy"}}));
        auto busy = m_http->Get("/web/reservation.html");
        QVERIFY(busy);
        QCOMPARE(busy->status, 503);
        QCOMPARE(QString::fromStdString(busy->body), QString("busy"));
        QCOMPARE(m_http->Get("/web/index.html")->status, 200);
    }

    void actionsAreTakenOneAtATimeInOrder()
    {
        // An unknown action is rejected with ok false; the default true of toBool makes a missing
        // "ok" fail the comparison.
        QCOMPARE(json(postJson("/_control/page/action", QJsonObject{{"action", "fly"}})).toObject().value("ok").toBool(true),
                 false);
        QVERIFY(postJson("/_control/page/action", QJsonObject{{"action", "probe"}}));
        QVERIFY(postJson("/_control/page/action", QJsonObject{{"action", "navigate"}, {"url", "http://localhost:1/"}}));
        // Listing the queue shows both pending actions without consuming them.
        QCOMPARE(json(m_http->Get("/_control/page/actions")).toArray().size(), 2);
        // Each poll of /web/api/next removes and returns the oldest action.
        QCOMPARE(json(m_http->Get("/web/api/next")).toObject().value("action").toString(), QString("probe"));
        const QJsonObject second = json(m_http->Get("/web/api/next")).toObject();
        QCOMPARE(second.value("action").toString(), QString("navigate"));
        QCOMPARE(second.value("url").toString(), QString("http://localhost:1/"));
        // With the queue empty the poll answers an empty object.
        QVERIFY(json(m_http->Get("/web/api/next")).toObject().isEmpty());
        // An action for one page waits for that page; others pass it by.
        QVERIFY(postJson("/_control/page/action", QJsonObject{{"action", "probe"}, {"page", "view=2"}}));
        QVERIFY(json(m_http->Get("/web/api/next?href=http%3A%2F%2Fh%2F%3Fview%3D1")).toObject().isEmpty());
        QCOMPARE(json(m_http->Get("/web/api/next?href=http%3A%2F%2Fh%2F%3Fview%3D2")).toObject().value("action").toString(),
                 QString("probe"));
        QVERIFY(postJson("/_control/page/action", QJsonObject{{"action", "probe"}}));
        // Reset through the control API empties the queue, so the probe posted just before is
        // never delivered.
        QVERIFY(postJson("/_control/page/reset", QJsonObject()));
        QVERIFY(json(m_http->Get("/web/api/next")).toObject().isEmpty());
    }

    void callsAndEventsAreListed()
    {
        // The call is recorded with name, args and the bridge flag as the page sent them.
        QVERIFY(postJson("/web/api/call", QJsonObject{{"name", "CreateClass"}, {"args", QJsonArray{"g1", "1"}}, {"bridge", true}}));
        QVERIFY(postJson("/web/api/event", QJsonObject{{"type", "media"}, {"result", "NotAllowedError"}}));
        const QJsonArray calls = json(m_http->Get("/_control/page/calls")).toArray();
        QCOMPARE(calls.size(), 1);
        // Args come back as the same array the page posted.
        QCOMPARE(calls.at(0).toObject().value("args").toArray(), (QJsonArray{"g1", "1"}));
        QVERIFY(calls.at(0).toObject().value("bridge").toBool());
        const QJsonArray events = json(m_http->Get("/_control/page/events")).toArray();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.at(0).toObject().value("result").toString(), QString("NotAllowedError"));
    }

    // The page's class belongs to the token's account and carries the page's choices; without a valid
    // token nothing is created.
    void classFromThePage()
    {
        // The token belongs to the "demo" account, whose user the fixtures make u1001, as the
        // check below shows.
        const QString token = m_api->signIn("demo");
        // Page fields land under other names in the class state: tarLang becomes secondSrcLang,
        // detectLangs becomes detectLang, micName becomes audioChannel.
        const QJsonObject ok = json(postJson("/web/api/class", QJsonObject{{"accessToken", token},
                                                                         {"srcLang", "3"},
                                                                         {"tarLang", "5"},
                                                                         {"detectLangs", "2,4"},
                                                                         {"audioType", "mixed"},
                                                                         {"micName", "VirtualMic"},
                                                                         {"industryId", "18"},
                                                                         {"groupId", "chosen-by-page"}}))
                                   .toObject();
        QVERIFY(ok.value("ok").toBool());
        // The class is looked up by the groupId of the reply, not the one the page proposed.
        const auto state = m_api->classState(ok.value("groupId").toString());
        QVERIFY(state);
        QCOMPARE(state->ownerUserId, QString("u1001"));
        QCOMPARE(state->srcLang, QString("3"));
        QCOMPARE(state->secondSrcLang, QString("5"));
        QCOMPARE(state->detectLang, QString("2,4"));
        QCOMPARE(state->audioType, QString("mixed"));
        QCOMPARE(state->audioChannel, QString("VirtualMic"));
        QCOMPARE(state->industryId, QString("18"));
        // A new class starts with status "1", offset 0 and a start time equal to its creation
        // time.
        QCOMPARE(state->status, QString("1"));
        QCOMPARE(state->lastOffset, 0);
        QCOMPARE(state->startTime, state->createTime);
        QVERIFY(state->groupId != "chosen-by-page"); // the service names its classes

        // An unknown token is answered with 403 and ok false, and no class is made.
        auto refused = postJson("/web/api/class", QJsonObject{{"accessToken", "nope"}, {"srcLang", "1"}});
        QVERIFY(refused);
        QCOMPARE(refused->status, 403);
        QCOMPARE(json(refused).toObject().value("ok").toBool(true), false);
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestMeetingPage)
#include "tst_meetingpage.moc"
