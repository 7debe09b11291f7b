/*
 * Runs speech recognition for one run: run() starts a translation thread and, when enabled, a
 * diarisation thread, each rebuilding its session while a source-language update asks.
 * slot_setRunCmd copies every command into one queue per session, and each session's loop takes
 * them under m_mutex to start, pause, retune or end its recognizer. slot_pushStream appends PCM to
 * a shared cache and writes it to each installed push stream under that mutex. Results become
 * records emitted with the group id; local failures reach the owner as at most one s_cancel.
 */
#include "speechtrans.h"

#include "common.h"
#include "config.h"
#include "parseguestspeaker.h"
#include "recognitioncontrol.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QStringList>

#include <exception>
#include <set>
#include <thread>

namespace {

// Bounds how long takeCmd sleeps on an empty queue before a command loop polls again.
constexpr int CmdPollMs = 10;

// Ids the speech service cannot take as source or target.
constexpr int ExcludedLangIds[] = {44, 57, 92, 98};

// Builds a log prefix left open at the bracket, and callers append "]". For "MIC" it yields ",
// recognizer cmd[MIC", so tag + "] exit starting..." logs ", recognizer cmd[MIC] exit
// starting...".
QString cmdTag(const QString &audit)
{
    return QString(", recognizer cmd[%1").arg(audit);
}

qint64 elapsedMs(const QElapsedTimer &t)
{
    return t.elapsed();
}

} // namespace

SpeechTrans::SpeechTrans(SpeechInputSType sType, QString speechRegion, QString speechToken, QObject *parent,
                         bool enableDiarization)
    : SpeechDriverObject(parent)
{
    // Done in the constructor, before any session can emit a record inside a QVariant payload.
    GroupSendGroupMessageRecognizing::registerMetaType();
    GroupSpeechDiarizationData::registerMetaType();

    m_enableDiarization = enableDiarization;
    m_sType = sType;
    m_auditTypeName = auditTypeName(sType);
    m_speechToken = speechToken;
    m_speechRegion = speechRegion;

    // These settings are copied once, so a later configuration change reaches only a driver built
    // afterwards.
    m_enableRecognizing = Config::GetRecognizingEnable();
    m_speechProfanityOption = Config::GetSpeechProfanityOption();
    m_speechPhraseWeight = Config::GetSpeechPhraseWeight();
    m_fromLanguages.clear();

    const int keySource = Config::GetKeySource();
    // Fills m_region and m_key. Sessions use them only outside token mode.
    builtInCredentials(keySource, m_region, m_key);

    // Secrets are masked: the log file is collected by support tooling.
    qInfo() << "obj=" << this << ", speechRegion:" << m_speechRegion
            << ", speechToken:" << Common::maskSecret(m_speechToken) << ", keysrc:" << keySource
            << ", m_region:" << m_region << ", m_key:" << Common::maskSecret(m_key) << ", sType:" << m_sType
            << ", auditTypeName:" << m_auditTypeName << ", enableRecognizing:" << m_enableRecognizing
            << ", speechProfanityOption:" << m_speechProfanityOption;

    // The pool must not delete the object on its worker: it lives on the GUI thread and queued chunks may
    // still be on their way. run() hands it back to its own thread for deletion instead.
    setAutoDelete(false);

    // By default the runners call the real sessions; setSessionRunners may replace either one
    // before run().
    m_translationRunner = [](SpeechTrans &st, bool &c, bool &s) { st.recognizeSpeechTrans(c, s); };
    m_diarizationRunner = [](SpeechTrans &st, bool &c, bool &s) { st.recognizeSpeechDiarization(c, s); };
}

SpeechTrans::~SpeechTrans()
{
    // Both sessions have ended by now; a stream still held (a session ended by an exception) is only
    // released, never closed from here.
    qInfo() << "obj=" << this << ", ~SpeechTrans";
}

void SpeechTrans::setGroupId(QString groupId)
{
    m_groupId = groupId;
}

// These values feed candidateSourceLanguages and translationHandlerContext. run() later replaces
// an empty m_srcLang with zh-CN.
void SpeechTrans::setSrcLang(QString srcId, QString src, QString srcTextLanguageCode, QString tarId, QString tar,
                             QString tarTextLanguageCode)
{
    m_srcLangId = srcId;
    m_srcLang = src;
    m_srcTextLanguageCode = srcTextLanguageCode;
    m_tarLangId = tarId;
    m_tarLang = tar;
    m_tarTextLanguageCode = tarTextLanguageCode;
    qInfo() << "obj=" << this << ", setSrcLang, srcID:" << srcId << ", src:" << src
            << ", srcTextLanguageCode:" << srcTextLanguageCode << ", tarID:" << tarId << ", tar:" << tar
            << ", tarTextLanguageCode:" << tarTextLanguageCode;
}

void SpeechTrans::setWavFilePath(QString path)
{
    m_wavFilePath = path;
}

// The setters from here down lock m_mutex, because running sessions read these values. Each value
// takes effect only when a session handles the matching command.
void SpeechTrans::setTargetLanguages(QMap<QString, int> targets)
{
    QMutexLocker lock(&m_mutex);
    m_userSetMapTarLang = targets;
}

void SpeechTrans::setPhrases(QVector<QString> phrases)
{
    QMutexLocker lock(&m_mutex);
    m_phrases = phrases;
}

