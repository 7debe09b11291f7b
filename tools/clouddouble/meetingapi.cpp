/*
 * Serves the meeting API of the double over cpp-httplib, together with the test-side controls.
 * Each operation that addOp registers goes through serve: it parses the query, the form or the
 * JSON body and applies any random travel delay set for the path. It then journals the arrival and
 * takes the next scripted reply, checks the access token and then the signature, and runs the
 * handler. Last, it wraps the result in a {"code","msg","data"} envelope and writes the answer
 * into the journal entry. The class operations share handle, which changes ClassState under
 * m_mutex and afterwards, outside the lock, publishes reports and posted messages on the hub.
 * Accounts, version fields and the notice live under m_accountsMutex, which is taken inside
 * m_mutex, never the other way round.
 */
#include "meetingapi.h"

#include "packageservice.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <thread>

namespace cd {

namespace {

// The result codes the client expects in the envelope's "code" field; 200 is success.
const int kCodeOk = 200;
const int kCodeLoginAgain = 81000012;
const int kCodeBadPassword = 81000009;
const int kCodeNoUser = 81000006;
const int kCodeNoName = 81000007;
const int kCodeNoPassword = 81000008;
const int kCodeBadSign = 40000001;
const int kCodeClassOver = 71000003;
const int kCodeBadRequest = 40000002;
// A signed request's time stamp may differ from the client clock by at most 600,000 ms, either
// way.
const qint64 kSignWindowMs = 10 * 60 * 1000;
// Caps on the journal, on each class's stored messages and on its status reports, so a long run
// stays bounded; the oldest entries are dropped first.
const size_t kJournalLimit = 20000;
const size_t kMessageLimit = 20000;
const size_t kStatusReportLimit = 20000;

QString decode(const QByteArray &text)
{
    QByteArray v = text;
    // '+' becomes a space before percent-decoding, as in form encoding. The order matters:
    // "a+b%2B" gives "a b+", whereas decoding first would turn the encoded '+' into a space too.
    v.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(v));
}


// Returns the first value for key, or an empty string when the key is absent; has tells an absent
// key from one with an empty value.
QString first(const Pairs &pairs, const QString &key)
{
    for (const auto &p : pairs)
        if (p.first == key)
            return p.second;
    return QString();
}

bool has(const Pairs &pairs, const QString &key)
{
    for (const auto &p : pairs)
        if (p.first == key)
            return true;
    return false;
}

// The client's clock for signatures: milliseconds since 1970-01-01 08:00:00 local time.
qint64 signClockNow()
{
    // The base is parsed as local time, so the result depends on the time zone. In UTC+8 the base
    // is the epoch and the value equals epoch milliseconds; in UTC it is 8 h later, so the value
    // is epoch milliseconds minus 28,800,000.
    const QDateTime base = QDateTime::fromString("1970-01-01 08:00:00", "yyyy-MM-dd hh:mm:ss");
    return base.msecsTo(QDateTime::currentDateTime());
}

QString md5Hex(const QByteArray &text)
{
    // Hex is lowercase, so a sign sent in upper case does not match.
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

// Checks timeStamp, nonce and sign; empty when good, else what is wrong.
QString checkSignature(const QString &ts, const QString &nonce, const QString &sign)
{
    // The checks run in a fixed order and only the first failure is reported: missing fields, then
    // non-numeric ones, then the hash, then the time window.
    if (ts.isEmpty() || nonce.isEmpty() || sign.isEmpty())
        return "signature missing";
    bool okTs = false;
    bool okNonce = false;
    const qint64 t = ts.toLongLong(&okTs);
    // The nonce only has to parse as an unsigned 64-bit number; its value plays no part beyond the
    // hash.
    nonce.toULongLong(&okNonce);
    if (!okTs || !okNonce)
        return "signature not numeric";
    // The sign must be the MD5 of the nonce text followed by the time stamp text: nonce "42" and
    // timeStamp "1000" hash "421000".
    if (md5Hex(nonce.toUtf8() + ts.toUtf8()) != sign)
        return "signature does not match";
    if (qAbs(t - signClockNow()) > kSignWindowMs)
        return "signature time stamp out of range";
    return QString();
}

// An operation's refusal: the code and message of the envelope, no data.
QJsonObject refuse(int &code, QString &msg, int why, const char *text)
{
    // The refusal goes through the out-parameters, and the returned empty object lets a handler
    // write "return refuse(...)"; serve still sends it as empty data.
    code = why;
    msg = text;
    return QJsonObject();
}

QString nowText()
{
    // Local time to the second, the form used for the class and account time fields.
    return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
}

QJsonArray toArray(const QStringList &list)
{
    QJsonArray a;
    for (const QString &s : list)
        a.append(s);
    return a;
}

} // namespace

// ---------------------------------------------------------------- records

QJsonArray pairsArray(const Pairs &pairs)
{
    // Each pair becomes a two-element array rather than an object key, so order and repeated keys
    // survive in the journal.
    QJsonArray a;
    for (const auto &p : pairs)
        a.append(QJsonArray{p.first, p.second});
    return a;
}

// Pieces are split on '&' and empty ones are skipped, so "a=1&&b=2" gives two pairs. A piece
// without '=' gives its key with an empty value. Only the first '=' splits, so "k=a=b" gives
// "a=b". Order and duplicates are kept.
Pairs parseForm(const QByteArray &text)
{
    Pairs out;
    if (text.isEmpty())
        return out;
    for (const QByteArray &piece : text.split('&')) {
        if (piece.isEmpty())
            continue;
        const int eq = piece.indexOf('=');
        if (eq < 0)
            out.append({decode(piece), QString()});
        else
            out.append({decode(piece.left(eq)), decode(piece.mid(eq + 1))});
    }
    return out;
}

QString MeetingRequest::param(const QString &key) const
{
    // Query first, then form, then JSON. Presence decides, so a query key with an empty value
    // hides a form or JSON value of the same key.
    if (has(query, key))
        return first(query, key);
    if (has(form, key))
        return first(form, key);
    const QJsonValue v = json.value(key);
    if (v.isString())
        return v.toString();
    // JSON numbers are truncated to an integer text: 12.7 gives "12". Booleans, objects and arrays
    // give an empty string.
    if (v.isDouble())
        return QString::number(static_cast<qint64>(v.toDouble()));
    return QString();
}

QStringList MeetingRequest::params(const QString &key) const
{
    // Collects every value from the query and then the form; the JSON body is not consulted,
    // unlike param.
    QStringList out;
    for (const auto &p : query)
        if (p.first == key)
            out << p.second;
    for (const auto &p : form)
        if (p.first == key)
            out << p.second;
    return out;
}

QJsonObject MeetingRequest::toJson() const
{
    QJsonObject o;
    // lastOffset in ClassState::toJson and the reply here are written as text; the reply is
    // decoded as UTF-8.
    o.insert("seq", seq);
    o.insert("receivedAtMs", receivedAtMs);
    o.insert("method", method);
    o.insert("path", path);
    o.insert("headers", pairsArray(headers));
    o.insert("accessToken", accessTokenHeader);
    o.insert("contentType", contentType);
    o.insert("rawQuery", QString::fromUtf8(rawQuery));
    o.insert("body", QString::fromUtf8(body));
    o.insert("query", pairsArray(query));
    o.insert("form", pairsArray(form));
    o.insert("json", json);
    o.insert("signatureChecked", signatureChecked);
    o.insert("signatureOk", signatureOk);
    o.insert("userId", userId);
    o.insert("status", status);
    o.insert("reply", QString::fromUtf8(reply));
    return o;
}

ScriptedReply ScriptedReply::fromJson(const QJsonObject &o)
{
    ScriptedReply r;
    // A missing status means 200. body and code are set only when the keys are present, so a
    // script without "body" still lets the handler run and its envelope go out. delayMs is held
    // after handling.
    r.status = o.value("status").toInt(200);
    if (o.contains("body"))
        r.body = o.value("body").toString().toUtf8();
    if (o.contains("code"))
        r.code = o.value("code");
    r.omitCode = o.value("omitCode").toBool();
    r.delayMs = o.value("delayMs").toInt();
    r.drop = o.value("drop").toBool();
    return r;
}

QJsonObject ClassEndChoices::toJson() const
{
    return QJsonObject{{"userId", userId},           {"endTime", endTime},
                       {"email", email},             {"confirmWord", confirmWord},
                       {"fileType", fileType},       {"tarLang", tarLang},
                       {"confirmAudio", confirmAudio}, {"exportSpeaker", exportSpeaker}};
}

bool ClassState::hostOnline() const
{
    // hostOnline follows the host member's flag, which addGroup sets and offline clears;
    // hostPresent below follows heartbeat timing instead.
    for (const auto &m : members)
        if (m.host && m.online)
            return true;
    return false;
}

bool ClassState::hostPresent(qint64 nowMs) const
{
    // A heartbeat time of 0 means none was seen or the host went offline, and always reads as
    // absent.
    return hostLastHeartbeatMs > 0 && nowMs - hostLastHeartbeatMs <= kHostAbsentAfterMs;
}

QJsonObject ClassState::toJson() const
{
    QJsonObject o;
    o.insert("groupId", groupId);
    o.insert("ownerUserId", ownerUserId);
    o.insert("srcLang", srcLang);
    o.insert("secondSrcLang", secondSrcLang);
    o.insert("industryId", industryId);
    o.insert("createTime", createTime);
    o.insert("startTime", startTime);
    o.insert("status", status);
    // lastOffset is text here but a number in getActiveGroup's reply. Messages are given only as a
    // count, and hostPresent is worked out against the clock at the moment of the call.
    o.insert("lastOffset", QString::number(lastOffset));
    o.insert("optimizerSwitch", optimizerSwitch);
    o.insert("meetingSwitch", meetingSwitch);
    o.insert("srtSwitch", srtSwitch);
    o.insert("speakerSwitch", speakerSwitch);
    o.insert("detectLang", detectLang);
    o.insert("audioType", audioType);
    o.insert("audioChannel", audioChannel);
    o.insert("selectedLibraryIds", toArray(selectedLibraryIds));
    QJsonArray ms;
    for (const auto &m : members)
        ms.append(QJsonObject{{"memberId", m.memberId}, {"userId", m.userId}, {"tarLangs", toArray(m.tarLangs)},
                              {"host", m.host}, {"online", m.online}});
    o.insert("members", ms);
    o.insert("messageCount", static_cast<int>(messages.size()));
    QJsonArray statuses;
    for (const QJsonObject &s : statusReports)
        statuses.append(s);
    o.insert("statusReports", statuses);
    o.insert("hostLastHeartbeatMs", static_cast<double>(hostLastHeartbeatMs));
    o.insert("hostPresent", hostPresent(QDateTime::currentMSecsSinceEpoch()));
    o.insert("hostOnline", hostOnline());
    o.insert("ended", ended ? QJsonValue(ended->toJson()) : QJsonValue());
    return o;
}

// ---------------------------------------------------------------- set-up

void MeetingApi::install(CloudDouble &cd)
{
    m_cd = &cd;
    // Accounts are copied out of the fixtures' "meeting" object; entries that are not objects are
    // skipped.
    m_fixtures = cd.fixtures().value("meeting").toObject();
    for (const QJsonValue &a : m_fixtures.value("accounts").toArray())
        if (a.isObject())
            m_accounts.push_back(a.toObject());

    // Slow scripted replies must not hold up other requests: give the server enough workers.
    cd.http().new_task_queue = [] { return new httplib::ThreadPool(64); };

    // Account and application.
    addOp("POST", "/v1/user/login", false, true, [this](MeetingRequest &r, int &code, QString &msg) {
        // The login checks run in order and the first failure answers: empty name (81000007),
        // empty password (81000008), unknown user (81000006), wrong password (81000009).
        const QString username = r.param("username");
        const QString password = r.param("password");
        if (username.isEmpty())
            return refuse(code, msg, kCodeNoName, "User name empty");
        if (password.isEmpty())
            return refuse(code, msg, kCodeNoPassword, "Enter your password first");
        const std::optional<QJsonObject> acc = account("username", username);
        if (!acc)
            return refuse(code, msg, kCodeNoUser, "User does not exist");
        if (acc->value("password").toString() != password)
            return refuse(code, msg, kCodeBadPassword, "Incorrect account or login password");
        const QString userId = acc->value("id").toString();
        // The token is issued to the account's "id", and that id is what later requests resolve to
        // through the Accesstoken header.
        const QString token = m_cd->credentials().issue(Credentials::AccessToken, userId);
        // One value has one kind in the credential store, so the upload token is a value of its own; the
        // client ignores the extra key.
        const QString uploadToken = m_cd->credentials().issue(Credentials::UploadToken, userId);
        QJsonObject data = accountData(*acc);
        data.insert("access_token", token);
        data.insert("uploadToken", uploadToken);
        data.insert("password", password);
        // Login needs no token, so the user id is set here by hand for the journal.
        r.userId = userId;
        return data;
    });
    addOp("GET", "/v1/user/logout", true, true, [this](MeetingRequest &r, int &, QString &) {
        // Both the access token and the upload token of the user are expired, so a later request
        // with either is refused.
        m_cd->credentials().expire(Credentials::AccessToken, r.userId);
        m_cd->credentials().expire(Credentials::UploadToken, r.userId);
        return QJsonObject();
    });
    addOp("GET", "/v1/user/getUserInfo", true, true, [this](MeetingRequest &r, int &code, QString &msg) {
        const std::optional<QJsonObject> acc = account("id", r.userId);
        // user_id is optional, but when given it must be the token's user.
        if (!acc || (!r.param("user_id").isEmpty() && r.param("user_id") != r.userId))
            return refuse(code, msg, kCodeBadRequest, "user_id does not match the token");
        return accountData(*acc);
    });
    addOp("GET", "/v1/user/getUserSign", true, true, [this](MeetingRequest &r, int &, QString &) {
        const QString sig = m_cd->credentials().issue(Credentials::UserSig, r.userId,
                                                       m_fixtures.value("userSigTtlMs").toInt(0));
        return QJsonObject{{"sign", sig}};
    });
    addOp("GET", "/v1/log/info", false, true, [this](MeetingRequest &, int &, QString &) {
        return m_fixtures.value("logConfig").toObject();
    });
    addOp("GET", "/v1/user/getSpeechToken", true, true, [this](MeetingRequest &r, int &, QString &) {
        // Without "speechTokenTtlMs" in the fixtures the token lasts 600,000 ms, and the region
        // defaults to "chinaeast2".
        const QString token = m_cd->credentials().issue(Credentials::SpeechToken, r.userId,
                                                         m_fixtures.value("speechTokenTtlMs").toInt(600000));
        return QJsonObject{{"token", token}, {"region", m_fixtures.value("speechRegion").toString("chinaeast2")}};
    });
    addOp("GET", "/v1/im/info", true, true, [this](MeetingRequest &, int &, QString &) {
        return QJsonObject{{"appId", m_fixtures.value("imAppId").toDouble(1400000001)}};
    });
    addOp("GET", "/v1/user/channel/info", true, false, [this](MeetingRequest &r, int &, QString &) {
        const std::optional<QJsonObject> acc = account("id", r.userId);
        // A token whose user has no account still gets the defaults "1" and "0".
        return QJsonObject{{"isDefault", acc ? acc->value("isDefault").toString("1") : "1"},
                           {"showZembrinLogo", acc ? acc->value("showZembrinLogo").toString("0") : "0"}};
    });
    addOp("GET", "/v1/app/version", true, true, [this](MeetingRequest &r, int &, QString &) {
        QJsonObject up = versionRecord();
        // isLatest is an exact text match between the client's version and the record's; "1.2" and
        // "1.2.0" differ.
        up.insert("isLatest", r.param("version") == up.value("version").toString());
        QJsonObject data{{"upgradeVersion", up}};
        QJsonValue notice;
        {
            std::lock_guard<std::mutex> lock(m_accountsMutex);
            // A notice set through setVersionFields replaces the fixtures' one, unless it was
            // never set; a null one means no noticeVersion goes out, since only an object is
            // inserted.
            notice = m_notice.isUndefined() ? m_fixtures.value("notice") : m_notice;
        }
        if (notice.isObject())
            data.insert("noticeVersion", notice);
        return data;
    });
    addOp("GET", "/v1/common/getCodeMsg", true, false, [this](MeetingRequest &, int &, QString &) {
        // The "__array" key tells serve to send this array itself as data instead of an object.
        return QJsonObject{{"__array", m_fixtures.value("codeMsgs").toArray()}};
    });
    addOp("POST", "/v1/common/getLangList", true, true, [this](MeetingRequest &, int &, QString &) {
        return QJsonObject{{"languageCode", m_fixtures.value("languages").toArray()},
                           {"srcLanguage", m_fixtures.value("srcLanguage").toArray()},
                           {"tarLanguage", m_fixtures.value("tarLanguage").toArray()}};
    });
    addOp("POST", "/v1/phrase/getPhraseByUserId", true, true, [this](MeetingRequest &r, int &, QString &) {
        // src_lang is a comma-separated list of language ids. An empty list keeps phrases of every
        // language, but only the caller's own phrases, matched by username.
        const QStringList langs = r.param("src_lang").split(',', Qt::SkipEmptyParts);
        const std::optional<QJsonObject> acc = account("id", r.userId);
        const QString username = acc ? acc->value("username").toString() : QString();
        QJsonArray list;
        for (const QJsonValue &v : m_fixtures.value("phrases").toArray()) {
            const QJsonObject p = v.toObject();
            if (p.value("username").toString() == username &&
                (langs.isEmpty() || langs.contains(p.value("srcLang").toString())))
                list.append(p);
        }
        return QJsonObject{{"list", list}};
    });

    // Classes.
    addOp("GET", "/v1/user/heartbeat", true, true, [this](MeetingRequest &r, int &, QString &) {
        // With a class's id the host says it is still there; outside a class the id is empty.
        const QString groupId = r.param("group_id");
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the owner's heartbeat counts, stamped with the request's arrival time; a heartbeat
        // for another user's class, or for no class, changes nothing.
        if (ClassState *c = findClass(groupId); c && c->ownerUserId == r.userId)
            c->hostLastHeartbeatMs = r.receivedAtMs;
        return QJsonObject();
    });
    for (const char *p : {"/v1/group/startGroup", "/v1/group/restartGroup", "/v1/group/addGroup",
                          "/v1/group/endGroup", "/v1/group/offline", "/v1/group/studentTranToLang",
                          "/v1/group/setOptimizerSwitch", "/v1/group/meetingSwitch", "/v1/group/statusReport",
                          "/v1/group/updateLibraryConfig", "/v1/group/updateMeetingInfo", "/v1/group/updateSpeaker",
                          "/v1/group/updateMeetingSpeakerSwitch"}) {
        const QString path = p;
        // Start and restart are checked for the token only; every other class operation here also
        // needs the time stamp, nonce and sign.
        const bool suffix = path != "/v1/group/startGroup" && path != "/v1/group/restartGroup";
        // path is captured by value because p changes with each pass of the loop.
        addOp("POST", path, true, suffix, [this, path](MeetingRequest &r, int &code, QString &msg) {
            return handle(path, r, code, msg);
        });
    }
    for (const char *p : {"/v1/group/getActiveGroup", "/v1/group/findStudentTranToLang", "/v1/group/libraryOptions"}) {
        const QString path = p;
        addOp("GET", path, true, true, [this, path](MeetingRequest &r, int &code, QString &msg) {
            return handle(path, r, code, msg);
        });
    }
    // sendMsg is signed inside its JSON body, which serve checks in place of the usual signature.
    addOp("POST", "/v1/group/sendMsg", true, false, [this](MeetingRequest &r, int &code, QString &msg) {
        return handle("/v1/group/sendMsg", r, code, msg);
    });
    addOp("POST", "/v1/group/voiceprintCompare", true, true, [this](MeetingRequest &, int &, QString &) {
        return QJsonObject{{"list", m_fixtures.value("voiceprints").toArray()}};
    });

    // Operations the client builds but never sends; answered so that a caller that does send them gets the
    // service's envelope rather than a 404.
    addOp("POST", "/rabbitmq/send", false, true, [](MeetingRequest &, int &, QString &) { return QJsonObject(); });
    addOp("POST", "/mt/text", true, false, [](MeetingRequest &, int &, QString &) { return QJsonObject(); });
    addOp("POST", "/infra/textCompletion", true, false, [](MeetingRequest &, int &, QString &) { return QJsonObject(); });

    installControl();
}

void MeetingApi::addOp(const QString &method, const QString &path, bool token, bool suffix, Handler handler)
{
    // The lambda keeps the operation's index rather than a reference, because later push_back
    // calls can move the elements of m_ops. Only GET and POST are registered.
    m_ops.push_back(Op{path, method, token, suffix, std::move(handler)});
    const size_t index = m_ops.size() - 1;
    auto fn = [this, index](const httplib::Request &req, httplib::Response &res) { serve(m_ops[index], req, res); };
    if (method == "GET")
        m_cd->http().Get(path.toStdString(), fn);
    else
        m_cd->http().Post(path.toStdString(), fn);
}

// ---------------------------------------------------------------- the request path

void MeetingApi::serve(const Op &op, const httplib::Request &req, httplib::Response &res)
{
    MeetingRequest r;
    r.receivedAtMs = QDateTime::currentMSecsSinceEpoch();
    r.method = QString::fromStdString(req.method);
    r.path = op.path;
    for (const auto &h : req.headers)
        r.headers.append({QString::fromStdString(h.first), QString::fromStdString(h.second)});
    // The token is read from the header; an access_token parameter, when present, must equal it.
    r.accessTokenHeader = QString::fromStdString(req.get_header_value("Accesstoken"));
    r.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
    const auto q = req.target.find('?');
    // The query is parsed from the raw target, so repeated keys and their order survive.
    if (q != std::string::npos)
        r.rawQuery = QByteArray::fromStdString(req.target.substr(q + 1));
    r.body = QByteArray::fromStdString(req.body);
    r.query = parseForm(r.rawQuery);
    bool badJson = false;
    if (r.contentType.startsWith("application/json")) {
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(r.body, &err);
        // A JSON body that is not an object is only recorded here; it is refused only on sendMsg.
        if (doc.isObject())
            r.json = doc.object();
        else
            badJson = true;
    } else if (r.contentType.startsWith("application/x-www-form-urlencoded")) {
        r.form = parseForm(r.body);
    }

    // A path's random delay holds the request before the service sees it, so that requests sent together
    // can be handled in another order than they were sent.
    int travelMs = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto d = m_delays.find(op.path);
        if (d != m_delays.end())
            travelMs = d->second.first +
                       (d->second.second > d->second.first
                            ? QRandomGenerator::global()->bounded(d->second.second - d->second.first + 1)
                            : 0);
    }
    if (travelMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(travelMs));
        // The request is stamped again after the delay, so heartbeat times and journal arrival
        // times reflect when the service saw it.
        r.receivedAtMs = QDateTime::currentMSecsSinceEpoch();
    }

    std::optional<ScriptedReply> scripted;
    int delayMs = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Sequence numbers are taken after the travel delay, so they follow the order in which the
        // service saw requests, not the order they were sent.
        r.seq = ++m_seq;
        auto it = m_scripts.find(op.path);
        if (it != m_scripts.end() && !it->second.empty()) {
            // Each arriving request for the path takes the oldest queued script, one per request.
            scripted = it->second.front();
            it->second.pop_front();
        }
        m_journal.push_back(r); // the arrival is journalled at once; the answer is filled in below
        // A long interactive run must not grow without end: the oldest entries go first.
        if (m_journal.size() > kJournalLimit)
            m_journal.erase(m_journal.begin(), m_journal.begin() + (m_journal.size() - kJournalLimit));
    }
    if (scripted)
        delayMs += scripted->delayMs;

    int code = kCodeOk;
    QString msg = "success";
    QJsonObject data;
    bool bare = false;

    // Credentials first, then the signature: the service rejects a stale token before anything else.
    if (op.token) {
        // A missing, unknown or expired header token and a mismatched access_token parameter all
        // give 81000012, and the signature is then not checked.
        const auto user = m_cd->credentials().check(Credentials::AccessToken, r.accessTokenHeader);
        const QString paramToken = r.param("access_token");
        if (!user || (!paramToken.isEmpty() && paramToken != r.accessTokenHeader)) {
            code = kCodeLoginAgain;
            msg = "please log in again.";
        } else {
            r.userId = *user;
        }
    }
    if (code == kCodeOk && op.suffix) {
        r.signatureChecked = true;
        const QString problem =
            checkSignature(r.param("timeStamp"), r.param("nonce"), r.param("sign"));
        r.signatureOk = problem.isEmpty();
        if (!r.signatureOk) {
            code = kCodeBadSign;
            msg = problem;
        }
    } else if (code == kCodeOk && op.path == "/v1/group/sendMsg") {
        r.signatureChecked = true;
        // For sendMsg only the presence of nonce and sign in the JSON is checked, not their
        // values.
        r.signatureOk = !r.json.value("nonce").toString().isEmpty() && !r.json.value("sign").toString().isEmpty();
        if (badJson || !r.signatureOk) {
            code = kCodeBadSign;
            msg = badJson ? "body is not a JSON object" : "signature missing";
        }
    }
    // A scripted body replaces the whole answer, so the handler does not run and the class state
    // is left unchanged. A script with only a status, code or delay still lets the handler act.
    if (code == kCodeOk && !(scripted && scripted->body)) {
        data = op.handler(r, code, msg);
        if (data.contains("__array")) {
            bare = true;
        }
    }

    QJsonObject envelope{{"code", code}, {"msg", msg}};
    if (bare)
        envelope.insert("data", data.value("__array"));
    else
        envelope.insert("data", data);
    int status = 200;
    QByteArray reply;
    if (scripted) {
        status = scripted->status;
        // A scripted code overrides whatever the handler chose; omitCode then removes the code
        // altogether.
        if (scripted->code)
            envelope.insert("code", *scripted->code);
        if (scripted->omitCode)
            envelope.remove("code");
    }
    reply = (scripted && scripted->body) ? *scripted->body : QJsonDocument(envelope).toJson(QJsonDocument::Compact);

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The entry is found by sequence number from the newest end. If the journal was cleared or
        // trimmed meanwhile, nothing is filled in.
        for (auto it = m_journal.rbegin(); it != m_journal.rend(); ++it) {
            if (it->seq == r.seq) {
                it->userId = r.userId;
                it->signatureChecked = r.signatureChecked;
                it->signatureOk = r.signatureOk;
                // A dropped reply is journalled with status 0, since the client never receives
                // one.
                it->status = scripted && scripted->drop ? 0 : status;
                it->reply = reply;
                break;
            }
        }
    }
    // The scripted delay comes after handling, so the state change is already visible to other
    // requests while this reply waits.
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    if (scripted && scripted->drop) {
        // Headers go out, then the connection closes before the promised body.
        res.set_content_provider(
            1024, "application/json", [](size_t, size_t, httplib::DataSink &) { return false; });
        return;
    }
    res.status = status;
    res.set_content(reply.toStdString(), "application/json;charset=UTF-8");
}

