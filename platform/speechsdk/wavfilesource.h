#pragma once

#include "audiosource.h"
#include "pushaudioinputstream.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace speechsdk {
namespace detail {

// The PCM of a 16 kHz 16-bit mono WAV file, written into a push stream while recognition runs over it
// (paused while it is stopped); the stream is closed at the end of the file.
class WavFileSource : public AudioSource
{
public:
    // Raises std::runtime_error (unreadable, not RIFF/WAVE) or std::invalid_argument (another format).
    WavFileSource(const std::string &fileName, std::shared_ptr<Audio::PushAudioInputStream> stream);
    ~WavFileSource() override;

    // The PCM data of a WAV file held in memory; same failures.
    static std::vector<uint8_t> parse(const std::vector<uint8_t> &file);

private:
    void loop();

    std::shared_ptr<Audio::PushAudioInputStream> m_stream;
    std::vector<uint8_t> m_pcm;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace detail
} // namespace speechsdk