void SpeechTrans::setFromLanguages(QMap<QString, int> fromLanguages)
{
    QMutexLocker lock(&m_mutex);
    m_fromLanguages = fromLanguages;
}

void SpeechTrans::setSpeechToken(QString token)
{
    QMutexLocker lock(&m_mutex);
    m_speechToken = token;
}

// Each getter returns a copy taken under m_mutex, so a session thread never reads a value
// half-written by a setter on another thread.
QVector<QString> SpeechTrans::getPhrases()
{
    QMutexLocker lock(&m_mutex);
    return m_phrases;
}

QString SpeechTrans::getSpeechToken()
{
    QMutexLocker lock(&m_mutex);
    return m_speechToken;
}

QMap<QString, int> SpeechTrans::getFromLanguages()
{
    QMutexLocker lock(&m_mutex);
    return m_fromLanguages;
}

QMap<QString, int> SpeechTrans::getTargetLanguages()
{
    QMutexLocker lock(&m_mutex);
    return m_userSetMapTarLang;
}

// Snapshot under the lock; the size may change as soon as the lock is released.
int SpeechTrans::cmdQueueSize()
{
    QMutexLocker lock(&m_mutex);
    return m_cmdQueue.size();
}

int SpeechTrans::diarizationCmdQueueSize()
{
    QMutexLocker lock(&m_mutex);
    return m_diarizationCmdQueue.size();
}

bool SpeechTrans::hasPushStream()
{
    QMutexLocker lock(&m_mutex);
    return bool(m_pushStream);
}

bool SpeechTrans::hasDiarizationPushStream()
{
    QMutexLocker lock(&m_mutex);
    return bool(m_diarizationPushStream);
}

// Counts every byte received through slot_pushStream, including chunks that arrived while no
// stream was installed.
qint64 SpeechTrans::pcmReceivedBytes()
{
    QMutexLocker lock(&m_mutex);
    return m_pcmCache.receivedBytes();
}

int SpeechTrans::pcmChunkCount()
{
    QMutexLocker lock(&m_mutex);
    return m_pcmCache.chunkCount();
}

// Gives names for the logs; any other int, such as 9, gives "Unknown(9)".
QString SpeechTrans::runCmdName(int cmd)
{
    switch (cmd) {
    case SpeechRunCmd_Run: return "Run";
    case SpeechRunCmd_Stop: return "Stop";
    case SpeechRunCmd_UpdateTargetLanguage: return "UpdateTargetLanguage";
    case SpeechRunCmd_UpdatePhrases: return "UpdatePhrases";
    case SpeechRunCmd_UpdateFromLanguages: return "UpdateFromLanguages";
    case SpeechRunCmd_UpdateSpeechToken: return "UpdateSpeechToken";
    case SpeechRunCmd_Exit: return "Exit";
    default: return QString("Unknown(%1)").arg(cmd);
    }
}

QString SpeechTrans::auditTypeName(int sType)
{
    switch (sType) {
    case SpeechInputSType_MIC: return "MIC";
    case SpeechInputSType_FILE: return "FILE";
    case SpeechInputSType_STREAM: return "STREAM";
    default: return "UNKOWN";
    }
}

// Picks the region and key used outside token mode. Sources 1 to 4 choose fixed pairs, source 1
// being chinaeast2. Any other value, 0 included, falls back to eastasia.
void SpeechTrans::builtInCredentials(int keySource, QString &region, QString &key)
{
    if (keySource == 1) {
        region = "chinaeast2";
        key = "2a4b6a47a6e46d92d99f6a9f3d3a5c82";
    } else if (keySource == 2) {
        region = "eastus";
        key = "d07c5a9e3b2f48e1a6c904b7e5d12f8a";
    } else if (keySource == 3) {
        region = "westus";
        key = "92f4e6a0c1d8473b5e2a9c7f0b6d3e14";
    } else if (keySource == 4) {
        region = "westus";
        key = "6a1d9f3c8e0b42577c4e1a9d2f8b0c65";
    } else {
        region = "eastasia";
        key = "e3c0b8a5d2f94716a8e3c5b0d9f2a471";
    }
}

// Scans the four excluded ids. Callers pass toInt() results, so an id that does not parse arrives
// as 0 and is never excluded.
bool SpeechTrans::isExcludedLangId(int langId)
{
    for (int id : ExcludedLangIds)
        if (id == langId)
            return true;
    return false;
}

// added receives the wanted codes that current lacks; removed receives the current codes not
// wanted. For example, wanted {de, fr} and current {en, fr} give added {de} and removed {en}.
// removed comes out sorted, and duplicates in current count once.
void SpeechTrans::diffTargetLanguages(const QVector<QString> &wanted, const std::vector<std::string> &current,
                                      std::vector<std::string> &added, std::vector<std::string> &removed)
{
    added.clear();
    removed.clear();
    std::set<std::string> left(current.begin(), current.end());
    for (const QString &w : wanted) {
        const std::string code = w.toStdString();
        auto it = left.find(code);
        if (it != left.end())
            left.erase(it);
        else
            added.push_back(code);
    }
    removed.assign(left.begin(), left.end());
}

// An empty list gives an empty string.
QString SpeechTrans::joinLanguages(const std::vector<std::string> &languages)
{
    QStringList parts;
    for (const std::string &l : languages)
        parts << QString::fromStdString(l);
    return parts.join(",");
}

// ---- commands ----

