#include "servicecancel.h"

#include <QMetaObject>
#include <QNetworkReply>

void ServiceCancel::cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    // A reply belongs to the thread of its call: the abort is queued there. A reply is unwatched under this
    // lock before it is deleted, and an abort still queued then is dropped with it.
    for (QNetworkReply *reply : m_replies)
        QMetaObject::invokeMethod(reply, [reply] { reply->abort(); }, Qt::QueuedConnection);
}

bool ServiceCancel::cancelled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cancelled;
}

bool ServiceCancel::watch(QNetworkReply *reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_cancelled)
        return false;
    m_replies.insert(reply);
    return true;
}

void ServiceCancel::unwatch(QNetworkReply *reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies.erase(reply);
}
