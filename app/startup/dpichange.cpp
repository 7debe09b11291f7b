/*
 * Tracks the main window's DPI and rescales the program's windows when a screen's logical DPI
 * changes. watchScreenDpi routes a screen's signal to onLogicalDpiChanged, which saves the factors
 * in force and restarts a single-shot settle timer, so a burst of changes leads to one
 * recomputeScaleFactors. That reads the DPI through dpiForWidget, stores the new factors in
 * Common, and refreshAllWindows resizes two named windows by the ratio of old to new factors and
 * re-lays out the rest. With g_mainWindow null, refreshAllWindows changes nothing.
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

// Read by every function here. While it is null, the DPI is asked for a null window and no window
// is refreshed.
MainWindow *g_mainWindow = nullptr;

namespace {
// When set, it replaces the platform call in dpiForWidget.
DpiProvider s_dpiProvider;
QTimer *s_settleTimer = nullptr;
double s_lastScaleFactor = 1.0;
double s_lastCeilScaleFactor = 1.0;
} // namespace

void setDpiProvider(DpiProvider provider)
{
    s_dpiProvider = std::move(provider);
}

int dpiForWidget(QWidget *window)
{
    if (s_dpiProvider)
        return s_dpiProvider(window);
    return platform::dpiForWindow(window ? window->windowHandle() : nullptr);
}

void updateScaleFactorsFromMainWindow()
{
    // 96 DPI is a scale of 1.0. For example, 144 DPI gives 1.5, with a ceiling of 2.
    const double scale = dpiForWidget(g_mainWindow) / 96.0;
    Common::setCurScaleFactor(scale);
    Common::setCurCeilScaleFactor(std::ceil(scale));
}

void watchScreenDpi(QScreen *screen)
{
    if (!screen)
        return;
    // The lambda ignores the new value: the DPI is read again from the main window when the settle
    // timer fires.
    QObject::connect(
        screen, &QScreen::logicalDotsPerInchChanged, screen, [](qreal) { onLogicalDpiChanged(); },
        Qt::DirectConnection);
}

QTimer *dpiSettleTimer()
{
    return s_settleTimer;
}

void onLogicalDpiChanged()
{
    // Common changes only in recomputeScaleFactors, so every signal during the settle wait saves
    // the same pre-change factors.
    s_lastScaleFactor = Common::getCurScaleFactor();
    s_lastCeilScaleFactor = Common::getCurCeilScaleFactor();
    if (!s_settleTimer) {
        s_settleTimer = new QTimer(g_mainWindow);
        s_settleTimer->setSingleShot(true);
        QObject::connect(s_settleTimer, &QTimer::timeout, recomputeScaleFactors);
        // The timer dies with its parent; forget it then so that a later window gets a new one.
        QObject::connect(s_settleTimer, &QObject::destroyed, [] { s_settleTimer = nullptr; });
    }
    // start() restarts a running timer, so only the last signal within kDpiSettleMilliseconds
    // leads to a recompute.
    s_settleTimer->start(kDpiSettleMilliseconds);
}

void recomputeScaleFactors()
{
    updateScaleFactorsFromMainWindow();
    qWarning() << "MainWindow screen logical DPI changed signal triggered, lastScaleFactor:" << s_lastScaleFactor
               << ", lastCeilScaleFactor:" << s_lastCeilScaleFactor
               << ", newScaleFactor:" << Common::getCurScaleFactor()
               << ", newCeilScaleFactor:" << Common::getCurCeilScaleFactor();
    refreshAllWindows();
}

double scaleChange(double curCeil, double lastCeil, double lastScale, double curScale)
{
    // Going from scale 1.0 (ceiling 1) to 1.5 (ceiling 2) gives (2/1)*(1.0/1.5) ≈ 1.333.
    return (curCeil / lastCeil) * (lastScale / curScale);
}

QSize scaledSize(const QSize &size, double k)
{
    // Each side is rounded to the nearest pixel. For example, 800x600 at k = 1.2 gives 960x720.
    return QSize(static_cast<int>(std::round(size.width() * k)), static_cast<int>(std::round(size.height() * k)));
}

void refreshAllWindows()
{
    if (!g_mainWindow)
        return;
    const QScreen *mainScreen = g_mainWindow->screen();
    // Screens are distinct, so the body runs at most once, and only for the main window's screen.
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != mainScreen)
            continue;
        const double cur = Common::getCurScaleFactor();
        const double curCeil = Common::getCurCeilScaleFactor();
        const double k = scaleChange(curCeil, s_lastCeilScaleFactor, s_lastScaleFactor, cur);
        qWarning() << "refreshAllWindows execute, Screen" << screen->name() << ", scaleChange:" << k
                   << ", curScaleFactor:" << cur << ", curCeilScaleFactor:" << curCeil
                   << ", lastScaleFactor:" << s_lastScaleFactor << ", lastCeilScaleFactor:" << s_lastCeilScaleFactor;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!widget->isWindow())
                continue;
            const QSize oldSize = widget->size();
            const QSize newSize = scaledSize(oldSize, k);
            const QString name = widget->objectName();
            // Only these two windows are scaled by k. All others are resized to their size hint
            // instead.
            if (name == "MainWindow" || name == "DeskShow2") {
                widget->resize(newSize);
                qInfo() << "refreshAllWindows resize, widget:" << name << ", scaleChange: " << k
                        << ", originalSize:" << oldSize << ", newSize:" << newSize;
            } else {
                const QSize minSize = widget->minimumSize();
                // Limits are lifted so adjustSize can shrink or grow freely. The old minimum is
                // put back afterwards, and the maximum stays unlimited.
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
        g_mainWindow->addLoginLineEditIcons();
    }
    // Setting the same style sheet again makes Qt re-polish widgets, so style-sheet sizes are
    // worked out again at the new scale.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(app->styleSheet());
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        widget->updateGeometry();
        widget->update();
        widget->repaint();
    }
}

bool highDpiWanted(bool enabled, int width, int height)
{
    // Both bounds must hold. For example, 1920x1440 qualifies, while 2560x1080 does not.
    return enabled && width >= 1920 && height >= 1440;
}

QString buildTimeText(const QString &date, const QString &time)
{
    QString stamp = date + " " + time;
    // Runs of whitespace are collapsed so a day padded with an extra space still matches the
    // single "d" of the format.
    stamp.replace(QRegularExpression("\\s+"), " ");
    const QDateTime dt = QLocale(QLocale::English).toDateTime(stamp, "MMM d yyyy HH:mm:ss");
    // A stamp that does not parse gives an invalid QDateTime, and so an empty string.
    return dt.toString("yyyy-MM-dd HH:mm:ss");
}