std::optional<QJsonObject> MeetingApi::account(const QString &key, const QString &value) const
{
    // An empty value never matches, so accounts that lack the key, whose value then reads as
    // empty, are not found by an empty id or name.
    if (value.isEmpty())
        return std::nullopt;
    std::lock_guard<std::mutex> lock(m_accountsMutex);
    for (const auto &a : m_accounts)
        if (a.value(key).toString() == value)
            return a;
    return std::nullopt;
}

bool MeetingApi::setAccountFields(const QString &username, const QJsonObject &fields)
{
    if (username.isEmpty())
        return false;
    std::lock_guard<std::mutex> lock(m_accountsMutex);
    for (auto &a : m_accounts) {
        if (a.value("username").toString() != username)
            continue;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (it.key() != "username")
                a.insert(it.key(), it.value());
        return true;
    }
    return false;
}

QString MeetingApi::ownAddress(const QString &address) const
{
    // Fixtures name the double's own pages by path only: its port is known once it listens.
    return address.startsWith('/') ? m_cd->httpBase() + address : address;
}

QJsonObject MeetingApi::accountData(const QJsonObject &acc) const
{
    QJsonObject data;
    // Only these keys are copied; the password and other fixture fields stay out of the reply.
    for (const char *k : {"id", "name", "role", "roleType", "schoolId", "username", "validTime", "backendUrl",
                          "translationSwitch"})
        if (acc.contains(k))
            data.insert(k, acc.value(k));
    if (data.contains("backendUrl"))
        data.insert("backendUrl", ownAddress(data.value("backendUrl").toString()));
    // Defaults apply when the account lacks a field: state 1, 36000 remaining, speaker switch 0.
    data.insert("state", acc.value("state").toInt(1));
    data.insert("remainingDuration", acc.value("remainingDuration").toInt(36000));
    data.insert("speakerSwitch", acc.value("speakerSwitch").toInt(0));
    data.insert("currentServerTime", nowText());
    return data;
}