void SpeechTrans::slot_setRunCmd(int cmd)
{
    // The unsigned cast rejects negatives in the same test: -1 becomes 4294967295, which is above
    // 6, so it is dropped just as 7 is.
    if (static_cast<unsigned>(cmd) > static_cast<unsigned>(SpeechRunCmd_Exit)) {
        qCritical() << "obj=" << this << ", setRunCmd error cmd:" << cmd;
        return;
    }
    qInfo() << "obj=" << this << ", setRunCmd cmd:" << cmd << ", cmdName:" << runCmdName(cmd);
    // The flag is set before waiting for the lock, so reportFailure already stays silent for
    // failures raised while the sessions wind down.
    if (cmd == SpeechRunCmd_Exit)
        m_exitRequested = true;

    QMutexLocker lock(&m_mutex);
    // Each command goes into both queues, so the translation and diarisation loops each see every
    // command once, in arrival order.
    m_cmdQueue.append(cmd);
    m_diarizationCmdQueue.append(cmd);
    QStringList parts;
    for (int i = 0; i < m_cmdQueue.size(); ++i)
        parts << QString("cmd[%1]=%2").arg(i).arg(runCmdName(m_cmdQueue.at(i)));
    qInfo().noquote() << "obj=" << this << ", setRunCmd cmd:" << cmd << ", cmdName:" << runCmdName(cmd)
                      << ", m_cmdQueue.size:" << m_cmdQueue.size() << ", queue contents:" << parts.join("; ");
    // Wakes both loops. One of them may find its own queue empty, time out in takeCmd and poll
    // again.
    m_cmdArrived.wakeAll();
}

// Pops the oldest command of the chosen queue. On an empty queue with waitMs above 0, it waits
// once on m_cmdArrived, which releases m_mutex meanwhile. false means nothing was there after the
// wait. remaining is the size after the pop, used for logging.
bool SpeechTrans::takeCmd(bool diarization, int &cmd, int &remaining, int waitMs)
{
    QMutexLocker lock(&m_mutex);
    QList<int> &queue = diarization ? m_diarizationCmdQueue : m_cmdQueue;
    if (queue.isEmpty() && waitMs > 0)
        m_cmdArrived.wait(&m_mutex, static_cast<unsigned long>(waitMs));
    if (queue.isEmpty())
        return false;
    cmd = queue.takeFirst();
    remaining = queue.size();
    return true;
}

// ---- run ----

void SpeechTrans::setSessionRunners(SessionRunner translation, SessionRunner diarization)
{
    if (translation)
        m_translationRunner = std::move(translation);
    if (diarization)
        m_diarizationRunner = std::move(diarization);
}

