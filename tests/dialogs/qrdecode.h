#pragma once

// Reads a QR code the way a phone would: the symbol framed in a white quiet zone, saved as a PNG and
// decoded by zbarimg (zbar-tools). Empty when nothing was read.

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace qrtest {

inline QString zbarimg()
{
    return QStandardPaths::findExecutable("zbarimg");
}

// The symbol with a white margin of `margin` pixels around it, decoded.
inline QString decode(const QImage &symbol, int margin)
{
    if (symbol.isNull())
        return QString();
    QImage framed(symbol.width() + 2 * margin, symbol.height() + 2 * margin, QImage::Format_ARGB32);
    framed.fill(Qt::white);
    QPainter painter(&framed);
    painter.drawImage(margin, margin, symbol);
    painter.end();
    QTemporaryDir dir;
    const QString path = dir.filePath("qr.png");
    if (!framed.save(path))
        return QString();
    QProcess zbar;
    zbar.start(zbarimg(), {"--raw", "-q", path});
    if (!zbar.waitForFinished(30000))
        return QString();
    QString text = QString::fromUtf8(zbar.readAllStandardOutput());
    if (text.endsWith('\n'))
        text.chop(1);
    return text;
}

} // namespace qrtest
