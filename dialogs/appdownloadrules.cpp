#include "appdownloadrules.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace AppDownloadRules {

QStringList packageSuffixes()
{
    return {QStringLiteral(".deb"), QStringLiteral(".rpm"), QStringLiteral(".tar.gz"), QStringLiteral(".tar.xz")};
}

QString versionProblem(const QString &version)
{
    // The whole text: "$" alone would let a final line feed through into the file name.
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-z._-]{1,64}")));
    if (version.isEmpty())
        return QStringLiteral("version is empty");
    if (!plain.match(version).hasMatch())
        return QStringLiteral("version is not 1 to 64 letters, digits, '.', '_' or '-'");
    if (version.contains(QLatin1String("..")))
        return QStringLiteral("version holds \"..\"");
    return QString();
}

QString packageSuffix(const QUrl &url)
{
    const QString path = url.path().toLower();
    for (const QString &suffix : packageSuffixes()) {
        // A bare suffix ("/.deb") names no file.
        if (path.endsWith(suffix) && path.size() > suffix.size() && !path.endsWith("/" + suffix))
            return suffix;
    }
    return QString();
}

QString addressProblem(const QUrl &url)
{
    if (!url.isValid())
        return QStringLiteral("address is not valid: ") + url.errorString();
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral("address is not http or https");
    if (url.host().isEmpty())
        return QStringLiteral("address has no host");
    if (packageSuffix(url).isEmpty())
        return QStringLiteral("address names no package this system installs (%1)").arg(packageSuffixes().join(", "));
    // What is fetched is handed to the system's installer: only this machine itself may serve it unsealed.
    if (isPlainHttpOutsideLoopback(url))
        return QStringLiteral("plain http from a host other than this machine: the package could be replaced on "
                              "the way, https is required");
    return QString();
}

QString addressForLog(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

bool isPlainHttpOutsideLoopback(const QUrl &url)
{
    if (url.scheme().toLower() != QLatin1String("http"))
        return false;
    // This machine only by what the address itself says: 127.0.0.0/8, ::1 or the name "localhost". Any
    // other name may resolve anywhere.
    const QString host = url.host().toLower();
    if (host.isEmpty() || host == QLatin1String("localhost"))
        return false; // no host is refused for that
    const QHostAddress address(host);
    return address.isNull() || !address.isLoopback();
}

QString finishedProblem(int httpStatus, qint64 bytesWritten, qint64 bytesTotal, qint64 packageSize)
{
    if (httpStatus != 200)
        return QStringLiteral("HTTP status %1, not 200").arg(httpStatus);
    if (bytesTotal > 0 && bytesWritten != bytesTotal)
        return QStringLiteral("received %1 of %2 bytes").arg(bytesWritten).arg(bytesTotal);
    if (packageSize > 0 && bytesWritten != packageSize)
        return QStringLiteral("received %1 bytes, the package has %2").arg(bytesWritten).arg(packageSize);
    return QString();
}

} // namespace AppDownloadRules
