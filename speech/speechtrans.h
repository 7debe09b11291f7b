#pragma once

#include "groupsendgroupmessagerecognizing.h"
#include "groupspeechdiarizationdata.h"
#include "pcmcache.h"
#include "speechdriver.h"
#include "speechdriverobject.h"
#include "pcmpushtarget.h"
#include "speechinputstype.h"
#include "speechresultdata.h"
#include "speechruncmd.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RecognitionControl;

namespace speechsdk {
class SpeechConfig;
namespace Audio {
class AudioConfig;
}
} // namespace speechsdk

// The speech driver for one speech run of a class. The main window builds it on the GUI thread, configures
// it with the setters, connects its signals (queued) and starts it on its thread pool. run() then holds one
// pool worker while a translation thread (and, with diarisation, a diarisation thread) run their sessions;
// commands reach both sessions through slot_setRunCmd and captured PCM through slot_pushStream.
//
// Ownership: the object lives on the thread that built it. When run() ends it asks that thread to delete
// it (deleteLater), so a chunk still queued for slot_pushStream is discarded with the object instead of
// reaching freed memory. Auto-deletion by the pool is off for that reason.
//
// Failures: whenever recognition stops for good without the service cancelling it (a session that finds
// no source language or no recogniser, an SDK exception that ends a session's thread, a cancelled
// diarisation session, a push stream that refuses PCM), the owner gets s_cancel(1, <LocalFailure>) once,
// so that its reconnect path runs; not after it sent Exit.
//
// Languages: only the pushed stream is recognised with language detection. Results of the microphone and
// the WAV file are in the source language, so they carry m_srcLangId whatever code the SDK reports.
//
// Voiceprint PCM: a transcriber counts offsets from its own stream's first byte; the diarisation handlers
// cut at that stream's start position in the PCM cache, which differs from the driver's first byte after a
// rebuild or when audio arrived before set-up.
class SpeechTrans : public SpeechDriverObject, public QRunnable, public SpeechDriver
{
    Q_OBJECT
public:
    // Error codes of s_cancel when the driver itself ends recognition (the SDK's own codes are >= 0).
    enum LocalFailure {
        FailureNoCandidateLanguage = -1001, // no source language left to recognise
        FailureNoRecognizer = -1002,        // no recogniser for the source type
        FailureSessionException = -1003,    // an SDK failure ended a session's thread
        FailurePushStreamWrite = -1004,     // a push stream refused captured PCM
        FailureMissingCredentials = -1005,  // no key or region
    };
    static constexpr int CancelReasonError = 1;

    SpeechTrans(SpeechInputSType sType, QString speechRegion, QString speechToken, QObject *parent = nullptr,
                bool enableDiarization = false);
    ~SpeechTrans() override;

    SpeechDriverObject *driverObject() override { return this; }

    // Configuration, before start (no lock).
    void setGroupId(QString groupId) override;
    void setSrcLang(QString srcId, QString src, QString srcTextLanguageCode, QString tarId, QString tar,
                    QString tarTextLanguageCode) override;
    void setWavFilePath(QString path) override;
    // Configuration at any time (under the lock); applied by the matching command.
    void setTargetLanguages(QMap<QString, int> targets) override;
    void setPhrases(QVector<QString> phrases) override;
    void setFromLanguages(QMap<QString, int> fromLanguages) override;
    void setSpeechToken(QString token) override;

    QVector<QString> getPhrases();
    QString getSpeechToken();
    QMap<QString, int> getFromLanguages();
    QMap<QString, int> getTargetLanguages();

    void run() override;

    // Cuts [offsetUs, offsetUs + durationUs) out of the PCM cache, counted from the driver's first byte.
    // Empty (and one critical line) on any failure. Any thread.
    QByteArray getPcmAudioByTimeRange(qint64 offsetUs, qint64 durationUs);
    // The same for offsets of a stream that began at cache byte streamBaseByte.
    QByteArray getPcmAudioByStreamRange(qint64 offsetUs, qint64 durationUs, quint64 streamBaseByte);

