#include "requestsink.h"

#include "config.h"
#include "servicecancel.h"
#include "servicei.h"

#include <QDebug>
#include <QMetaMethod>
#include <QThreadPool>

#include <array>

ServiceRequestSink::ServiceRequestSink(QThreadPool *pool)
    : m_pool(pool)
    , m_cancel(std::make_shared<ServiceCancel>())
{
}

bool ServiceRequestSink::shutdown(int waitMs)
{
    m_cancel->cancel();
    if (!m_pool)
        return true;
    return m_pool->waitForDone(waitMs);
}

void ServiceRequestSink::send(const ServiceCall &call)
{
    if (!m_pool || !call.receiver) {
        qCritical().noquote() << "ServiceRequestSink::send, no thread pool or receiver, op=" + QString::number(call.op);
        return;
    }
    if (m_cancel->cancelled()) {
        qWarning().noquote() << "ServiceRequestSink::send after shutdown, dropped, op=" + QString::number(call.op);
        return;
    }
    auto *request = new ServiceI(Config::GetAPIHost(), call.op, call.params, QByteArray());
    // The recognitions' posts run on their class's lane, not on this pool: they are not the window's to
    // abort, and a final still going out when the window closes is let through.
    if (call.op != API_Group_FindLangAndSend)
        request->setCancel(m_cancel);
    using Setter = void (ServiceI::*)(const QVariant &);
    static const std::array<Setter, 7> setters{&ServiceI::setArg1, &ServiceI::setArg2, &ServiceI::setArg3,
                                               &ServiceI::setArg4, &ServiceI::setArg5, &ServiceI::setArg6,
                                               &ServiceI::setArg7};
    for (int i = 0; i < call.args.size() && i < static_cast<int>(setters.size()); ++i)
        (request->*setters[static_cast<size_t>(i)])(call.args.at(i));
    // The call names the request's signal and the receiver's slot; both are found in their meta-objects, and
    // the reply reaches the slot through the queue.
    const QMetaObject *requestMeta = request->metaObject();
    const QMetaObject *receiverMeta = call.receiver->metaObject();
    const QMetaMethod signal =
        requestMeta->method(requestMeta->indexOfSignal(QMetaObject::normalizedSignature(call.finishSignal.constData())));
    const QMetaMethod slot =
        receiverMeta->method(receiverMeta->indexOfMethod(QMetaObject::normalizedSignature(call.replySlot.constData())));
    if (!signal.isValid() || !slot.isValid()
        || !QObject::connect(request, signal, call.receiver.data(), slot, Qt::QueuedConnection))
        qCritical().noquote() << "ServiceRequestSink::send, connect failed, signal=" + QString::fromLatin1(call.finishSignal)
                                     + ", slot=" + QString::fromLatin1(call.replySlot);
    m_pool->start(request, 0);
}
