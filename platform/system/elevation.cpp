#include "elevation.h"

#include <QDebug>

#include <cerrno>

namespace platform {

namespace {
Elevation s_default;
Elevation *s_current = nullptr;
} // namespace

Elevation::~Elevation() = default;

ElevationResult Elevation::runElevated(const QString &program, const QStringList &arguments,
                                       const QString &workingDirectory)
{
    // A desktop program here has no prompt for administrator rights to hand a script to; running it as
    // root through sudo or pkexec would be a different, unasked-for thing. Refuse, and say so.
    qWarning().noquote() << "Elevation refused, no elevated start on this system, program=" + program
                                + ", arguments=" + arguments.join(' ') + ", workingDirectory=" + workingDirectory;
    ElevationResult result;
    result.errorCode = EPERM;
    result.message = QStringLiteral("elevated start is not offered on this system");
    return result;
}

Elevation *Elevation::instance()
{
    return s_current ? s_current : &s_default;
}

void Elevation::setInstance(Elevation *elevation)
{
    s_current = elevation;
}

} // namespace platform
