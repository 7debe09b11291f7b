/*
 * Adapts one speech SDK recogniser to RecognitionControl. Start and stop block on the SDK's
 * futures. The token and target languages are read or written as recogniser properties.
 * Target-language and phrase changes go to the optional translator and phrase list and do nothing
 * when those are null.
 */
#pragma once

// The speech SDK layer's recogniser or transcriber behind the command loops' RecognitionControl.

#include "recognitioncontrol.h"

#include "speechsdk.h"

#include <memory>

// Runs a recogniser or transcriber for the command loops. Start and stop wait for the SDK to complete.
class SdkRecognitionControl : public RecognitionControl
{
public:
    // translator and phrases default to null, so a plain recogniser or transcriber can be wrapped
    // and the translation-only calls become no-ops.
    SdkRecognitionControl(std::shared_ptr<speechsdk::Recognizer> recognizer,
                          std::shared_ptr<speechsdk::Translation::TranslationRecognizer> translator = nullptr,
                          std::shared_ptr<speechsdk::PhraseListGrammar> phrases = nullptr)
        : m_recognizer(std::move(recognizer))
        , m_translator(std::move(translator))
        , m_phrases(std::move(phrases))
    {
    }
    // .get() holds the command loop until the SDK finishes the start or stop, and a failure
    // surfaces from get() as an exception.
    void startContinuous() override { m_recognizer->startContinuousRecognitionAsync().get(); }
    void stopContinuous() override { m_recognizer->stopContinuousRecognitionAsync().get(); }
    std::string authorizationToken() override
    {
        // The property is addressed by the PropertyId value converted to int.
        return m_recognizer->properties().getProperty(static_cast<int>(speechsdk::PropertyId::AuthorizationToken));
    }
    void setAuthorizationToken(const std::string &token) override
    {
        m_recognizer->properties().setProperty(static_cast<int>(speechsdk::PropertyId::AuthorizationToken), token);
    }
    std::string targetLanguagesProperty() override
    {
        // Target languages are read from the base recogniser's properties, while changes go
        // through m_translator.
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