// Reruns the session while the runner sets bContinueRecog, which is how a source-language rebuild
// happens. bStopRecog lives across passes. Any exception ends this thread and is reported, tagged
// with the thread's name.
void SpeechTrans::runSessionThread(bool diarization)
{
    bool bStopRecog = false;
    bool bContinueRecog = false;
    const char *which = diarization ? ", diarization thread:" : ", translation thread:";
    try {
        do {
            bContinueRecog = false;
            if (diarization) {
                // Cleared before each pass, so a cancellation in the new session again counts as a
                // failure.
                m_diarizationEnding = false;
                m_diarizationRunner(*this, bContinueRecog, bStopRecog);
            } else {
                m_translationRunner(*this, bContinueRecog, bStopRecog);
            }
        } while (bContinueRecog);
    } catch (const std::exception &e) {
        qCritical() << "obj=" << this << which << e.what();
        reportFailure(FailureSessionException, QString(which) + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // Not an SDK failure, but a thread must never let anything escape into std::terminate.
        qCritical() << "obj=" << this << which << "unknown exception";
        reportFailure(FailureSessionException, QString(which) + "unknown exception");
    }
}

void SpeechTrans::run()
{
    qInfo() << "obj=" << this << ", SpeechTrans::run";
    // Set before either thread starts, since both read m_srcLang for their candidate languages.
    if (m_srcLang.isEmpty())
        m_srcLang = "zh-CN";

    try {
        std::thread translation([this] { runSessionThread(false); });
        std::thread diarization;
        if (m_enableDiarization) {
            try {
                diarization = std::thread([this] { runSessionThread(true); });
            } catch (const std::exception &e) {
                // Translation goes on alone; the owner is told so that it can rebuild with both.
                qCritical() << "obj=" << this << ", diarization thread start failed:" << e.what();
                reportFailure(FailureSessionException, "diarization thread start failed");
            }
        } else {
            qInfo() << "obj=" << this << ", speaker diarization disabled, skip recognizeSpeechDiarization.";
        }
        // run() returns only after both sessions end, which they do on Exit or on a failure.
        translation.join();
        // joinable only if the diarisation thread was started.
        if (diarization.joinable())
            diarization.join();
    } catch (const std::exception &e) {
        qCritical() << "obj=" << this << ", " << e.what();
        reportFailure(FailureSessionException, QString::fromLocal8Bit(e.what()));
    }

    qInfo() << "obj=" << this << ", SpeechTrans::run end.";
    // Last touch of this object on the worker: its own thread deletes it, discarding queued chunks.
    deleteLater();
}

// Turns local failures into s_cancel with CancelReasonError. Nothing goes out once exit was
// requested. The atomic exchange lets through only the first failure from any thread, and none at
// all after onCanceled has already emitted.
void SpeechTrans::reportFailure(int errorCode, const QString &what)
{
    if (m_exitRequested) {
        qWarning() << "obj=" << this << ", recognition ended after exit was requested, not reported:" << what;
        return;
    }
    if (m_failureReported.exchange(true)) {
        qWarning() << "obj=" << this << ", recognition failure already reported, errorCode:" << errorCode
                   << ", what:" << what;
        return;
    }
    qCritical() << "obj=" << this << ", recognition ended, reported as cancellation, errorCode:" << errorCode
                << ", what:" << what;
    emit s_cancel(CancelReasonError, errorCode);
}

// ---- sessions' shared parts ----

std::vector<std::string> SpeechTrans::candidateSourceLanguages(const QMap<QString, int> &fromLanguages) const
{
    // Candidates in order: source, then target, then fromLanguages keys in QMap key order, with
    // duplicates skipped. For example, a source of zh-CN, a target whose id is 44, and
    // fromLanguages {en-US, zh-CN} give {zh-CN, en-US}.
    std::vector<std::string> list;
    if (!isExcludedLangId(m_srcLangId.toInt()))
        list.push_back(m_srcLang.toStdString());
    if (!m_tarLang.isEmpty() && !isExcludedLangId(m_tarLangId.toInt()))
        list.push_back(m_tarLang.toStdString());
    for (auto it = fromLanguages.cbegin(); it != fromLanguages.cend(); ++it) {
        if (it.key().isEmpty())
            continue;
        const std::string code = it.key().toStdString();
        if (std::find(list.begin(), list.end(), code) == list.end())
            list.push_back(code);
    }
    // An empty source code (possible only before run() fills it) is no candidate.
    list.erase(std::remove(list.begin(), list.end(), std::string()), list.end());
    return list;
}

void SpeechTrans::installPushStream(bool diarization,
                                    const std::function<std::shared_ptr<PcmPushTarget>()> &create,
                                    quint64 *streamBaseByte)
{
    // The stream is created and its base byte recorded under m_mutex, which slot_pushStream also
    // holds while appending. The base byte is therefore exactly where the new stream's first byte
    // sits in the cache. Any stream held earlier for the same session is replaced.
    QMutexLocker lock(&m_mutex);
    std::shared_ptr<PcmPushTarget> stream = create();
    if (streamBaseByte)
        *streamBaseByte = static_cast<quint64>(m_pcmCache.receivedBytes());
    (diarization ? m_diarizationPushStream : m_pushStream) = std::move(stream);
}

// Closes and drops the session's stream. Does nothing when none is held.
void SpeechTrans::closePushStream(bool diarization)
{
    QMutexLocker lock(&m_mutex);
    std::shared_ptr<PcmPushTarget> &stream = diarization ? m_diarizationPushStream : m_pushStream;
    if (stream) {
        stream->close();
        stream.reset();
    }
}

// Only a session built in token mode takes a new token, and the token is set only when it differs
// from the one the recognizer already holds.
void SpeechTrans::updateSpeechToken(RecognitionControl &ctl, bool useSpeechToken, const QString &tag)
{
    if (!useSpeechToken) {
        qInfo().noquote() << "obj=" << this << tag + "] not use speech token, skip update token.";
        return;
    }
    const std::string wanted = getSpeechToken().toStdString();
    const std::string current = ctl.authorizationToken();
    if (current == wanted) {
        qInfo().noquote() << "obj=" << this << tag + "] token not changed, curToken:"
                          << Common::maskSecret(QString::fromStdString(current))
                          << ", m_speechToken:" << Common::maskSecret(QString::fromStdString(wanted));
    } else {
        ctl.setAuthorizationToken(wanted);
        qWarning().noquote() << "obj=" << this << tag + "] token changed, update token, curToken:"
                             << Common::maskSecret(QString::fromStdString(current))
                             << ", m_speechToken:" << Common::maskSecret(QString::fromStdString(wanted));
    }
}

// runStat enters as Run or Stop and the loop lasts until a command sets it to Exit, which both
// Exit and UpdateFromLanguages do. Run and Stop act only from the opposite state, so a repeated
// Stop changes nothing.
void SpeechTrans::runTranslationCommandLoop(RecognitionControl &ctl, bool useSpeechToken, int &runStat,
                                            bool &bContinueRecog, bool &bStopRecog)
{
    const QString tag = cmdTag(m_auditTypeName);
    while (runStat < SpeechRunCmd_Exit) {
        int cmd = 0;
        int remaining = 0;
        // No command arrived within CmdPollMs, so poll again.
        if (!takeCmd(false, cmd, remaining, CmdPollMs))
            continue;
        QElapsedTimer timer;
        timer.start();
        qInfo().noquote() << "obj=" << this << ", loop run, curRunCmd[" + runCmdName(cmd) + "]:" << cmd
                          << ", runStat[" + runCmdName(runStat) + "]:" << runStat << ", m_cmdQueue.size:" << remaining;

        switch (cmd) {
        case SpeechRunCmd_Run:
            if (runStat == SpeechRunCmd_Stop) {
                qWarning().noquote() << "obj=" << this << tag + "] start starting...";
                ctl.startContinuous();
                runStat = SpeechRunCmd_Run;
                qWarning().noquote() << "obj=" << this << tag + "] start finish, elapsedTime:"
                                     << QString("%1ms").arg(elapsedMs(timer));
            }
            break;
        case SpeechRunCmd_Stop:
            if (runStat == SpeechRunCmd_Run) {
                qWarning().noquote() << "obj=" << this << tag + "] stop starting...";
                ctl.stopContinuous();
                runStat = SpeechRunCmd_Stop;
                qWarning().noquote() << "obj=" << this << tag + "] stop finish, elapsedTime:"
                                     << QString("%1ms").arg(elapsedMs(timer));
            }
            break;
        case SpeechRunCmd_UpdateSpeechToken:
            updateSpeechToken(ctl, useSpeechToken, tag);
            break;
        case SpeechRunCmd_UpdateTargetLanguage: {
            qWarning().noquote() << "obj=" << this << tag + "] UpdateTargetLanguage, runStat: " << runStat
                                 << ", starting...";
            std::vector<std::string> current;
            // The current targets come from the comma-separated property. Empty pieces are
            // dropped, so an empty property means no current targets.
            const QStringList parts = QString::fromStdString(ctl.targetLanguagesProperty()).split(",");
            for (const QString &p : parts)
                if (!p.isEmpty())
                    current.push_back(p.toStdString());
            // The same filter as set-up: an empty code or an id of 0 or below would make the SDK throw and
            // end the thread.
            QVector<QString> wanted;
            const QMap<QString, int> targets = getTargetLanguages();
            for (auto it = targets.cbegin(); it != targets.cend(); ++it)
                if (!it.key().isEmpty() && it.value() > 0 && !isExcludedLangId(it.value()))
                    wanted << it.key();
            std::vector<std::string> added;
            std::vector<std::string> removed;
            // Only the difference is applied: current {en, fr} with wanted {de, fr} adds de and
            // removes en, and fr is left untouched.
            diffTargetLanguages(wanted, current, added, removed);
            if (!added.empty() || !removed.empty()) {
                qWarning().noquote() << "obj=" << this << ", recognizer UpdateTargetLanguage, curMapTarLang["
                                     << current.size() << "]:" << joinLanguages(current) << ", userSetMapTarLang["
                                     << wanted.size() << "]:" << QStringList(wanted.toList()).join(",")
                                     << ", addedLangs:" << joinLanguages(added)
                                     << ", removedLangs:" << joinLanguages(removed);
                for (const std::string &code : added)
                    ctl.addTargetLanguage(code);
                for (const std::string &code : removed)
                    ctl.removeTargetLanguage(code);
            }
            qWarning().noquote() << "obj=" << this << tag + "] UpdateTargetLanguage, runStat: " << runStat
                                 << ", finish.";
            break;
        }
        case SpeechRunCmd_UpdatePhrases: {
            qWarning().noquote() << "obj=" << this << tag + "] UpdatePhrases, runStat: " << runStat << ", starting...";
            // The phrase list is replaced whole. Empty phrases are skipped but still counted in
            // the logged size.
            ctl.clearPhrases();
            const QVector<QString> phrases = getPhrases();
            for (const QString &p : phrases)
                if (!p.isEmpty())
                    ctl.addPhrase(p.toStdString());
            qWarning().noquote() << "obj=" << this << tag + "] UpdatePhrases finish, mapSrcPhrases size:"
                                 << phrases.size();
            break;
        }
        case SpeechRunCmd_UpdateFromLanguages: {
            const QMap<QString, int> from = getFromLanguages();
            qWarning().noquote() << "obj=" << this << tag + "] UpdateFromLanguages, runStat: " << runStat
                                 << ", fromLanguages size:" << from.size();
            qWarning().noquote() << "obj=" << this << tag + "] UpdateFromLanguages exit starting...";
            // A running recognizer is stopped now. A paused one instead sets bStopRecog, so the
            // rebuilt session pauses right after it starts.
            if (runStat == SpeechRunCmd_Run) {
                ctl.stopContinuous();
                bStopRecog = false;
            } else if (runStat == SpeechRunCmd_Stop) {
                bStopRecog = true;
            }
            qWarning().noquote() << "obj=" << this << tag + "] UpdateFromLanguages exit finish, elapsedTime:"
                                 << QString("%1ms").arg(elapsedMs(timer));
            // Exit ends this loop, and bContinueRecog makes runSessionThread build a new session
            // with the new languages.
            runStat = SpeechRunCmd_Exit;
            bContinueRecog = true;
            // Only the translation loop emits this; the diarisation loop rebuilds without a
            // signal.
            emit s_updatedFromLanguages();
            break;
        }
        case SpeechRunCmd_Exit:
            qWarning().noquote() << "obj=" << this << tag + "] exit starting...";
            // A paused recognizer is not stopped a second time.
            if (runStat == SpeechRunCmd_Run)
                ctl.stopContinuous();
            qWarning().noquote() << "obj=" << this << tag + "] exit finish, elapsedTime:"
                                 << QString("%1ms").arg(elapsedMs(timer));
            runStat = SpeechRunCmd_Exit;
            break;
        default:
            break;
        }
    }
}

// Handles the same queue commands for the diarisation session. Target-language and phrase commands
// are ignored. On Exit or a rebuild the function returns directly instead of setting runStat to
// Exit.
void SpeechTrans::runDiarizationCommandLoop(RecognitionControl &ctl, bool useSpeechToken, int &runStat,
                                            bool &bContinueRecog, bool &bStopRecog)
{
    const QString tag = cmdTag(m_auditTypeName);
    for (;;) {
        int cmd = 0;
        int remaining = 0;
        if (!takeCmd(true, cmd, remaining, CmdPollMs))
            continue;
        switch (cmd) {
        case SpeechRunCmd_Run:
            if (runStat == SpeechRunCmd_Stop) {
                ctl.startContinuous();
                runStat = SpeechRunCmd_Run;
            }
            break;
        case SpeechRunCmd_Stop:
            if (runStat == SpeechRunCmd_Run) {
                ctl.stopContinuous();
                runStat = SpeechRunCmd_Stop;
            }
            break;
        case SpeechRunCmd_UpdateTargetLanguage:
        case SpeechRunCmd_UpdatePhrases:
            break;
        case SpeechRunCmd_UpdateFromLanguages:
            // A cancellation raised while the session winds down is part of the rebuild, not a failure.
            m_diarizationEnding = true;
            if (runStat == SpeechRunCmd_Run) {
                ctl.stopContinuous();
                bStopRecog = false;
            } else if (runStat == SpeechRunCmd_Stop) {
                bStopRecog = true;
            }
            bContinueRecog = true;
            return;
        case SpeechRunCmd_UpdateSpeechToken:
            updateSpeechToken(ctl, useSpeechToken, tag);
            break;
        case SpeechRunCmd_Exit:
            // Marked before stopping, so any cancellation the stop raises is ignored by
            // onDiarizationCanceled.
            m_diarizationEnding = true;
            if (runStat == SpeechRunCmd_Run)
                ctl.stopContinuous();
            return;
        default:
            break;
        }
    }
}

// ---- PCM ----

void SpeechTrans::slot_pushStream(QByteArray data)
{
    // An empty chunk is neither cached nor written.
    if (data.isEmpty())
        return;
    bool failed = false;
    {
        QMutexLocker lock(&m_mutex);
        // The cache takes every chunk, even with no stream installed, so base bytes and time
        // ranges are measured from the first chunk received.
        m_pcmCache.append(data);
        // Writing under the lock means a session cannot install or close a stream between this
        // check and the write.
        if (m_pushStream && !writePushStream(m_pushStream, data, "translation"))
            failed = true;
        if (m_diarizationPushStream && !writePushStream(m_diarizationPushStream, data, "diarization"))
            failed = true;
    }
    // Outside the lock: a direct connection to s_cancel may call back into the driver.
    if (failed)
        reportFailure(FailurePushStreamWrite, "push stream refused PCM");
}

// stream is the member itself, taken by reference, so the reset below removes it from the checks
// slot_pushStream makes for later chunks.
bool SpeechTrans::writePushStream(std::shared_ptr<PcmPushTarget> &stream, const QByteArray &data,
                                  const char *which)
{
    try {
        stream->write(data);
        return true;
    } catch (const std::exception &e) {
        // A refused write must not escape a Qt slot. The stream is given up: later chunks would fail the
        // same way, and the session would otherwise wait for audio that never comes.
        qCritical() << "obj=" << this << ", slot_pushStream" << which << "push stream write failed:" << e.what()
                    << ", bytes:" << data.size();
    } catch (...) {
        qCritical() << "obj=" << this << ", slot_pushStream" << which << "push stream write failed";
    }
    stream.reset();
    return false;
}

// Offsets here count from the cache's first byte, which is base 0.
QByteArray SpeechTrans::getPcmAudioByTimeRange(qint64 offsetUs, qint64 durationUs)
{
    return getPcmAudioByStreamRange(offsetUs, durationUs, 0);
}

// Arguments are checked and the byte plan is computed outside the lock; only the extraction holds
// m_mutex. Any failure is logged and yields an empty array.
QByteArray SpeechTrans::getPcmAudioByStreamRange(qint64 offsetUs, qint64 durationUs, quint64 streamBaseByte)
{
    PcmCache::Result r;
    if (!PcmCache::checkArguments(offsetUs, durationUs, r)) {
        qCritical().noquote() << "obj=" << this << r.message.trimmed();
        return QByteArray();
    }
    const PcmCache::Plan plan = PcmCache::plan(offsetUs, durationUs, streamBaseByte);
    {
        QMutexLocker lock(&m_mutex);
        r = m_pcmCache.extract(plan);
    }
    if (!r.ok()) {
        qCritical().noquote() << "obj=" << this << r.message.trimmed();
        return QByteArray();
    }
    return r.pcm;
}

// ---- result rules ----

SpeechTrans::TranslationHandlerContext SpeechTrans::translationHandlerContext(const QMap<QString, int> &fromLanguages) const
{
    // Built from the fromLanguages the session started with, then copied into its handlers, so
    // later updates reach results only after a rebuild.
    TranslationHandlerContext ctx;
    ctx.groupId = m_groupId;
    ctx.fromLanguages = fromLanguages;
    // The same rule as candidateSourceLanguages: the source and target languages are candidates unless
    // they may not take part in detection.
    auto addCandidate = [&ctx](const QString &code, const QString &id) {
        bool ok = false;
        const int n = id.toInt(&ok);
        // Unlike candidateSourceLanguages, an id that does not parse disqualifies the language
        // here.
        if (!code.isEmpty() && ok && !isExcludedLangId(n) && !ctx.candidateLanguages.contains(code))
            ctx.candidateLanguages.insert(code, n);
    };
    addCandidate(m_srcLang, m_srcLangId);
    addCandidate(m_tarLang, m_tarLangId);
    // Only the pushed stream is recognised with language detection; the microphone and the WAV file are
    // recognised in the source language alone, so the result's language is that one.
    if (m_sType == SpeechInputSType_MIC || m_sType == SpeechInputSType_FILE) {
        bool ok = false;
        const int id = m_srcLangId.toInt(&ok);
        // An id of 0 or one that does not parse leaves fixedLangId empty, so the lookup falls back
        // to language codes.
        if (ok && id > 0)
            ctx.fixedLangId = QString::number(id);
    }
    return ctx;
}

// Resolves a language id in this order: fixedLangId, then fromLanguages, then candidateLanguages.
// For example, "en-US" mapped to 7 in fromLanguages gives "7". An empty result makes the caller
// drop the result.
QString SpeechTrans::lookupLangId(const std::string &langCode, const TranslationHandlerContext &ctx) const
{
    if (!ctx.fixedLangId.isEmpty())
        return ctx.fixedLangId;
    const QString code = QString::fromStdString(langCode);
    auto it = ctx.fromLanguages.constFind(code);
    if (it != ctx.fromLanguages.cend())
        return QString::number(it.value(), 10);
    it = ctx.candidateLanguages.constFind(code);
    if (it != ctx.candidateLanguages.cend())
        return QString::number(it.value(), 10);
    return QString();
}

// Gives every wanted target language a key in the record, with empty text where the SDK gave none.
// The keys come from the unfiltered wanted map, not the filtered list used for target updates.
void SpeechTrans::fillMissingTranslations(GroupSendGroupMessageRecognizing &record, bool isFinal)
{
    const QMap<QString, int> wanted = getTargetLanguages();
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (record.translations.contains(it.key()))
            continue;
        record.translations.insert(it.key(), QString());
        qWarning().noquote() << "obj=" << this
                             << QString(isFinal ? ", fill Translated[%1] into" : ", fill Translating[%1] into").arg(m_auditTypeName)
                             << it.key() << "as empty string";
    }
}

