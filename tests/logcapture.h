#pragma once

// Shared by the test programs: a capture of the log lines written during a test.

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the log lines written while it lives (and keeps them off the console).
class LogCapture
{
public:
    LogCapture() { s_lines().clear(); m_previous = qInstallMessageHandler(&LogCapture::handler); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const { return s_lines(); }
    // The lines that contain text.
    QStringList matching(const QString &text) const { return s_lines().filter(text); }
    void clear() { s_lines().clear(); }

private:
    static QStringList &s_lines()
    {
        static QStringList lines;
        return lines;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg) { s_lines() << msg; }

    QtMessageHandler m_previous = nullptr;
};
