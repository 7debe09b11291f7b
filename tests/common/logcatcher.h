#pragma once

// The one log catcher of the tests and benchmarks.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// Collects every log line of the process while it exists, and keeps it off the console (with
// VARNOLT_TEST_VERBOSE set, warnings and worse still reach it). With skipSources, not the lines written by
// source files whose path holds that text (the cloud double's own, say). Catchers may overlap and end in
// any order: each live one gets every line; the handler that was there before the first is back after the
// last. With onLine, each line is also handed to it (on the thread that wrote it) as it comes.
class LogCatcher
{
public:
    using Watcher = std::function<void(QtMsgType type, const QMessageLogContext &context, const QString &msg)>;

    explicit LogCatcher(const QByteArray &skipSources = QByteArray())
        : m_skipSources(skipSources)
    {
        attach();
    }
    explicit LogCatcher(Watcher onLine, bool keepLines = true)
        : m_onLine(std::move(onLine))
        , m_keepLines(keepLines)
    {
        attach();
    }
    // Keeps nothing: the log silenced for a program that runs long (a child process, a benchmark).
    enum Silence { Silent };
    explicit LogCatcher(Silence)
        : m_keepLines(false)
    {
        attach();
    }
    ~LogCatcher()
    {
        QMutexLocker g(&registry());
        live().removeAll(this);
        if (live().isEmpty())
            qInstallMessageHandler(previous());
    }
    LogCatcher(const LogCatcher &) = delete;
    LogCatcher &operator=(const LogCatcher &) = delete;

    QStringList lines() const
    {
        QMutexLocker l(&m_m);
        return m_lines;
    }
    QStringList matching(const QString &part) const { return lines().filter(part); }
    // How many lines begin with the text.
    int count(const QString &start) const
    {
        int n = 0;
        for (const QString &line : lines())
            n += line.startsWith(start) ? 1 : 0;
        return n;
    }
    // The first line at or after from that holds part; -1 when none.
    int indexOf(const QString &part, int from = 0) const
    {
        const QStringList all = lines();
        for (int i = qMax(0, from); i < all.size(); ++i)
            if (all.at(i).contains(part))
                return i;
        return -1;
    }
    QStringList linesOf(QtMsgType type) const
    {
        QMutexLocker l(&m_m);
        return m_byType.value(type);
    }
    void clear()
    {
        QMutexLocker l(&m_m);
        m_lines.clear();
        m_byType.clear();
    }

private:
    void attach()
    {
        QMutexLocker g(&registry());
        if (live().isEmpty())
            previous() = qInstallMessageHandler(&LogCatcher::handler);
        live().append(this);
    }
    void take(QtMsgType type, const QMessageLogContext &context, const QString &msg)
    {
        if (!m_skipSources.isEmpty() && context.file && QByteArray(context.file).contains(m_skipSources))
            return;
        if (m_keepLines) {
            QMutexLocker l(&m_m);
            m_lines << msg;
            m_byType[type] << msg;
        }
        if (m_onLine)
            m_onLine(type, context, msg);
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
    {
        QMutexLocker g(&registry());
        for (LogCatcher *c : live())
            c->take(type, context, msg);
        if (type >= QtWarningMsg && type != QtInfoMsg && previous() && qEnvironmentVariableIsSet("VARNOLT_TEST_VERBOSE"))
            previous()(type, context, msg);
    }
    // Recursive: a watcher may log, and a catcher may be made or ended from one.
    static QRecursiveMutex &registry()
    {
        static QRecursiveMutex m;
        return m;
    }
    static QList<LogCatcher *> &live()
    {
        static QList<LogCatcher *> catchers;
        return catchers;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }

    QByteArray m_skipSources;
    Watcher m_onLine;
    bool m_keepLines = true;
    mutable QMutex m_m;
    QStringList m_lines;
    QMap<QtMsgType, QStringList> m_byType;
};
