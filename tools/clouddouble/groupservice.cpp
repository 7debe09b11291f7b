/*
 * Plays the messaging group over websockets. Clients on /v1/im log in with a user signature that
 * Credentials has to confirm, join and quit groups, and receive newest-first message frames for
 * the groups they belong to. Session, group and outbox state is meant for the double's websocket
 * thread: work from hub callbacks goes there through later(), which queues onto m_context, and the
 * test and control accessors go through onWs(), which blocks until done. A posted text is echoed
 * at once. For type 2 it is followed by a machine translation (type 3) and, when the sender has it
 * enabled, a refined one (type 4), each after a configurable delay. Refined ones can be held back
 * and released.
 */
#include "groupservice.h"

#include <httplib.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <cstdio>

namespace cd {

namespace {

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QJsonObject parseObject(const std::string &body)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

void reply(httplib::Response &res, const QJsonObject &o)
{
    res.set_content(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

// Example: true, 1, 2.5, "1" and "true" are truthy. "yes", 0, "0", null and objects are not.
bool truthy(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0;
    if (v.isString())
        return v.toString() == "1" || v.toString() == "true";
    return false;
}

} // namespace

GroupService::GroupService() = default;

GroupService::~GroupService()
{
    std::lock_guard<std::mutex> lock(m_contextMutex);
    delete m_context; // only when shutdownWs never ran (the double was never started)
    m_context = nullptr;
}

void GroupService::install(CloudDouble &cd)
{
    m_cd = &cd;
    {
        std::lock_guard<std::mutex> lock(m_contextMutex);
        // The context is created under the mutex because later() reads it from hub callbacks on
        // other threads. Moving it to the websocket thread makes the queued calls and timers aimed
        // at it run there.
        m_context = new QObject;
        m_context->moveToThread(cd.wsThread());
    }
    const QJsonObject fixtures = cd.fixtures().value("group").toObject();
    // A fixture key overrides the member's default, and a missing key keeps it.
    m_machineDelayMs = fixtures.value("machineTranslationDelayMs").toInt(m_machineDelayMs);
    m_refinedDelayMs = fixtures.value("refinedTranslationDelayMs").toInt(m_refinedDelayMs);

    cd.addWsRoute("/v1/im", [this](QWebSocket *socket) { onConnection(socket); });
    // Hub callbacks can come from any thread, so the posted message is processed later on the
    // websocket thread.
    cd.hub().onGroupMessagePosted([this](const QString &groupId, const QJsonObject &message, const QString &from) {
        later([this, groupId, message, from] { onPosted(groupId, message, from); });
    });
    cd.hub().onGroupReport([this](const QString &groupId, const QJsonObject &report) {
        const QString sender = report.value("user_id").toString();
        // A report without a user_id is sent as "administrator".
        sendReport(groupId, compact(report), sender.isEmpty() ? QString("administrator") : sender);
    });
    installControl(cd);
}

void GroupService::shutdownWs()
{
    for (auto &kv : m_sessions) {
        // disconnect() first, so the disconnected handler, which erases from m_sessions, cannot
        // run during this loop. The sockets themselves are deleted afterwards by the double's
        // stop().
        kv.first->disconnect();
        kv.first->abort();
    }
    m_sessions.clear();
    std::lock_guard<std::mutex> lock(m_contextMutex);
    delete m_context; // on its own thread
    m_context = nullptr;
}

void GroupService::later(std::function<void()> fn, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_contextMutex);
    // After shutdownWs() has deleted the context, new work is silently dropped.
    if (!m_context)
        return;
    QObject *ctx = m_context;
    // A delayed call needs its QTimer started on the context's thread, and this caller may be on
    // another thread. So the timer is created inside a queued call rather than here.
    if (delayMs <= 0)
        QMetaObject::invokeMethod(ctx, std::move(fn), Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(ctx, [ctx, fn, delayMs] { QTimer::singleShot(delayMs, ctx, fn); },
                                  Qt::QueuedConnection);
}

void GroupService::onWs(const std::function<void()> &fn)
{
    // Before start(), when there is no websocket thread, or when install() has not set m_cd, the
    // function runs inline.
    if (!m_cd || !m_cd->wsThread()) {
        fn();
        return;
    }
    m_cd->runOnWsThread(fn);
}

// ---- connections ----

void GroupService::onConnection(QWebSocket *socket)
{
    if (!m_networkUp) {
        // The cut network: the connection never gets its hello.
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_sessions[socket] = Session();
    // Each connection uses the socket as its context, so the connections go away with the socket.
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                     [this, socket](const QString &text) { onFrame(socket, text); });
    QObject::connect(socket, &QWebSocket::disconnected, socket, [this, socket] {
        m_sessions.erase(socket);
        socket->deleteLater();
    });
    // While stalled the hello is withheld, and onFrame ignores everything, as if the link had
    // hung.
    if (!m_stalled)
        socket->sendTextMessage(R"({"op":"hello"})");
}

void GroupService::onFrame(QWebSocket *socket, const QString &text)
{
    // Frames from sockets that are no longer in m_sessions, for example after setNetworkUp(false),
    // get no answer.
    if (m_stalled || m_sessions.find(socket) == m_sessions.end())
        return;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (!doc.isObject()) {
        // The frame could not be read, so its seq is unknown and -1 is sent instead.
        socket->sendTextMessage(compact({{"op", "result"}, {"seq", -1}, {"code", InvalidParams},
                                         {"desc", "frame is not a JSON object"}}));
        return;
    }
    const QJsonObject frame = doc.object();
    if (frame.value("op").toString() == "ping") {
        // Pings are answered outside handle(), so they never reach the journal.
        socket->sendTextMessage(compact({{"op", "pong"}, {"seq", frame.value("seq")}}));
        return;
    }
    QJsonObject result = handle(socket, frame);
    result.insert("op", "result");
    // A frame without a seq yields an undefined value, and QJsonObject::insert() then leaves the
    // key out of the reply.
    result.insert("seq", frame.value("seq"));
    socket->sendTextMessage(compact(result));
}

QJsonObject GroupService::handle(QWebSocket *socket, const QJsonObject &frame)
{
    // The session exists here, because onFrame checked for it.
    Session &s = m_sessions[socket];
    const QString op = frame.value("op").toString();
    QJsonObject entry{{"op", op}};
    // Every answered op, successful or not, is journalled with its code, along with whatever
    // fields were added to entry before answering.
    auto answer = [&](int code, const QString &desc) {
        entry.insert("code", code);
        m_journal.push_back(entry);
        return QJsonObject{{"code", code}, {"desc", desc}};
    };

    if (op == "login") {
        const QString userId = frame.value("userId").toString();
        const QString sig = frame.value("userSig").toString();
        entry.insert("userId", userId);
        entry.insert("userSig", sig);
        // sdkAppId has to be a non-zero numeric string. A JSON number gives an empty string
        // through toString() and fails here.
        if (userId.isEmpty() || sig.isEmpty() || frame.value("sdkAppId").toString().toULongLong() == 0)
            return answer(InvalidParams, "user id, signature and app id are required");
        const auto subject = m_cd->credentials().check(Credentials::UserSig, sig);
        if (!subject || *subject != userId) {
            // A signature that once logged in but no longer checks out, because it was revoked,
            // expired, or belongs to someone else, is reported as expired. One never accepted is
            // invalid. Example: after expireUserSig(u), u's old signature gets SigExpired.
            const bool known = m_acceptedSigs.count(sig) > 0;
            return answer(known ? SigExpired : SigInvalid, known ? "user signature expired" : "user signature invalid");
        }
        m_acceptedSigs.insert(sig);
        // One log-in per account: an older connection of the same user is signed out.
        for (auto &kv : m_sessions) {
            if (kv.first != socket && kv.second.loggedIn && kv.second.userId == userId) {
                kv.second.loggedIn = false;
                kv.first->sendTextMessage(R"({"op":"kicked"})");
            }
        }
        s.userId = userId;
        s.userSig = sig;
        s.loggedIn = true;
        return answer(Ok, "ok");
    }
    // For ops other than login the journal records the session's user, which is empty if the
    // session never logged in.
    entry.insert("userId", s.userId);
    if (op == "logout") {
        const bool was = s.loggedIn;
        s.loggedIn = false;
        return answer(was ? Ok : NotLoggedIn, was ? "ok" : "not logged in");
    }
    if (op == "join" || op == "quit") {
        const QString groupId = frame.value("groupId").toString();
        entry.insert("groupId", groupId);
        if (!s.loggedIn)
            return answer(NotLoggedIn, "not logged in");
        if (groupId.isEmpty())
            return answer(InvalidParams, "group id is required");
        // operator[] creates the group on first mention, even for a quit. From then on deliver()
        // treats it as existing.
        auto &members = m_groups[groupId];
        if (op == "join") {
            // failJoins(n, code) makes the next n joins fail with that code, counting down, before
            // membership is even checked.
            if (m_failJoins > 0) {
                --m_failJoins;
                return answer(m_failJoinCode, "join refused");
            }
            // set::insert() reports false when the user is already a member.
            if (!members.insert(s.userId).second)
                return answer(AlreadyMember, "already a member");
            return answer(Ok, "ok");
        }
        if (members.erase(s.userId) == 0)
            return answer(NotMember, "not a member");
        return answer(Ok, "ok");
    }
    return answer(InvalidParams, "unknown op");
}

// ---- messages ----

QJsonObject GroupService::textElement(const QString &content)
{
    return QJsonObject{{"elem_type", 0}, {"text_elem_content", content}};
}

QJsonObject GroupService::reportElement(const QString &groupId, const QString &content)
{
    return QJsonObject{{"elem_type", 8},
                       {"group_report_elem_report_type", 255},
                       {"group_report_elem_group_id", groupId},
                       {"group_report_elem_user_data", content}};
}

QJsonObject GroupService::makeMessage(const QString &groupId, const QString &sender, const QJsonArray &elements)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // m_seq is also used for textIds, so message_seq values increase but are not always
    // consecutive.
    ++m_seq;
    return QJsonObject{{"message_conv_id", groupId},
                       {"message_conv_type", 2},
                       {"message_sender", sender},
                       {"message_client_time", now / 1000},
                       {"message_server_time", now / 1000},
                       {"message_seq", m_seq},
                       {"message_msg_id", QString("msg-%1").arg(m_seq)},
                       {"message_elem_array", elements}};
}

void GroupService::sendText(const QString &groupId, const QString &content, const QString &sender)
{
    // Built inside later(), so m_seq and the outbox are only touched on the websocket thread.
    later([=] { queue(groupId, makeMessage(groupId, sender, QJsonArray{textElement(content)})); });
}

void GroupService::sendReport(const QString &groupId, const QString &content, const QString &sender)
{
    later([=] { queue(groupId, makeMessage(groupId, sender, QJsonArray{reportElement(groupId, content)})); });
}

void GroupService::sendBatch(const QString &groupId, const QVector<QJsonArray> &elementsPerMessage,
                             const QString &sender)
{
    later([=] {
        // Example: three element arrays A, B, C become messages n+1, n+2, n+3, sent as [C, B, A]
        // in one frame of their own, bypassing the outbox.
        QJsonArray newestFirst;
        for (const QJsonArray &elements : elementsPerMessage)
            newestFirst.prepend(makeMessage(groupId, sender, elements));
        deliver(groupId, newestFirst, "newMessages");
    });
}

void GroupService::sendUpdate(const QString &groupId, const QJsonArray &elements, const QString &sender)
{
    // An update bypasses the outbox and goes out at once as a separate "messagesUpdated" frame.
    later([=] { deliver(groupId, QJsonArray{makeMessage(groupId, sender, elements)}, "messagesUpdated"); });
}

void GroupService::queue(const QString &groupId, const QJsonObject &message)
{
    m_outbox[groupId].append(message);
    if (!m_flushQueued) {
        // Everything queued in this turn of the loop goes out as one batch.
        m_flushQueued = true;
        // m_flushQueued is cleared at the start of flush(), so a message queued while delivering
        // schedules a new flush.
        QMetaObject::invokeMethod(m_context, [this] { flush(); }, Qt::QueuedConnection);
    }
}

void GroupService::flush()
{
    m_flushQueued = false;
    std::map<QString, QJsonArray> outbox;
    // Swapping first means messages queued during delivery go into a fresh outbox instead of the
    // one being iterated.
    outbox.swap(m_outbox);
    for (auto &kv : outbox) {
        QJsonArray newestFirst;
        // Reversing puts the last message queued first, matching the newest-first order of
        // sendBatch().
        for (const QJsonValue &m : kv.second)
            newestFirst.prepend(m);
        deliver(kv.first, newestFirst, "newMessages");
    }
}

void GroupService::deliver(const QString &groupId, const QJsonArray &newestFirst, const char *op)
{
    const auto git = m_groups.find(groupId);
    // Messages for a group that no join or quit ever named are dropped. Otherwise only logged-in
    // members receive them, and nothing is kept for later.
    if (git == m_groups.end())
        return;
    if (m_stalled)
        return; // lost on the way
    const QString frame = compact({{"op", op}, {"messages", newestFirst}});
    for (auto &kv : m_sessions)
        if (kv.second.loggedIn && git->second.count(kv.second.userId))
            kv.first->sendTextMessage(frame);
}

void GroupService::onPosted(const QString &groupId, const QJsonObject &posted, const QString &fromUserId)
{
    // An explicit sender wins over the body's user_id.
    const QString userId = fromUserId.isEmpty() ? posted.value("user_id").toString() : fromUserId;
    const int type = posted.value("type").toInt();
    QJsonObject echo{{"userId", userId},
                     {"groupId", groupId},
                     {"srcLang", posted.value("src_lang")},
                     {"srcContent", posted.value("src_content").toString()},
                     {"type", type},
                     {"offset", posted.value("offset")},
                     {"duration", posted.value("duration")},
                     {"textId", QString("t-%1").arg(++m_seq)}};
    QJsonArray trans;
    for (const QJsonValue &v : posted.value("tar_lang").toArray()) {
        const QJsonObject t = v.toObject();
        trans.append(QJsonObject{{"tarLang", t.value("tar_lang")}, {"tarContent", t.value("tar_content").toString()}});
    }
    echo.insert("transLanguages", trans);
    queue(groupId, makeMessage(groupId, userId, QJsonArray{textElement(compact(echo))}));

    // Only type 2 posts get translations. Other types are only echoed.
    if (type != 2)
        return;
    // The delays are read now, so changing them later does not affect translations already
    // scheduled. Whether a refined translation follows is also decided now, from refinedFor().
    later([=] { sendTranslations(groupId, posted, userId, 3); }, m_machineDelayMs);
    if (refinedFor(userId))
        later([=] { refinedDue(groupId, posted, userId); }, m_refinedDelayMs);
}

void GroupService::refinedDue(const QString &groupId, const QJsonObject &posted, const QString &userId)
{
    // While held, refined translations wait in m_heldRefined in arrival order until released.
    if (m_holdRefined) {
        m_heldRefined.push_back({groupId, posted, userId});
        return;
    }
    sendTranslations(groupId, posted, userId, 4);
}

int GroupService::releaseHeld(int count)
{
    // A negative count releases everything; otherwise at most what is held. Example: with 3 held,
    // a count of 5 releases 3 and a count of 0 releases none.
    const int n = count < 0 ? m_heldRefined.size() : qMin(count, m_heldRefined.size());
    for (int i = 0; i < n; ++i) {
        const HeldRefined h = m_heldRefined.takeFirst();
        sendTranslations(h.groupId, h.posted, h.userId, 4);
    }
    return n;
}

void GroupService::sendTranslations(const QString &groupId, const QJsonObject &posted, const QString &userId,
                                    int type)
{
    const QString src = posted.value("src_content").toString();
    QJsonArray trans;
    for (const QJsonValue &v : posted.value("tar_lang").toArray()) {
        const QJsonObject t = v.toObject();
        const QString lang = QString::number(t.value("tar_lang").toInt());
        // The double's "translation": the client's own quick text when it sent one, else a marked copy.
        QString text = t.value("tar_content").toString();
        if (text.isEmpty())
            text = markedCopy(languageCode(lang), src);
        if (type == 4)
            text += " (refined)";
        trans.append(QJsonObject{{"tarLang", t.value("tar_lang")}, {"tarContent", text}});
    }
    // The class's other languages, which the client does not post (its own target among them).
    const QString srcLang = QString::number(posted.value("src_lang").toInt());
    for (const QJsonValue &v : posted.value(kClassLangsKey).toArray()) {
        const QString lang = v.toString();
        // Skips the source language, ids that are not positive numbers, and languages already
        // present. Example: with src_lang 1, tar_lang [2] and class languages ["1","2","3"], only
        // 3 is added.
        bool listed = lang == srcLang || lang.toInt() <= 0;
        for (const QJsonValue &t : trans)
            listed = listed || QString::number(t.toObject().value("tarLang").toInt()) == lang;
        if (!listed)
            trans.append(QJsonObject{{"tarLang", lang.toInt()},
                                     {"tarContent", markedCopy(languageCode(lang), src) + (type == 4 ? " (refined)" : "")}});
    }
    const QJsonObject msg{{"userId", userId},
                          {"groupId", groupId},
                          {"srcLang", posted.value("src_lang")},
                          {"srcContent", src},
                          {"type", type},
                          {"offset", posted.value("offset")},
                          {"duration", posted.value("duration")},
                          {"textId", QString("t-%1").arg(++m_seq)},
                          {"transLanguages", trans}};
    // Translations always come from "administrator", whoever posted the source.
    queue(groupId, makeMessage(groupId, "administrator", QJsonArray{textElement(compact(msg))}));
    // Bounded, so a long scripts/run session cannot grow it without end.
    if (m_translationsSent.size() >= 10000)
        m_translationsSent.removeFirst();
    m_translationsSent.append(QJsonObject{{"groupId", groupId},
                                          {"type", type},
                                          {"offset", posted.value("offset")},
                                          {"duration", posted.value("duration")},
                                          {"srcContent", src},
                                          {"transLanguages", trans},
                                          {"sentAtMs", double(QDateTime::currentMSecsSinceEpoch())}});
}

QString GroupService::languageCode(const QString &languageId) const
{
    // The messages name languages by the service's ids; the marks name them by the text language code, as
    // the speech service does.
    for (const QJsonValue &v : m_cd->fixtures().value("meeting").toObject().value("languages").toArray()) {
        const QJsonObject l = v.toObject();
        // Fixture ids can be numbers or strings. Going through QVariant lets 2 and "2" both match
        // "2".
        if (l.value("languageId").toVariant().toString() == languageId && !l.value("textLanguageCode").toString().isEmpty())
            return l.value("textLanguageCode").toString();
    }
    // Warns only the first time each unknown id is seen. The id itself is then used as the mark,
    // for example "[7] text".
    if (m_unknownLanguageIds.insert(languageId).second)
        std::fprintf(stderr, "clouddouble group: no language code for language id '%s', marked with the id\n",
                     qPrintable(languageId));
    return languageId;
}

bool GroupService::refinedFor(const QString &userId) const
{
    // A lookup set by a test takes precedence over the fixture accounts.
    if (m_refinedLookup)
        return m_refinedLookup(userId);
    // The meeting API's accounts: "translationSwitch" other than "0" turns refined translation on.
    for (const QJsonValue &v : m_cd->fixtures().value("meeting").toObject().value("accounts").toArray()) {
        const QJsonObject a = v.toObject();
        if (a.value("id").toVariant().toString() == userId)
            return truthy(a.value("translationSwitch"));
    }
    return false;
}

// ---- faults and observations ----

void GroupService::kick(const QString &userId)
{
    onWs([=] {
        for (auto &kv : m_sessions) {
            if (kv.second.loggedIn && kv.second.userId == userId) {
                // A kicked session stays connected, but it is logged out until it logs in again.
                kv.second.loggedIn = false;
                kv.first->sendTextMessage(R"({"op":"kicked"})");
            }
        }
    });
}

void GroupService::expireUserSig(const QString &userId)
{
    // Revoked before the sessions are told, so a re-login with the same signature gets SigExpired.
    m_cd->credentials().expire(Credentials::UserSig, userId);
    onWs([=] {
        for (auto &kv : m_sessions) {
            if (kv.second.loggedIn && kv.second.userId == userId) {
                kv.second.loggedIn = false;
                kv.first->sendTextMessage(R"({"op":"sigExpired"})");
            }
        }
    });
}

void GroupService::setNetworkUp(bool up)
{
    onWs([=] {
        m_networkUp = up;
        if (up)
            return;
        // The sessions are swapped out before aborting, so nothing acts on them afterwards.
        // m_networkUp stays false, so new connections are aborted until the network is brought
        // back up.
        std::map<QWebSocket *, Session> sessions;
        sessions.swap(m_sessions);
        for (auto &kv : sessions) {
            kv.first->disconnect();
            kv.first->abort();
            kv.first->deleteLater();
        }
    });
}

void GroupService::failJoins(int count, int code)
{
    onWs([=] {
        m_failJoins = count;
        m_failJoinCode = code;
    });
}

void GroupService::setNetworkStalled(bool stalled)
{
    onWs([=] { m_stalled = stalled; });
}

void GroupService::setTranslationDelays(int machineMs, int refinedMs)
{
    onWs([=] {
        m_machineDelayMs = machineMs;
        m_refinedDelayMs = refinedMs;
    });
}

void GroupService::holdRefined(bool hold)
{
    onWs([=] {
        m_holdRefined = hold;
        // Lifting the hold releases everything that is waiting.
        if (!hold)
            releaseHeld(-1);
    });
}

int GroupService::releaseRefined(int count)
{
    int n = 0;
    // Capturing by reference works because onWs() blocks until the lambda has run.
    onWs([&] { n = releaseHeld(count); });
    return n;
}

int GroupService::heldRefinedCount()
{
    int n = 0;
    onWs([&] { n = m_heldRefined.size(); });
    return n;
}

void GroupService::setRefinedLookup(std::function<bool(const QString &)> lookup)
{
    onWs([&] { m_refinedLookup = std::move(lookup); });
}

QStringList GroupService::members(const QString &groupId)
{
    QStringList out;
    onWs([&] {
        auto it = m_groups.find(groupId);
        if (it != m_groups.end())
            for (const QString &m : it->second)
                out << m;
    });
    return out;
}

bool GroupService::isLoggedIn(const QString &userId)
{
    bool in = false;
    onWs([&] {
        for (auto &kv : m_sessions)
            in = in || (kv.second.loggedIn && kv.second.userId == userId);
    });
    return in;
}

int GroupService::connectionCount()
{
    int n = 0;
    onWs([&] { n = static_cast<int>(m_sessions.size()); });
    return n;
}

QVector<QJsonObject> GroupService::journal()
{
    QVector<QJsonObject> out;
    // Returns a copy taken on the websocket thread, so the caller gets a stable snapshot.
    onWs([&] { out = m_journal; });
    return out;
}

QVector<QJsonObject> GroupService::translationsSent()
{
    QVector<QJsonObject> out;
    onWs([&] { out = m_translationsSent; });
    return out;
}

void GroupService::installControl(CloudDouble &cd)
{
    auto &http = cd.http();
    cd.controlPost("/_control/im/text", [this](const httplib::Request &req, httplib::Response &res) {
        const QJsonObject o = parseObject(req.body);
        // Without a sender in the body, the text comes from "administrator".
        sendText(o.value("groupId").toString(), o.value("content").toString(),
                 o.value("sender").toString("administrator"));
        reply(res, {{"ok", true}});
    });
    cd.controlPost("/_control/im/report", [this](const httplib::Request &req, httplib::Response &res) {
        const QJsonObject o = parseObject(req.body);
        const QJsonValue c = o.value("content");
        // An object content is sent as its compact JSON text, and anything else through
        // toString(), which is empty for a number.
        sendReport(o.value("groupId").toString(), c.isObject() ? compact(c.toObject()) : c.toString(),
                   o.value("sender").toString("administrator"));
        reply(res, {{"ok", true}});
    });
    cd.controlPost("/_control/im/kick", [this](const httplib::Request &req, httplib::Response &res) {
        kick(parseObject(req.body).value("userId").toString());
        reply(res, {{"ok", true}});
    });
    cd.controlPost("/_control/im/expireSig", [this](const httplib::Request &req, httplib::Response &res) {
        expireUserSig(parseObject(req.body).value("userId").toString());
        reply(res, {{"ok", true}});
    });
    cd.controlPost("/_control/im/network", [this](const httplib::Request &req, httplib::Response &res) {
        // A missing "up" counts as true, so an empty body brings the network back.
        setNetworkUp(parseObject(req.body).value("up").toBool(true));
        reply(res, {{"ok", true}});
    });
    cd.controlPost("/_control/im/refined", [this](const httplib::Request &req, httplib::Response &res) {
        const QJsonObject o = parseObject(req.body);
        // Only a JSON boolean is accepted. Anything else, including a missing key, gets a 400.
        if (!o.value("hold").isBool()) {
            res.status = 400;
            reply(res, {{"ok", false}, {"error", "\"hold\" must be true or false"}});
            return;
        }
        holdRefined(o.value("hold").toBool());
        reply(res, {{"ok", true}, {"held", heldRefinedCount()}});
    });
    cd.controlPost("/_control/im/refined/release", [this](const httplib::Request &req, httplib::Response &res) {
        const QJsonValue count = parseObject(req.body).value("count");
        // Example: {"count":2} releases up to 2, {"count":-3} releases none, and {} or a
        // non-numeric count releases all of them.
        const int released = releaseRefined(count.isDouble() ? qMax(0, count.toInt()) : -1);
        reply(res, {{"ok", true}, {"released", released}, {"held", heldRefinedCount()}});
    });
    http.Get("/_control/im/refined", [this](const httplib::Request &, httplib::Response &res) {
        QJsonObject out;
        // The held list is read on the websocket thread, where holdRefined and releaseHeld change
        // it.
        onWs([&] {
            QJsonArray waiting;
            for (const HeldRefined &h : m_heldRefined)
                waiting.append(QJsonObject{{"groupId", h.groupId},
                                           {"offset", h.posted.value("offset")},
                                           {"duration", h.posted.value("duration")},
                                           {"srcContent", h.posted.value("src_content")}});
            out = {{"hold", m_holdRefined}, {"held", m_heldRefined.size()}, {"waiting", waiting}};
        });
        reply(res, out);
    });
    http.Get("/_control/im/translations", [this](const httplib::Request &, httplib::Response &res) {
        QJsonArray sent;
        for (const QJsonObject &t : translationsSent())
            sent.append(t);
        res.set_content(QJsonDocument(sent).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    });
    http.Get("/_control/im/state", [this](const httplib::Request &, httplib::Response &res) {
        QJsonObject groups;
        QJsonArray sessions;
        // Groups and sessions are read together in one blocking call, so the reply reflects a
        // single moment.
        onWs([&] {
            for (auto &kv : m_groups) {
                QJsonArray members;
                for (const QString &m : kv.second)
                    members.append(m);
                groups.insert(kv.first, members);
            }
            for (auto &kv : m_sessions)
                sessions.append(QJsonObject{{"userId", kv.second.userId}, {"loggedIn", kv.second.loggedIn}});
        });
        reply(res, {{"groups", groups}, {"sessions", sessions}});
    });
}

} // namespace cd
