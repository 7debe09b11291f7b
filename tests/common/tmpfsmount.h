#pragma once

// A small tmpfs mounted on a folder for the tests of full and read-only disks (needs root, as CI and the
// test machine have; ok() tells whether it is mounted). Unmounted when it goes.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

class TmpfsMount
{
public:
    TmpfsMount(const QString &dir, const QString &options)
        : m_dir(dir)
    {
        QDir().mkpath(dir);
        if (::geteuid() != 0)
            return;
        m_ok = run({"-t", "tmpfs", "-o", options, "tmpfs", dir});
    }
    ~TmpfsMount()
    {
        if (m_ok)
            QProcess::execute("umount", {"-l", m_dir});
    }
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool ok() const { return m_ok; }

    // Makes the mounted file system read-only (or writable again), keeping what it holds.
    bool setReadOnly(bool readOnly)
    {
        return m_ok && run({"-o", readOnly ? "remount,ro" : "remount,rw", m_dir});
    }

private:
    static bool run(const QStringList &args)
    {
        QProcess p;
        p.start("mount", args);
        return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString m_dir;
    bool m_ok = false;
};