void SpeechTrans::handleRecognitionResult(const SpeechResultData &r, const TranslationHandlerContext &ctx,
                                          bool isFinal)
{
    const QString lang = QString::fromStdString(r.langCode);
    const char *what = isFinal ? "Recognized" : "Recognizing";
    const QString langId = lookupLangId(r.langCode, ctx);
    // A language that cannot be resolved means no record is emitted at all.
    if (langId.isEmpty()) {
        qCritical().noquote() << "obj=" << this << QString(", %1[%2] not found langID for lang:").arg(what, m_auditTypeName)
                              << lang << ", offset[" << r.offset << "]:" << r.offset << ", Duration:" << r.duration
                              << ", fromLanguages:" << QStringList(ctx.fromLanguages.keys()).join(",");
        return;
    }

    GroupSendGroupMessageRecognizing record;
    record.createTime = Common::getCurrentMilliseconds();
    record.sessionId = r.sessionId;
    record.srcLang = langId;
    record.srcContent = r.text;
    record.offset = QString::number(static_cast<qint64>(r.offset));
    record.duration = QString::number(r.duration);
    record.isRecognized = isFinal;
    for (const auto &t : r.translations) {
        const QString code = QString::fromStdString(t.first);
        const QString text = QString::fromStdString(t.second);
        if (isFinal)
            qInfo().noquote() << "obj=" << this << QString(", Translated[%1] into '%2': ").arg(m_auditTypeName, code) << text;
        else
            qDebug().noquote() << "obj=" << this << QString(", Translating[%1] into'%2': ").arg(m_auditTypeName, code) << text;
        record.translations.insert(code, text);
    }
    fillMissingTranslations(record, isFinal);

    // Both partial and final results are emitted; isRecognized tells them apart.
    emit s_recognizing(ctx.groupId, QVariant::fromValue(record));

    // Partials also emit three s_msg lines and skip the reason logging below.
    if (!isFinal) {
        emit s_msg("RECOGNIZING: Text=" + r.text);
        emit s_msg("RECOGNIZING: Offset=" + QString::number(r.offset));
        emit s_msg("RECOGNIZING: Duration=" + QString::number(r.duration));
        return;
    }
    // By this point the record has gone out whatever the reason. Final results are only logged by
    // reason: 7 with its translations, 3 as untranslated, 0 as no match.
    switch (r.reason) {
    case 7:
        qWarning().noquote() << "obj=" << this << QString(", Recognized[%1], lang [%2], offset[").arg(m_auditTypeName, lang)
                             << r.offset << "]:" << r.offset << ", Duration:" << r.duration << ", text:" << r.text
                             << ", translations:" << r.translations.size() << ", sessionid:" << r.sessionId;
        break;
    case 3:
        qWarning().noquote() << "obj=" << this << QString(", RECOGNIZED[%1]: Text=").arg(m_auditTypeName) << r.text
                             << "(text could not be translated), translations:" << r.translations.size()
                             << ", sessionid:" << r.sessionId;
        break;
    case 0:
        qWarning().noquote() << "obj=" << this
                             << QString(", NOMATCH[%1]: Speech could not be recognized.").arg(m_auditTypeName);
        break;
    default:
        break;
    }
}

