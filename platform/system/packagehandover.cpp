/*
 * Hands a path either to a replaceable function kept in a function-local static or, when none is
 * set, to the desktop's opener as a file URL.
 */
#include "packagehandover.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

namespace {
PackageHandOver &current()
{
    static PackageHandOver handOver;
    return handOver;
}
} // namespace

bool handOverPackage(const QString &filePath)
{
    // An empty std::function tests false, which is how setting an empty one restores the desktop
    // path.
    if (const PackageHandOver &handOver = current())
        return handOver(filePath);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
}

void setPackageHandOver(PackageHandOver handOver)
{
    current() = std::move(handOver);
}

} // namespace platform
