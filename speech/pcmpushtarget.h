#pragma once

#include <QByteArray>

// Where slot_pushStream writes captured PCM: a session's push stream. The sessions wrap the speech SDK's
// push stream in it, which keeps the SDK out of the driver's header and lets tests watch the writes.
class PcmPushTarget
{
public:
    virtual ~PcmPushTarget() = default;
    // Throws a standard exception when the stream refuses the bytes.
    virtual void write(const QByteArray &pcm) = 0;
    // Throws a standard exception when the stream cannot be closed.
    virtual void close() = 0;
};
