/*
 * Serves one speech-recognition client over its websocket. JSON text frames carry config, start,
 * stop, end, token, target, phrase and property messages, and binary frames carry audio at 32
 * bytes per millisecond. A config must come before start. Start checks credentials, builds a
 * recognizer once per session and answers, possibly after a delay, with started and
 * sessionStarted. While running, audio goes to the recognizer in 100 ms slices, and each
 * hypothesis it returns becomes speechStart, recognizing or recognized, and speechEnd messages.
 * m_running and m_startPending gate these steps, and cancel clears both; each text message is also
 * recorded with the service under the session's index.
 */
#include "speechsession.h"

#include "clouddouble.h"
#include "pocketsphinxdecoder.h"
#include "scriptrecognizer.h"
#include "speechservice.h"
#include "vadrecognizer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>

#include <cstdio>

namespace cd {

namespace {
// Reasons and error codes as the client's speech layer numbers them.
enum { NoMatch = 0, RecognizingSpeech = 2, RecognizedSpeech = 3, TranslatingSpeech = 6, TranslatedSpeech = 7 };
enum { ReasonError = 1, ReasonEndOfStream = 2 };
enum { NoError = 0, AuthenticationFailure = 1, BadRequest = 2 };

// Multiplying before dividing keeps the result exact, e.g. 3200 bytes gives 3200*625/2 = 1,000,000
// ticks, which is 100 ms.
double ticks(qint64 bytes)
{
    // 10,000 ticks of 100 ns = 1 ms = 32 bytes
    return static_cast<double>(bytes * 625 / 2);
}

// Keeps only the part before the first hyphen, lowercased, so "de-AT" and "DE-de" both give "de";
// a code without a hyphen is returned whole in lower case.
QString primary(const QString &code)
{
    return code.section('-', 0, 0).toLower();
}

// Collects the string entries of a JSON array and skips any other entry; a value that is not an
// array gives an empty list.
QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &x : v.toArray())
        if (x.isString())
            out << x.toString();
    return out;
}

// A random UUID as 32 hex digits without braces or hyphens, used for the session id and for each
// result id.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}
} // namespace

// The session is parented to the socket, so deleting the socket deletes the session; the session
// id is made once and reused in every message of this connection.
SpeechSession::SpeechSession(CloudDouble &cd, SpeechService &service, QWebSocket *socket, int index)
    : QObject(socket)
    , m_cd(cd)
    , m_service(service)
    , m_socket(socket)
    , m_index(index)
    , m_sessionId(newId())
{
    connect(socket, &QWebSocket::textMessageReceived, this, &SpeechSession::onText);
    connect(socket, &QWebSocket::binaryMessageReceived, this, &SpeechSession::onBinary);
    // On disconnect the session stops taking audio and schedules the socket's deletion, which
    // takes the session with it at a later event-loop turn.
    connect(socket, &QWebSocket::disconnected, this, [this] {
        m_service.record(m_index, "disconnected", {});
        m_running = false;
        m_socket->deleteLater(); // and this session with it
    });
    m_service.record(m_index, "connected", {{"path", socket->requestUrl().toString()}});
}

SpeechSession::~SpeechSession() = default;

