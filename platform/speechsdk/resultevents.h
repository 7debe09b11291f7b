#pragma once

// Layer-internal: the result events that the translation recogniser and the conversation transcriber
// raise alike, each with its own result type.

#include "eventsignal.h"
#include "recognitionresult.h"
#include "speechenums.h"
#include "wireevent.h"

#include <utility>

namespace speechsdk {
namespace detail {

// Raises the partial, final or canceled event for a result event off the wire; makeResult(data) builds
// the recogniser's own result from the common fields. False for any other event.
template <typename Args, typename CanceledArgs, typename MakeResult>
bool raiseResultEvent(const WireEvent &e, const EventSignal<Args> &partial, const EventSignal<Args> &complete,
                      const EventSignal<CanceledArgs> &canceled, MakeResult makeResult)
{
    auto result = [&e, &makeResult](ResultReason reason) {
        RecognitionResult::Data d;
        d.resultId = e.resultId;
        d.reason = reason;
        d.text = e.text;
        d.offset = e.offset;
        d.duration = e.duration;
        d.language = e.language;
        return makeResult(std::move(d));
    };
    if (e.type == "recognizing") {
        partial.raise(Args(e.sessionId, result(static_cast<ResultReason>(e.reason))));
    } else if (e.type == "recognized") {
        complete.raise(Args(e.sessionId, result(static_cast<ResultReason>(e.reason))));
    } else if (e.type == "canceled") {
        canceled.raise(CanceledArgs(e.sessionId, result(ResultReason::Canceled),
                                    static_cast<CancellationReason>(e.reason),
                                    static_cast<CancellationErrorCode>(e.errorCode), e.details));
    } else {
        return false;
    }
    return true;
}

} // namespace detail
} // namespace speechsdk
