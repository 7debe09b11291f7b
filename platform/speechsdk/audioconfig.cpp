/*
 * Builds audio configs through three factories, each storing a kind and a push stream. The
 * microphone and WAV factories create a default-format stream and keep a source in m_source that
 * writes into it. The stream factory keeps the caller's stream and leaves the source empty.
 */
#include "audioconfig.h"

#include "microphonecapture.h"
#include "wavfilesource.h"

#include <stdexcept>

namespace speechsdk {
namespace Audio {

std::shared_ptr<AudioConfig> AudioConfig::fromDefaultMicrophoneInput()
{
    std::shared_ptr<AudioConfig> c(new AudioConfig);
    c->m_kind = Kind::DefaultMicrophone;
    c->m_stream = PushAudioInputStream::create();
    // MicrophoneCapture opens PulseAudio and starts its read thread in its constructor, so a
    // failure throws here and no config is returned.
    c->m_source = std::make_shared<detail::MicrophoneCapture>(c->m_stream);
    return c;
}

std::shared_ptr<AudioConfig> AudioConfig::fromWavFileInput(const std::string &fileName)
{
    std::shared_ptr<AudioConfig> c(new AudioConfig);
    c->m_kind = Kind::WavFile;
    c->m_stream = PushAudioInputStream::create();
    c->m_source = std::make_shared<detail::WavFileSource>(fileName, c->m_stream);
    return c;
}

std::shared_ptr<AudioConfig> AudioConfig::fromStreamInput(std::shared_ptr<PushAudioInputStream> stream)
{
    if (!stream)
        throw std::invalid_argument("audio config: null stream");
    std::shared_ptr<AudioConfig> c(new AudioConfig);
    c->m_kind = Kind::Stream;
    c->m_stream = std::move(stream);
    return c;
}

} // namespace Audio
} // namespace speechsdk
