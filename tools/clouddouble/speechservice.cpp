/*
 * Hosts the speech websocket route and its HTTP control routes, keeping the state they share under
 * one mutex: the current script, the recogniser kind, the start delay, the journal, the audio
 * counter and the accepted keys. Each connection becomes a SpeechSession that is handed this
 * service. The session list is only touched on the websocket thread, so control calls that reach
 * sessions run through runOnWsThread. Before install(), injectCancellation and dropConnections
 * return at once. Scripts are published as new immutable objects with a raised version.
 */
#include "speechservice.h"

#include "pocketsphinxdecoder.h"
#include "speechsession.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QWebSocket>

#include <cstdio>

namespace cd {

SpeechService::SpeechService(QString recognizer)
    : m_script(std::make_shared<SpeechScript>())
    , m_recognizer(std::move(recognizer))
{
}

SpeechService::~SpeechService() = default;

void SpeechService::install(CloudDouble &cd)
{
    m_cd = &cd;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A kind given to the constructor wins over the --recognizer option.
        if (m_recognizer.isEmpty())
            m_recognizer = QString::fromStdString(cd.options().recognizer);
        // Keys are read once here; keyValid() looks them up in this copy.
        m_keys = cd.fixtures().value("speech").toObject().value("keys").toArray();
    }
    cd.addWsRoute("/speech", [this](QWebSocket *socket) { onConnection(socket); });

    auto json = [](httplib::Response &res, const QJsonDocument &doc) {
        res.set_content(doc.toJson(QJsonDocument::Compact).toStdString(), "application/json");
    };
    auto body = [](const httplib::Request &req) { return QJsonDocument::fromJson(QByteArray::fromStdString(req.body)); };
    cd.controlPost("/_control/speech/script", [this, json, body](const httplib::Request &req, httplib::Response &res) {
        const QJsonDocument doc = body(req);
        // A missing or non-JSON body gives an empty array, which installs an empty script.
        const QJsonArray lines = doc.isArray() ? doc.array() : doc.object().value("lines").toArray();
        const int bad = setScript(lines);
        json(res, QJsonDocument(QJsonObject{{"ok", true}, {"skipped", bad}}));
    });
    cd.controlPost("/_control/speech/recognizer", [this, json, body](const httplib::Request &req, httplib::Response &res) {
        const QString kind = body(req).object().value("recognizer").toString();
        // Any other value, including a missing field, is refused with 400 and leaves the
        // recogniser unchanged.
        if (kind != "script" && kind != "vad" && kind != "pocketsphinx") {
            res.status = 400;
            json(res, QJsonDocument(QJsonObject{{"ok", false}, {"error", "recognizer: script, vad or pocketsphinx"}}));
            return;
        }
        setRecognizer(kind);
        json(res, QJsonDocument(QJsonObject{{"ok", true}}));
    });
    cd.http().Get("/_control/speech/recognizer", [this, json](const httplib::Request &, httplib::Response &res) {
        json(res, QJsonDocument(recognizerInfo()));
    });
    cd.http().Get("/_control/speech/state", [this, json](const httplib::Request &, httplib::Response &res) {
        json(res, QJsonDocument(QJsonObject{{"runningSessions", runningSessions()}, {"audioBytes", double(audioBytes())}}));
    });
    cd.controlPost("/_control/speech/cancel", [this, json, body](const httplib::Request &req, httplib::Response &res) {
        const QJsonObject o = body(req).object();
        // Defaults: error code 7, details "injected failure", and atByte -1.
        injectCancellation(o.value("errorCode").toInt(7), o.value("details").toString("injected failure"),
                           static_cast<qint64>(o.value("atByte").toDouble(-1)));
        json(res, QJsonDocument(QJsonObject{{"ok", true}}));
    });
    cd.controlPost("/_control/speech/drop", [this, json](const httplib::Request &, httplib::Response &res) {
        const int dropped = dropConnections();
        json(res, QJsonDocument(QJsonObject{{"ok", true}, {"dropped", dropped}}));
    });
    cd.http().Get("/_control/speech/journal", [this, json](const httplib::Request &req, httplib::Response &res) {
        // Without the event parameter the whole journal is returned.
        json(res, QJsonDocument(journal(QString::fromStdString(req.get_param_value("event")))));
    });
}

void SpeechService::shutdownWs()
{
    // The server does not own the sockets it hands out, and the thread's loop ends right after this:
    // delete them now instead of later.
    for (auto &s : m_sessions)
        if (s)
            s->closeAndDelete();
    // Clearing also drops the pointers, so the list holds no entries for the deleted sessions.
    m_sessions.clear();
}