void SpeechTrans::onRecognizing(const SpeechResultData &r, const TranslationHandlerContext &ctx)
{
    qInfo().noquote() << "obj=" << this
                      << QString(", Recognizing[%1], lang [%2], offset[").arg(m_auditTypeName, QString::fromStdString(r.langCode))
                      << r.offset << "]:" << r.offset << ", Duration:" << r.duration << ", text:" << r.text
                      << ", translations:" << r.translations.size() << ", sessionid:" << r.sessionId;
    // The log line above is written even when partials are switched off; the switch only stops the
    // record.
    if (!m_enableRecognizing)
        return;
    handleRecognitionResult(r, ctx, false);
}

void SpeechTrans::onRecognized(const SpeechResultData &r, const TranslationHandlerContext &ctx)
{
    handleRecognitionResult(r, ctx, true);
}

// A service cancellation marks the failure as reported, then always emits s_cancel, even after
// exit was requested. Any local failure that follows stays silent.
void SpeechTrans::onCanceled(int reason, int errorCode, const QString &errorDetails, quint64 offset,
                             const QString &sessionId)
{
    qWarning().noquote() << "obj=" << this << QString(", Canceled[%1]:").arg(m_auditTypeName) << reason
                         << ", offset:" << offset << ", sessionid:" << sessionId;
    // The service's own cancellation always goes out; a local failure after it is then not reported again.
    m_failureReported = true;
    emit s_cancel(reason, errorCode);
    if (reason == CancelReasonError) {
        qWarning().noquote() << "obj=" << this << QString(", Canceled ErrorCode[%1]:").arg(m_auditTypeName) << errorCode;
        qWarning().noquote() << "obj=" << this << QString(", Canceled ErrorDetails[%1]:").arg(m_auditTypeName)
                             << errorDetails;
        qWarning().noquote() << "obj=" << this
                             << QString(", Canceled[%1]:Did you update the subscription info?").arg(m_auditTypeName);
    }
}

