#pragma once

#include <QtGlobal>

#include <functional>

class QObject;
class QTimer;

// Everything that waits or reads the wall clock goes through here, so that tests can replace time with a
// fake one and never sleep for seconds. The default instance uses the real clock, Qt's single-shot timers
// and the timers' own start and stop. GUI thread only.
class TimeSource
{
public:
    virtual ~TimeSource();

    // Whole seconds since 1970 (UTC).
    virtual qint64 currentSeconds() const;
    // Runs fn after ms milliseconds on context's thread, unless context is gone by then (0 ms: the next turn
    // of the event loop).
    virtual void singleShot(int ms, QObject *context, std::function<void()> fn);
    // A periodic timer's start, stop and state: a fake keeps its own schedule and leaves the QTimer idle.
    virtual void start(QTimer *timer);
    virtual void stop(QTimer *timer);
    virtual bool isActive(const QTimer *timer) const;
    // Processes events for ms milliseconds (a short grace period for requests on their way).
    virtual void waitWithEvents(int ms);

    // The instance in use: the real one unless a test installed another (nullptr restores the real one).
    static TimeSource *instance();
    static void setInstance(TimeSource *source);
};
