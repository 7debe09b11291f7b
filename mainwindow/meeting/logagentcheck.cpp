/*
 * Decides whether the log-collection agent needs its reload script, and starts that script.
 * checkReinstall compares the agent folder's region file and machine-group id file with the
 * expected identity. Only when both match does it ask the service manager, through a child
 * process, whether the daemon runs. Any missing file, mismatch or stopped daemon answers true.
 * reinstall then requires the script to exist and all three values to be plain words before
 * handing them to platform::Elevation. The probe can be replaced through the three-argument
 * constructor, and no state changes after construction.
 */
#include "logagentcheck.h"

#include "common.h"
#include "elevation.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {
const char *const kService = "LoongCollectorDaemon";
}

QString LogAgentCheck::defaultAgentDir()
{
    // qEnvironmentVariable returns an empty string both when the variable is unset and when it is
    // set to "", so both cases give the default folder.
    const QString dir = qEnvironmentVariable("VARNOLT_LOGTAIL_DIR");
    return dir.isEmpty() ? QStringLiteral("/etc/LogtailData") : dir;
}

LogAgentCheck::LogAgentCheck(const QString &agentDir, const QString &appDir)
    : LogAgentCheck(agentDir, appDir, Probe())
{
}

// The two-argument constructor delegates here with a default Probe, which asks systemctl for the
// daemon's SubState with a 2000 ms limit.
LogAgentCheck::LogAgentCheck(const QString &agentDir, const QString &appDir, const Probe &probe)
    : m_agentDir(agentDir)
    , m_appDir(appDir)
    , m_probe(probe)
{
}

QString LogAgentCheck::regionFilePath() const
{
    // The path is joined with "/" and then converted to the platform's native separators.
    return QDir::toNativeSeparators(m_agentDir + "/user_defined_region");
}

QString LogAgentCheck::machineIdGroupFilePath() const
{
    return QDir::toNativeSeparators(m_agentDir + "/user_defined_id");
}

QString LogAgentCheck::scriptPath() const
{
    return QDir::toNativeSeparators(m_appDir + "/loongcollector_installer/iLoongcollector_Reload.bat");
}

bool LogAgentCheck::isPlainArgument(const QString &value)
{
    // anchoredPattern requires the whole string to match, so "a b" or an empty string fails. Being
    // static, the expression is compiled only once.
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._-]+")));
    return plain.match(value).hasMatch();
}

bool LogAgentCheck::checkReinstall(const Identity &expected) const
{
    const QString regionFilePath = this->regionFilePath();
    if (!QFileInfo::exists(regionFilePath)) {
        qInfo().noquote() << "checkReinstallLoongCollector, regionFilePath not exists, regionFilePath=" + regionFilePath;
        return true;
    }
    // Only the first line of the region file is compared, and it must equal the expected region
    // exactly.
    const QString line = Common::readFirstLine(regionFilePath);
    qInfo().noquote() << "checkReinstallLoongCollector, regionFilePath=" + regionFilePath + ", line=" + line
                             + ", m_userInfo.logtailRegion=" + expected.region;
    if (line != expected.region) {
        qWarning().noquote() << "checkReinstallLoongCollector, logtailRegion not match, line=" + line
                                    + ", m_userInfo.logtailRegion=" + expected.region;
        return true;
    }

    const QString idPath = machineIdGroupFilePath();
    if (!QFileInfo::exists(idPath)) {
        qInfo().noquote() << "checkReinstallLoongCollector, machineIdGroupFilePath not exists, machineIdGroupFilePath="
                                 + idPath;
        return true;
    }
    // An id file that exists but yields no lines is treated like a missing one.
    const QVector<QString> lines = Common::readAllLines(idPath);
    if (lines.isEmpty()) {
        qInfo().noquote() << "checkReinstallLoongCollector, machineIdGroupFilePath=" + idPath + ", lines is empty";
        return true;
    }
    // The identity may sit on any line. The first equal line decides the answer, and from then on
    // it depends only on whether the daemon runs.
    for (const QString &id : lines) {
        qInfo().noquote() << "checkReinstallLoongCollector, line=" + id + ", m_userInfo.logtailIdentify="
                                 + expected.identify;
        if (id != expected.identify)
            continue;
        if (isDaemonRunning())
            return false;
        qWarning() << "checkReinstallLoongCollector, LoongCollectorDaemon service is not running";
        return true;
    }
    // Reached only when no line equals the expected identity.
    qWarning().noquote() << "checkReinstallLogtail, logtailIdentify not found, logtailIdentify=" + expected.identify;
    return true;
}

bool LogAgentCheck::isDaemonRunning() const
{
    qInfo() << "isLoongCollectorDaemonRunning check LoongCollectorDaemon service status";
    // This command text is used only in the log lines below.
    const QString command = (QStringList{m_probe.program} + m_probe.arguments).join(' ');
    QProcess process;
    process.start(m_probe.program, m_probe.arguments, QIODevice::ReadWrite);
    // Every wait uses timeoutMs. With the default probe, a query that hangs returns after at most
    // about six seconds: up to two to start, two to finish, and two more after the kill.
    if (!process.waitForStarted(m_probe.timeoutMs)) {
        // No service manager to ask (a container, a system without systemd): as with a query that hangs,
        // the agent is left alone rather than reinstalled on no evidence.
        qWarning().noquote() << "Failed to execute '" + command + "': " + process.errorString();
        return true;
    }
    if (!process.waitForFinished(m_probe.timeoutMs)) {
        qWarning().noquote() << "Failed to execute '" + command + "': Process timed out";
        // After the kill the child is waited for again, so it has ended before process goes out of
        // scope.
        process.kill();
        process.waitForFinished(m_probe.timeoutMs);
        return true;
    }
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    // The match ignores case, so "running" counts, and so does any output that contains it.
    if (output.contains(QLatin1String("RUNNING"), Qt::CaseInsensitive)) {
        qInfo() << "LoongCollectorDaemon service is running";
        return true;
    }
    qInfo() << "LoongCollectorDaemon service is not running";
    return false;
}

void LogAgentCheck::reinstall(const Identity &identity) const
{
    const QString batPath = scriptPath();
    // params is built only for the log lines. The elevated call receives the three values as
    // separate arguments.
    const QString params = QString("%1 %2 %3").arg(identity.region, identity.userId, identity.identify);
    if (!QFileInfo::exists(batPath)) {
        qCritical().noquote() << "reinstallLoongCollector, batPath not exists, batPath=" + batPath;
        return;
    }
    // The three values come from the service and would reach a command line run with administrator
    // rights: anything but a plain word is refused.
    for (const QString &value : {identity.region, identity.userId, identity.identify}) {
        if (!isPlainArgument(value)) {
            qWarning().noquote() << "reinstallLoongCollector, argument refused, not a plain word: \"" + value
                                        + "\", params=" + params;
            return;
        }
    }
    // The script runs with its own folder as working directory, that is
    // <appDir>/loongcollector_installer in native form.
    const QString dir = QDir::toNativeSeparators(QFileInfo(batPath).absolutePath());
    qInfo().noquote() << "reinstallLoongCollector, sei.lpDirectory=" + dir + ", batPath=" + batPath
                             + ", params=" + params;
    const platform::ElevationResult result = platform::Elevation::instance()->runElevated(
        batPath, {identity.region, identity.userId, identity.identify}, dir);
    // Only the started flag is checked here. errorCode is logged when the script could not be
    // started.
    if (!result.started)
        qCritical().noquote() << "reinstallLoongCollector, ShellExecuteEx failed with error" << result.errorCode;
}