void SpeechTrans::handleTranscriptionResult(const SpeechResultData &r, const DiarizationHandlerContext &ctx,
                                            bool isFinal)
{
    const QString lang = QString::fromStdString(r.langCode);
    const QString speaker = QString::fromStdString(r.speakerId);
    qInfo().noquote() << "obj=" << this
                      << (isFinal ? ", Diarization Transcribed, speaker:" : ", Diarization Transcribing, speaker:")
                      << speaker << ", offset:" << r.offset << ", duration:" << r.duration << ", text:" << r.text
                      << ", lang:" << lang;

    GroupSpeechDiarizationData record;
    record.createTime = Common::getCurrentMilliseconds();
    record.lang = lang;
    record.sessionId = r.sessionId;
    record.srcContent = r.text;
    record.offset = QString::number(r.offset);
    record.duration = QString::number(r.duration);
    record.isTranscribed = isFinal;
    record.speaker_id_type = 2;

    // A speaker that fails to parse drops the record. An empty speaker or "Unknown" is dropped
    // silently; any other format is logged.
    if (!parseGuestSpeaker(r.speakerId, record.speaker_id, record.speaker_name)) {
        if (!r.speakerId.empty() && r.speakerId != "Unknown") {
            qCritical().noquote() << "obj=" << this
                                  << (isFinal ? ", Diarization Transcribed invalid speaker format:"
                                              : ", Diarization Transcribing invalid speaker format:")
                                  << ", offset:" << r.offset << ", duration:" << r.duration << ", text:" << r.text
                                  << ", lang:" << lang << ", speaker_id:" << speaker;
        }
        return;
    }

    // Audio is attached only to results longer than 10,000,000 ticks, and 0.2 s is trimmed from
    // each end; dividing by 10 turns 100-ns ticks into microseconds. Offset 50,000,000 with
    // duration 30,000,000 gives offsetUs 5,200,000 and durationUs 2,600,000. Because the duration
    // exceeds 4,000,000, the subtraction never wraps.
    if (r.duration > 10000000ULL) {
        const quint64 offsetUs = (r.offset + 2000000ULL) / 10;
        const quint64 durationUs = (r.duration - 4000000ULL) / 10;
        // The transcriber counts from its own stream's first byte, which sits at ctx.streamBaseByte of the
        // cache (later than the driver's first byte after a rebuild or when audio came before set-up).
        record.pcmAudio = getPcmAudioByStreamRange(static_cast<qint64>(offsetUs), static_cast<qint64>(durationUs),
                                                   ctx.streamBaseByte);
    }
    emit s_diarization(ctx.groupId, QVariant::fromValue(record));
}

