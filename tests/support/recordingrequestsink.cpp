/*
 * Records each ServiceCall handed to send(), in order, optionally passing it on to a forward sink,
 * and lets a test replay a reply into a recorded call's receiver. The read helpers scan the
 * recorded list; feed() finds the call's reply slot through the receiver's meta-object, builds
 * arguments from the reply body and the call's stored values, and invokes it; feedLast() chains
 * lastIndexOf() into feed().
 */
#include "recordingrequestsink.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QVariant>

#include <array>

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
    // Scans backwards, so when an op was sent more than once the latest call wins.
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
    // Normalised so that a replySlot written with extra spaces still matches the signature the
    // meta-object stores.
    const int methodIndex = mo->indexOfMethod(QMetaObject::normalizedSignature(call.replySlot.constData()));
    if (methodIndex < 0)
        return false;
    const QMetaMethod method = mo->method(methodIndex);
    // The slot needs room for the body plus every stored value; ten is the most that invoke()
    // accepts.
    if (method.parameterCount() < call.args.size() + 1 || method.parameterCount() > 10)
        return false;
    // The values converted to the slot's own parameter types, as the queued signal would deliver them; what
    // the request itself adds (the audience query's flag and address) comes as default values.
    QVector<QVariant> values;
    values.append(QVariant(body));
    for (int i = 1; i < method.parameterCount(); ++i) {
        const int type = method.parameterType(i);
        // For a slot (QByteArray, int, QString) and one stored value, that value is converted to
        // int and the QString is default-constructed.
        QVariant v = i - 1 < call.args.size() ? call.args.at(i - 1) : QVariant(type, nullptr);
        if (!v.convert(type))
            return false;
        values.append(v);
    }
    std::array<QGenericArgument, 10> a{};
    for (int i = 0; i < values.size() && i < 10; ++i)
        a[static_cast<size_t>(i)] = QGenericArgument(values[i].typeName(), values[i].constData());
    // Here type is the connection type again; the loop's type was the metatype id.
    return method.invoke(call.receiver.data(), type, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
}

bool RecordingRequestSink::feedLast(int op, const QByteArray &body, Qt::ConnectionType type) const
{
    // When no call has op, the -1 index makes feed() return false.
    return feed(lastIndexOf(op), body, type);
}
