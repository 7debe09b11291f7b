#pragma once

// An elevation that starts nothing and records what it was asked to start, as started.

#include "elevation.h"

#include <QList>
#include <QStringList>

class RecordingElevation : public platform::Elevation
{
public:
    struct Call
    {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    QList<Call> calls;

    platform::ElevationResult runElevated(const QString &program, const QStringList &arguments,
                                          const QString &workingDirectory) override
    {
        calls.append({program, arguments, workingDirectory});
        platform::ElevationResult r;
        r.started = true;
        return r;
    }
};
