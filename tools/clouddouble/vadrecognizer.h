#pragma once

#include "pocketsphinxdecoder.h"
#include "speechrecognizer.h"

#include <memory>

namespace cd {

// Cuts the stream into utterances by voice activity: 20 ms frames whose RMS reaches the threshold are
// speech; an utterance ends after 400 ms without speech (its end is the last speech frame) or when it
// reaches maxUtterance bytes. The text of each utterance comes from the decoder when there is one
// (PocketSphinx, English), else from the next unranged line of the script; with neither, the final has
// no text (no match).
class VadRecognizer : public SpeechRecognizer
{
public:
    static constexpr int FrameBytes = 640;       // 20 ms
    static constexpr int SpeechRms = 500;        // about -36 dBFS
    static constexpr qint64 HangoverBytes = 12800; // 400 ms

    VadRecognizer(ScriptSource script, QString mode, qint64 partialStep, qint64 maxUtterance,
                  std::unique_ptr<PocketSphinxDecoder> decoder);
    void reset(qint64 pos) override;
    void feed(const QByteArray &pcm, qint64 pos, std::vector<Hypothesis> &out) override;
    void flush(std::vector<Hypothesis> &out) override;

private:
    void frame(const char *data, qint64 pos, std::vector<Hypothesis> &out);
    Hypothesis make(qint64 end, bool final);
    void takeLine();

    ScriptSource m_source;
    QString m_mode;
    qint64 m_step;
    qint64 m_max;
    std::unique_ptr<PocketSphinxDecoder> m_decoder;
    QByteArray m_carry;
    qint64 m_carryPos = 0;
    bool m_inUtt = false;
    qint64 m_begin = 0;
    qint64 m_lastVoicedEnd = 0;
    qint64 m_lastPartialEnd = 0;
    int m_nextLine = 0; // among the unranged lines of this session's mode
    bool m_haveLine = false;
    SpeechLine m_line;
};

} // namespace cd
