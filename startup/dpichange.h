#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class MainWindow;
class QScreen;
class QTimer;
class QWidget;

// How long the logical DPI must stay still before the windows are rescaled.
constexpr int kDpiSettleMilliseconds = 300;

// The DPI of a window's screen (GetDpiForWindow). Replaceable so that tests can play a screen whose DPI
// changes; an empty function restores the real one.
using DpiProvider = std::function<int(QWidget *window)>;
void setDpiProvider(DpiProvider provider);
int dpiForWidget(QWidget *window);

// Rescales the windows when the main window's screen changes its logical DPI. Start-up gives it the main
// window it built; it is that window's child and ends with it.
class DpiWatcher : public QObject
{
    Q_OBJECT

public:
    explicit DpiWatcher(MainWindow *window);

    // Sets the current scale factor to the main window's DPI / 96 and its ceiling.
    void updateScaleFactorsFromMainWindow();

    // Watches a screen's logical DPI (a direct connection with the watcher as context).
    void watchScreenDpi(QScreen *screen);

    // On each logical-DPI change: remember the factors in force and (re)start the settle timer.
    void onLogicalDpiChanged();

    // When the timer fires: new factors from the main window's DPI, then refreshAllWindows.
    void recomputeScaleFactors();

    // Resizes the main window and the compact overlay by the scale change and re-lays out every other
    // top-level window; then re-applies the style sheet and repaints.
    void refreshAllWindows();

    // The settle timer (a child of the main window), null until the first DPI change.
    QTimer *settleTimer() const;

private:
    QPointer<MainWindow> m_window;
    QPointer<QTimer> m_settleTimer;
    double m_lastScaleFactor = 1.0;
    double m_lastCeilScaleFactor = 1.0;
};

// k = (current ceiling / last ceiling) x (last factor / current factor).
double scaleChange(double curCeil, double lastCeil, double lastScale, double curScale);
// Each side times k, rounded to nearest, halves away from zero.
QSize scaledSize(const QSize &size, double k);

// Whether high-DPI support is switched on: allowed by the configuration and a display of at least
// 1920 x 1440.
bool highDpiWanted(bool enabled, int width, int height);

// The build's date and time stamps ("Sep 28 2026", "17:37:58") as "yyyy-MM-dd HH:mm:ss".
QString buildTimeText(const QString &date, const QString &time);
