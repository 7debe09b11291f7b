/*
 * Default TimeSource over the real clock and Qt timers. instance() gives a test's installed source
 * when there is one, otherwise a file-level default object.
 */
#include "timesource.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

namespace {
TimeSource s_system;
// Null means the default object is used.
TimeSource *s_current = nullptr;
}

TimeSource::~TimeSource() = default;

qint64 TimeSource::currentSeconds() const
{
    return QDateTime::currentSecsSinceEpoch();
}

void TimeSource::singleShot(int ms, QObject *context, std::function<void()> fn)
{
    QTimer::singleShot(ms, context, std::move(fn));
}

void TimeSource::start(QTimer *timer)
{
    if (timer)
        timer->start();
}

void TimeSource::stop(QTimer *timer)
{
    if (timer)
        timer->stop();
}

bool TimeSource::isActive(const QTimer *timer) const
{
    return timer && timer->isActive();
}

void TimeSource::waitWithEvents(int ms)
{
    // A local loop sleeps between events instead of spinning: the wait must not burn a core while nothing
    // happens.
    if (ms <= 0) {
        // Zero or a negative value processes pending events once and does not wait.
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    // The loop is the timer's context, so the quit call cannot outlive the loop.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TimeSource *TimeSource::instance()
{
    return s_current ? s_current : &s_system;
}

void TimeSource::setInstance(TimeSource *source)
{
    s_current = source;
}
