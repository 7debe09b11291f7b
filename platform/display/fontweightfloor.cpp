/*
 * Sets FONTCONFIG_FILE to fonts.conf in the given folder when that file exists. A value already in
 * the environment wins and is returned unchanged.
 */
#include "fontweightfloor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace platform {

QString installFontWeightFloor(const QString &appDirPath)
{
    const QByteArray current = qgetenv("FONTCONFIG_FILE");
    if (!current.isEmpty())
        return QString::fromLocal8Bit(current);
    const QString path = QDir(appDirPath).filePath(QStringLiteral("fonts.conf"));
    if (!QFileInfo::exists(path))
        return QString();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
    return path;
}

} // namespace platform