// The pointer is valid only while m_mutex is held, and every caller holds it.
ClassState *MeetingApi::findClass(const QString &groupId)
{
    auto it = m_classes.find(groupId);
    return it == m_classes.end() ? nullptr : &it->second;
}

ClassState &MeetingApi::createClassLocked(const QJsonObject &acc, const QString &groupId, const QString &srcLang)
{
    ClassState choices;
    choices.groupId = groupId;
    choices.srcLang = srcLang;
    return createClassLocked(acc, choices);
}

// Callers must hold m_mutex. An empty id is generated from the counter, so the first is "g1000";
// an empty source language becomes "1", and an empty start time becomes the creation time.
ClassState &MeetingApi::createClassLocked(const QJsonObject &acc, const ClassState &choices)
{
    ClassState c;
    c.groupId = choices.groupId.isEmpty() ? QString("g%1").arg(1000 + m_nextClass++) : choices.groupId;
    c.ownerUserId = acc.value("id").toString();
    c.ownerUsername = acc.value("username").toString();
    c.srcLang = choices.srcLang.isEmpty() ? QString("1") : choices.srcLang;
    c.secondSrcLang = choices.secondSrcLang;
    c.industryId = choices.industryId;
    c.detectLang = choices.detectLang;
    c.audioType = choices.audioType;
    c.audioChannel = choices.audioChannel;
    c.optimizerSwitch = choices.optimizerSwitch;
    c.lastOffset = choices.lastOffset;
    c.createTime = nowText();
    c.startTime = choices.startTime.isEmpty() ? c.createTime : choices.startTime;
    // A new class starts with the libraries the fixtures mark chosen.
    const QJsonObject libs = m_fixtures.value("libraries").toObject();
    for (auto it = libs.begin(); it != libs.end(); ++it)
        for (const QJsonValue &l : it.value().toArray())
            if (l.toObject().value("bSelected").toBool())
                c.selectedLibraryIds.append(l.toObject().value("libraryId").toString());
    // Ending any other running class of the owner: one active class per account.
    for (auto &other : m_classes)
        if (other.second.ownerUserId == c.ownerUserId && other.second.status == "1")
            other.second.status = "2";
    auto &slot = m_classes[c.groupId];
    // An existing class with the same id is replaced entirely, its members and messages included.
    slot = c;
    return slot;
}

