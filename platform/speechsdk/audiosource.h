#pragma once

// Layer-internal: a source that feeds an internal push stream on its own thread (microphone, WAV file).

namespace speechsdk {
namespace detail {

class AudioSource
{
public:
    virtual ~AudioSource() = default;
};

} // namespace detail
} // namespace speechsdk
