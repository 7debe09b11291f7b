#pragma once

// Where the main window's meeting-service calls go. A builder describes one call (operation, parameter
// bytes, the values handed back with the reply, and which signal of the request reaches which slot of the
// receiver); a sink carries it out. Production: ServiceRequestSink, a ServiceI on the window's thread pool.
// Tests keep the calls in a sink of their own and feed reply bodies back into the reply slots.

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