void SpeechTrans::onTranscribing(const SpeechResultData &r, const DiarizationHandlerContext &ctx)
{
    handleTranscriptionResult(r, ctx, false);
}

void SpeechTrans::onTranscribed(const SpeechResultData &r, const DiarizationHandlerContext &ctx)
{
    // For final results, reason 0 is logged as no match and anything but 3 is dropped silently.
    // Partials reach handleTranscriptionResult whatever their reason.
    if (r.reason == 0) {
        qWarning() << "obj=" << this << ", Diarization NoMatch: speech could not be recognized";
        return;
    }
    if (r.reason != 3)
        return;
    handleTranscriptionResult(r, ctx, true);
}

void SpeechTrans::onDiarizationCanceled(int reason, int errorCode, const QString &errorDetails)
{
    qWarning().noquote() << "obj=" << this << ", Diarization canceled, reason:" << reason << ", errorCode:" << errorCode
                         << ", details:" << errorDetails;
    if (m_diarizationEnding) {
        // The session is being torn down on purpose (exit or rebuild).
        return;
    }
    // Speaker attribution has stopped for good; the owner's reconnect path rebuilds both sessions.
    if (m_exitRequested || m_failureReported.exchange(true))
        return;
    // Reached at most once per driver, shared with local failures through m_failureReported.
    emit s_cancel(reason, errorCode);
}