void MeetingApi::report(const QString &groupId, const QString &item, const QJsonValue &value, const QString &userId)
{
    // Publishes on the hub from the calling thread; handle calls it only after releasing m_mutex.
    m_cd->hub().groupReport(groupId, QJsonObject{{"item", item}, {"value", value}, {"user_id", userId}});
}

QJsonObject MeetingApi::handle(const QString &path, MeetingRequest &r, int &code, QString &msg)
{
    const QString groupId = r.param("group_id");
    // Reports and the posted message are collected under the lock and published after it is
    // released, so a hub subscriber that calls back into this API does not wait on m_mutex.
    std::vector<std::pair<QString, QJsonValue>> reports;
    QJsonObject data;
    QJsonObject posted;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::optional<QJsonObject> acc = account("id", r.userId);
        if (path == "/v1/group/getActiveGroup") {
            for (const auto &c : m_classes) {
                const ClassState &s = c.second;
                // The first running class of the caller in m_classes order is answered; with none
                // the data stays empty.
                if (s.ownerUserId == r.userId && s.status == "1") {
                    data = QJsonObject{{"id", s.groupId},
                                       {"createTime", s.createTime},
                                       {"startTime", s.startTime},
                                       {"slang", s.srcLang},
                                       {"secondSrcLang", s.secondSrcLang},
                                       {"username", s.ownerUsername},
                                       {"status", s.status},
                                       {"industryId", s.industryId},
                                       {"industryName", ""},
                                       {"optimizerSwitch", s.optimizerSwitch},
                                       {"detectLang", s.detectLang},
                                       {"audioType", s.audioType},
                                       {"audioChannel", s.audioChannel},
                                       {"lastOffset", static_cast<double>(s.lastOffset)}};
                    break;
                }
            }
            return data;
        }
        if (path == "/v1/group/startGroup" || path == "/v1/group/restartGroup") {
            ClassState *existing = findClass(groupId);
            // Restart reopens a known class with its state intact. A restart with an unknown id,
            // or any start, creates the class afresh, and a start with a known id replaces it.
            if (existing && path == "/v1/group/restartGroup") {
                existing->status = "1";
                return QJsonObject{{"groupId", existing->groupId}};
            }
            ClassState &c = createClassLocked(acc ? *acc : QJsonObject(), groupId, r.param("src_lang"));
            return QJsonObject{{"groupId", c.groupId}};
        }
        ClassState *c = findClass(groupId);
        if (path == "/v1/group/addGroup") {
            // The class page normally creates the class; an unknown id is created here so the client can
            // start one on its own.
            if (!c)
                c = &createClassLocked(acc ? *acc : QJsonObject(), groupId, QString());
            if (c->status != "1")
                return refuse(code, msg, kCodeClassOver, "The meeting is over");
            ClassMember *member = nullptr;
            // The caller's host member is reused when found, so repeated joins keep one member id;
            // otherwise a host member "m" plus the counter is added.
            for (auto &m : c->members)
                if (m.userId == r.userId && m.host)
                    member = &m;
            if (!member) {
                c->members.push_back(ClassMember{QString("m%1").arg(m_nextMember++), r.userId, {}, true});
                member = &c->members.back();
            }
            member->online = true; // back after leaving
            return QJsonObject{{"groupId", c->groupId}, {"slang", c->srcLang}, {"id", member->memberId}};
        }
        if (!c)
            return refuse(code, msg, kCodeClassOver, "no such class");
        if (path == "/v1/group/findStudentTranToLang") {
            // The union of every non-host member's targets, in first-seen order, goes under a
            // nested "data" key.
            QStringList langs;
            for (const auto &m : c->members)
                if (!m.host)
                    for (const QString &l : m.tarLangs)
                        if (!langs.contains(l))
                            langs << l;
            data = QJsonObject{{"data", toArray(langs)}};
            return data;
        }
        if (path == "/v1/group/libraryOptions") {
            // The class's choice travels in the selected lists only; the available ones say nothing of it.
            const QJsonObject libs = m_fixtures.value("libraries").toObject();
            QJsonObject available;
            QJsonObject selected;
            for (auto it = libs.begin(); it != libs.end(); ++it) {
                QJsonArray all;
                QJsonArray chosen;
                for (const QJsonValue &l : it.value().toArray()) {
                    QJsonObject library = l.toObject();
                    library.insert("bSelected", false);
                    all.append(library);
                    if (c->selectedLibraryIds.contains(library.value("libraryId").toString()))
                        chosen.append(library);
                }
                available.insert(it.key(), all);
                selected.insert(it.key(), chosen);
            }
            return QJsonObject{{"availableLibraryConfig", available}, {"selectedLibraryConfig", selected}};
        }
        // Once a class has ended, only offline still goes through; every other operation gets
        // 71000003.
        if (c->status != "1" && path != "/v1/group/offline")
            return refuse(code, msg, kCodeClassOver, "The meeting is over");
        if (path == "/v1/group/endGroup") {
            c->status = "2";
            ClassEndChoices e;
            e.userId = r.userId;
            e.endTime = nowText();
            e.email = r.param("email");
            e.confirmWord = r.param("confirm_word");
            e.fileType = r.param("file_type");
            e.tarLang = r.param("tar_lang");
            e.confirmAudio = r.param("confirm_audio");
            e.exportSpeaker = r.param("export_speaker");
            c->ended = e;
        } else if (path == "/v1/group/offline") {
            // The class stays open; the host may come back and resume from the last offset.
            for (auto &m : c->members)
                if (m.host && m.userId == r.userId)
                    m.online = false;
            // Resetting the heartbeat makes hostPresent false at once, without waiting for the
            // absence window.
            c->hostLastHeartbeatMs = 0;
        } else if (path == "/v1/group/studentTranToLang") {
            const QString memberId = r.param("group_member_id");
            bool found = false;
            // Every member with that id is updated. The targets split on commas with empty parts
            // skipped, so "3,,5" gives "3" and "5". When none match the code is 40000002 and data
            // stays empty.
            for (auto &m : c->members) {
                if (m.memberId == memberId) {
                    m.tarLangs = r.param("tar_lang").split(',', Qt::SkipEmptyParts);
                    found = true;
                }
            }
            if (!found) {
                code = kCodeBadRequest;
                msg = "no such member";
            }
        } else if (path == "/v1/group/setOptimizerSwitch") {
            c->optimizerSwitch = r.param("optimizer_switch").toInt();
            reports.push_back({"OPTIMIZER_SWITCH", QString::number(c->optimizerSwitch)});
        } else if (path == "/v1/group/meetingSwitch") {
            c->meetingSwitch = r.param("meeting_switch").toInt();
            reports.push_back({"MEETING_SWITCH", QString::number(c->meetingSwitch)});
        } else if (path == "/v1/group/statusReport") {
            // Only the switches actually sent change; SRT_SWITCH is reported only when srt_switch
            // is given. Each request is kept in the history, and the oldest entry is dropped once
            // there are more than 20,000.
            if (!r.param("srt_switch").isEmpty()) {
                c->srtSwitch = r.param("srt_switch").toInt();
                reports.push_back({"SRT_SWITCH", QString::number(c->srtSwitch)});
            }
            if (!r.param("meeting_switch").isEmpty())
                c->meetingSwitch = r.param("meeting_switch").toInt();
            if (!r.param("optimizer_switch").isEmpty())
                c->optimizerSwitch = r.param("optimizer_switch").toInt();
            if (!r.param("detect_lang").isEmpty())
                c->detectLang = r.param("detect_lang");
            c->statusReports.push_back(QJsonObject{{"seq", r.seq},
                                                   {"receivedAtMs", static_cast<double>(r.receivedAtMs)},
                                                   {"userId", r.userId},
                                                   {"srtSwitch", r.param("srt_switch")},
                                                   {"meetingSwitch", r.param("meeting_switch")},
                                                   {"optimizerSwitch", r.param("optimizer_switch")},
                                                   {"detectLang", r.param("detect_lang")}});
            if (c->statusReports.size() > kStatusReportLimit)
                c->statusReports.erase(c->statusReports.begin());
        } else if (path == "/v1/group/updateLibraryConfig") {
            // The list is replaced by every "library_ids[]" value from the query and the form,
            // with empty values removed, and a reload is announced.
            c->selectedLibraryIds = r.params("library_ids[]");
            c->selectedLibraryIds.removeAll(QString());
            reports.push_back({"HOTWORDS_RELOAD", "1"});
        } else if (path == "/v1/group/updateMeetingInfo") {
            // DETECT_LANG goes out only when the value actually changes.
            if (!r.param("detect_lang").isEmpty() && r.param("detect_lang") != c->detectLang) {
                c->detectLang = r.param("detect_lang");
                reports.push_back({"DETECT_LANG", c->detectLang});
            }
            if (!r.param("audio_type").isEmpty())
                c->audioType = r.param("audio_type");
            // audio_channel is set, even to empty, only when the form carries the key, whereas an
            // empty audio_type is ignored.
            if (has(r.form, "audio_channel"))
                c->audioChannel = r.param("audio_channel");
        } else if (path == "/v1/group/updateSpeaker") {
            reports.push_back({"SPEAKER_UPDATED",
                               QJsonObject{{"offset", r.param("offset").toDouble()},
                                           {"duration", r.param("duration").toDouble()},
                                           {"text", QString()},
                                           {"speakerId", r.param("speaker_id")},
                                           {"speakerName", r.param("speaker_name")}}});
        } else if (path == "/v1/group/updateMeetingSpeakerSwitch") {
            c->speakerSwitch = r.param("speaker_switch").toInt();
        } else if (path == "/v1/group/sendMsg") {
            // Offset and duration are truncated and summed: offset 1500 with duration 800 gives
            // 2300, which becomes lastOffset only if it is larger than the current one.
            const qint64 end = static_cast<qint64>(r.json.value("offset").toDouble()) +
                               static_cast<qint64>(r.json.value("duration").toDouble());
            if (end > c->lastOffset)
                c->lastOffset = end;
            c->messages.push_back(r.json);
            if (c->messages.size() > kMessageLimit)
                c->messages.erase(c->messages.begin());
            posted = r.json;
            // The service translates into every language of the class (the host's target included, which
            // the client leaves out of its post): the group service learns them with the posted message.
            QJsonArray classLangs;
            for (const ClassMember &m : c->members)
                for (const QString &lang : m.tarLangs)
                    if (!classLangs.contains(lang))
                        classLangs.append(lang);
            posted.insert(kClassLangsKey, classLangs);
        }
    }
    // Reports go out in the order they were collected, and the posted message goes after them.
    for (const auto &rep : reports)
        report(groupId, rep.first, rep.second, r.userId);
    if (!posted.isEmpty())
        m_cd->hub().groupMessagePosted(groupId, posted, r.userId);
    return data;
}

