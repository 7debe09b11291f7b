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

RecordingRequestSink::RecordingRequestSink(RequestSink *forward)
    : m_forward(forward)
{
}

void RecordingRequestSink::send(const ServiceCall &call)
{
    m_calls.append(call);
    if (m_forward)
        m_forward->send(call);
}

QVector<int> RecordingRequestSink::ops() const
{
    QVector<int> out;
    for (const ServiceCall &c : m_calls)
        out.append(c.op);
    return out;
}

int RecordingRequestSink::lastIndexOf(int op) const
{
    for (int i = m_calls.size() - 1; i >= 0; --i)
        if (m_calls.at(i).op == op)
            return i;
    return -1;
}

QString RecordingRequestSink::paramText(int index) const
{
    if (index < 0 || index >= m_calls.size())
        return QString();
    return QString::fromUtf8(m_calls.at(index).params);
}

bool RecordingRequestSink::feed(int index, const QByteArray &body, Qt::ConnectionType type) const
{
    if (index < 0 || index >= m_calls.size())
        return false;
    const ServiceCall &call = m_calls.at(index);
    if (!call.receiver)
        return false;
    const QMetaObject *mo = call.receiver->metaObject();
    const int methodIndex = mo->indexOfMethod(QMetaObject::normalizedSignature(call.replySlot.constData()));
    if (methodIndex < 0)
        return false;
    const QMetaMethod method = mo->method(methodIndex);
    if (method.parameterCount() < call.args.size() + 1 || method.parameterCount() > 10)
        return false;
    // The values converted to the slot's own parameter types, as the queued signal would deliver them; what
    // the request itself adds (the audience query's flag and address) comes as default values.
    QVector<QVariant> values;
    values.append(QVariant(body));
    for (int i = 1; i < method.parameterCount(); ++i) {
        const int type = method.parameterType(i);
        QVariant v = i - 1 < call.args.size() ? call.args.at(i - 1) : QVariant(type, nullptr);
        if (!v.convert(type))
            return false;
        values.append(v);
    }
    std::array<QGenericArgument, 10> a{};
    for (int i = 0; i < values.size() && i < 10; ++i)
        a[static_cast<size_t>(i)] = QGenericArgument(values[i].typeName(), values[i].constData());
    return method.invoke(call.receiver.data(), type, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
}

bool RecordingRequestSink::feedLast(int op, const QByteArray &body, Qt::ConnectionType type) const
{
    return feed(lastIndexOf(op), body, type);
}
