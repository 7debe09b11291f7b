#pragma once

// Where the main window's meeting-service calls go. A builder describes one call (operation, parameter
// bytes, the values handed back with the reply, and which signal of the request reaches which slot of the
// receiver); a sink carries it out. Production: ServiceRequestSink, a ServiceI on the window's thread pool.
// Tests: RecordingRequestSink, which keeps the calls and can feed a reply body back into the reply slot.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class QThreadPool;
class ServiceCancel;

struct ServiceCall
{
    int op = 0;
    QByteArray params;
    QVariantList args;          // handed back after the reply body (ServiceI::setArg1 ...), at most 7
    QByteArray finishSignal;    // normalised signature of ServiceI's signal, e.g. "userInfoLoginFinish(QByteArray)"
    QByteArray replySlot;       // normalised signature of the receiver's slot
    QPointer<QObject> receiver; // the reply slot's object (the main window)
};

class RequestSink
{
public:
    virtual ~RequestSink() = default;
    virtual void send(const ServiceCall &call) = 0;
};

// A ServiceI per call with the address from config.ini (re-read every time), the finish signal connected
// queued by signature text, started on the pool with priority 0. The pool deletes the request after its run.
class ServiceRequestSink : public RequestSink
{
public:
    explicit ServiceRequestSink(QThreadPool *pool);
    void send(const ServiceCall &call) override;

    // The owner is going away: calls in flight are aborted, calls still queued on the pool send nothing,
    // later calls are dropped with a log line; then waits up to waitMs for the pool to be idle. False when
    // the pool is still busy then (with other work, or a call that ignores the abort).
    bool shutdown(int waitMs);

private:
    QPointer<QThreadPool> m_pool;
    std::shared_ptr<ServiceCancel> m_cancel;
};

// Keeps every call in order; optionally hands each on to another sink as well (a tee for end-to-end runs).
class RecordingRequestSink : public RequestSink
{
public:
    explicit RecordingRequestSink(RequestSink *forward = nullptr);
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