// ---------------------------------------------------------------- the test side

std::vector<MeetingRequest> MeetingApi::journal() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_journal;
}

std::vector<MeetingRequest> MeetingApi::journal(const QString &path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<MeetingRequest> out;
    for (const auto &r : m_journal)
        if (r.path == path)
            out.push_back(r);
    return out;
}

void MeetingApi::clearJournal()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_journal.clear();
}

bool MeetingApi::waitForRequests(const QString &path, int count, int timeoutMs) const
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        // The journal records a request on arrival, so the count can be reached before the replies
        // have gone out. It polls every 2 ms, and a count reached at the deadline still wins.
        if (static_cast<int>(journal(path).size()) >= count)
            return true;
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
}

void MeetingApi::script(const QString &path, const ScriptedReply &reply, int times)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The copies are queued after any already waiting for the path, and each request takes one.
    for (int i = 0; i < times; ++i)
        m_scripts[path].push_back(reply);
}

void MeetingApi::setDelay(const QString &path, int minMs, int maxMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Both bounds at or below 0 remove the delay. Otherwise min is clamped to 0 and max to at
    // least min: 300 and 100 give a fixed 300; -50 and 200 give 0 to 200.
    if (minMs <= 0 && maxMs <= 0)
        m_delays.erase(path);
    else
        m_delays[path] = {qMax(0, minMs), qMax(minMs, maxMs)};
}

