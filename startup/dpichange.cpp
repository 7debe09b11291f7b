/*
 * Keeps two process-wide scale factors, the main window's DPI divided by 96 and its ceiling, and
 * rescales the top-level windows when the main window's screen changes its logical DPI.
 * dpiForWidget reads the DPI through a replaceable provider. A DPI signal only records the factors
 * still in force and restarts a single-shot settle timer, so a burst of signals leads to one
 * recomputation. When the timer fires, the factors are read again and refreshAllWindows resizes
 * windows by the ratio between the old and new factors.
 */
#include "dpichange.h"

#include "common.h"
#include "displayinfo.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace {
// Empty until setDpiProvider stores a function; while empty, dpiForWidget falls back to the
// platform query.
DpiProvider s_dpiProvider;
} // namespace

void setDpiProvider(DpiProvider provider)
{
    s_dpiProvider = std::move(provider);
}

int dpiForWidget(QWidget *window)
{
    if (s_dpiProvider)
        return s_dpiProvider(window);
    // A null window passes a null window handle to the platform query.
    return platform::dpiForWindow(window ? window->windowHandle() : nullptr);
}

DpiWatcher::DpiWatcher(MainWindow *window)
    : QObject(window)
    , m_window(window)
{
}

void DpiWatcher::updateScaleFactorsFromMainWindow()
{
    // For example, 144 DPI gives a factor of 1.5 and a ceiling of 2.
    const double scale = dpiForWidget(m_window.data()) / 96.0;
    Common::setCurScaleFactor(scale);
    Common::setCurCeilScaleFactor(std::ceil(scale));
}

void DpiWatcher::watchScreenDpi(QScreen *screen)
{
    if (!screen)
        return;
    // The lambda ignores the new DPI value, because the factors are read again from the main
    // window later. With the watcher as context, the connection ends when the watcher is
    // destroyed.
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this](qreal) { onLogicalDpiChanged(); },
            Qt::DirectConnection);
}

QTimer *DpiWatcher::settleTimer() const
{
    return m_settleTimer.data();
}

void DpiWatcher::onLogicalDpiChanged()
{
    if (!m_window)
        return;
    // These are taken while the factors still hold their old values, since recomputeScaleFactors
    // only changes them after the timer fires.
    m_lastScaleFactor = Common::getCurScaleFactor();
    m_lastCeilScaleFactor = Common::getCurCeilScaleFactor();
    if (!m_settleTimer) {
        // A child of the window, so that it ends with it.
        m_settleTimer = new QTimer(m_window.data());
        m_settleTimer->setSingleShot(true);
        connect(m_settleTimer.data(), &QTimer::timeout, this, &DpiWatcher::recomputeScaleFactors);
    }
    // start() restarts a running timer, so the rescale happens kDpiSettleMilliseconds after the
    // last signal of a burst.
    m_settleTimer->start(kDpiSettleMilliseconds);
}

void DpiWatcher::recomputeScaleFactors()
{
    updateScaleFactorsFromMainWindow();
    qWarning() << "MainWindow screen logical DPI changed signal triggered, lastScaleFactor:" << m_lastScaleFactor
               << ", lastCeilScaleFactor:" << m_lastCeilScaleFactor
               << ", newScaleFactor:" << Common::getCurScaleFactor()
               << ", newCeilScaleFactor:" << Common::getCurCeilScaleFactor();
    refreshAllWindows();
}

double scaleChange(double curCeil, double lastCeil, double lastScale, double curScale)
{
    // Example: old factor 1.0 with ceiling 1 and new factor 1.5 with ceiling 2 give k = (2 / 1) x
    // (1 / 1.5) ≈ 1.333.
    return (curCeil / lastCeil) * (lastScale / curScale);
}

QSize scaledSize(const QSize &size, double k)
{
    // With k ≈ 1.333, an 800 x 600 window becomes round(1066.7) = 1067 by round(800.0) = 800.
    return QSize(static_cast<int>(std::round(size.width() * k)), static_cast<int>(std::round(size.height() * k)));
}

void DpiWatcher::refreshAllWindows()
{
    if (!m_window)
        return;
    const QScreen *mainScreen = m_window->screen();
    for (QScreen *screen : QGuiApplication::screens()) {
        // Only the main window's screen passes, so the body runs at most once, and not at all when
        // that screen is not in the list.
        if (screen != mainScreen)
            continue;
        const double cur = Common::getCurScaleFactor();
        const double curCeil = Common::getCurCeilScaleFactor();
        const double k = scaleChange(curCeil, m_lastCeilScaleFactor, m_lastScaleFactor, cur);
        qWarning() << "refreshAllWindows execute, Screen" << screen->name() << ", scaleChange:" << k
                   << ", curScaleFactor:" << cur << ", curCeilScaleFactor:" << curCeil
                   << ", lastScaleFactor:" << m_lastScaleFactor << ", lastCeilScaleFactor:" << m_lastCeilScaleFactor;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!widget->isWindow())
                continue;
            const QSize oldSize = widget->size();
            const QSize newSize = scaledSize(oldSize, k);
            const QString name = widget->objectName();
            // Only these two object names are resized by k. Every other window is re-laid out to
            // its size hint.
            if (name == "MainWindow" || name == "DeskShow2") {
                widget->resize(newSize);
                qInfo() << "refreshAllWindows resize, widget:" << name << ", scaleChange: " << k
                        << ", originalSize:" << oldSize << ", newSize:" << newSize;
            } else {
                const QSize minSize = widget->minimumSize();
                // Clearing the minimum lets adjustSize shrink the window below it, and lifting the
                // maximum lets it grow. The minimum is restored afterwards, but the maximum stays
                // unbounded.
                widget->setMinimumSize(0, 0);
                widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                widget->adjustSize();
                widget->setMinimumSize(minSize);
                widget->update();
                qDebug() << "refreshAllWindows adjustSize, widget:"
                         << (name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name)
                         << ", originalSize:" << oldSize << ", originalMinSize:" << minSize
                         << ", widget->size():" << widget->size();
            }
        }
        m_window->addLoginLineEditIcons();
    }
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(app->styleSheet());
    // This runs whether or not any screen matched above.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        widget->updateGeometry();
        widget->update();
        widget->repaint();
    }
}

bool highDpiWanted(bool enabled, int width, int height)
{
    // A failed resolution query leaves 0 x 0, which gives false; 1920 x 1080 is also false.
    return enabled && width >= 1920 && height >= 1440;
}

QString buildTimeText(const QString &date, const QString &time)
{
    QString stamp = date + " " + time;
    // __DATE__ pads a day below ten with a space; collapsing whitespace runs leaves single spaces
    // for the "d" format. The English locale lets month names parse whatever the default locale
    // is. A stamp that does not parse gives an invalid QDateTime, whose text is empty.
    stamp.replace(QRegularExpression("\\s+"), " ");
    const QDateTime dt = QLocale(QLocale::English).toDateTime(stamp, "MMM d yyyy HH:mm:ss");
    return dt.toString("yyyy-MM-dd HH:mm:ss");
}
