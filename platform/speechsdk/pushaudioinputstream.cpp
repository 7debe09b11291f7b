/*
 * A push stream that callers write PCM into and that forwards it to at most one attached
 * StreamSink. A sink attaches, then beginForwarding makes write hand bytes to it, until
 * endForwarding or detach stops that. Bytes written while not forwarding still advance the
 * position but go nowhere. waitForForwarding blocks a reader until forwarding starts, the stream
 * closes or the stop predicate holds, and each such state change notifies the condition. One mutex
 * guards all state and stays held across calls into the sink.
 */
#include "pushaudioinputstream.h"

#include "streamsink.h"

#include <stdexcept>
#include <string>

namespace speechsdk {
namespace Audio {

PushAudioInputStream::PushAudioInputStream(std::shared_ptr<AudioStreamFormat> format)
    : m_format(std::move(format))
{
}

PushAudioInputStream::~PushAudioInputStream() = default;

std::shared_ptr<PushAudioInputStream> PushAudioInputStream::create()
{
    return create(AudioStreamFormat::getDefaultInputFormat());
}

std::shared_ptr<PushAudioInputStream> PushAudioInputStream::create(std::shared_ptr<AudioStreamFormat> format)
{
    if (!format)
        throw std::invalid_argument("push stream: no format");
    return std::shared_ptr<PushAudioInputStream>(new PushAudioInputStream(std::move(format)));
}

void PushAudioInputStream::write(const uint8_t *data, uint32_t size)
{
    // Null data with size 0 is allowed; after the closed check it writes nothing.
    if (!data && size > 0)
        throw std::invalid_argument("push stream: null data");
    std::lock_guard<std::mutex> lock(m_mutex);
    // Closed is checked before size, so even an empty write after close throws.
    if (m_closed)
        throw std::logic_error("push stream: write after close");
    if (size == 0)
        return;
    if (m_forwarding && m_sink) {
        const size_t pending = m_sink->pendingBytes();
        // Back-pressure: with a 32000-byte limit and 31000 bytes pending, a 1280-byte write
        // throws. Nothing of that write is forwarded or added to the position.
        if (pending + size > m_maxBuffered)
            throw std::runtime_error("push stream: write refused, " + std::to_string(pending) +
                                     " bytes are still waiting for the speech service");
        m_sink->acceptAudio(data, size);
    }
    // The position advances for every accepted write, forwarded or not. beginForwarding and
    // endForwarding return it as the edges of a forwarded span.
    m_position += size;
}

void PushAudioInputStream::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return;
    m_closed = true;
    // The sink learns of the close while this stream's lock is still held.
    if (m_sink)
        m_sink->streamClosed();
    m_cond.notify_all();
}

bool PushAudioInputStream::isClosed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

uint64_t PushAudioInputStream::position() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_position;
}

void PushAudioInputStream::setMaxBufferedBytes(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_maxBuffered = bytes;
}

size_t PushAudioInputStream::maxBufferedBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_maxBuffered;
}

void PushAudioInputStream::attach(detail::StreamSink *sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Attaching the same sink again is accepted; a second, different sink throws.
    if (m_sink && m_sink != sink)
        throw std::logic_error("push stream: already read by another recognizer");
    m_sink = sink;
}

void PushAudioInputStream::detach(detail::StreamSink *sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A detach by a sink that is not attached changes nothing and only wakes waiters.
    if (m_sink == sink) {
        m_sink = nullptr;
        m_forwarding = false;
    }
    m_cond.notify_all();
}

uint64_t PushAudioInputStream::beginForwarding()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_forwarding = true;
    m_cond.notify_all();
    return m_position;
}

uint64_t PushAudioInputStream::endForwarding()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_forwarding = false;
    return m_position;
}

bool PushAudioInputStream::isForwarding() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_forwarding;
}

void PushAudioInputStream::waitForForwarding(const std::function<bool()> &stop)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The stop predicate runs under this lock. A caller that changes what it tests must call
    // wakeAll, or the waiter notices only at the next notification.
    m_cond.wait(lock, [&] { return (m_forwarding && m_sink) || m_closed || stop(); });
}

void PushAudioInputStream::wakeAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cond.notify_all();
}

} // namespace Audio
} // namespace speechsdk
