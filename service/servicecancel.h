#pragma once

// Lets the owner of a set of meeting-service calls end them early, from any thread: the main window does
// so when it closes, so that no call outlives it on the pool (logging, or replying to a window that is
// gone). A call not started yet then returns at once; a call waiting for its reply aborts it.
// Thread-safe.

#include <mutex>
#include <set>

class QNetworkReply;

class ServiceCancel
{
public:
    void cancel();
    bool cancelled() const;

    // A call's reply while the call waits for it, so that cancel() can abort it on the call's own thread.
    // watch() is false when the calls are cancelled already: the caller aborts the reply itself.
    bool watch(QNetworkReply *reply);
    void unwatch(QNetworkReply *reply);

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    std::set<QNetworkReply *> m_replies;
};
