#pragma once

#include "audiosource.h"
#include "pushaudioinputstream.h"

#include <atomic>
#include <memory>
#include <thread>

struct pa_simple;

namespace speechsdk {
namespace detail {

// Reads PulseAudio's default source as 16 kHz mono 16-bit PCM into a push stream, 20 ms at a time.
class MicrophoneCapture : public AudioSource
{
public:
    // Raises std::runtime_error when the default source cannot be opened.
    explicit MicrophoneCapture(std::shared_ptr<Audio::PushAudioInputStream> stream);
    ~MicrophoneCapture() override;

private:
    void loop();

    std::shared_ptr<Audio::PushAudioInputStream> m_stream;
    pa_simple *m_pa = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace detail
} // namespace speechsdk