std::optional<ScriptedReply> MeetingApi::takeScript(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_scripts.find(path);
    if (it == m_scripts.end() || it->second.empty())
        return std::nullopt;
    ScriptedReply r = it->second.front();
    it->second.pop_front();
    return r;
}

void MeetingApi::clearScripts()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Delays are cleared along with the scripts.
    m_scripts.clear();
    m_delays.clear();
}

QString MeetingApi::startClass(const QString &username, const QString &groupId, const QString &srcLang)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::optional<QJsonObject> acc = account("username", username);
    // An unknown username makes a class with no owner.
    return createClassLocked(acc ? *acc : QJsonObject(), groupId, srcLang).groupId;
}

QString MeetingApi::startClass(const QString &username, const ClassState &choices)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::optional<QJsonObject> acc = account("username", username);
    return createClassLocked(acc ? *acc : QJsonObject(), choices).groupId;
}

bool MeetingApi::endClass(const QString &groupId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ClassState *c = findClass(groupId);
    if (!c)
        return false;
    // Only the status changes; unlike endGroup, no end choices are recorded.
    c->status = "2";
    return true;
}

ClassState MeetingApi::choicesFromJson(const QJsonObject &o)
{
    // Numbers or texts: the page sends texts, a test may write numbers.
    auto text = [&o](std::initializer_list<const char *> keys) {
        // The first key present wins, so "tarLang" takes precedence over "secondSrcLang" and
        // "micName" over "audioChannel". Numbers are truncated to integer text.
        for (const char *k : keys) {
            const QJsonValue v = o.value(QLatin1String(k));
            if (v.isString())
                return v.toString();
            if (v.isDouble())
                return QString::number(static_cast<qint64>(v.toDouble()));
        }
        return QString();
    };
    ClassState c;
    c.groupId = text({"groupId"});
    c.srcLang = text({"srcLang"});
    c.secondSrcLang = text({"tarLang", "secondSrcLang"});
    c.industryId = text({"industryId"});
    c.detectLang = text({"detectLangs", "detectLang"});
    c.audioType = text({"audioType"});
    c.audioChannel = text({"micName", "audioChannel"});
    c.startTime = text({"startTime"});
    c.lastOffset = text({"lastOffset"}).toLongLong();
    c.optimizerSwitch = text({"optimizerSwitch"}).toInt();
    return c;
}

