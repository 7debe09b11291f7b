#pragma once

// A session's push stream of the speech SDK layer, behind the driver's PcmPushTarget. Only the session files
// (and the benchmark) include the SDK's headers.

#include "pcmpushtarget.h"

#include "speechsdk.h"

#include <memory>

class SdkPushTarget : public PcmPushTarget
{
public:
    explicit SdkPushTarget(std::shared_ptr<speechsdk::Audio::PushAudioInputStream> stream)
        : m_stream(std::move(stream))
    {
    }
    void write(const QByteArray &pcm) override
    {
        m_stream->write(reinterpret_cast<const uint8_t *>(pcm.constData()), static_cast<uint32_t>(pcm.size()));
    }
    void close() override { m_stream->close(); }

private:
    std::shared_ptr<speechsdk::Audio::PushAudioInputStream> m_stream;
};
