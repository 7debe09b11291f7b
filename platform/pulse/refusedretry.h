#pragma once

#include <chrono>

namespace pulse {

// Whether a connection the sound server refused is worth another try. A refusal need not mean that there
// is no server: PulseAudio queues only five connections it has not accepted yet, and libpulse reports a
// full queue as "Connection refused", so a busy server refuses for a moment; one still starting refuses
// until it listens. While the process's endpoint directory reaches the server (it waits, once per process,
// for one still starting), a refused connection is tried again for up to 3 s; a server the directory
// cannot reach either is given up after the first refusal. One object per connection being made.
class RefusedRetry
{
public:
    // paError is libpulse's error code of the attempt that failed. True after a short pause when the
    // connection should be tried again; false at once for any other failure, or when the time is up.
    bool again(int paError);

private:
    std::chrono::steady_clock::time_point m_deadline{};
    std::chrono::milliseconds m_pause{10};
};

} // namespace pulse
