// The double's meeting API on its own, through plain HTTP: it must refuse what the real service refuses
// and keep the class state the client relies on.

#include "clouddouble.h"
#include "meetingapi.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>

namespace {

QByteArray suffix(qint64 skewMs = 0, bool badSign = false)
{
    // The timestamp counts milliseconds from 08:00 on 1 January 1970 in local time, not from the
    // Unix epoch. A skew of 28800000 ms is eight hours and cancels that offset, giving the "Unix
    // time" row that must be refused.
    const QDateTime base = QDateTime::fromString("1970-01-01 08:00:00", "yyyy-MM-dd hh:mm:ss");
    const qint64 ts = base.msecsTo(QDateTime::currentDateTime()) + skewMs;
    // A fresh 64-bit nonce per call lets a single test send many signed requests without repeating
    // one.
    const quint64 nonce = QRandomGenerator::global()->generate64();
    // The signature is the hex MD5 of the decimal nonce followed at once by the decimal timestamp,
    // with no separator: nonce 7 and ts 1000 hash the bytes "71000".
    QByteArray sign = QCryptographicHash::hash(QByteArray::number(nonce) + QByteArray::number(ts),
                                               QCryptographicHash::Md5).toHex();
    // Flipping the first hex digit always changes it: 'a' becomes 'b', and any other digit becomes
    // 'a'. The digest stays well formed but no longer matches.
    if (badSign)
        sign[0] = sign[0] == 'a' ? 'b' : 'a';
    // The suffix has no leading '&', so callers end their own parameters with '&' before appending
    // it.
    return "timeStamp=" + QByteArray::number(ts) + "&nonce=" + QByteArray::number(nonce) + "&sign=" + sign;
}

QJsonObject obj(const httplib::Result &r)
{
    // A failed request yields an empty object, so value("code").toInt() gives 0 and the QCOMPARE
    // fails instead of dereferencing a null result.
    return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object() : QJsonObject();
}

} // namespace

// The test functions share one double for the whole run, and Qt runs them in declaration order.
// Classes, accounts and scripts set up by one function are therefore still present in the later
// ones.
class TestMeetingApi : public QObject
{
    Q_OBJECT
    std::unique_ptr<cd::CloudDouble> m_double;
    // This pointer does not own the module. The CloudDouble takes ownership in initTestCase, and
    // the pointer stays usable only while m_double lives.
    cd::MeetingApi *m_api = nullptr;
    // A single client to the double's loopback port, created only after start() has reported the
    // port.
    std::unique_ptr<httplib::Client> m_http;

    httplib::Result post(const std::string &path, const QByteArray &form, const QString &token)
    {
        // A null or empty token sends no Accesstoken header at all, so requests that need no login
        // look like an anonymous client.
        httplib::Headers h;
        if (!token.isEmpty())
            h.emplace("Accesstoken", token.toStdString());
        // The body goes out form-encoded, so the caller must percent-encode values itself, as the
        // login and endGroup forms do.
        return m_http->Post(path.c_str(), h, form.toStdString(), "application/x-www-form-urlencoded;charset=UTF-8");
    }
    httplib::Result get(const std::string &path, const QByteArray &query, const QString &token)
    {
        httplib::Headers h;
        if (!token.isEmpty())
            h.emplace("Accesstoken", token.toStdString());
        // The '?' is always added, so a call with an empty query still sends a bare "path?".
        return m_http->Get((path + "?" + query.toStdString()).c_str(), h);
    }

private slots:
    void initTestCase()
    {
        m_double = std::make_unique<cd::CloudDouble>();
        // The pointer is taken before the unique_ptr is moved into the double; after the move, api
        // is empty.
        auto api = std::make_unique<cd::MeetingApi>();
        m_api = api.get();
        m_double->addModule(std::move(api));
        // The module is added before start(), so its routes exist when the server begins
        // listening.
        QVERIFY(m_double->start());
        m_http = std::make_unique<httplib::Client>("127.0.0.1", m_double->httpPort());
    }
    void cleanupTestCase() { m_double->stop(); }

