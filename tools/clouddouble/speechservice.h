#pragma once

// The double's speech service, for the client's speech layer (platform/speechsdk), on the websocket route
// /speech (the client's default address is ws://127.0.0.1:18081/speech/v1).
//
// Wire protocol: text frames carry one JSON object, binary frames raw PCM (16 kHz, 16-bit, mono).
// Client to service:
//   config   {mode: translation|transcription, auth:{kind: key|token|endpoint, key, token, region,
//             endpoint}, properties:{"<id>": value}, recognitionLanguage, candidates:[...] (empty: no
//             auto-detection), targets:[...], phrases:[...], phraseWeight, audioSource}
//   start    {position: bytes already in the client's stream}, then binary frames
//   stop | end (the client's stream was closed) | token {token} | addTarget/removeTarget {language}
//   phrases {phrases, weight} | property {id, value}
// Service to client:
//   started {sessionId} (or a canceled when the credentials are refused) | stopped
//   sessionStarted | sessionStopped | speechStart/speechEnd {offset}
//   recognizing/recognized {resultId, offset, duration, text, language, reason, translations, speakerId,
//             untranslated:[targets it could not translate]}
//   canceled {reason, errorCode, details}; afterwards the recognition is stopped.
// Offsets and durations are 100-ns ticks of the client's stream: 10,000 ticks = 32 bytes.
//
// Behaviour: credentials are checked at start and before every audio frame (a subscription key must be
// one of fixtures.speech.keys; a token must be a live SpeechToken of cd::Credentials, so an expired token
// cancels the recognition unless the client refreshed it with a token frame). Partials keep their offset
// while duration and text grow; then one final. Languages: with candidates, the detected language is
// picked from them; without, every result reports the recognition language. Translations go only to the
// current targets: the script's text for a target it translates, the text itself for a target in the spoken
// language, else a marked copy "[<target code>] <text>" (what PocketSphinx hears has no script, so every
// target gets one). A target the script gives as null is one the double cannot translate: left out and
// listed in "untranslated" (a final is then "recognised speech" (3) instead of "translated speech" (7)).
// Speakers: finals carry the script's Guest-N (Guest-1 by default), partials "Unknown" until a second of the
// utterance is heard.
// Properties 14101 (longest utterance, ms) and 14102 (partials per second) steer the segmentation.
//
// GET /_control/speech/recognizer says which recogniser runs (recognizerInfo); GET /_control/speech/state
// {"runningSessions","audioBytes"} how many recognitions run and how much audio came in so far.
//
// Everything a client sends (except the PCM, which is counted) is kept in a journal for tests.
//
// Control (tests and outside tools; a POST may come without a body):
//   POST /_control/speech/script      [lines] or {"lines": [...]}: the script for sessions from now on
//   POST /_control/speech/recognizer  {"recognizer": "script" | "vad" | "pocketsphinx"}
//   POST /_control/speech/cancel      {"errorCode", "details", "atByte"}: cancels the running recognitions
//   POST /_control/speech/drop        drops every session's connection as a network failure would (no
//                                     closing handshake); answers {"ok": true, "dropped": <connections>}
//   GET  /_control/speech/journal?event=...

#include "clouddouble.h"
#include "speechscript.h"

#include <QJsonArray>
#include <QPointer>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace cd {

class SpeechSession;

class SpeechService : public Module
{
public:
    // recognizer: script | vad | pocketsphinx; empty takes the double's --recognizer option.
    explicit SpeechService(QString recognizer = QString());
    ~SpeechService() override;

    const char *name() const override { return "speech"; }
    void install(CloudDouble &cd) override;
    void shutdownWs() override;

    // Test controls; thread-safe.
    void setScript(const QVector<SpeechLine> &lines);
    int setScript(const QJsonArray &lines); // returns the number of lines skipped as malformed
    std::shared_ptr<const SpeechScript> script() const;
    void setRecognizer(const QString &kind); // for sessions that start from now on
    QString recognizer() const;
    // Which recogniser runs and whether it listens for real: {"recognizer","listens","language","description"}.
    QJsonObject recognizerInfo() const;
    void setStartDelayMs(int ms);
    int startDelayMs() const;
    void injectCancellation(int errorCode, const QString &details, qint64 atByte = -1);
    // Ends every session's connection as a network failure would: no closing handshake, the socket just
    // goes. Returns how many were dropped.
    int dropConnections();
    QJsonArray journal(const QString &event = QString()) const;
    void clearJournal();
    qint64 audioBytes() const;
    int runningSessions() const;

    // For the sessions.
    void record(int session, const QString &event, QJsonObject data);
    void countAudio(qint64 bytes);
    bool keyValid(const QString &key, const QString &region) const;

private:
    void onConnection(QWebSocket *socket);

    CloudDouble *m_cd = nullptr;
    mutable std::mutex m_mutex;
    std::shared_ptr<const SpeechScript> m_script;
    QString m_recognizer;
    int m_startDelayMs = 0;
    QJsonArray m_journal;
    qint64 m_audioBytes = 0;
    QJsonArray m_keys;
    int m_nextIndex = 0;
    std::vector<QPointer<SpeechSession>> m_sessions; // websocket thread only
};

} // namespace cd
