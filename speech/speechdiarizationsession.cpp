// The speaker diarisation session: a conversation transcriber over the same audio as the translation
// session, on the diarisation thread.

#include "speechtrans.h"

#include "common.h"
#include "sdkrecognitioncontrol.h"
#include "sdkresultdata.h"

#include <QDebug>

using namespace speechsdk;

namespace {

// The regional endpoint of the diarisation service for "chinaeast2". Our SDK layer connects to
// SPEECHSDK_ENDPOINT whatever address it is given; the service records the address it was asked for.
const char *const ChinaEast2DiarizationEndpoint = "wss://chinaeast2.stt.speech.varnolt.cloud/stt/speech/universal/v2";

} // namespace

// Runs one diarisation session from set-up to teardown. runSessionThread calls it again while
// bContinueRecog comes back true, and bStopRecog carries a paused state from the old session into
// the rebuilt one.
void SpeechTrans::recognizeSpeechDiarization(bool &bContinueRecog, bool &bStopRecog)
{
    qInfo() << "obj=" << this << ", Diarization starting";
    const QString token = getSpeechToken();
    // True if either the key's region or the token's region names chinaeast2; only the token's
    // region is compared without regard to case.
    const bool chinaEast2 = m_region == "chinaeast2" || m_speechRegion.compare("chinaeast2", Qt::CaseInsensitive) == 0;
    // Token mode needs both a token and a token region; with either one empty, the subscription
    // key and m_region are used instead.
    const bool tokenMode = !token.isEmpty() && !m_speechRegion.isEmpty();
    if (tokenMode) {
        qInfo() << "obj=" << this << ", recognizeSpeechDiarization::run, use FromAuthorizationToken, speechToken:"
                << Common::maskSecret(token) << ", speechRegion:" << m_speechRegion;
    } else {
        qInfo() << "obj=" << this << ", recognizeSpeechDiarization::run, use FromSubscription, key:"
                << Common::maskSecret(m_key) << ", region:" << m_region;
    }
    // Kept in a member so the command loop knows whether UpdateSpeechToken applies to this
    // session.
    m_diarizationUseSpeechToken = tokenMode;

    std::shared_ptr<SpeechConfig> config;
    // Only the two chinaEast2 branches below use this endpoint.
    const std::string endpoint = ChinaEast2DiarizationEndpoint;
    // Four cases, tried in order: chinaeast2 with a token sets the endpoint plus a token property;
    // chinaeast2 alone sets the endpoint plus the key; a token alone uses token and region;
    // otherwise key and region.
    if (chinaEast2 && tokenMode) {
        config = SpeechConfig::fromEndpoint(endpoint);
        config->setProperty(static_cast<int>(PropertyId::AuthorizationToken), token.toStdString());
        qInfo() << "Diarization: use FromEndpoint + SetAuthorizationToken, endpoint:" << endpoint.c_str()
                << ", speechRegion:" << m_speechRegion;
    } else if (chinaEast2) {
        config = SpeechConfig::fromEndpoint(endpoint, m_key.toStdString());
        qInfo() << "Diarization: use FromEndpoint + SetSubscription, endpoint:" << endpoint.c_str()
                << ", key:" << Common::maskSecret(m_key) << ", region:" << m_region;
    } else if (tokenMode) {
        config = SpeechConfig::fromAuthorizationToken(token.toStdString(), m_speechRegion.toStdString());
        qInfo() << "Diarization: use FromAuthorizationToken, speechRegion:" << m_speechRegion
                << ", speechToken:" << Common::maskSecret(token);
    } else {
        config = SpeechConfig::fromSubscription(m_key.toStdString(), m_region.toStdString());
        qInfo() << "Diarization: use FromSubscription, key:" << Common::maskSecret(m_key) << ", region:" << m_region;
    }

    const QMap<QString, int> fromLanguages = getFromLanguages();
    const std::vector<std::string> candidates =
        sessionSourceLanguages(fromLanguages, "no candidate source language for diarization");
    // sessionSourceLanguages has already reported the failure. Returning here leaves
    // bContinueRecog false, so runSessionThread ends without any transcriber being built.
    if (candidates.empty())
        return;
    auto autoDetect = AutoDetectSourceLanguageConfig::fromLanguages(candidates);

    // These are the same service properties the translation session sets, so both sessions segment
    // the audio alike.
    setSessionProperties(*config);

    std::shared_ptr<Audio::AudioConfig> audio;
    // The handlers below copy ctx when they are connected. Both groupId and streamBaseByte must
    // therefore be set before that point. In microphone and file mode, streamBaseByte keeps its
    // default.
    DiarizationHandlerContext ctx;
    if (m_sType == SpeechInputSType_MIC) {
        audio = Audio::AudioConfig::fromDefaultMicrophoneInput();
    } else if (m_sType == SpeechInputSType_FILE) {
        audio = Audio::AudioConfig::fromWavFileInput(m_wavFilePath.toStdString());
    } else {
        // The stream's offsets count from its own first byte: remember where that sits in the PCM cache.
        audio = installSdkPushStream(true, &ctx.streamBaseByte);
    }

    auto transcriber = Transcription::ConversationTranscriber::fromConfig(config, autoDetect, audio);
    audio.reset();
    // The member keeps the transcriber reachable until teardown resets it after the command loop.
    m_conversationTranscriber = transcriber;

    ctx.groupId = m_groupId;
    // speechResultData does not copy the speaker, so it is added here. A null result yields data
    // that holds only the session id.
    auto toData = [](const Transcription::ConversationTranscriptionEventArgs &e) {
        SpeechResultData d = speechResultData(e.sessionId(), e.result());
        if (e.result())
            d.speakerId = e.result()->speakerId();
        return d;
    };
    // ctx is captured by value, so later changes to the local ctx never reach the handlers.
    transcriber->transcribing.connect([this, ctx, toData](const Transcription::ConversationTranscriptionEventArgs &e) {
        onTranscribing(toData(e), ctx);
    });
    transcriber->transcribed.connect([this, ctx, toData](const Transcription::ConversationTranscriptionEventArgs &e) {
        onTranscribed(toData(e), ctx);
    });
    // onDiarizationCanceled ignores cancellations raised while the session is being torn down on
    // purpose.
    transcriber->canceled.connect([this](const Transcription::ConversationTranscriptionCanceledEventArgs &e) {
        onDiarizationCanceled(static_cast<int>(e.reason()), static_cast<int>(e.errorCode()),
                              QString::fromStdString(e.errorDetails()));
    });
    transcriber->sessionStopped.connect([this](const SessionEventArgs &) {
        qInfo() << "obj=" << this << ", Diarization session stopped";
    });

    {
        // The block ends the control's lifetime before the push stream is closed and the
        // transcriber released.
        SdkRecognitionControl control(transcriber);
        // The session always starts first. If the session it replaces was paused (bStopRecog), it
        // stops at once, clears the flag and enters the loop in the Stop state.
        control.startContinuous();
        int runStat = SpeechRunCmd_Run;
        if (bStopRecog) {
            control.stopContinuous();
            bStopRecog = false;
            runStat = SpeechRunCmd_Stop;
        }
        // Returns on Exit or UpdateFromLanguages. In the second case bContinueRecog is set, so a
        // new session follows.
        runDiarizationCommandLoop(control, m_diarizationUseSpeechToken, runStat, bContinueRecog, bStopRecog);
    }

    // Does nothing in microphone or file mode, where no push stream was installed.
    closePushStream(true);
    m_conversationTranscriber.reset();
    transcriber.reset();
    qInfo() << "obj=" << this << ", Diarization finished";
}
