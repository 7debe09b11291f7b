#pragma once

#include "audiostreamformat.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace speechsdk {
namespace detail {
class StreamSink;
}
namespace Audio {

// PCM written by the program. One recogniser at a time reads a stream.
//
// Positions: the stream counts every byte written into it since it was created, also the bytes written
// while no recognition runs over it; result offsets are positions in that count (10,000 ticks of 100 ns =
// 32 bytes). Bytes written while recognition is stopped are counted and dropped, never recognised.
//
// Failures: writing to a closed stream raises std::logic_error; writing null data raises
// std::invalid_argument; a write that would leave more than maxBufferedBytes() waiting for the service
// (a stalled or not yet started connection) is refused with std::runtime_error and not counted.
// Thread-safe.
class PushAudioInputStream
{
public:
    static constexpr size_t DefaultMaxBufferedBytes = 16 * 1024 * 1024; // about 8.7 minutes of audio

    static std::shared_ptr<PushAudioInputStream> create();
    static std::shared_ptr<PushAudioInputStream> create(std::shared_ptr<AudioStreamFormat> format);
    ~PushAudioInputStream();

    void write(const uint8_t *data, uint32_t size);
    // Ends the stream: the service finishes the utterance in progress and reports the end of the stream.
    // Closing twice is harmless.
    void close();
    bool isClosed() const;
    uint64_t position() const;
    std::shared_ptr<AudioStreamFormat> format() const { return m_format; }
    void setMaxBufferedBytes(size_t bytes);
    size_t maxBufferedBytes() const;

    // Layer-internal: the recogniser that reads the stream.
    void attach(detail::StreamSink *sink);     // std::logic_error when another one is attached
    void detach(detail::StreamSink *sink);
    uint64_t beginForwarding();                // returns the position the recognition starts at
    uint64_t endForwarding();
    bool isForwarding() const;
    // For internal feeders (WAV file): waits until the stream is forwarded or wakeAll() is called.
    void waitForForwarding(const std::function<bool()> &stop);
    void wakeAll();

private:
    explicit PushAudioInputStream(std::shared_ptr<AudioStreamFormat> format);

    std::shared_ptr<AudioStreamFormat> m_format;
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    uint64_t m_position = 0;
    bool m_closed = false;
    bool m_forwarding = false;
    size_t m_maxBuffered = DefaultMaxBufferedBytes;
    detail::StreamSink *m_sink = nullptr;
};

} // namespace Audio
} // namespace speechsdk
