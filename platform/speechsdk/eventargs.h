#pragma once

#include <cstdint>
#include <string>

namespace speechsdk {

class SessionEventArgs
{
public:
    explicit SessionEventArgs(std::string sessionId)
        : m_sessionId(std::move(sessionId))
    {
    }
    virtual ~SessionEventArgs() = default;
    std::string sessionId() const { return m_sessionId; }

private:
    std::string m_sessionId;
};

// Speech start and end detection: the offset in ticks of the stream.
class RecognitionEventArgs : public SessionEventArgs
{
public:
    RecognitionEventArgs(std::string sessionId, uint64_t offset)
        : SessionEventArgs(std::move(sessionId))
        , m_offset(offset)
    {
    }
    uint64_t offset() const { return m_offset; }

private:
    uint64_t m_offset;
};

} // namespace speechsdk
