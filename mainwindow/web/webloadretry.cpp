/*
 * Counts retries of failed loads in one global counter; a failure after the third retry resets the
 * count and gives up.
 */
#include "webloadretry.h"

int g_webLoadRetryCount = 0;

void WebLoadRetry::restart()
{
    g_webLoadRetryCount = 0;
}

WebLoadRetry::Outcome WebLoadRetry::onLoadFinished(bool ok)
{
    if (ok)
        return Outcome::Loaded;
    // The count is checked before it is raised: failures one to three return Retry and raise it to
    // 1, 2 and 3; the fourth failure finds 3 and returns GaveUp.
    if (g_webLoadRetryCount >= kMaxRetries) {
        g_webLoadRetryCount = 0;
        return Outcome::GaveUp;
    }
    ++g_webLoadRetryCount;
    return Outcome::Retry;
}
