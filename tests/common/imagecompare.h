#pragma once

// Comparing rendered images in tests.
//
// Qt does not paint the same bits on every CPU: its SIMD paths through premultiplied alpha may round one
// channel of a pixel one step apart. A test that compares two pictures goes through COMPARE_IMAGES, never
// QCOMPARE or == on QImage:
//
//     COMPARE_IMAGES(button->icon().pixmap(18, 18).toImage(), QImage(":/resources/images/eye.png"));
//
// Both images are compared as premultiplied ARGB (what is seen over black), whatever their formats. They
// are the same when their sizes match and no channel of any pixel differs by more than 2. Otherwise the
// test fails with the sizes, or with the first differing pixel (from the top-left, row by row), both its
// colours, the largest difference of any channel and how many pixels differ.
// imagecompare::compare gives the same verdict and text without failing, for a test's own use;
// channelDistance and ring help tests that look at a few pixels with loose bounds.

#include <QImage>
#include <QPoint>
#include <QString>
#include <QVector>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace imagecompare {

// The largest difference in one channel that still counts as the same picture.
inline constexpr int kTolerance = 2;

struct Result
{
    bool same = false;
    QPoint first{-1, -1}; // first pixel beyond the tolerance; (-1, -1) when none (or the sizes differ)
    int largest = 0;      // largest difference of any channel of any pixel (0 when the sizes differ)
    int differing = 0;    // pixels beyond the tolerance
    QString message;      // what differs, for the failure; empty when the same
};

// How far apart two colours are in their most different channel, alpha included.
inline int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The pixels of the one-pixel ring `inset` pixels inside the image's edge (0: the edge itself).
inline QVector<QRgb> ring(const QImage &image, int inset)
{
    QVector<QRgb> pixels;
    const QRect r = image.rect().adjusted(inset, inset, -inset, -inset);
    for (int x = r.left(); x <= r.right(); ++x)
        pixels << image.pixel(x, r.top()) << image.pixel(x, r.bottom());
    for (int y = r.top(); y <= r.bottom(); ++y)
        pixels << image.pixel(r.left(), y) << image.pixel(r.right(), y);
    return pixels;
}

inline QString argbText(QRgb c)
{
    return QString("#%1").arg(c, 8, 16, QLatin1Char('0'));
}

inline Result compare(const QImage &actual, const QImage &expected, int tolerance = kTolerance)
{
    Result r;
    if (actual.size() != expected.size() || actual.isNull() != expected.isNull()) {
        r.message = QString("sizes differ: actual %1 x %2, expected %3 x %4")
                        .arg(actual.width())
                        .arg(actual.height())
                        .arg(expected.width())
                        .arg(expected.height());
        return r;
    }
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QRgb firstA = 0;
    QRgb firstB = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = la[x];
            const QRgb q = lb[x];
            const int d = channelDistance(p, q);
            r.largest = std::max(r.largest, d);
            if (d > tolerance) {
                if (r.differing++ == 0) {
                    r.first = QPoint(x, y);
                    firstA = p;
                    firstB = q;
                }
            }
        }
    }
    r.same = r.differing == 0;
    if (!r.same)
        r.message = QString("first difference at (%1, %2): actual %3, expected %4 (premultiplied); largest "
                            "difference %5 in a channel (allowed %6); %7 of %8 pixels differ")
                        .arg(r.first.x())
                        .arg(r.first.y())
                        .arg(argbText(firstA), argbText(firstB))
                        .arg(r.largest)
                        .arg(tolerance)
                        .arg(r.differing)
                        .arg(a.width() * a.height());
    return r;
}

// Records a failure of the running test function when the images differ; true when they are the same.
inline bool verify(const QImage &actual, const QImage &expected, const char *actualText, const char *expectedText,
                   const char *file, int line)
{
    const Result r = compare(actual, expected);
    const QByteArray statement = QByteArray("images ") + actualText + " and " + expectedText + " the same";
    return QTest::qVerify(r.same, statement.constData(), r.message.toUtf8().constData(), file, line);
}

} // namespace imagecompare

// Fails (and leaves) the test function when the two images differ beyond the tolerance.
#define COMPARE_IMAGES(actual, expected)                                                                        \
    do {                                                                                                        \
        if (!imagecompare::verify((actual), (expected), #actual, #expected, __FILE__, __LINE__))                \
            return;                                                                                             \
    } while (false)
