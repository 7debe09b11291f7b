#pragma once

#include "speechrecognizer.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class QWebSocket;

namespace cd {

class CloudDouble;
class SpeechService;

// One client connection of the speech service, on the double's websocket thread. See speechservice.h
// for the wire protocol.
class SpeechSession : public QObject
{
    Q_OBJECT
public:
    SpeechSession(CloudDouble &cd, SpeechService &service, QWebSocket *socket, int index);
    ~SpeechSession() override;

    int index() const { return m_index; }
    bool isRunning() const { return m_running; }
    // Cancels the recognition with an error now (atByte < 0) or once the stream reaches atByte.
    void armCancellation(int errorCode, const QString &details, qint64 atByte);
    // Drops the connection without a closing handshake; false when it was not open.
    bool abortConnection();
    // Deletes the socket, and this session with it, without a word to the client.
    void closeAndDelete();

private:
    void onText(const QString &text);
    void onBinary(const QByteArray &data);
    void handleConfig(const QJsonObject &o);
    void handleStart(const QJsonObject &o);
    void answerStart();
    void handleStop();
    void handleEnd();
    void setToken(const QString &token);
    bool credentialsValid(QString *why) const;
    void cancel(int reason, int errorCode, const QString &details);
    void emitHypotheses(const std::vector<Hypothesis> &hyps);
    QString languageFor(const Hypothesis &h) const;
    void send(const QJsonObject &o);
    std::unique_ptr<SpeechRecognizer> makeRecognizer() const;

    CloudDouble &m_cd;
    SpeechService &m_service;
    QWebSocket *m_socket;
    int m_index;
    QString m_sessionId;

    bool m_configured = false;
    QString m_mode = "translation";
    QString m_authKind;
    QString m_key;
    QString m_region;
    QString m_endpoint;
    QString m_token;
    QJsonObject m_properties;
    QString m_recognitionLanguage;
    QStringList m_candidates;
    QStringList m_targets;
    QStringList m_phrases;
    double m_phraseWeight = 1.0;

    std::unique_ptr<SpeechRecognizer> m_recognizer;
    bool m_startPending = false;
    bool m_running = false;
    bool m_ended = false;
    qint64 m_position = 0; // stream position of the next byte
    qint64 m_utteranceBegin = -1;

    int m_cancelCode = 0;
    QString m_cancelDetails;
    qint64 m_cancelAt = -1;
};

} // namespace cd
