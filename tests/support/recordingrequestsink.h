#pragma once

// The tests' request sink: it keeps the calls a builder made and can feed a reply body back into the
// receiver's reply slot, as the real request would.

#include "requestsink.h"

#include <QString>
#include <QVector>

// Keeps every call in order; optionally hands each on to another sink as well (a tee for end-to-end runs).
class RecordingRequestSink : public RequestSink
{
public:
    explicit RecordingRequestSink(RequestSink *forward = nullptr);
    // Where calls are handed on from now on; null keeps them here only.
    void setForward(RequestSink *forward) { m_forward = forward; }
    void send(const ServiceCall &call) override;

    const QVector<ServiceCall> &calls() const { return m_calls; }
    int count() const { return m_calls.size(); }
    void clear() { m_calls.clear(); }
    // The operations in order.
    QVector<int> ops() const;
    // Index of the last call of op, -1 when none.
    int lastIndexOf(int op) const;
    // The parameter bytes as text.
    QString paramText(int index) const;
    // Calls the reply slot of call index with body and the call's handed-back values, as the request would.
    // Direct by default; Qt::QueuedConnection posts it like the real request. False when the slot is missing.
    bool feed(int index, const QByteArray &body, Qt::ConnectionType type = Qt::DirectConnection) const;
    // feed() for the last call of op.
    bool feedLast(int op, const QByteArray &body, Qt::ConnectionType type = Qt::DirectConnection) const;

private:
    RequestSink *m_forward = nullptr;
    QVector<ServiceCall> m_calls;
};
