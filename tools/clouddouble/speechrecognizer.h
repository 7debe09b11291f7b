#pragma once

#include "speechscript.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace cd {

// One growing (partial) or finished (final) recognition of an utterance, in bytes of the stream.
struct Hypothesis
{
    qint64 begin = 0;
    qint64 end = 0;
    QString text;                        // already cut to what has been heard
    double progress = 1.0;               // share of the utterance heard, to cut the translations
    QString language;                    // empty: the session decides
    QMap<QString, QString> translations; // full texts; the session cuts them by progress
    QStringList untranslatable;          // targets the double must not translate into
    QString speaker;
    bool final = false;
};

// Turns a session's stream into hypotheses. Runs on the double's websocket thread, one per session.
class SpeechRecognizer
{
public:
    virtual ~SpeechRecognizer() = default;
    // Recognition (re)starts with the byte at stream position pos.
    virtual void reset(qint64 pos) = 0;
    // PCM that starts at stream position pos.
    virtual void feed(const QByteArray &pcm, qint64 pos, std::vector<Hypothesis> &out) = 0;
    // Recognition stops or the stream ends: the utterance in progress becomes final.
    virtual void flush(std::vector<Hypothesis> &out) = 0;
};

// Where recognisers read the test's script; returns the current one (shared, never null).
using ScriptSource = std::function<std::shared_ptr<const SpeechScript>()>;

} // namespace cd
