// The translation recognition session: set-up, command loop and tear-down on the translation thread.

#include "speechtrans.h"

#include "common.h"
#include "sdkrecognitioncontrol.h"
#include "sdkresultdata.h"

#include <QDebug>
#include <QStringList>

using namespace speechsdk;

namespace {

// Passes a token or key through Common::maskSecret, so that the log lines of the session below
// show it only in that form.
QString masked(const QString &secret)
{
    return Common::maskSecret(secret);
}

} // namespace

// Runs one translation session. It builds the config, the recogniser and its handlers, and starts
// continuous recognition. It then blocks in runTranslationCommandLoop until a command ends the
// session, and finally closes the push stream. bContinueRecog and bStopRecog pass through to the
// loop, which sets them for the caller; bStopRecog already true on entry means the session starts
// stopped.
void SpeechTrans::recognizeSpeechTrans(bool &bContinueRecog, bool &bStopRecog)
{
    qInfo() << "obj=" << this << ", recognizeSpeechTrans::run, bContinueRecog:" << bContinueRecog
            << ", bStopRecog:" << bStopRecog;
    // Neither sign-in path below can work without key and region. The session therefore builds
    // nothing and reports the failure, so the owner's reconnect path runs.
    if (m_key.isEmpty() || m_region.isEmpty()) {
        qCritical() << "obj=" << this << ", recognizeSpeechTrans::run, key or aero is empty.";
        reportFailure(FailureMissingCredentials, "key or region is empty");
        return;
    }

    // The token path wins only when both the token and m_speechRegion are non-empty; an empty
    // token falls back to m_key and m_region. m_useSpeechToken records the choice, so that
    // UpdateSpeechToken in the command loop applies only to a token session.
    const QString token = getSpeechToken();
    std::shared_ptr<Translation::SpeechTranslationConfig> config;
    if (!token.isEmpty() && !m_speechRegion.isEmpty()) {
        config = Translation::SpeechTranslationConfig::fromAuthorizationToken(token.toStdString(),
                                                                             m_speechRegion.toStdString());
        qInfo() << "obj=" << this << ", recognizeSpeechTrans::run, use FromAuthorizationToken, speechToken:"
                << masked(token) << ", speechRegion:" << m_speechRegion;
        m_useSpeechToken = true;
    } else {
        config = Translation::SpeechTranslationConfig::fromSubscription(m_key.toStdString(), m_region.toStdString());
        qInfo() << "obj=" << this << ", recognizeSpeechTrans::run, use FromSubscription, key:" << masked(m_key)
                << ", region:" << m_region;
        m_useSpeechToken = false;
    }

    setSessionProperties(*config);
    // Only these three values are set on the config. Any other non-empty value is logged as
    // unsupported and leaves the SDK default in place, as an empty value does.
    if (m_speechProfanityOption == "masked" || m_speechProfanityOption == "removed"
        || m_speechProfanityOption == "raw") {
        config->setProperty(4002, m_speechProfanityOption.toStdString());
        qInfo().noquote() << "obj=" << this << ", SetProperty SpeechProfanityOption " + m_speechProfanityOption;
    } else if (!m_speechProfanityOption.isEmpty()) {
        qCritical().noquote() << "obj=" << this
                              << ", SetProperty SpeechProfanityOption " + m_speechProfanityOption + " is not supported.";
    } else {
        qInfo() << "obj=" << this
                << ", SetProperty SpeechProfanityOption use default, m_speechProfanityOption is empty";
    }

    qInfo() << "obj=" << this << ", fromLanguage:" << m_srcLang;

    // A target is added only with a non-empty code, a positive id and an id that isExcludedLangId
    // accepts. The log still counts every entry: {"de":3, "":5} logs size 2 but adds only "de".
    const QMap<QString, int> targets = getTargetLanguages();
    for (auto it = targets.cbegin(); it != targets.cend(); ++it)
        if (!it.key().isEmpty() && it.value() > 0 && !isExcludedLangId(it.value()))
            config->addTargetLanguage(it.key().toStdString());
    qInfo() << "obj=" << this << ", tarLanguage size:" << targets.size()
            << ", tarLanguage:" << QStringList(targets.keys()).join(",");

    const std::string recognitionLanguage = m_srcLang.toStdString();
    const QMap<QString, int> fromLanguages = getFromLanguages();
    // sessionSourceLanguages reports the failure itself when it returns an empty list, so
    // returning here is enough.
    const std::vector<std::string> candidates =
        sessionSourceLanguages(fromLanguages, "no candidate source language");
    if (candidates.empty())
        return;

    auto autoDetect = AutoDetectSourceLanguageConfig::fromLanguages(candidates);
    std::shared_ptr<Audio::AudioConfig> audio;
    std::shared_ptr<Translation::TranslationRecognizer> recognizer;
    // MIC and FILE set property 3001 to m_srcLang and build the recogniser without the auto-detect
    // config, so the candidates serve only STREAM. STREAM's audio comes from a push stream fed
    // from the PCM cache. Any other source type leaves recognizer null.
    switch (m_sType) {
    case SpeechInputSType_MIC:
        config->setProperty(3001, recognitionLanguage);
        audio = Audio::AudioConfig::fromDefaultMicrophoneInput();
        recognizer = Translation::TranslationRecognizer::fromConfig(config, audio);
        break;
    case SpeechInputSType_FILE:
        config->setProperty(3001, recognitionLanguage);
        audio = Audio::AudioConfig::fromWavFileInput(m_wavFilePath.toStdString());
        recognizer = Translation::TranslationRecognizer::fromConfig(config, audio);
        break;
    case SpeechInputSType_STREAM: {
        audio = installSdkPushStream(false);
        recognizer = Translation::TranslationRecognizer::fromConfig(config, autoDetect, audio);
        break;
    }
    default:
        break;
    }
    audio.reset();
    // A null recogniser ends the session through reportFailure with the source type in the
    // message, e.g. "no recognizer for source type 7".
    if (!recognizer) {
        qCritical().noquote() << "obj=" << this << ", recognizer create filed.";
        reportFailure(FailureNoRecognizer, "no recognizer for source type " + QString::number(m_sType));
        return;
    }

    // Empty phrases are skipped, but the weight from m_speechPhraseWeight is set even when no
    // phrase was added.
    auto phraseList = PhraseListGrammar::fromRecognizer(recognizer);
    const QVector<QString> phrases = getPhrases();
    for (const QString &p : phrases)
        if (!p.isEmpty())
            phraseList->addPhrase(p.toStdString());
    const double weight = static_cast<double>(m_speechPhraseWeight);
    phraseList->setWeight(weight);
    qInfo() << "obj=" << this << ", PhraseWeight:" << weight << ", PhraseList size:" << phrases.size();

    // The context comes from the same fromLanguages snapshot as the candidates. The handlers
    // capture it by value, so a later setFromLanguages does not change this session's lookups.
    const TranslationHandlerContext ctx = translationHandlerContext(fromLanguages);
    // Turns an SDK event into plain SpeechResultData with its translations appended, so that
    // onRecognizing and onRecognized need no SDK types; an event without a result yields no
    // translations.
    auto toData = [](const Translation::TranslationRecognitionEventArgs &e) {
        SpeechResultData d = speechResultData(e.sessionId(), e.result());
        if (e.result())
            for (const auto &t : e.result()->translations())
                d.translations.emplace_back(t.first, t.second);
        return d;
    };
    recognizer->recognizing.connect([this, ctx, toData](const Translation::TranslationRecognitionEventArgs &e) {
        onRecognizing(toData(e), ctx);
    });
    recognizer->recognized.connect([this, ctx, toData](const Translation::TranslationRecognitionEventArgs &e) {
        onRecognized(toData(e), ctx);
    });
    // A cancel event without a result is passed on with offset 0.
    recognizer->canceled.connect([this](const Translation::TranslationRecognitionCanceledEventArgs &e) {
        onCanceled(static_cast<int>(e.reason()), static_cast<int>(e.errorCode()),
                   QString::fromStdString(e.errorDetails()), e.result() ? e.result()->offset() : 0,
                   QString::fromStdString(e.sessionId()));
    });
    // Only logs the synthesised audio size; a size of 0, including a missing result, is marked as
    // the end.
    recognizer->synthesizing.connect([this](const Translation::TranslationSynthesisEventArgs &e) {
        const size_t size = e.result() ? e.result()->audio().size() : 0;
        qInfo().noquote() << "obj=" << this << ", Translation synthesis result: size of audio data: "
                          << QString::number(size) + (size == 0 ? "(END)" : "");
    });
    recognizer->sessionStopped.connect([this](const SessionEventArgs &) {
        qWarning().noquote() << "obj=" << this << QString(", Session stopped[%1].").arg(m_auditTypeName);
    });
    recognizer->speechStartDetected.connect([this](const RecognitionEventArgs &) {
        qWarning().noquote() << "obj=" << this << QString(", Speech start detected[%1].").arg(m_auditTypeName);
    });
    recognizer->speechEndDetected.connect([this](const RecognitionEventArgs &) {
        qWarning().noquote() << "obj=" << this << QString(", Speech end detected[%1].").arg(m_auditTypeName);
    });

    qInfo().noquote() << "obj=" << this << QString(", Say[%1] something...").arg(m_auditTypeName);
    {
        // The control lives only for this block, so it is gone before the push stream is closed
        // and the recogniser released.
        SdkRecognitionControl control(recognizer, recognizer, phraseList);
        control.startContinuous();
        int runStat = SpeechRunCmd_Run;
        // A stop that arrived before this session began is applied here: recognition is started
        // and stopped at once with runStat Stop. The flag is cleared so that the stop is not
        // applied twice.
        if (bStopRecog) {
            qWarning().noquote() << "obj=" << this
                                 << QString(", recognizer cmd[%1] initial stop, runStat set to Stop, bStopRecog:").arg(m_auditTypeName)
                                 << bStopRecog;
            bStopRecog = false;
            runStat = SpeechRunCmd_Stop;
            control.stopContinuous();
        }
        runTranslationCommandLoop(control, m_useSpeechToken, runStat, bContinueRecog, bStopRecog);
    }

    qInfo().noquote() << "obj=" << this << QString(", [%1]loop end, bContinueRecog:").arg(m_auditTypeName)
                      << bContinueRecog << ", bStopRecog:" << bStopRecog;
    // Closing the stream under the lock keeps slot_pushStream from writing to it while the
    // recogniser below is released.
    closePushStream(false);
    // Releasing the recogniser waits for a handler in progress; no event follows.
    phraseList.reset();
    recognizer.reset();
}