void SpeechSession::send(const QJsonObject &o)
{
    // Each JSON object goes out as one compact UTF-8 text frame.
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

void SpeechSession::onText(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // Anything that is not a JSON object, invalid JSON or an array included, is logged, recorded
    // with at most its first 200 characters and otherwise ignored.
    if (!doc.isObject()) {
        std::fprintf(stderr, "clouddouble speech: session %d sent a frame that is not a JSON object\n", m_index);
        m_service.record(m_index, "malformed", {{"text", text.left(200)}});
        return;
    }
    const QJsonObject o = doc.object();
    // A missing or non-string type gives an empty string, which falls through to the unknown
    // branch.
    const QString type = o.value("type").toString();
    if (type == "config") {
        handleConfig(o);
    } else if (type == "start") {
        handleStart(o);
    } else if (type == "stop") {
        m_service.record(m_index, "stop", {});
        handleStop();
    } else if (type == "end") {
        m_service.record(m_index, "end", {});
        handleEnd();
    } else if (type == "token") {
        setToken(o.value("token").toString());
    } else if (type == "addTarget" || type == "removeTarget") {
        const QString lang = o.value("language").toString();
        m_service.record(m_index, type, {{"language", lang}});
        // addTarget ignores an empty language and a duplicate; removeTarget removes every exact,
        // case-sensitive match and does nothing when none is listed.
        if (type == "addTarget" && !lang.isEmpty() && !m_targets.contains(lang))
            m_targets << lang;
        else if (type == "removeTarget")
            m_targets.removeAll(lang);
    } else if (type == "phrases") {
        m_phrases = strings(o.value("phrases"));
        // Unlike config, a phrases message without a weight keeps the current weight instead of
        // resetting it to 1.0.
        m_phraseWeight = o.value("weight").toDouble(m_phraseWeight);
        m_service.record(m_index, "phrases", {{"phrases", QJsonArray::fromStringList(m_phrases)},
                                               {"weight", m_phraseWeight}});
    } else if (type == "property") {
        // The id is stored as its decimal string, so a missing or non-numeric id lands under "0".
        const QString id = QString::number(o.value("id").toInt());
        const QString value = o.value("value").toString();
        m_properties[id] = value;
        m_service.record(m_index, "property", {{"id", id}, {"value", value}});
        // Property "1003" is also taken as the token and goes through setToken, which may cancel a
        // running session.
        if (id == "1003")
            setToken(value);
    } else {
        m_service.record(m_index, "unknown", {{"type", type}});
    }
}

void SpeechSession::handleConfig(const QJsonObject &o)
{
    QJsonObject copy = o;
    copy.remove("type");
    m_service.record(m_index, "config", copy);
    m_configured = true;
    // Any mode other than "transcription", none included, selects translation. Config replaces
    // every field, targets, phrases and properties included, so a second config overwrites the
    // first wholesale.
    m_mode = o.value("mode").toString() == "transcription" ? "transcription" : "translation";
    const QJsonObject auth = o.value("auth").toObject();
    m_authKind = auth.value("kind").toString();
    m_key = auth.value("key").toString();
    m_region = auth.value("region").toString();
    m_endpoint = auth.value("endpoint").toString();
    m_token = auth.value("token").toString();
    m_properties = o.value("properties").toObject();
    m_recognitionLanguage = o.value("recognitionLanguage").toString();
    m_candidates = strings(o.value("candidates"));
    m_targets = strings(o.value("targets"));
    m_phrases = strings(o.value("phrases"));
    m_phraseWeight = o.value("phraseWeight").toDouble(1.0);
}

// Returns false with a reason in *why, which must not be null. Key auth, and endpoint auth that
// carries a key, is checked by the service, with the region passed only for "key". Token auth, and
// endpoint auth without a key, needs a non-empty token known to the speech-token credentials. Any
// other kind fails as "no credentials".
bool SpeechSession::credentialsValid(QString *why) const
{
    auto tokenOk = [&] {
        if (m_token.isEmpty()) {
            *why = "no authorization token";
            return false;
        }
        if (!m_cd.credentials().check(Credentials::SpeechToken, m_token)) {
            *why = "the authorization token is unknown or has expired";
            return false;
        }
        return true;
    };
    if (m_authKind == "key" || (m_authKind == "endpoint" && !m_key.isEmpty())) {
        if (!m_service.keyValid(m_key, m_authKind == "key" ? m_region : QString())) {
            *why = "the subscription key is not valid for this region";
            return false;
        }
        return true;
    }
    if (m_authKind == "token" || m_authKind == "endpoint")
        return tokenOk();
    *why = "no credentials";
    return false;
}

std::unique_ptr<SpeechRecognizer> SpeechSession::makeRecognizer() const
{
    bool ok = false;
    // Property "14102" is read as a rate per second and turned into a byte step at 32,000 bytes
    // per second, e.g. "4" gives 8000. A missing, non-numeric or non-positive value gives 3200
    // bytes (100 ms).
    const int perSecond = m_properties.value("14102").toString().toInt(&ok);
    const qint64 step = ok && perSecond > 0 ? 32000 / perSecond : 3200;
    const int maxMs = m_properties.value("14101").toString().toInt(&ok);
    // Property "14101" in milliseconds becomes a byte limit at 32 bytes per ms, e.g. 5000 gives
    // 160,000 bytes; otherwise the limit is 320,000 bytes (10 s).
    const qint64 maxBytes = ok && maxMs > 0 ? qint64(maxMs) * 32 : 320000;
    SpeechService *service = &m_service;
    // The recognizer gets a callback rather than a script, so it asks the service for the current
    // script whenever it calls it.
    ScriptSource source = [service] { return service->script(); };
    const QString kind = m_service.recognizer();
    // The service picks the kind: "vad" runs without a decoder, "pocketsphinx" runs with a decoder
    // if one can be built, and anything else gets the script recognizer, which takes no byte
    // limit.
    if (kind == "vad")
        return std::make_unique<VadRecognizer>(source, m_mode, step, maxBytes, nullptr);
    if (kind == "pocketsphinx") {
        std::unique_ptr<PocketSphinxDecoder> decoder;
        if (PocketSphinxDecoder::available()) {
            decoder = std::make_unique<PocketSphinxDecoder>();
            // A decoder that is built but not ok is discarded, so the VAD recognizer runs without
            // one, as when PocketSphinx is absent.
            if (!decoder->ok())
                decoder.reset();
        }
        if (!decoder)
            std::fprintf(stderr, "clouddouble speech: PocketSphinx is not available, utterances get the script's text\n");
        return std::make_unique<VadRecognizer>(source, m_mode, step, maxBytes, std::move(decoder));
    }
    return std::make_unique<ScriptRecognizer>(source, m_mode, step);
}

void SpeechSession::handleStart(const QJsonObject &o)
{
    // The position is recorded even when the start is then ignored or refused; a negative position
    // is clamped to 0 only once the start is accepted.
    const qint64 position = static_cast<qint64>(o.value("position").toDouble(0));
    m_service.record(m_index, "start", {{"position", double(position)}});
    // A repeated start while running, or while waiting for the delayed answer, is ignored without
    // a reply.
    if (m_running || m_startPending)
        return;
    // Refusals go through cancel, so the client gets canceled and sessionStopped without ever
    // having received started.
    if (!m_configured) {
        cancel(ReasonError, BadRequest, "start before config");
        return;
    }
    // Once end has been received, no further start is accepted on this connection.
    if (m_ended) {
        cancel(ReasonError, BadRequest, "the audio stream has ended");
        return;
    }
    QString why;
    if (!credentialsValid(&why)) {
        cancel(ReasonError, AuthenticationFailure, why);
        return;
    }
    m_position = position < 0 ? 0 : position;
    // The recognizer is built on the first accepted start and kept for later starts, so a later
    // change of the service's recognizer kind does not reach this session.
    if (!m_recognizer)
        m_recognizer = makeRecognizer();
    m_startPending = true;
    // With a delay, the answer comes from a timer owned by the session; a stop or cancel in the
    // meantime clears m_startPending, and the answer is then dropped.
    const int delay = m_service.startDelayMs();
    if (delay > 0)
        QTimer::singleShot(delay, this, &SpeechSession::answerStart);
    else
        answerStart();
}

void SpeechSession::answerStart()
{
    // Guards the delayed path: a stop or cancel that arrived during the delay leaves nothing to
    // answer.
    if (!m_startPending)
        return;
    m_startPending = false;
    m_running = true;
    // The utterance marker and the recognizer restart at the position from the start message, so
    // offsets continue from there.
    m_utteranceBegin = -1;
    m_recognizer->reset(m_position);
    send({{"type", "started"}, {"sessionId", m_sessionId}});
    send({{"type", "sessionStarted"}, {"sessionId", m_sessionId}});
}

// Flushing first lets the recognizer hand over a pending utterance before sessionStopped; stopped
// is sent even when nothing was running or pending.
void SpeechSession::handleStop()
{
    if (m_running) {
        std::vector<Hypothesis> hyps;
        m_recognizer->flush(hyps);
        emitHypotheses(hyps);
        m_running = false;
        send({{"type", "sessionStopped"}, {"sessionId", m_sessionId}});
    }
    m_startPending = false;
    send({{"type", "stopped"}});
}

void SpeechSession::handleEnd()
{
    // The flag is set before the running check, so an end while idle still blocks any later start.
    m_ended = true;
    if (!m_running)
        return;
    std::vector<Hypothesis> hyps;
    m_recognizer->flush(hyps);
    emitHypotheses(hyps);
    // After the flush, the session ends through cancel with reason end-of-stream and no error,
    // which also sends sessionStopped.
    cancel(ReasonEndOfStream, NoError, "end of the audio stream");
}

void SpeechSession::setToken(const QString &token)
{
    m_service.record(m_index, "token", {{"token", token}});
    m_token = token;
    QString why;
    // A new token is only checked while running; an idle session has it checked at its next start.
    if (m_running && !credentialsValid(&why))
        cancel(ReasonError, AuthenticationFailure, why);
}

void SpeechSession::cancel(int reason, int errorCode, const QString &details)
{
    // Sends canceled and then sessionStopped whatever the state, and clears any armed cancellation
    // so that it cannot fire later.
    m_service.record(m_index, "canceled", {{"reason", reason}, {"errorCode", errorCode}, {"details", details}});
    send({{"type", "canceled"},
          {"sessionId", m_sessionId},
          {"reason", reason},
          {"errorCode", errorCode},
          {"details", details}});
    m_running = false;
    m_startPending = false;
    m_cancelAt = -1;
    send({{"type", "sessionStopped"}, {"sessionId", m_sessionId}});
}

void SpeechSession::armCancellation(int errorCode, const QString &details, qint64 atByte)
{
    // A negative byte, or one the stream has already reached, cancels now, but only a running
    // session. Otherwise the code, details and byte are kept for onBinary, replacing any earlier
    // arming.
    if (atByte < 0 || atByte <= m_position) {
        if (m_running)
            cancel(ReasonError, errorCode, details);
        return;
    }
    m_cancelCode = errorCode;
    m_cancelDetails = details;
    m_cancelAt = atByte;
}

bool SpeechSession::abortConnection()
{
    // The state is read before abort because abort changes it.
    const bool open = m_socket->state() == QAbstractSocket::ConnectedState;
    m_socket->abort();
    return open;
}

void SpeechSession::closeAndDelete()
{
    QWebSocket *socket = m_socket;
    // Cutting every connection from the socket to this session first keeps the disconnected
    // handler, which records and schedules deletion, from running during abort on an object about
    // to be deleted.
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    delete socket; // its child: this session
}

void SpeechSession::onBinary(const QByteArray &data)
{
    // Every byte is counted, including audio that arrives while not running and is then dropped.
    m_service.countAudio(data.size());
    // Clients may send a burst at once; the service hears it in 100 ms slices, as it would live.
    const int slice = 3200;
    // The loop also stops as soon as the session is no longer running, e.g. after a cancel.
    for (int at = 0; at < data.size() && m_running; at += slice) {
        const QByteArray part = data.mid(at, slice);
        // The armed cancellation fires before the slice that would reach its byte is fed. At
        // position 6400 with atByte 8000, the next 3200-byte slice would end at 9600, so the
        // session cancels and the recognizer never sees bytes past 6400.
        if (m_cancelAt >= 0 && m_position + part.size() >= m_cancelAt) {
            cancel(ReasonError, m_cancelCode, m_cancelDetails);
            return;
        }
        QString why;
        // Credentials are checked per slice, so a token that expires mid-stream cancels within 100
        // ms of audio.
        if (!credentialsValid(&why)) {
            cancel(ReasonError, AuthenticationFailure, why);
            return;
        }
        std::vector<Hypothesis> hyps;
        m_recognizer->feed(part, m_position, hyps);
        // The position advances only after feeding, since feed is given the start position of the
        // part.
        m_position += part.size();
        emitHypotheses(hyps);
    }
    // Audio while not running: the client sends none; late frames are dropped.
}

QString SpeechSession::languageFor(const Hypothesis &h) const
{
    // With no candidate list, the configured recognition language is used whatever the hypothesis
    // says. Otherwise an exact candidate wins, then the first candidate with the same primary
    // subtag (candidates en-US and de-DE with hypothesis de-AT give de-DE), and last the first
    // candidate, which also covers an empty hypothesis language.
    if (m_candidates.isEmpty())
        return m_recognitionLanguage;
    if (m_candidates.contains(h.language))
        return h.language;
    if (!h.language.isEmpty())
        for (const QString &c : m_candidates)
            if (primary(c) == primary(h.language))
                return c;
    return m_candidates.first();
}

void SpeechSession::emitHypotheses(const std::vector<Hypothesis> &hyps)
{
    for (const Hypothesis &h : hyps) {
        // Once the socket is no longer valid, the remaining hypotheses are dropped.
        if (!m_socket->isValid())
            return;
        // speechStart goes out once per utterance: a hypothesis whose begin differs from the open
        // one starts a new utterance, and a final hypothesis resets the marker to -1 below.
        if (h.begin != m_utteranceBegin) {
            send({{"type", "speechStart"}, {"sessionId", m_sessionId}, {"offset", ticks(h.begin)}});
            m_utteranceBegin = h.begin;
        }
        const QString language = languageFor(h);
        QJsonObject msg{{"type", h.final ? "recognized" : "recognizing"},
                        {"sessionId", m_sessionId},
                        {"resultId", newId()},
                        {"offset", ticks(h.begin)},
                        {"duration", ticks(h.end - h.begin)},
                        {"text", h.text},
                        {"language", language}};
        // A final hypothesis whose progress is below 1.0 still counts as incomplete when a
        // scripted translation is cut.
        const bool complete = h.final && h.progress >= 1.0;
        if (m_mode == "translation") {
            QJsonObject translations;
            QJsonArray untranslated;
            for (const QString &target : m_targets) {
                QString full;
                bool have = false;
                // Targets and scripted translation keys are compared ignoring case, so target
                // en-us finds a script entry en-US.
                for (auto it = h.translations.begin(); it != h.translations.end(); ++it) {
                    if (it.key().compare(target, Qt::CaseInsensitive) == 0) {
                        full = it.value();
                        have = true;
                        break;
                    }
                }
                if (!have && primary(target) == primary(language)) {
                    // The target is the spoken language itself: the text is its own translation.
                    translations[target] = h.text;
                    continue;
                }
                if (!have && h.untranslatable.contains(target, Qt::CaseInsensitive)) {
                    untranslated.append(target);
                    continue;
                }
                if (!have) {
                    // No translation scripted (the offline recogniser has none at all): the double's stand-in
                    // is the text marked with the target's code, as its messaging group marks its copies.
                    if (!h.text.isEmpty())
                        translations[target] = markedCopy(target, h.text);
                    continue;
                }
                // The scripted translation goes to ScriptRecognizer::cut with the hypothesis
                // progress and the completeness flag.
                translations[target] = ScriptRecognizer::cut(full, h.progress, complete);
            }
            msg["translations"] = translations;
            msg["untranslated"] = untranslated;
            // Interim hypotheses are always TranslatingSpeech, and a final one with empty text is
            // NoMatch. Otherwise TranslatedSpeech needs at least one target and none untranslated,
            // e.g. targets fr and de with de untranslatable give RecognizedSpeech.
            if (!h.final)
                msg["reason"] = TranslatingSpeech;
            else if (h.text.isEmpty())
                msg["reason"] = NoMatch;
            else
                msg["reason"] = (!m_targets.isEmpty() && untranslated.isEmpty()) ? TranslatedSpeech : RecognizedSpeech;
        } else {
            // An empty speaker becomes Guest-1. Interim hypotheses shorter than 32,000 bytes (one
            // second) are sent as Unknown, while finals and longer interim ones carry the speaker.
            const QString speaker = h.speaker.isEmpty() ? QStringLiteral("Guest-1") : h.speaker;
            msg["speakerId"] = h.final || h.end - h.begin >= 32000 ? speaker : QStringLiteral("Unknown");
            msg["reason"] = !h.final ? RecognizingSpeech : (h.text.isEmpty() ? NoMatch : RecognizedSpeech);
        }
        send(msg);
        // Each final result is followed by speechEnd at its end offset.
        if (h.final) {
            send({{"type", "speechEnd"}, {"sessionId", m_sessionId}, {"offset", ticks(h.end)}});
            m_utteranceBegin = -1;
        }
    }
}

} // namespace cd
