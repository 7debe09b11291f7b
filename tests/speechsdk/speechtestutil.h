/*
 * Builds 16 kHz mono 16-bit little-endian PCM buffers, feeds them to a push stream in chunks, and
 * records recogniser callbacks as flat Event records in a mutex-guarded vector. attach() connects
 * a translation recogniser's or conversation transcriber's signals to add(), and tests then read
 * copies through all(), of() and count(). Both attach overloads share attachCommon for session and
 * speech-boundary signals. The transcriber's transcribing and transcribed signals are logged under
 * the same "recognizing" and "recognized" kinds as translation results, so one set of queries
 * serves both.
 */
#pragma once

// Shared by the speech layer's tests and benchmark: PCM makers and a thread-safe event log.

#include <speechsdk.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace speechtest {

// 16 kHz mono 16-bit PCM: a 440 Hz tone (speech to a voice-activity detector) or silence.
inline QByteArray tone(int ms, int amplitude = 8000)
{
    // 16 samples per millisecond at 16 kHz, two bytes each: 100 ms gives 1600 samples in 3200
    // bytes.
    const int n = ms * 16;
    QByteArray out(n * 2, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) {
        const auto s = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * 440.0 * i / 16000.0));
        // Low byte first, so samples come out little-endian whatever the host byte order.
        out[2 * i] = static_cast<char>(s & 0xff);
        out[2 * i + 1] = static_cast<char>((s >> 8) & 0xff);
    }
    return out;
}

inline QByteArray silence(int ms)
{
    // 32 bytes per millisecond is 16 zero samples of two bytes.
    return QByteArray(ms * 32, '\0');
}

// The default chunk of 3200 bytes is 100 ms of this format.
inline void push(const std::shared_ptr<speechsdk::Audio::PushAudioInputStream> &stream, const QByteArray &pcm,
                 int chunk = 3200)
{
    for (int i = 0; i < pcm.size(); i += chunk) {
        // The last chunk takes the remainder: 7000 bytes go out as 3200, 3200 and 600.
        const int n = std::min(chunk, int(pcm.size()) - i);
        stream->write(reinterpret_cast<const uint8_t *>(pcm.constData() + i), static_cast<uint32_t>(n));
    }
}

// push(), false when the stream refused the bytes because too many still wait for the service.
inline bool accepted(const std::shared_ptr<speechsdk::Audio::PushAudioInputStream> &stream, const QByteArray &pcm)
{
    try {
        // Sends the whole buffer as one write, so a single call decides the result. Only
        // std::runtime_error counts as a refusal; other exceptions propagate. An empty buffer
        // writes nothing and returns true.
        push(stream, pcm, pcm.size());
        return true;
    } catch (const std::runtime_error &) {
        return false;
    }
}

struct Event
{
    std::string kind; // recognizing recognized canceled sessionStarted sessionStopped speechStart speechEnd
    std::string text;
    std::string language;
    std::string speaker;
    uint64_t offset = 0;
    uint64_t duration = 0;
    // SDK enum values stored as int; they stay zero for kinds that never set them.
    int reason = 0;
    int errorCode = 0;
    std::string details;
    std::map<std::string, std::string> translations;
};

class EventLog
{
public:
    void add(Event e)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(std::move(e));
    }
    std::vector<Event> all() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Returns a copy so callers can iterate it while callbacks keep appending.
        return m_events;
    }
    std::vector<Event> of(const std::string &kind) const
    {
        std::vector<Event> out;
        // Filters a snapshot from all(), so the lock is held only while copying.
        for (const Event &e : all())
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }
    // Builds the filtered vector just to take its size.
    int count(const std::string &kind) const { return static_cast<int>(of(kind).size()); }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

    void attach(speechsdk::Translation::TranslationRecognizer &r)
    {
        using namespace speechsdk::Translation;
        // Captures this, so the log must outlive every connection made here.
        auto result = [this](const char *kind, const TranslationRecognitionEventArgs &e) {
            Event ev = fromResult(kind, e.result());
            // Only translation results carry the translations map; transcriber events leave it
            // empty.
            ev.translations = e.result()->translations();
            add(ev);
        };
        r.recognizing.connect([result](const TranslationRecognitionEventArgs &e) { result("recognizing", e); });
        r.recognized.connect([result](const TranslationRecognitionEventArgs &e) { result("recognized", e); });
        r.canceled.connect([this](const TranslationRecognitionCanceledEventArgs &e) { add(fromCanceled(e)); });
        attachCommon(r);
    }

    void attach(speechsdk::Transcription::ConversationTranscriber &r)
    {
        using namespace speechsdk::Transcription;
        auto result = [this](const char *kind, const ConversationTranscriptionEventArgs &e) {
            Event ev = fromResult(kind, e.result());
            ev.speaker = e.result()->speakerId();
            add(ev);
        };
        r.transcribing.connect([result](const ConversationTranscriptionEventArgs &e) { result("recognizing", e); });
        r.transcribed.connect([result](const ConversationTranscriptionEventArgs &e) { result("recognized", e); });
        r.canceled.connect([this](const ConversationTranscriptionCanceledEventArgs &e) { add(fromCanceled(e)); });
        attachCommon(r);
    }

private:
    static Event make(const char *kind)
    {
        Event e;
        e.kind = kind;
        return e;
    }
    // What every recognition result carries, whichever recogniser raised it.
    template <typename ResultPtr>
    static Event fromResult(const char *kind, const ResultPtr &result)
    {
        Event ev = make(kind);
        ev.text = result->text();
        // The language is read through auto-detect for every result, whichever recogniser raised
        // it.
        ev.language = speechsdk::AutoDetectSourceLanguageResult::fromResult(result)->language();
        ev.offset = result->offset();
        ev.duration = result->duration();
        ev.reason = static_cast<int>(result->reason());
        return ev;
    }
    template <typename CanceledArgs>
    static Event fromCanceled(const CanceledArgs &e)
    {
        Event ev = make("canceled");
        ev.reason = static_cast<int>(e.reason());
        ev.errorCode = static_cast<int>(e.errorCode());
        ev.details = e.errorDetails();
        return ev;
    }
    void attachCommon(speechsdk::Recognizer &r)
    {
        using namespace speechsdk;
        // Session events record only their kind; the speech-boundary events below also keep the
        // offset.
        r.sessionStarted.connect([this](const SessionEventArgs &) { add(make("sessionStarted")); });
        r.sessionStopped.connect([this](const SessionEventArgs &) { add(make("sessionStopped")); });
        r.speechStartDetected.connect([this](const RecognitionEventArgs &e) {
            Event ev = make("speechStart");
            ev.offset = e.offset();
            add(ev);
        });
        r.speechEndDetected.connect([this](const RecognitionEventArgs &e) {
            Event ev = make("speechEnd");
            ev.offset = e.offset();
            add(ev);
        });
    }

    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

} // namespace speechtest
