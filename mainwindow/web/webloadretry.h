#pragma once

// Reloads of the main meeting page after a failed load: up to three, the counter shared by every load of
// the page. A forced load starts the count again; a successful load leaves it as it is, so a page that
// failed twice and then loaded gets one more retry on its next failure until a forced load.
extern int g_webLoadRetryCount;

namespace WebLoadRetry {

constexpr int kMaxRetries = 3;
constexpr int kRetryDelayMs = 1000;

enum class Outcome { Loaded, Retry, GaveUp };

// A forced load (or one made before the page ever loaded with force): the count starts from 0.
void restart();

// The page reported the end of a load: Loaded for a success, Retry (the counter raised) while fewer than
// three retries were made, GaveUp (the counter back at 0) after the third.
Outcome onLoadFinished(bool ok);

} // namespace WebLoadRetry
