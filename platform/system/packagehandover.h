#pragma once

#include <QString>

#include <functional>

namespace platform {

// Hands a downloaded installation package to the system, which opens it with the desktop's software
// installer (the file's own type decides which). The file is never run and gets no execute bit.
// Returns whether the system took it.
bool handOverPackage(const QString &filePath);

// Tests replace the hand-over (an empty function restores the system's).
using PackageHandOver = std::function<bool(const QString &filePath)>;
void setPackageHandOver(PackageHandOver handOver);

} // namespace platform
