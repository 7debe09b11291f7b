#pragma once

#include "recognizer.h"

#include <memory>
#include <string>
#include <vector>

namespace speechsdk {

// Phrases the service should favour, with a weight. Changes reach a running recogniser at once.
class PhraseListGrammar
{
public:
    // Every call for the same recogniser edits the same list. Raises std::invalid_argument for null.
    static std::shared_ptr<PhraseListGrammar> fromRecognizer(const std::shared_ptr<Recognizer> &recognizer);

    void addPhrase(const std::string &phrase); // an empty phrase raises std::invalid_argument
    void clear();
    // The service takes weights from 0 to 2; others raise std::invalid_argument.
    void setWeight(double weight);
    std::vector<std::string> phrases() const;
    double weight() const;

private:
    explicit PhraseListGrammar(std::shared_ptr<detail::RecognizerCore> core);
    std::shared_ptr<detail::RecognizerCore> m_core;
};

} // namespace speechsdk
