#pragma once

#include <QString>
#include <QStringList>

class QUrl;

// What the installer download accepts, without widgets: the version as a file name, the address, the
// kind of package its path names, and the checks a finished transfer must pass before it may be handed to
// the system. Each check returns why it fails, empty when it passes.
namespace AppDownloadRules {

// The package kinds this system installs, as the address's path ends.
QStringList packageSuffixes();

// The version names the file in the download folder: 1 to 64 of letters, digits, ".", "_" and "-" (the
// whole text: no control character anywhere), and never "..".
QString versionProblem(const QString &version);

// The address: https with a host (plain http only from this machine itself), and a path ending in one of
// the package suffixes.
QString addressProblem(const QUrl &url);
// The address as a log line may show it: without user, query or fragment, which may carry a key.
QString addressForLog(const QUrl &url);
// The suffix of the address's path (lower case), empty when it is none of the package suffixes.
QString packageSuffix(const QUrl &url);
// Plain http to a host other than this machine (loopback: 127.0.0.0/8, ::1, "localhost"): anybody on the
// way can read or replace the package.
bool isPlainHttpOutsideLoopback(const QUrl &url);

// A finished transfer: HTTP 200, every announced byte (bytesTotal when above 0) and, when the offer gave a
// size above 0, exactly that many bytes written.
QString finishedProblem(int httpStatus, qint64 bytesWritten, qint64 bytesTotal, qint64 packageSize);

} // namespace AppDownloadRules