void MeetingApi::setAudience(const QString &groupId, const QString &memberId, const QStringList &tarLangs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ClassState *c = findClass(groupId);
    if (!c)
        return;
    // A known member gets the new targets; otherwise a non-host member with no user is added. An
    // unknown group is ignored.
    for (auto &m : c->members) {
        if (m.memberId == memberId) {
            m.tarLangs = tarLangs;
            return;
        }
    }
    c->members.push_back(ClassMember{memberId, QString(), tarLangs, false});
}

std::optional<ClassState> MeetingApi::classState(const QString &groupId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_classes.find(groupId);
    if (it == m_classes.end())
        return std::nullopt;
    return it->second;
}

QString MeetingApi::startClassForToken(const QString &accessToken, const ClassState &choices)
{
    const auto userId = m_cd->credentials().check(Credentials::AccessToken, accessToken);
    if (!userId)
        return QString();
    // The account is looked up before m_mutex is taken; handle instead takes the account lock
    // inside m_mutex.
    const std::optional<QJsonObject> acc = account("id", *userId);
    if (!acc)
        return QString();
    std::lock_guard<std::mutex> lock(m_mutex);
    ClassState made = choices;
    // Any id in the choices is discarded, so createClassLocked generates one.
    made.groupId.clear(); // the service names the class
    return createClassLocked(*acc, made).groupId;
}

