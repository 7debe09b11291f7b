/*
 * Decides, for each failed connection attempt, whether to sleep and try again. Only a refusal
 * counts, and only while the device directory's snapshot() is true. The first refusal opens a 3 s
 * window, and each retry doubles the pause, up to 200 ms.
 */
#include "refusedretry.h"

#include "devicedirectory.h"

#include <pulse/error.h>

#include <algorithm>
#include <thread>

namespace pulse {

namespace {

constexpr auto kRefusedRetry = std::chrono::seconds(3);
constexpr auto kLastRefusedPause = std::chrono::milliseconds(200);

} // namespace

bool RefusedRetry::again(int paError)
{
    if (paError != PA_ERR_CONNECTIONREFUSED || !DeviceDirectory::instance().snapshot())
        return false;
    const auto now = std::chrono::steady_clock::now();
    // A zero time point marks the first refusal, which sets the deadline; later refusals only
    // compare against it.
    if (m_deadline == std::chrono::steady_clock::time_point{})
        m_deadline = now + kRefusedRetry;
    else if (now >= m_deadline)
        return false;
    std::this_thread::sleep_for(m_pause);
    // Starting from 10 ms, the pauses run 10, 20, 40, 80 and 160 ms, then stay at 200 ms.
    m_pause = std::min(m_pause * 2, std::chrono::milliseconds(kLastRefusedPause));
    return true;
}

} // namespace pulse
