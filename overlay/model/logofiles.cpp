/*
 * Checks a logo upload by its byte size, first bytes and image header size, and copies a file over
 * another through QSaveFile. checkUpload stops at the first failed test, in order: readable file,
 * size, signature, pixel size.
 */
#include "logofiles.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

LogoFiles::Check LogoFiles::checkUpload(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return Missing;
    if (info.size() > kMaxBytes)
        return TooLarge;
    QFile file(path);
    // The file can still fail to open after the checks above; that is reported as Missing.
    if (!file.open(QIODevice::ReadOnly))
        return Missing;
    const QByteArray head = file.read(8);
    file.close();
    const bool png = head == QByteArray("\x89PNG\r\n\x1a\n", 8);
    const bool jpeg = head.startsWith(QByteArray("\xFF\xD8\xFF", 3));
    if (!png && !jpeg)
        return NotAnImage;
    // The format comes from the signature rather than the file name, and size() reads only the
    // header.
    QImageReader reader(path, png ? "png" : "jpeg");
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return NotAnImage;
    if (size.width() > kMaxSide || size.height() > kMaxSide)
        return TooManyPixels;
    return Accepted;
}

const char *LogoFiles::checkName(Check check)
{
    switch (check) {
    case Accepted:
        return "accepted";
    case Missing:
        return "missing";
    case TooLarge:
        return "too large";
    case NotAnImage:
        return "not a PNG or JPEG image";
    case TooManyPixels:
        return "too many pixels";
    }
    return "unknown";
}

bool LogoFiles::replaceWithCopy(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        // A short write counts as failure; cancelWriting discards the temporary file, so the
        // target stays as it was.
        if (n < 0 || (n > 0 && out.write(buffer, n) != n)) {
            if (error)
                *error = n < 0 ? in.errorString() : out.errorString();
            out.cancelWriting();
            return false;
        }
        // A read of zero bytes ends the copy; an empty source yields an empty target.
        if (n == 0)
            break;
    }
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}
