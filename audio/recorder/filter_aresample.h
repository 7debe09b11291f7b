#pragma once

#include "filter_ctx.h"
#include "filter_worker.h"

namespace am {

// One input: denoise, gain, resample and convert, on a worker thread of its own. Callbacks run on the
// worker with the filter's mutex held; the frame is the filter's and is reset when the callback returns.
class filter_aresample : public filter_worker<filter_aresample>
{
public:
    filter_aresample();
    ~filter_aresample();

    int init(const FILTER_CTX &ctx_in, const FILTER_CTX &ctx_out, int index);
    // A null frame ends the input's stream.
    int add_frame(AVFrame *frame);

private:
    friend class filter_worker<filter_aresample>; // runs filter_loop

    void cleanup();
    void filter_loop();

    int _index;
    FILTER_CTX _ctx_in;
    FILTER_CTX _ctx_out;
};

} // namespace am