    void loginDecodesTheForm()
    {
        // The password is percent-encoded, and the double must decode %20, %26, %3D, %2B and %25.
        // An '&', '=' or '+' left raw would split or change the form field.
        auto r = post("/v1/user/login", "username=plain&password=plain%20pass%26%3D%2B%25&" + suffix(), QString());
        QCOMPARE(obj(r).value("code").toInt(), 200);
        const QString token = obj(r).value("data").toObject().value("access_token").toString();
        // The token from the reply must map back to the account's user id in the double's
        // credential store. value_or turns a rejected token into "", which fails the comparison.
        QCOMPARE(m_double->credentials().check(cd::Credentials::AccessToken, token).value_or(""), QString("u1002"));
        // "+" is a space in a form.
        r = post("/v1/user/login", "username=plain&password=plain+pass%26%3D%2B%25&" + suffix(), QString());
        // This is the same password as the first login, because form decoding turns '+' into a
        // space.
        QCOMPARE(obj(r).value("code").toInt(), 200);
        r = post("/v1/user/login", "username=plain&password=plain&" + suffix(), QString());
        // A wrong password is refused with a non-200 code and no token.
        QCOMPARE(obj(r).value("code").toInt(), 81000009);
    }

    void signatureIsChecked_data()
    {
        QTest::addColumn<QByteArray>("suffixText");
        QTest::addColumn<int>("code");
        // suffix() runs when the data table is built, not when each row runs. The rows rely on
        // running soon after, while the timestamps are still fresh.
        QTest::newRow("good") << suffix() << 200;
        QTest::newRow("wrong sign") << suffix(0, true) << 40000001;
        QTest::newRow("Unix time instead of the service clock") << suffix(28800000) << 40000001;
        // "x=1" carries no timeStamp, nonce or sign at all; this case is refused with the same
        // code as a bad signature.
        QTest::newRow("missing") << QByteArray("x=1") << 40000001;
    }
    void signatureIsChecked()
    {
        QFETCH(QByteArray, suffixText);
        QFETCH(int, code);
        // A fresh sign-in per row keeps each row independent of the token the previous row used.
        const QString token = m_api->signIn("demo");
        auto r = get("/v1/user/getUserSign", "user_id=u1001&access_token=" + token.toUtf8() + "&" + suffixText, token);
        QCOMPARE(obj(r).value("code").toInt(), code);
        if (code == 200) {
            const QString sig = obj(r).value("data").toObject().value("sign").toString();
            // A 200 reply must also hand out a user signature that the double's own credential
            // store accepts.
            QVERIFY(m_double->credentials().check(cd::Credentials::UserSig, sig));
        }
    }

