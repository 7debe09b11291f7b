#pragma once

#include <QString>
#include <QStringList>

// The log-collection agent's check at start-up: whether the agent's region and identity files and its
// service match what the meeting service says this client must use, and, when they do not, the agent's
// reload script started with administrator rights (through platform::Elevation, which this system
// refuses). Widget-free; the main window's slots of the same names call it.
class LogAgentCheck
{
public:
    // What the log-configuration reply says the agent must use: region with its network mode, user id and
    // machine-group identity. They become the reload script's three arguments, in that order.
    struct Identity
    {
        QString region;
        QString userId;
        QString identify;
    };

    // The service query: a child process whose standard output says the service's state. "running" in it,
    // in any case, means running; one that does not finish in time or cannot start counts as running, so
    // that a broken query never leads to the script.
    struct Probe
    {
        QString program = QStringLiteral("systemctl");
        QStringList arguments = {QStringLiteral("show"), QStringLiteral("--property=SubState"), QStringLiteral("--value"),
                                 QStringLiteral("LoongCollectorDaemon")};
        int timeoutMs = 2000;
    };

    // The agent's folder: VARNOLT_LOGTAIL_DIR when set, else /etc/LogtailData.
    static QString defaultAgentDir();

    // appDir: the folder that holds "loongcollector_installer" (the program's own folder).
    LogAgentCheck(const QString &agentDir, const QString &appDir);
    LogAgentCheck(const QString &agentDir, const QString &appDir, const Probe &probe);

    QString regionFilePath() const;
    QString machineIdGroupFilePath() const;
    QString scriptPath() const;
    const Probe &probe() const { return m_probe; }

    // True when the reload script must run (each deciding step logs why).
    bool checkReinstall(const Identity &expected) const;
    bool isDaemonRunning() const;
    // Starts the reload script elevated, unless it is missing or an argument is not a plain word.
    void reinstall(const Identity &identity) const;

    // Letters, digits, ".", "_" and "-" only: the script's arguments reach a command line.
    static bool isPlainArgument(const QString &value);

private:
    QString m_agentDir;
    QString m_appDir;
    Probe m_probe;
};