    static QString runCmdName(int cmd);
    static QString auditTypeName(int sType);
    // The built-in credentials chosen by app/keysource.
    static void builtInCredentials(int keySource, QString &region, QString &key);
    static bool isExcludedLangId(int langId);
    static void diffTargetLanguages(const QVector<QString> &wanted, const std::vector<std::string> &current,
                                    std::vector<std::string> &added, std::vector<std::string> &removed);
    static QString joinLanguages(const std::vector<std::string> &languages);

    // Read-only views for the sessions and for tests.
    int sType() const { return m_sType; }
    QString auditName() const { return m_auditTypeName; }
    QString region() const { return m_region; }
    QString key() const { return m_key; }
    QString speechRegion() const { return m_speechRegion; }
    QString groupId() const { return m_groupId; }
    QString srcLang() const { return m_srcLang; }
    QString srcLangId() const { return m_srcLangId; }
    bool recognizingEnabled() const { return m_enableRecognizing; }
    bool diarizationEnabled() const { return m_enableDiarization; }
    int cmdQueueSize();
    int diarizationCmdQueueSize();
    bool hasPushStream();
    bool hasDiarizationPushStream();
    qint64 pcmReceivedBytes();
    int pcmChunkCount();

    // ---- Session building blocks. The sessions (which talk to the SDK) are made of these; they are
    // public so that tests can drive the command loops, the result rules and the push streams without
    // the SDK. ----

    // A session runner: one call of recognizeSpeechTrans or recognizeSpeechDiarization.
    using SessionRunner = std::function<void(SpeechTrans &, bool &bContinueRecog, bool &bStopRecog)>;
    // Tests: replaces the sessions that run() calls (before start).
    void setSessionRunners(SessionRunner translation, SessionRunner diarization);

    // One translation or diarisation session (the SDK's sessions).
    void recognizeSpeechTrans(bool &bContinueRecog, bool &bStopRecog);
    void recognizeSpeechDiarization(bool &bContinueRecog, bool &bStopRecog);

    // The candidate source languages of a session, in order, without duplicates.
    std::vector<std::string> candidateSourceLanguages(const QMap<QString, int> &fromLanguages) const;

    // Takes the next command of a session's queue, waiting at most waitMs for one.
    bool takeCmd(bool diarization, int &cmd, int &remaining, int waitMs);

    // The command loops. They return when a command ends the session; SDK failures propagate.
    // useSpeechToken: the session signed in with the authorisation token (UpdateSpeechToken applies).
    void runTranslationCommandLoop(RecognitionControl &ctl, bool useSpeechToken, int &runStat, bool &bContinueRecog,
                                   bool &bStopRecog);
    void runDiarizationCommandLoop(RecognitionControl &ctl, bool useSpeechToken, int &runStat, bool &bContinueRecog,
                                   bool &bStopRecog);

    // Push streams: created under the lock (so that no write races the creation), closed under the lock.
    // create() runs with the lock held and returns the session's stream; streamBaseByte receives the cache
    // position of the stream's first byte.
    void installPushStream(bool diarization, const std::function<std::shared_ptr<PcmPushTarget>()> &create,
                           quint64 *streamBaseByte = nullptr);
    void closePushStream(bool diarization);

    // What the result handlers hold, fixed when a session attaches them.
    struct TranslationHandlerContext
    {
        QString groupId;
        QMap<QString, int> fromLanguages; // speech code -> language id
        // The source and target languages, which are always candidates even when the owner left them out
        // of fromLanguages: a result in one of them is looked up here when fromLanguages has no entry.
        QMap<QString, int> candidateLanguages;
        // Set when the recogniser was built without language detection (MIC, FILE): every result is in
        // the source language, whatever code the SDK reports.
        QString fixedLangId;
    };
    struct DiarizationHandlerContext
    {
        QString groupId;
        quint64 streamBaseByte = 0; // cache position of the session's stream's first byte
    };
    TranslationHandlerContext translationHandlerContext(const QMap<QString, int> &fromLanguages) const;

