#pragma once

// The seams between the driver and the speech SDK layer: the push stream behind PcmPushTarget, the
// recogniser and the transcriber behind RecognitionControl, and the copy of an SDK event into plain data.
// Only the session files include this header.

#include "pcmpushtarget.h"
#include "recognitioncontrol.h"
#include "speechresultdata.h"

#include "speechsdk.h"

#include <memory>

class SdkPushTarget : public PcmPushTarget
{
public:
    explicit SdkPushTarget(std::shared_ptr<speechsdk::Audio::PushAudioInputStream> stream)
        : m_stream(std::move(stream))
    {
    }
    void write(const QByteArray &pcm) override
    {
        m_stream->write(reinterpret_cast<const uint8_t *>(pcm.constData()), static_cast<uint32_t>(pcm.size()));
    }
    void close() override { m_stream->close(); }

private:
    std::shared_ptr<speechsdk::Audio::PushAudioInputStream> m_stream;
};

// Runs a recogniser or transcriber for the command loops. Start and stop wait for the SDK to complete.
class SdkRecognitionControl : public RecognitionControl
{
public:
    SdkRecognitionControl(std::shared_ptr<speechsdk::Recognizer> recognizer,
                          std::shared_ptr<speechsdk::Translation::TranslationRecognizer> translator = nullptr,
                          std::shared_ptr<speechsdk::PhraseListGrammar> phrases = nullptr)
        : m_recognizer(std::move(recognizer))
        , m_translator(std::move(translator))
        , m_phrases(std::move(phrases))
    {
    }
    void startContinuous() override { m_recognizer->startContinuousRecognitionAsync().get(); }
    void stopContinuous() override { m_recognizer->stopContinuousRecognitionAsync().get(); }
    std::string authorizationToken() override
    {
        return m_recognizer->properties().getProperty(static_cast<int>(speechsdk::PropertyId::AuthorizationToken));
    }
    void setAuthorizationToken(const std::string &token) override
    {
        m_recognizer->properties().setProperty(static_cast<int>(speechsdk::PropertyId::AuthorizationToken), token);
    }
    std::string targetLanguagesProperty() override
    {
        return m_recognizer->properties().getProperty(static_cast<int>(speechsdk::PropertyId::TargetLanguages));
    }
    void addTargetLanguage(const std::string &code) override
    {
        if (m_translator)
            m_translator->addTargetLanguage(code);
    }
    void removeTargetLanguage(const std::string &code) override
    {
        if (m_translator)
            m_translator->removeTargetLanguage(code);
    }
    void clearPhrases() override
    {
        if (m_phrases)
            m_phrases->clear();
    }
    void addPhrase(const std::string &phrase) override
    {
        if (m_phrases)
            m_phrases->addPhrase(phrase);
    }

private:
    std::shared_ptr<speechsdk::Recognizer> m_recognizer;
    std::shared_ptr<speechsdk::Translation::TranslationRecognizer> m_translator;
    std::shared_ptr<speechsdk::PhraseListGrammar> m_phrases;
};

// Copies what the result handlers read out of an SDK result.
template <typename Result>
SpeechResultData speechResultData(const std::string &sessionId, const std::shared_ptr<const Result> &result)
{
    SpeechResultData d;
    d.sessionId = QString::fromStdString(sessionId);
    if (!result)
        return d;
    d.text = QString::fromStdString(result->text());
    d.offset = result->offset();
    d.duration = result->duration();
    d.reason = static_cast<int>(result->reason());
    if (auto lang = speechsdk::AutoDetectSourceLanguageResult::fromResult(result))
        d.langCode = lang->language();
    return d;
}
