#pragma once

// A log catcher for the tests of every layer.

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

// Collects every log line of the process while it exists; with skipSources, not the lines written by
// source files whose path holds that text (the cloud double's own, say).
class LogCatcher
{
public:
    explicit LogCatcher(const QByteArray &skipSources = QByteArray())
        : m_skipSources(skipSources)
    {
        s_current = this;
        m_prev = qInstallMessageHandler(&LogCatcher::handler);
    }
    ~LogCatcher()
    {
        qInstallMessageHandler(m_prev);
        s_current = nullptr;
    }
    QStringList lines()
    {
        QMutexLocker l(&m_m);
        return m_lines;
    }
    QStringList matching(const QString &part)
    {
        return lines().filter(part);
    }
    // How many lines begin with the text.
    int count(const QString &start)
    {
        int n = 0;
        for (const QString &line : lines())
            n += line.startsWith(start) ? 1 : 0;
        return n;
    }
    QStringList linesOf(QtMsgType type)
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
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
    {
        if (LogCatcher *c = s_current) {
            if (!c->m_skipSources.isEmpty() && context.file && QByteArray(context.file).contains(c->m_skipSources))
                return;
            QMutexLocker l(&c->m_m);
            c->m_lines << msg;
            c->m_byType[type] << msg;
        }
    }
    static inline LogCatcher *s_current = nullptr;
    QByteArray m_skipSources;
    QtMessageHandler m_prev = nullptr;
    QMutex m_m;
    QStringList m_lines;
    QMap<QtMsgType, QStringList> m_byType;
};
