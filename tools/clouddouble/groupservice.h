#pragma once

// The messaging group of the double: the websocket endpoint "/v1/im" that the client's messaging layer
// talks to. It checks the user signatures that the meeting API issued, keeps groups and their members
// (membership outlives a connection, a log-in does not), delivers batches of messages newest first, echoes
// every recognition posted through the meeting API to its group and, after a final, sends the service's
// machine translation (type 3) and, for accounts with refined translation, the refined one (type 4). Each
// translation is the client's own quick text when it posted one, else a marked copy of the source text
// (markedCopy: "[zh-Hans] text", the language by its text code); refined ones end in " (refined)".
//
// Frames, client to double: {"op":"login"|"logout"|"join"|"quit"|"ping","seq":N,...}; double to client:
// {"op":"hello"} when a connection is taken, {"op":"result","seq":N,"code":C,"desc":...}, {"op":"pong"},
// {"op":"newMessages"|"messagesUpdated","messages":[...]}, {"op":"kicked"}, {"op":"sigExpired"}.
//
// Tests drive it through the methods below (any thread) or /_control/im/... over HTTP:
//   POST text {"groupId","content","sender"}      POST report {"groupId","content","sender"}
//   POST kick {"userId"}   POST expireSig {"userId"}   POST network {"up"}   GET state
//   POST refined {"hold":true|false}   while held, refined translations (type 4) wait instead of going out;
//                                      false sends every waiting one
//   POST refined/release {"count":N}   sends the N oldest waiting ones (all without a count);
//                                      answers {"released","held"}
//   GET  refined   {"hold","held","waiting":[{"groupId","offset","duration","srcContent"}]}
//   GET  translations  every machine (3) and refined (4) translation sent, oldest first:
//                      [{"groupId","type","offset","duration","srcContent","transLanguages","sentAtMs"}]

#include "clouddouble.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <map>
#include <mutex>
#include <set>

class QObject;
class QWebSocket;

namespace cd {

class GroupService : public Module
{
public:
    // Result codes the messaging layer expects on the wire.
    enum Code {
        Ok = 0,
        InvalidParams = 6001,
        NotLoggedIn = 6003,
        SigExpired = 7001,
        SigInvalid = 7002,
        NotMember = 10007,
        AlreadyMember = 10013,
    };

    GroupService();
    ~GroupService() override;

    const char *name() const override { return "group"; }
    void install(CloudDouble &cd) override;
    void shutdownWs() override;

    // One message (its elements) to a group, from a sender; queued messages go out together as one batch.
    void sendText(const QString &groupId, const QString &content, const QString &sender = "administrator");
    void sendReport(const QString &groupId, const QString &content, const QString &sender = "administrator");
    // Several messages, oldest first, delivered as one batch (newest first, as the service does).
    void sendBatch(const QString &groupId, const QVector<QJsonArray> &elementsPerMessage,
                   const QString &sender = "administrator");
    void sendUpdate(const QString &groupId, const QJsonArray &elements, const QString &sender = "administrator");
    static QJsonObject textElement(const QString &content);
    static QJsonObject reportElement(const QString &groupId, const QString &content);

    // Faults.
    void kick(const QString &userId);
    void expireUserSig(const QString &userId);
    // Down: every connection is dropped and new ones are refused until the network is up again.
    void setNetworkUp(bool up);
    // Stalled: connections stay open but nothing is read or sent, and new ones never get their hello, as
    // when a network drops packets without closing anything.
    void setNetworkStalled(bool stalled);
    // The next count joins are refused with code (e.g. 10010, group not found).
    void failJoins(int count, int code);

    // Translations after a final: delays, and which users have refined translation (default: the account's
    // "accurateTrans" flag in the fixtures).
    void setTranslationDelays(int machineMs, int refinedMs);
    void setRefinedLookup(std::function<bool(const QString &userId)> lookup);
    // Held: refined translations wait, oldest first, until released (a test can see a row waiting for its
    // refinement). Letting go of the hold releases all of them.
    void holdRefined(bool hold);
    // Sends the count oldest waiting refined translations (all when count < 0); returns how many went.
    int releaseRefined(int count = -1);
    int heldRefinedCount();

    // Observations.
    QStringList members(const QString &groupId);
    bool isLoggedIn(const QString &userId);
    int connectionCount();
    // Every request the double answered: {"op","userId","groupId","userSig","code"}.
    QVector<QJsonObject> journal();
    // The translations sent to groups, oldest first (the last 10,000).
    QVector<QJsonObject> translationsSent();

private:
    struct Session
    {
        QString userId;
        QString userSig;
        bool loggedIn = false;
    };

    void onConnection(QWebSocket *socket);
    void onFrame(QWebSocket *socket, const QString &text);
    QJsonObject handle(QWebSocket *socket, const QJsonObject &frame);
    void queue(const QString &groupId, const QJsonObject &message);
    void flush();
    void deliver(const QString &groupId, const QJsonArray &newestFirst, const char *op);
    QJsonObject makeMessage(const QString &groupId, const QString &sender, const QJsonArray &elements);
    void onPosted(const QString &groupId, const QJsonObject &posted, const QString &fromUserId);
    void sendTranslations(const QString &groupId, const QJsonObject &posted, const QString &userId, int type);
    bool refinedFor(const QString &userId) const;
    // The text language code of a language id ("1" -> "zh-Hans"); the id itself when the fixtures lack it.
    QString languageCode(const QString &languageId) const;
    void refinedDue(const QString &groupId, const QJsonObject &posted, const QString &userId);
    int releaseHeld(int count);
    void installControl(CloudDouble &cd);
    // Runs fn on the websocket thread without waiting (from hub subscribers and HTTP handlers).
    void later(std::function<void()> fn, int delayMs = 0);
    void onWs(const std::function<void()> &fn);

    CloudDouble *m_cd = nullptr;
    QObject *m_context = nullptr; // on the websocket thread
    std::mutex m_contextMutex;

    // Websocket-thread state.
    std::map<QWebSocket *, Session> m_sessions;
    std::map<QString, std::set<QString>> m_groups;
    std::set<QString> m_acceptedSigs;
    std::map<QString, QJsonArray> m_outbox; // group -> messages, oldest first
    bool m_flushQueued = false;
    bool m_networkUp = true;
    bool m_stalled = false;
    int m_failJoins = 0;
    int m_failJoinCode = 0;
    qint64 m_seq = 0;
    int m_machineDelayMs = 0;
    int m_refinedDelayMs = 200;
    std::function<bool(const QString &)> m_refinedLookup;
    struct HeldRefined
    {
        QString groupId;
        QJsonObject posted;
        QString userId;
    };
    bool m_holdRefined = false;
    QVector<HeldRefined> m_heldRefined; // oldest first
    QVector<QJsonObject> m_journal;
    QVector<QJsonObject> m_translationsSent;
    mutable std::set<QString> m_unknownLanguageIds; // reported once each
};

} // namespace cd
