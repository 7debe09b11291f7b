#pragma once

// The meeting service's HTTP API as the double plays it: accounts, languages, libraries, phrases, classes
// and the version check, from the "meeting" fixtures (a library marked "bSelected" there is chosen for
// every new class; the class's choice is then what updateLibraryConfig last set). Signed operations must
// carry a valid signature suffix and the "Accesstoken" header of a signed-in user. Every request is
// journalled as decoded; tests can script any path's next replies (status, code, body, delay, dropped
// connection) in-process or under /_control/meeting/:
//   GET  journal[?path=P]   decoded requests, oldest first      POST journal/clear
//   POST script  {"path","status","body","code","omitCode","delayMs","drop","times"}
//   POST delay   {"path","minMs","maxMs"}  a random delay before every request of the path reaches the
//                service (0, 0 removes it): requests sent together may be handled in another order
//   POST reset   scripts, delays and journal                  GET  classes   every class's state (with the
//                end request's choices once ended, and whether the host is online)
//   POST class   {"username","groupId","srcLang","tarLang","industryId","detectLangs","audioType","micName",
//                "startTime","lastOffset","optimizerSwitch"} starts a class for the account, as the meeting
//                page would (every field but the user name may be left out; "secondSrcLang", "detectLang"
//                and "audioChannel" are taken as well)
//   POST endClass {"groupId"} ends a class on the service's side; 404 for an unknown class
//   POST audience {"groupId","memberId","tarLang":[...]} an audience member and its target languages
//   POST account {"username", ...fields} changes the account's fields (remainingDuration, password...)
//                for the rest of the run; 404 for an unknown user name
//   POST version {...fields} changes the offered version's fields ("version", "isForce", "packageUrl",
//                "packageSize", "changeLog"...) for the rest of the run; {"notice": {...}} sets the notice
//                ({"notice": null} removes it)

#include "clouddouble.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}

namespace cd {

using Pairs = QList<QPair<QString, QString>>;

// Form (and query) decoding as the service does it: "+" is a space, keys kept in order, repeats kept.
Pairs parseForm(const QByteArray &text);
// Pairs as a JSON array of [key, value] arrays, for the journals.
QJsonArray pairsArray(const Pairs &pairs);

struct MeetingRequest
{
    qint64 seq = 0;           // arrival order
    qint64 receivedAtMs = 0;  // wall clock
    QString method;
    QString path;
    Pairs headers;            // as the HTTP layer delivers them
    QString accessTokenHeader;
    QString contentType;
    QByteArray rawQuery;
    QByteArray body;
    Pairs query;              // decoded, in wire order
    Pairs form;               // decoded form body, in wire order
    QJsonObject json;         // a JSON body
    bool signatureChecked = false;
    bool signatureOk = false;
    QString userId;           // whose token it carried, when valid
    int status = 0;           // what the double answered
    QByteArray reply;

    QString param(const QString &key) const; // first value from the query, the form or the JSON body
    QStringList params(const QString &key) const;
    QJsonObject toJson() const;
};

struct ScriptedReply
{
    int status = 200;
    std::optional<QByteArray> body;  // replaces the whole reply (not JSON, an array, empty...)
    std::optional<QJsonValue> code;  // replaces the envelope's "code" (a string, for instance)
    bool omitCode = false;           // removes "code" from the envelope
    int delayMs = 0;
    bool drop = false;               // closes the connection without an answer
    static ScriptedReply fromJson(const QJsonObject &o);
};

struct ClassMember
{
    QString memberId;
    QString userId;
    QStringList tarLangs;
    bool host = false;
    bool online = true; // the host went offline (left) and may come back to the open class
};

// What the host chose when ending the class, as the end request carried it (empty texts when not sent).
struct ClassEndChoices
{
    QString userId; // who ended it
    QString endTime;
    QString email;
    QString confirmWord;
    QString fileType;
    QString tarLang;
    QString confirmAudio;
    QString exportSpeaker;
    QJsonObject toJson() const;
};

struct ClassState
{
    QString groupId;
    QString ownerUserId;
    QString ownerUsername;
    QString srcLang;
    QString secondSrcLang;
    QString industryId;
    QString status = "1"; // 1 running, 2 ended
    QString createTime;
    QString startTime;
    qint64 lastOffset = 0;
    int optimizerSwitch = 0;
    int meetingSwitch = 0;
    int srtSwitch = 1;
    int speakerSwitch = 0;
    QString detectLang;
    QString audioType;
    QString audioChannel;
    QStringList selectedLibraryIds;
    std::vector<ClassMember> members;
    std::vector<QJsonObject> messages; // every sendMsg body, in arrival order
    std::vector<QJsonObject> statusReports; // every statusReport's switches, in arrival order
    qint64 hostLastHeartbeatMs = 0;    // the host's last heartbeat with this class's id (wall clock)
    // The host counts as present while heartbeats keep coming (the client sends one every 10 s).
    static constexpr qint64 kHostAbsentAfterMs = 30000;
    bool hostPresent(qint64 nowMs) const;
    std::optional<ClassEndChoices> ended; // set by the end request that closed the class
    bool hostOnline() const;
    QJsonObject toJson() const;
};

class MeetingApi : public Module
{
public:
    const char *name() const override { return "meeting"; }
    void install(CloudDouble &cd) override;

