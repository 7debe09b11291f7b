#pragma once

#include "speechenums.h"

#include <cstdint>
#include <memory>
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

namespace detail {

// What the partial and final events of a recogniser carry: the session and the recogniser's own result.
template <typename Result>
class ResultEventArgs : public RecognitionEventArgs
{
public:
    using ResultType = Result;

    ResultEventArgs(std::string sessionId, std::shared_ptr<const Result> result)
        : RecognitionEventArgs(std::move(sessionId), result ? result->offset() : 0)
        , m_result(std::move(result))
    {
    }
    std::shared_ptr<const Result> result() const { return m_result; }

private:
    std::shared_ptr<const Result> m_result;
};

// A recogniser's event arguments (Base) with why recognition was cancelled.
template <typename Base>
class CanceledEventArgs : public Base
{
public:
    CanceledEventArgs(std::string sessionId, std::shared_ptr<const typename Base::ResultType> result,
                      CancellationReason reason, CancellationErrorCode errorCode, std::string errorDetails)
        : Base(std::move(sessionId), std::move(result))
        , m_reason(reason)
        , m_errorCode(errorCode)
        , m_errorDetails(std::move(errorDetails))
    {
    }
    CancellationReason reason() const { return m_reason; }
    CancellationErrorCode errorCode() const { return m_errorCode; }
    std::string errorDetails() const { return m_errorDetails; }

private:
    CancellationReason m_reason;
    CancellationErrorCode m_errorCode;
    std::string m_errorDetails;
};

} // namespace detail

} // namespace speechsdk
