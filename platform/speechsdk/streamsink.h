#pragma once

// Layer-internal: what a push stream hands its audio to while a recogniser runs over it.

#include <cstddef>
#include <cstdint>

namespace speechsdk {
namespace detail {

class StreamSink
{
public:
    virtual ~StreamSink() = default;
    // Bytes waiting to be sent to the service.
    virtual size_t pendingBytes() const = 0;
    // Called under the stream's lock, in stream order.
    virtual void acceptAudio(const uint8_t *data, size_t size) = 0;
    // The stream was closed by its writer: the service is told the audio has ended.
    virtual void streamClosed() = 0;
};

} // namespace detail
} // namespace speechsdk