    void tokenIsChecked_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("param");
        QTest::addColumn<int>("code");
        // "<t>" is a placeholder, because the real token exists only after signIn in the test
        // body.
        QTest::newRow("good") << "<t>" << "<t>" << 200;
        QTest::newRow("header only") << "<t>" << "" << 200;
        // The query parameter alone is not enough: without the header the token is refused even
        // when the parameter is valid.
        QTest::newRow("no header") << "" << "<t>" << 81000012;
        QTest::newRow("unknown") << "nope" << "nope" << 81000012;
        // When both are sent they must match; a valid header with another parameter is refused.
        QTest::newRow("header and parameter differ") << "<t>" << "other" << 81000012;
    }
    void tokenIsChecked()
    {
        QFETCH(QString, header);
        QFETCH(QString, param);
        QFETCH(int, code);
        const QString token = m_api->signIn("demo");
        header.replace("<t>", token);
        param.replace("<t>", token);
        // An empty parameter leaves out access_token entirely rather than sending it empty.
        QByteArray q = param.isEmpty() ? QByteArray() : "access_token=" + param.toUtf8() + "&";
        auto r = get("/v1/im/info", q + suffix(), header);
        QCOMPARE(obj(r).value("code").toInt(), code);
    }

    void classLifecycle()
    {
        // The hub keeps its listeners for the double's whole run: the listener owns what it writes to.
        struct Seen
        {
            std::mutex m;
            std::vector<QJsonObject> reports;
            std::vector<QJsonObject> posted;
        };
        // Each lambda captures the shared_ptr, so the hub's stored listeners keep Seen alive after
        // this function returns. The references below are only for reading inside the test.
        auto seen = std::make_shared<Seen>();
        std::vector<QJsonObject> &reports = seen->reports;
        std::mutex &m = seen->m;
        // Only events for group gL are kept, so classes created by other test functions on the
        // same hub do not add entries.
        m_double->hub().onGroupReport([seen](const QString &g, const QJsonObject &rep) {
            std::lock_guard<std::mutex> l(seen->m);
            if (g == "gL")
                seen->reports.push_back(rep);
        });
        m_double->hub().onGroupMessagePosted([seen](const QString &g, const QJsonObject &msg, const QString &) {
            std::lock_guard<std::mutex> l(seen->m);
            if (g == "gL")
                seen->posted.push_back(msg);
        });
        const QString t = m_api->signIn("demo");
        const QByteArray tq = "access_token=" + t.toUtf8() + "&";
        // The host joining with a new group id opens the class, and the reply's data.id names the
        // host's member.
        auto r = post("/v1/group/addGroup", "user_id=u1001&" + tq + "group_id=gL&" + suffix(), t);
        QCOMPARE(obj(r).value("code").toInt(), 200);
        const QString member = obj(r).value("data").toObject().value("id").toString();
        QVERIFY(!member.isEmpty());
        // Audience languages are set straight through the module, not through HTTP, before the
        // language list is read back.
        m_api->setAudience("gL", "viewer", {"3", "4"});
        r = get("/v1/group/findStudentTranToLang", tq + "group_id=gL&" + suffix(), t);
        QCOMPARE(obj(r).value("data").toObject().value("data").toArray(), QJsonArray({"3", "4"}));

        // sendMsg takes a JSON body, not a form, so the signed suffix helper does not apply here;
        // nonce and sign sit inside the JSON.
        r = m_http->Post("/v1/group/sendMsg", httplib::Headers{{"Accesstoken", t.toStdString()}},
                         R"({"group_id":"gL","offset":20000000,"duration":5000000,"nonce":"1","sign":"x"})",
                         "application/json");
        QCOMPARE(obj(r).value("code").toInt(), 200);
        {
            // The group service learns the class's languages with the posted message (the host's member
            // has none here, the viewer wants 3 and 4).
            std::lock_guard<std::mutex> l(m);
            QCOMPARE(int(seen->posted.size()), 1);
            // The languages are read under the mutex, because the hub may call the listener on a
            // server thread.
            QCOMPARE(seen->posted[0].value(cd::kClassLangsKey).toArray(), QJsonArray({"3", "4"}));
        }
        r = get("/v1/group/getActiveGroup", "user_id=u1001&" + tq + suffix(), t);
        QCOMPARE(obj(r).value("data").toObject().value("id").toString(), QString("gL"));
        // lastOffset is offset plus duration of the posted message: 20000000 + 5000000 = 25000000.
        // It is read as a double because JSON numbers come back that way.
        QCOMPARE(obj(r).value("data").toObject().value("lastOffset").toDouble(), 25000000.0);

        r = post("/v1/group/setOptimizerSwitch", tq + "group_id=gL&optimizer_switch=1&" + suffix(), t);
        QCOMPARE(obj(r).value("code").toInt(), 200);
        {
            std::lock_guard<std::mutex> l(m);
            // Turning the optimizer switch on is reported to the hub once, naming the item and the
            // host's user id.
            QCOMPARE(int(reports.size()), 1);
            QCOMPARE(reports[0].value("item").toString(), QString("OPTIMIZER_SWITCH"));
            QCOMPARE(reports[0].value("user_id").toString(), QString("u1001"));
        }

        r = post("/v1/group/endGroup", tq + "group_id=gL&confirm_word=0&file_type=1&" + suffix(), t);
        QCOMPARE(obj(r).value("code").toInt(), 200);
        r = post("/v1/group/endGroup", tq + "group_id=gL&" + suffix(), t);
        // A second end of the same class is refused with a code distinct from success, and no
        // second report is expected.
        QCOMPARE(obj(r).value("code").toInt(), 71000003);
        r = get("/v1/group/getActiveGroup", "user_id=u1001&" + tq + suffix(), t);
        // Once ended, the class is no longer the account's active one, so getActiveGroup returns
        // no id.
        QVERIFY(obj(r).value("data").toObject().value("id").toString().isEmpty());
    }

    // A new class starts with the libraries the fixtures mark chosen; an update replaces the choice (empty
    // ids dropped) and reports HOTWORDS_RELOAD; the available lists never say what is chosen.
    void librariesOfAClass()
    {
        const QString t = m_api->signIn("demo");
        const QByteArray tq = "access_token=" + t.toUtf8() + "&";
        QCOMPARE(obj(post("/v1/group/addGroup", "user_id=u1001&" + tq + "group_id=gLib&" + suffix(), t)).value("code").toInt(),
                 200);
        // Ids are collected across the four library kinds in this fixed order. The comparison is
        // therefore with an ordered list, not a set.
        auto chosenIds = [&](const QJsonObject &config) {
            QStringList ids;
            for (const char *kind : {"hotWordLibraries", "sensitiveLibraries", "termLibraries", "optimizeLibraries"})
                for (const QJsonValue &l : config.value(kind).toArray())
                    ids << l.toObject().value("libraryId").toString();
            return ids;
        };
        // The lambda re-queries on each call, so every comparison sees the state after the
        // preceding update.
        auto options = [&] {
            return obj(get("/v1/group/libraryOptions", "user_id=u1001&" + tq + "group_id=gLib&" + suffix(), t))
                .value("data")
                .toObject();
        };
        QJsonObject data = options();
        QCOMPARE(chosenIds(data.value("selectedLibraryConfig").toObject()), (QStringList{"L1", "L2", "L3"}));
        const QJsonObject available = data.value("availableLibraryConfig").toObject();
        QCOMPARE(available.value("hotWordLibraries").toArray().size(), 3);
        QCOMPARE(available.value("termLibraries").toArray().size(), 3);
        for (const QString &kind : available.keys())
            for (const QJsonValue &l : available.value(kind).toArray())
                QCOMPARE(l.toObject().value("bSelected").toBool(true), false);

        auto r = post("/v1/group/updateLibraryConfig",
                      tq + "user_id=u1001&group_id=gLib&library_ids[]=L5&library_ids[]=&library_ids[]=L9&" + suffix(), t);
        QCOMPARE(obj(r).value("code").toInt(), 200);
        data = options();
        QCOMPARE(chosenIds(data.value("selectedLibraryConfig").toObject()), (QStringList{"L5", "L9"}));
        // An update with no library_ids[] at all clears the selection; the reply itself is not
        // checked, only the options that follow.
        r = post("/v1/group/updateLibraryConfig", tq + "user_id=u1001&group_id=gLib&" + suffix(), t);
        QVERIFY(chosenIds(options().value("selectedLibraryConfig").toObject()).isEmpty());
        // Ending the class here keeps gLib from remaining the account's active class in later test
        // functions.
        QVERIFY(m_api->endClass("gLib"));
    }

    // Leaving takes the host offline and keeps the class open; ending keeps the request's choices and a
    // second end is told the class is over. The control API lists both.
    void leaveThenEndAsTheControlApiShowsIt()
    {
        const QString t = m_api->signIn("demo");
        const QByteArray tq = "access_token=" + t.toUtf8() + "&";
        auto classOf = [this](const QString &groupId) {
            // The control list is fetched afresh on each call. An empty object is returned when
            // the request fails or the group is absent, so the checks on it then fail.
            auto c = m_http->Get("/_control/meeting/classes");
            if (!c)
                return QJsonObject();
            for (const QJsonValue &v : QJsonDocument::fromJson(QByteArray::fromStdString(c->body)).array())
                if (v.toObject().value("groupId").toString() == groupId)
                    return v.toObject();
            return QJsonObject();
        };
        auto r = post("/v1/group/addGroup", "user_id=u1001&" + tq + "group_id=gE&" + suffix(), t);
        QCOMPARE(obj(r).value("code").toInt(), 200);
        QCOMPARE(classOf("gE").value("hostOnline").toBool(), true);
        // A class that has not ended has no "ended" entry, so its value is null rather than an
        // empty object.
        QVERIFY(classOf("gE").value("ended").isNull());

        r = post("/v1/group/offline", tq + "group_id=gE&" + suffix(), t);
        QCOMPARE(obj(r).value("code").toInt(), 200);
        QJsonObject c = classOf("gE");
        // After leaving, the class is still open, with status "1", and still the account's active
        // class; only the host's online and present flags drop.
        QCOMPARE(c.value("status").toString(), QString("1"));
        QCOMPARE(c.value("hostOnline").toBool(), false);
        QCOMPARE(c.value("hostPresent").toBool(), false);
        r = get("/v1/group/getActiveGroup", "user_id=u1001&" + tq + suffix(), t);
        QCOMPARE(obj(r).value("data").toObject().value("id").toString(), QString("gE"));

        // Back in the class, then ended with the save dialog's choices.
        r = post("/v1/group/addGroup", "user_id=u1001&" + tq + "group_id=gE&" + suffix(), t);
        QCOMPARE(classOf("gE").value("hostOnline").toBool(), true);
        // Every saved choice is percent-encoded in the form: %40 decodes to '@' and %2C to ','.
        // The checks below compare the decoded text.
        r = post("/v1/group/endGroup",
                 tq + "email=a%40b.cn&confirm_word=1&file_type=2&group_id=gE&tar_lang=1%2C2&user_id=u1001&"
                      "confirm_audio=0&export_speaker=1&" + suffix(),
                 t);
        QCOMPARE(obj(r).value("code").toInt(), 200);
        c = classOf("gE");
        QCOMPARE(c.value("status").toString(), QString("2"));
        const QJsonObject ended = c.value("ended").toObject();
        QCOMPARE(ended.value("userId").toString(), QString("u1001"));
        QCOMPARE(ended.value("email").toString(), QString("a@b.cn"));
        QCOMPARE(ended.value("confirmWord").toString(), QString("1"));
        QCOMPARE(ended.value("fileType").toString(), QString("2"));
        QCOMPARE(ended.value("tarLang").toString(), QString("1,2"));
        QCOMPARE(ended.value("confirmAudio").toString(), QString("0"));
        QCOMPARE(ended.value("exportSpeaker").toString(), QString("1"));

        // A second end changes nothing and hears that the class is over.
        r = post("/v1/group/endGroup", tq + "group_id=gE&confirm_word=0&file_type=1&" + suffix(), t);
        QCOMPARE(obj(r).value("code").toInt(), 71000003);
        // The refused second end must leave the recorded end choices exactly as the first one
        // wrote them.
        QCOMPARE(classOf("gE").value("ended").toObject(), ended);
        // The same record is reachable through the module's classState, not only through the
        // control API.
        QCOMPARE(m_api->classState("gE")->ended->email, QString("a@b.cn"));
    }

    // A class opened as the page opens one keeps every choice, and the active-class query returns them.
    void classKeepsThePageChoices()
    {
        // The control route takes page-style names and maps them to reply fields: srcLang becomes
        // slang, tarLang becomes secondSrcLang, detectLangs becomes detectLang and micName becomes
        // audioChannel.
        auto c = m_http->Post("/_control/meeting/class",
                              R"({"username":"demo","groupId":"gP","srcLang":"1","tarLang":"2","industryId":"7",
                                  "detectLangs":"5,7","audioType":"mixed","micName":"Mic ü","optimizerSwitch":1,
                                  "startTime":"2026-01-02 03:04:05","lastOffset":123456789012})",
                              "application/json");
        QVERIFY(c && c->status == 200);
        QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(c->body)).object().value("groupId").toString(),
                 QString("gP"));
        const QString t = m_api->signIn("demo");
        const QByteArray tq = "access_token=" + t.toUtf8() + "&";
        const QJsonObject d =
            obj(get("/v1/group/getActiveGroup", "user_id=u1001&" + tq + suffix(), t)).value("data").toObject();
        QCOMPARE(d.value("id").toString(), QString("gP"));
        QCOMPARE(d.value("slang").toString(), QString("1"));
        QCOMPARE(d.value("secondSrcLang").toString(), QString("2"));
        QCOMPARE(d.value("industryId").toString(), QString("7"));
        QCOMPARE(d.value("detectLang").toString(), QString("5,7"));
        QCOMPARE(d.value("audioType").toString(), QString("mixed"));
        QCOMPARE(d.value("audioChannel").toString(), QString("Mic ü"));
        QCOMPARE(d.value("optimizerSwitch").toInt(), 1);
        QCOMPARE(d.value("startTime").toString(), QString("2026-01-02 03:04:05"));
        // 123456789012 needs more than 32 bits, so it is compared as a double, which holds it
        // exactly.
        QCOMPARE(d.value("lastOffset").toDouble(), 123456789012.0);

        // Without a start time the class starts now; a new class of the account ends the old one.
        const QString id = m_api->startClass("demo", cd::MeetingApi::choicesFromJson(QJsonObject{{"srcLang", 3}}));
        QVERIFY(!id.isEmpty());
        // Starting a new class for the same account ends gP, which moves its status to "2".
        QCOMPARE(m_api->classState("gP")->status, QString("2"));
        const cd::ClassState fresh = *m_api->classState(id);
        QCOMPARE(fresh.srcLang, QString("3"));
        // With no start time given, startTime is set to the present. Allowing 60 seconds keeps the
        // check stable on a slow machine.
        QVERIFY(qAbs(QDateTime::fromString(fresh.startTime, "yyyy-MM-dd hh:mm:ss").secsTo(QDateTime::currentDateTime()))
                < 60);
        QCOMPARE(fresh.lastOffset, 0);
    }

    // The service ends a class on its side: the active-class query no longer has it, and the host's
    // requests for it are refused as for a class that is over.
    void endClassOnTheServiceSide()
    {
        // The id gE was ended in an earlier test function. startClass opens it again under the
        // same id, as the last check confirms.
        const QString id = m_api->startClass("demo", "gE", "1");
        const QString t = m_api->signIn("demo");
        const QByteArray tq = "access_token=" + t.toUtf8() + "&";
        auto c = m_http->Post("/_control/meeting/endClass", R"({"groupId":"gE"})", "application/json");
        QVERIFY(c && c->status == 200);
        QVERIFY(obj(get("/v1/group/getActiveGroup", "user_id=u1001&" + tq + suffix(), t))
                    .value("data").toObject().value("id").toString().isEmpty());
        // Once the service side ends the class, the host's status report for it gets the same
        // refusal as after endGroup.
        auto r = post("/v1/group/statusReport", tq + "group_id=gE&srt_switch=1&" + suffix(), t);
        QCOMPARE(obj(r).value("code").toInt(), 71000003);
        c = m_http->Post("/_control/meeting/endClass", R"({"groupId":"nope"})", "application/json");
        QVERIFY(c);
        // Ending an unknown group answers with HTTP 404 instead of a JSON code.
        QCOMPARE(c->status, 404);
        QCOMPARE(id, QString("gE"));
    }

    // A heartbeat with the class's id from its host marks the host present, with the time of the last one;
    // another user's heartbeat, or one outside a class, does not.
    void heartbeatMarksTheHostPresent()
    {
        m_api->startClass("demo", "gH", "1");
        QCOMPARE(m_api->classState("gH")->hostLastHeartbeatMs, 0);
        const QString other = m_api->signIn("plain");
        // user_id is x in every beat. Which account the beat comes from is therefore taken from
        // the token, not from that parameter.
        auto beat = [this](const QString &token, const QByteArray &group) {
            return get("/v1/user/heartbeat",
                       "access_token=" + token.toUtf8() + "&group_id=" + group + "&user_id=x&type=teacher&" + suffix(),
                       token);
        };
        // A beat from another account is accepted but leaves the host's heartbeat time at 0.
        QCOMPARE(obj(beat(other, "gH")).value("code").toInt(), 200);
        QCOMPARE(m_api->classState("gH")->hostLastHeartbeatMs, 0);
        const QString t = m_api->signIn("demo");
        // An empty group_id also leaves the class untouched.
        QCOMPARE(obj(beat(t, "")).value("code").toInt(), 200);
        QCOMPARE(m_api->classState("gH")->hostLastHeartbeatMs, 0);
        // The time is taken before the beat, so the recorded heartbeat must be at or after it.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(obj(beat(t, "gH")).value("code").toInt(), 200);
        const cd::ClassState s = *m_api->classState("gH");
        QVERIFY(s.hostLastHeartbeatMs >= before);
        // hostPresent compares a given time with the last heartbeat. One second later still counts
        // as present; kHostAbsentAfterMs plus one millisecond later does not.
        QVERIFY(s.hostPresent(s.hostLastHeartbeatMs + 1000));
        QVERIFY(!s.hostPresent(s.hostLastHeartbeatMs + cd::ClassState::kHostAbsentAfterMs + 1));

        auto list = m_http->Get("/_control/meeting/classes");
        QVERIFY(list);
        bool found = false;
        for (const QJsonValue &v : QJsonDocument::fromJson(QByteArray::fromStdString(list->body)).array()) {
            if (v.toObject().value("groupId").toString() != "gH")
                continue;
            found = true;
            QVERIFY(v.toObject().value("hostPresent").toBool());
            // The control list reports the same heartbeat time as the module, read through a JSON
            // double.
            QCOMPARE(qint64(v.toObject().value("hostLastHeartbeatMs").toDouble()), s.hostLastHeartbeatMs);
        }
        QVERIFY(found);
    }

    // Status reports are kept per class in the order the service handled them, each with its four switches.
    void statusReportsAreListedInArrivalOrder()
    {
        m_api->startClass("demo", "gS", "1");
        const QString t = m_api->signIn("demo");
        const QByteArray tq = "access_token=" + t.toUtf8() + "&user_id=u1001&group_id=gS&";
        for (int i = 0; i < 4; ++i) {
            // i % 2 alternates srt_switch 0,1,0,1 while meeting_switch counts 0 to 3, so each
            // report can be told apart by its position.
            const QByteArray form = tq + "srt_switch=" + QByteArray::number(i % 2) + "&meeting_switch="
                                    + QByteArray::number(i) + "&optimizer_switch=1&detect_lang=1%2C2&" + suffix();
            QCOMPARE(obj(post("/v1/group/statusReport", form, t)).value("code").toInt(), 200);
        }
        auto list = m_http->Get("/_control/meeting/classes");
        QVERIFY(list);
        QJsonArray reports;
        for (const QJsonValue &v : QJsonDocument::fromJson(QByteArray::fromStdString(list->body)).array())
            if (v.toObject().value("groupId").toString() == "gS")
                reports = v.toObject().value("statusReports").toArray();
        QCOMPARE(reports.size(), 4);
        qint64 lastSeq = 0;
        for (int i = 0; i < 4; ++i) {
            const QJsonObject r = reports.at(i).toObject();
            QCOMPARE(r.value("meetingSwitch").toString(), QString::number(i));
            QCOMPARE(r.value("srtSwitch").toString(), QString::number(i % 2));
            QCOMPARE(r.value("optimizerSwitch").toString(), QString("1"));
            QCOMPARE(r.value("detectLang").toString(), QString("1,2"));
            QCOMPARE(r.value("userId").toString(), QString("u1001"));
            // seq must be strictly increasing across the kept reports, starting above 0.
            QVERIFY(qint64(r.value("seq").toDouble()) > lastSeq);
            lastSeq = qint64(r.value("seq").toDouble());
        }
        // The class keeps the last report's meeting switch, here i = 3.
        QCOMPARE(m_api->classState("gS")->meetingSwitch, 3);
    }

    void queueMessageIsSignedAndDecoded()
    {
        // The journal is cleared first, so index 0 is this test's request.
        m_api->clearJournal();
        auto r = post("/rabbitmq/send", "msg=%7B%22isEnding%22%3A%22true%22%7D&" + suffix(), QString());
        QCOMPARE(obj(r).value("code").toInt(), 200);
        // The msg field arrives percent-encoded JSON and is journaled decoded.
        QCOMPARE(m_api->journal("/rabbitmq/send").at(0).param("msg"), QString(R"({"isEnding":"true"})"));
        // The signature is checked on this route too: a flipped sign is refused even though no
        // token is sent.
        r = post("/rabbitmq/send", "msg=%7B%7D&" + suffix(0, true), QString());
        QCOMPARE(obj(r).value("code").toInt(), 40000001);
    }

    void controlApiScriptsAndJournals()
    {
        m_api->clearJournal();
        // The script makes the next two calls to this path answer 503 with body "busy". The third
        // call falls back to the normal reply.
        auto c = m_http->Post("/_control/meeting/script",
                              R"({"path":"/v1/log/info","status":503,"body":"busy","times":2})", "application/json");
        QVERIFY(c && c->status == 200);
        for (int i = 0; i < 2; ++i) {
            auto r = get("/v1/log/info", suffix(), QString());
            QVERIFY(r);
            QCOMPARE(r->status, 503);
            QCOMPARE(QByteArray::fromStdString(r->body), QByteArray("busy"));
        }
        auto r = get("/v1/log/info", suffix(), QString());
        QCOMPARE(obj(r).value("code").toInt(), 200);
        auto j = m_http->Get("/_control/meeting/journal?path=/v1/log/info");
        QVERIFY(j);
        const QJsonArray entries = QJsonDocument::fromJson(QByteArray::fromStdString(j->body)).array();
        // Scripted replies are journaled too. There are three entries, the first with status 503
        // and the last with a signature marked valid.
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0).toObject().value("status").toInt(), 503);
        QVERIFY(entries.at(2).toObject().value("signatureOk").toBool());

        // The drop script makes the double answer with nothing: either the request fails or the
        // body is empty.
        c = m_http->Post("/_control/meeting/script", R"({"path":"/v1/log/info","drop":true})", "application/json");
        QVERIFY(c);
        r = get("/v1/log/info", suffix(), QString());
        QVERIFY(!r || r->body.empty());
    }
    // An account's fields change for the rest of the run: the next user-information reply carries them,
    // the user name cannot be renamed away, and an unknown name is refused.
    void controlApiChangesAnAccount()
    {
        // This uses the same encoded password as loginDecodesTheForm, so the account's password
        // has not changed since that test.
        auto login = post("/v1/user/login", "username=plain&password=plain%20pass%26%3D%2B%25&" + suffix(), QString());
        const QString token = obj(login).value("data").toObject().value("access_token").toString();
        QVERIFY(!token.isEmpty());
        auto info = [&] {
            return obj(get("/v1/user/getUserInfo", "access_token=" + token.toUtf8() + "&user_id=u1002&" + suffix(),
                           token))
                .value("data")
                .toObject();
        };
        // 600 is the account's starting remainingDuration, before the control route changes it.
        QCOMPARE(info().value("remainingDuration").toInt(), 600);

        auto c = m_http->Post("/_control/meeting/account",
                              R"({"username":"plain","remainingDuration":42,"name":"Renamed"})", "application/json");
        QVERIFY(c && c->status == 200);
        QCOMPARE(info().value("remainingDuration").toInt(), 42);
        QCOMPARE(info().value("name").toString(), QString("Renamed"));
        // name changes while username stays "plain", so the account is still found by that name.
        QCOMPARE(info().value("username").toString(), QString("plain"));

        c = m_http->Post("/_control/meeting/account", R"({"username":"nobody","remainingDuration":1})",
                         "application/json");
        QVERIFY(c);
        QCOMPARE(c->status, 404);
        // An empty user name matches no account, and setAccountFields returns false.
        QVERIFY(!m_api->setAccountFields(QString(), QJsonObject{{"remainingDuration", 1}}));
        // The old values are restored, so later test functions that log in as plain see the
        // account as it started.
        QVERIFY(m_api->setAccountFields("plain", QJsonObject{{"remainingDuration", 600}, {"name", "Plain User"}}));
        QCOMPARE(info().value("remainingDuration").toInt(), 600);
    }

    // Every address a reply hands out is on the port the double listens on (a free one here), never on a
    // port named in its fixtures.
    void addressesAreOnTheDoublesOwnPort_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("passwordForm");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("field"); // the address the reply must carry
        QTest::newRow("log-in") << "demo" << QByteArray("demo") << "/v1/user/login" << "backendUrl";
        QTest::newRow("log-in, second account") << "plain" << QByteArray("plain%20pass%26%3D%2B%25") << "/v1/user/login"
                                                << "backendUrl";
        QTest::newRow("user information") << "demo" << QByteArray("demo") << "/v1/user/getUserInfo" << "backendUrl";
        QTest::newRow("version check") << "demo" << QByteArray("demo") << "/v1/app/version" << "packageUrl";
    }
    void addressesAreOnTheDoublesOwnPort()
    {
        QFETCH(QString, user);
        QFETCH(QByteArray, passwordForm);
        QFETCH(QString, operation);
        QFETCH(QString, field);
        // 18080 is the port named in the fixtures, and the test needs the double to be listening
        // on another one.
        QVERIFY(m_double->httpPort() != 18080);
        auto login = post("/v1/user/login", "username=" + user.toUtf8() + "&password=" + passwordForm + "&" + suffix(),
                          QString());
        QJsonObject data = obj(login).value("data").toObject();
        const QString token = data.value("access_token").toString();
        QVERIFY(!token.isEmpty());
        if (operation != "/v1/user/login")
            data = obj(get(operation.toStdString(), "access_token=" + token.toUtf8() + "&version=0.0.1&" + suffix(), token))
                       .value("data")
                       .toObject();

        // Every string of the reply that is an address, at any depth.
        QMap<QString, QString> addresses;
        // Arrays pass down their parent's key, so addresses inside a list are filed under the
        // list's name. QMap::insert keeps only the last address per key, so only that one is
        // checked.
        std::function<void(const QString &, const QJsonValue &)> walk = [&](const QString &key, const QJsonValue &v) {
            if (v.isObject()) {
                const QJsonObject o = v.toObject();
                for (auto it = o.begin(); it != o.end(); ++it)
                    walk(it.key(), it.value());
            } else if (v.isArray()) {
                for (const QJsonValue &x : v.toArray())
                    walk(key, x);
            } else if (v.isString() && v.toString().contains("://")) {
                addresses.insert(key, v.toString());
            }
        };
        walk(QString(), data);
        // The named field must be among the addresses found. On failure the whole reply is printed
        // to show what came back.
        QVERIFY2(addresses.contains(field), qPrintable(QJsonDocument(data).toJson(QJsonDocument::Compact)));
        for (auto it = addresses.cbegin(); it != addresses.cend(); ++it) {
            const QUrl url(it.value());
            QVERIFY2(url.scheme() == "http" && url.host() == "127.0.0.1" && url.port() == m_double->httpPort(),
                     qPrintable(it.key() + ": " + it.value()));
        }
    }
};

// No GUI application is needed. The moc include follows because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_GUILESS_MAIN(TestMeetingApi)
#include "tst_meetingapi.moc"
