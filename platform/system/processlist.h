#pragma once

#include <QString>

namespace platform {

// Whether a process with this executable name runs, compared without case. A name with or without
// ".exe" matches the same program, so callers written for other systems keep working.
bool isProcessRunning(const QString &exeName);

// The executable names of all processes that can be read now (a /proc scan).
QStringList runningProcessNames();

} // namespace platform