QString MeetingApi::signIn(const QString &username)
{
    const std::optional<QJsonObject> acc = account("username", username);
    if (!acc)
        return QString();
    const QString userId = acc->value("id").toString();
    // A token is issued without checking any password; an unknown username gives an empty string.
    return m_cd->credentials().issue(Credentials::AccessToken, userId);
}

void MeetingApi::setVersionFields(const QJsonObject &fields)
{
    std::lock_guard<std::mutex> lock(m_accountsMutex);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.key() == QLatin1String("notice"))
            m_notice = it.value().isNull() ? QJsonValue(QJsonValue::Null) : it.value();
        else
            m_versionFields.insert(it.key(), it.value());
    }
}

QJsonObject MeetingApi::versionRecord() const
{
    // The stored fields overlay the fixtures' record on every call, and later fields win.
    QJsonObject up = m_fixtures.value("version").toObject();
    {
        std::lock_guard<std::mutex> lock(m_accountsMutex);
        for (auto it = m_versionFields.begin(); it != m_versionFields.end(); ++it)
            up.insert(it.key(), it.value());
    }
    const QString url = up.value("packageUrl").toString();
    // Only a path-only URL is made absolute. packageSize is then filled from the package service,
    // unless the record already has one or no such module is installed.
    if (url.startsWith('/')) {
        up.insert("packageUrl", ownAddress(url));
        const auto *package = m_cd->module<PackageService>();
        if (package && !up.contains("packageSize"))
            up.insert("packageSize", QString::number(package->size()));
    }
    return up;
}

void MeetingApi::installControl()
{
    auto json = [](httplib::Response &res, const QJsonValue &v) { setJsonReply(res, v); };
    auto body = [](const httplib::Request &req) { return jsonBody(req); };
    auto &http = m_cd->http();
    http.Get("/_control/meeting/journal", [this, json](const httplib::Request &req, httplib::Response &res) {
        const QString path = QString::fromStdString(req.get_param_value("path"));
        QJsonArray a;
        // Without a path parameter the whole journal is returned, oldest first.
        for (const auto &r : path.isEmpty() ? journal() : journal(path))
            a.append(r.toJson());
        json(res, a);
    });
    m_cd->controlPost("/_control/meeting/journal/clear", [this, json](const httplib::Request &, httplib::Response &res) {
        clearJournal();
        json(res, QJsonObject{{"ok", true}});
    });
    m_cd->controlPost("/_control/meeting/script", [this, json, body](const httplib::Request &req, httplib::Response &res) {
        const QJsonObject o = body(req);
        const QString path = o.value("path").toString();
        if (path.isEmpty()) {
            res.status = 400;
            json(res, QJsonObject{{"ok", false}, {"error", "path missing"}});
            return;
        }
        // The repeat count is clamped to 1 to 1000, with 1 when it is missing.
        script(path, ScriptedReply::fromJson(o), qBound(1, o.value("times").toInt(1), 1000));
        json(res, QJsonObject{{"ok", true}});
    });
    m_cd->controlPost("/_control/meeting/delay", [this, json, body](const httplib::Request &req, httplib::Response &res) {
        const QJsonObject o = body(req);
        setDelay(o.value("path").toString(), o.value("minMs").toInt(), o.value("maxMs").toInt());
        json(res, QJsonObject{{"ok", true}});
    });
    m_cd->controlPost("/_control/meeting/reset", [this, json](const httplib::Request &, httplib::Response &res) {
        clearScripts();
        clearJournal();
        json(res, QJsonObject{{"ok", true}});
    });
    m_cd->controlPost("/_control/meeting/class", [this, json, body](const httplib::Request &req, httplib::Response &res) {
        const QJsonObject o = body(req);
        // Without a username the class goes to the "demo" account.
        const QString id = startClass(o.value("username").toString("demo"), choicesFromJson(o));
        json(res, QJsonObject{{"ok", true}, {"groupId", id}});
    });
    m_cd->controlPost("/_control/meeting/endClass", [this, json, body](const httplib::Request &req, httplib::Response &res) {
        if (!endClass(body(req).value("groupId").toString())) {
            res.status = 404;
            json(res, QJsonObject{{"ok", false}, {"error", "no such class"}});
            return;
        }
        json(res, QJsonObject{{"ok", true}});
    });
    m_cd->controlPost("/_control/meeting/version", [this, json, body](const httplib::Request &req, httplib::Response &res) {
        setVersionFields(body(req));
        json(res, QJsonObject{{"ok", true}, {"version", versionRecord()}});
    });
    m_cd->controlPost("/_control/meeting/audience", [this, json, body](const httplib::Request &req, httplib::Response &res) {
        const QJsonObject o = body(req);
        QStringList langs;
        for (const QJsonValue &v : o.value("tarLang").toArray())
            langs << (v.isDouble() ? QString::number(v.toInt()) : v.toString());
        setAudience(o.value("groupId").toString(), o.value("memberId").toString(), langs);
        json(res, QJsonObject{{"ok", true}});
    });
    m_cd->controlPost("/_control/meeting/account", [this, json, body](const httplib::Request &req, httplib::Response &res) {
        const QJsonObject o = body(req);
        if (!setAccountFields(o.value("username").toString(), o)) {
            res.status = 404;
            json(res, QJsonObject{{"ok", false}, {"error", "no such account"}});
            return;
        }
        json(res, QJsonObject{{"ok", true}});
    });
    http.Get("/_control/meeting/classes", [this, json](const httplib::Request &, httplib::Response &res) {
        QJsonArray a;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &c : m_classes)
            a.append(c.second.toJson());
        json(res, a);
    });
}

} // namespace cd
