/*
 * Edits the phrase list and weight held by a recogniser's core. The grammar keeps no state of its
 * own, so every grammar made from the same recogniser reads and writes the same list.
 */
#include "phraselistgrammar.h"

#include "recognizercore.h"

#include <stdexcept>

namespace speechsdk {

PhraseListGrammar::PhraseListGrammar(std::shared_ptr<detail::RecognizerCore> core)
    : m_core(std::move(core))
{
}

std::shared_ptr<PhraseListGrammar> PhraseListGrammar::fromRecognizer(const std::shared_ptr<Recognizer> &recognizer)
{
    if (!recognizer)
        throw std::invalid_argument("phrase list: null recognizer");
    return std::shared_ptr<PhraseListGrammar>(new PhraseListGrammar(recognizer->core()));
}

void PhraseListGrammar::addPhrase(const std::string &phrase)
{
    if (phrase.empty())
        throw std::invalid_argument("phrase list: empty phrase");
    // The core takes the whole list, so the phrase is appended to a copy and the copy is written
    // back; duplicates are kept.
    std::vector<std::string> p = m_core->phrases();
    p.push_back(phrase);
    m_core->setPhrases(p);
}

void PhraseListGrammar::clear()
{
    m_core->setPhrases({});
}

void PhraseListGrammar::setWeight(double weight)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected as
    // well; 0 and 2 themselves are accepted.
    if (!(weight >= 0.0 && weight <= 2.0))
        throw std::invalid_argument("phrase list: weight must lie between 0 and 2");
    m_core->setPhraseWeight(weight);
}

std::vector<std::string> PhraseListGrammar::phrases() const
{
    return m_core->phrases();
}

double PhraseListGrammar::weight() const
{
    return m_core->phraseWeight();
}

} // namespace speechsdk