    // The event rules of the recogniser and the transcriber, on plain data.
    void onRecognizing(const SpeechResultData &r, const TranslationHandlerContext &ctx);
    void onRecognized(const SpeechResultData &r, const TranslationHandlerContext &ctx);
    void onCanceled(int reason, int errorCode, const QString &errorDetails, quint64 offset, const QString &sessionId);
    void onTranscribing(const SpeechResultData &r, const DiarizationHandlerContext &ctx);
    void onTranscribed(const SpeechResultData &r, const DiarizationHandlerContext &ctx);
    void onDiarizationCanceled(int reason, int errorCode, const QString &errorDetails);

    // Tells the owner that recognition ended without the service cancelling it, so that its reconnect path
    // runs. Once per driver, and never after the owner asked it to exit.
    void reportFailure(int errorCode, const QString &what);

public slots:
    void slot_setRunCmd(int cmd) override;
    void slot_pushStream(QByteArray data) override;

signals:
    void s_msg(QString msg);
    // s_cancel, s_recognizing, s_diarization and s_updatedFromLanguages are SpeechDriverObject's.

private:
    void runSessionThread(bool diarization);
    // Set-up both sessions share: the service properties, the candidate source languages (empty, with
    // the failure reported, when there are none) and a push stream of the SDK fed from the cache.
    void setSessionProperties(speechsdk::SpeechConfig &config);
    std::vector<std::string> sessionSourceLanguages(const QMap<QString, int> &fromLanguages, const QString &failure);
    std::shared_ptr<speechsdk::Audio::AudioConfig> installSdkPushStream(bool diarization,
                                                                        quint64 *streamBaseByte = nullptr);
    // UpdateSpeechToken, the same in both command loops.
    void updateSpeechToken(RecognitionControl &ctl, bool useSpeechToken, const QString &tag);
    bool writePushStream(std::shared_ptr<PcmPushTarget> &stream, const QByteArray &data, const char *which);
    void handleRecognitionResult(const SpeechResultData &r, const TranslationHandlerContext &ctx, bool isFinal);
    void handleTranscriptionResult(const SpeechResultData &r, const DiarizationHandlerContext &ctx, bool isFinal);
    QString lookupLangId(const std::string &langCode, const TranslationHandlerContext &ctx) const;
    void fillMissingTranslations(GroupSendGroupMessageRecognizing &record, bool isFinal);

    std::shared_ptr<void> m_conversationTranscriber; // the running transcriber, while a diarisation session runs
    QString m_wavFilePath;
    QString m_srcLangId;
    QString m_srcLang;
    QString m_srcTextLanguageCode;
    QString m_tarLangId;
    QString m_tarLang;
    QString m_tarTextLanguageCode;
    QMutex m_mutex;
    QWaitCondition m_cmdArrived; // wakes a session polling its queue
    QList<int> m_cmdQueue;
    QList<int> m_diarizationCmdQueue;
    QMap<QString, int> m_userSetMapTarLang;
    QVector<QString> m_phrases;
    QString m_region;
    QString m_key;
    bool m_useSpeechToken = false;
    bool m_diarizationUseSpeechToken = false;
    QString m_speechToken;
    QString m_speechRegion;
    QString m_groupId;
    int m_sType = SpeechInputSType_STREAM;
    QString m_auditTypeName;
    std::shared_ptr<PcmPushTarget> m_pushStream;
    std::shared_ptr<PcmPushTarget> m_diarizationPushStream;
    PcmCache m_pcmCache;
    bool m_enableRecognizing = false;
    QString m_speechProfanityOption;
    int m_speechPhraseWeight = 2;
    QMap<QString, int> m_fromLanguages;
    bool m_enableDiarization = false;

    SessionRunner m_translationRunner;
    SessionRunner m_diarizationRunner;
    std::atomic<bool> m_exitRequested{false};
    std::atomic<bool> m_failureReported{false};
    std::atomic<bool> m_diarizationEnding{false};
};
