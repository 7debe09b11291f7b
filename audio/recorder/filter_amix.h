#pragma once

#include "filter_ctx.h"
#include "filter_worker.h"

namespace am {

// Two inputs (0 microphone, 1 computer sound): denoise and gain each, mix, gain, limit, resample and
// convert, on a worker thread of its own. Callbacks run on the
// worker with the filter's mutex held; the frame is the filter's and is reset when the callback returns.
class filter_amix : public filter_worker<filter_amix>
{
public:
    filter_amix();
    ~filter_amix();

    int init(const FILTER_CTX &ctx_in0, const FILTER_CTX &ctx_in1, const FILTER_CTX &ctx_out);
    // index 0 or 1; a null frame ends that input's stream.
    int add_frame(AVFrame *frame, int index);

private:
    friend class filter_worker<filter_amix>; // runs filter_loop

    void cleanup();
    void filter_loop();

    FILTER_CTX _ctx_in_0;
    FILTER_CTX _ctx_in_1;
    FILTER_CTX _ctx_out;
};

} // namespace am
