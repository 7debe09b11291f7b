#pragma once

#include "pushaudioinputstream.h"

#include <memory>
#include <string>

namespace speechsdk {
namespace detail {
class AudioSource;
}
namespace Audio {

// Where a recogniser's audio comes from. Every kind ends in a push stream: the default microphone
// (PulseAudio's default source, 16 kHz mono, captured on the layer's own thread from creation on) and a
// WAV file (16 kHz, 16-bit mono; streamed while recognition runs, then the stream ends) feed an internal
// one.
//
// Failures raise std::runtime_error (no PulseAudio, a file that cannot be read) or std::invalid_argument
// (a WAV file in another format, a null stream).
class AudioConfig
{
public:
    enum class Kind { DefaultMicrophone, WavFile, Stream };

    static std::shared_ptr<AudioConfig> fromDefaultMicrophoneInput();
    static std::shared_ptr<AudioConfig> fromWavFileInput(const std::string &fileName);
    static std::shared_ptr<AudioConfig> fromStreamInput(std::shared_ptr<PushAudioInputStream> stream);

    Kind kind() const { return m_kind; }
    std::shared_ptr<PushAudioInputStream> stream() const { return m_stream; }
    std::shared_ptr<detail::AudioSource> source() const { return m_source; }

private:
    AudioConfig() = default;
    Kind m_kind = Kind::Stream;
    std::shared_ptr<PushAudioInputStream> m_stream;
    std::shared_ptr<detail::AudioSource> m_source;
};

} // namespace Audio
} // namespace speechsdk