    // Journal of decoded requests, in arrival order.
    std::vector<MeetingRequest> journal() const;
    std::vector<MeetingRequest> journal(const QString &path) const;
    void clearJournal();
    // Waits (polling) until the path has at least count entries. For tests.
    bool waitForRequests(const QString &path, int count, int timeoutMs) const;

    // The next replies of a path, in order; each is used once.
    void script(const QString &path, const ScriptedReply &reply, int times = 1);
    // A random delay in [minMs, maxMs] before every request of the path reaches the service (0, 0 removes
    // it). Requests sent close together may therefore be handled out of order, as on a slow network.
    void setDelay(const QString &path, int minMs, int maxMs);
    void clearScripts();
    // Takes the next scripted reply of a path, for the double's other HTTP services (the meeting page), so
    // that /_control/meeting/script stages their faults the same way.
    std::optional<ScriptedReply> takeScript(const QString &path);

    // Classes. A class can also be created by the client's own add-group call.
    QString startClass(const QString &username, const QString &groupId, const QString &srcLang);
    // A class with every choice the meeting page makes (source, target, industry, detect languages, audio
    // type and channel) and, when given, its start time and last offset; an empty start time is now.
    QString startClass(const QString &username, const ClassState &choices);
    // Ends a class on the service's side, as its page or the audience's end would; false when unknown.
    bool endClass(const QString &groupId);
    // The class's fields from a JSON object of the control API (or the page), names as in the header.
    static ClassState choicesFromJson(const QJsonObject &o);
    void setAudience(const QString &groupId, const QString &memberId, const QStringList &tarLangs);
    std::optional<ClassState> classState(const QString &groupId) const;
    // A class made on the meeting page by the holder of an access token, with the page's choices (source,
    // target, industry, detect languages, audio source and microphone), starting now. Empty when the token
    // is not a valid one.
    QString startClassForToken(const QString &accessToken, const ClassState &choices);

    // Changes an account's fixture fields for the rest of the run ("username" itself stays). False when no
    // account has that user name.
    bool setAccountFields(const QString &username, const QJsonObject &fields);

    // Changes the offered version's fields for the rest of the run (see POST version above).
    void setVersionFields(const QJsonObject &fields);
    // The version record as the version check answers it now: a "packageUrl" starting with "/" made
    // absolute on the double's address and, without a "packageSize", the size the package service serves.
    QJsonObject versionRecord() const;

    // Signs a user in without the HTTP call (tests), returning the access token.
    QString signIn(const QString &username);

private:
    using Handler = std::function<QJsonObject(MeetingRequest &req, int &code, QString &msg)>;
    struct Op
    {
        QString path;
        QString method; // GET or POST
        bool token;     // needs a valid "Accesstoken"
        bool suffix;    // needs the signature suffix
        Handler handler;
    };
    void addOp(const QString &method, const QString &path, bool token, bool suffix, Handler handler);
    void serve(const Op &op, const httplib::Request &req, httplib::Response &res);
    void installControl();
    // A copy: accounts can change while a request is served.
    std::optional<QJsonObject> account(const QString &key, const QString &value) const;
    // The account as the service answers it: a "backendUrl" starting with "/" made absolute on the
    // double's address.
    QJsonObject accountData(const QJsonObject &account) const;
    // An address starting with "/" on the double's own HTTP address; any other as it is.
    QString ownAddress(const QString &address) const;
    ClassState *findClass(const QString &groupId);
    ClassState &createClassLocked(const QJsonObject &account, const QString &groupId, const QString &srcLang);
    ClassState &createClassLocked(const QJsonObject &account, const ClassState &choices);
    void report(const QString &groupId, const QString &item, const QJsonValue &value, const QString &userId);
    QJsonObject handle(const QString &path, MeetingRequest &req, int &code, QString &msg);

    CloudDouble *m_cd = nullptr;
    QJsonObject m_fixtures;
    mutable std::mutex m_accountsMutex; // guards m_accounts; taken after m_mutex when both are needed
    std::vector<QJsonObject> m_accounts;
    QJsonObject m_versionFields; // guarded by m_accountsMutex
    QJsonValue m_notice{QJsonValue::Undefined}; // guarded by m_accountsMutex; undefined: the fixtures' own
    std::vector<Op> m_ops;

    mutable std::mutex m_mutex;
    std::vector<MeetingRequest> m_journal;
    qint64 m_seq = 0;
    std::map<QString, std::deque<ScriptedReply>> m_scripts;
    std::map<QString, QPair<int, int>> m_delays;
    std::map<QString, ClassState> m_classes;
    int m_nextMember = 1;
    int m_nextClass = 1;
};

} // namespace cd