void SpeechService::onConnection(QWebSocket *socket)
{
    int index;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Indices grow by one per connection and are never reused.
        index = m_nextIndex++;
    }
    // Forget sessions whose connections are gone.
    m_sessions.erase(std::remove_if(m_sessions.begin(), m_sessions.end(), [](const QPointer<SpeechSession> &s) { return !s; }),
                     m_sessions.end());
    m_sessions.emplace_back(new SpeechSession(*m_cd, *this, socket, index));
}

void SpeechService::setScript(const QVector<SpeechLine> &lines)
{
    auto script = std::make_shared<SpeechScript>();
    script->lines = lines;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The version is derived under the lock from the current script, so two concurrent setScript
    // calls still get distinct numbers. ScriptRecognizer compares it to decide whether to rebuild.
    script->version = m_script->version + 1;
    m_script = script;
}

int SpeechService::setScript(const QJsonArray &lines)
{
    int bad = 0;
    const SpeechScript parsed = SpeechScript::fromJson(lines, &bad);
    // The malformed lines are only logged; the rest still become the new script.
    if (bad)
        std::fprintf(stderr, "clouddouble speech: %d script lines skipped as malformed\n", bad);
    setScript(parsed.lines);
    return bad;
}

std::shared_ptr<const SpeechScript> SpeechService::script() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_script;
}

void SpeechService::setRecognizer(const QString &kind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recognizer = kind;
}

QString SpeechService::recognizer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recognizer;
}

QJsonObject SpeechService::recognizerInfo() const
{
    const QString kind = recognizer();
    // pocketsphinx only listens when the model files are present; otherwise it reports the same
    // voice-activity behaviour as vad.
    if (kind == "pocketsphinx" && PocketSphinxDecoder::modelInstalled())
        return {{"recognizer", kind}, {"listens", true}, {"language", "en-US"},
                {"description", "PocketSphinx, offline, hears English only"}};
    if (kind == "pocketsphinx")
        return {{"recognizer", kind}, {"listens", false}, {"language", QString()},
                {"description", "PocketSphinx is not installed: voice activity, utterances get the script's text"}};
    if (kind == "vad")
        return {{"recognizer", kind}, {"listens", false}, {"language", QString()},
                {"description", "voice activity, utterances get the script's text"}};
    return {{"recognizer", kind}, {"listens", false}, {"language", QString()},
            {"description", "the script's text at the script's places in the stream"}};
}

void SpeechService::setStartDelayMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_startDelayMs = ms;
}

int SpeechService::startDelayMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_startDelayMs;
}

void SpeechService::injectCancellation(int errorCode, const QString &details, qint64 atByte)
{
    if (!m_cd)
        return;
    // The sessions are reached on the websocket thread, where the session list lives.
    m_cd->runOnWsThread([&] {
        for (auto &s : m_sessions)
            if (s)
                s->armCancellation(errorCode, details, atByte);
    });
}

int SpeechService::dropConnections()
{
    if (!m_cd)
        return 0;
    int dropped = 0;
    m_cd->runOnWsThread([&] {
        for (auto &s : m_sessions)
            if (s && s->abortConnection())
                ++dropped;
    });
    return dropped;
}

QJsonArray SpeechService::journal(const QString &event) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty filter returns the whole journal.
    if (event.isEmpty())
        return m_journal;
    QJsonArray out;
    for (const QJsonValue &v : m_journal)
        if (v.toObject().value("event").toString() == event)
            out.append(v);
    return out;
}

void SpeechService::clearJournal()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_journal = QJsonArray();
}

qint64 SpeechService::audioBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audioBytes;
}

int SpeechService::runningSessions() const
{
    int n = 0;
    // Running sessions are counted on the websocket thread, where the session list lives.
    const_cast<SpeechService *>(this)->m_cd->runOnWsThread([&] {
        for (const auto &s : m_sessions)
            if (s && s->isRunning())
                ++n;
    });
    return n;
}

void SpeechService::record(int session, const QString &event, QJsonObject data)
{
    // The session and event fields overwrite any keys of the same name already in data.
    data["session"] = session;
    data["event"] = event;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Bounded, so a long scripts/run session cannot grow it without end.
    if (m_journal.size() >= 100000)
        m_journal.removeFirst();
    m_journal.append(data);
}

void SpeechService::countAudio(qint64 bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_audioBytes += bytes;
}

bool SpeechService::keyValid(const QString &key, const QString &region) const
{
    if (key.isEmpty())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const QJsonValue &v : m_keys) {
        const QJsonObject o = v.toObject();
        if (o.value("key").toString() != key)
            continue;
        const QString r = o.value("region").toString();
        // A key matches when either side gives no region or the two agree ignoring case. Example:
        // a fixture {"key": "k", "region": "north"} accepts "k" with "NORTH" or with no region. A
        // mismatch on one entry still lets a later entry with the same key match.
        if (region.isEmpty() || r.isEmpty() || r.compare(region, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace cd
