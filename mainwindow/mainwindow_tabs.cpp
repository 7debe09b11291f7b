// Page switch: the log-in page is a small fixed card; the web and class pages a large resizable window.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "common.h"
#include "config.h"
#include "windowcomposition.h"
#include "windowfitting.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace {

QString screenName(const QScreen *screen)
{
    // A null screen is logged as "none".
    return screen ? screen->name() : QString("none");
}

} // namespace

// A null page is ignored. A page other than tab1, tab2 or tab3 is only made current.
void MainWindow::tabChange(QWidget *page, bool isFirst)
{
    if (!page)
        return;
    qInfo() << "tabChange, widget:" << page->objectName() << ", isFirst:" << isFirst << ", geometry:" << geometry()
            << ", isMaximized:" << isMaximized() << ", isFullScreen:" << isFullScreen();
    ui->tabWidget->setCurrentWidget(page);
    platform::WindowComposition &composition = platform::WindowComposition::instance();

    if (page == ui->tab1) {
        QScreen *screen = nullptr;
        // Only the first switch picks a screen: the one under the frame's centre, else the window
        // handle's screen, else the primary screen. Full screen or maximized is dropped so the
        // fixed size can apply.
        if (isFirst) {
            screen = QGuiApplication::screenAt(frameGeometry().center());
            if (!screen && windowHandle())
                screen = windowHandle()->screen();
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            if (isFullScreen())
                disFullscreen();
            else if (isMaximized())
                showNormal();
        }
        for (QWidget *w : {static_cast<QWidget *>(ui->pushButtonMin), static_cast<QWidget *>(ui->pushButtonMax),
                           static_cast<QWidget *>(ui->pushButtonUserInfo),
                           static_cast<QWidget *>(ui->pushButtonUpgradeNotice),
                           static_cast<QWidget *>(ui->pushButtonUserInfoArrow), static_cast<QWidget *>(ui->label_6),
                           static_cast<QWidget *>(ui->labelTopLeftSpa)})
            w->hide();
        // This fixes both the minimum and the maximum. Only a first switch to tab2 or tab3 lifts
        // these limits again.
        setFixedSize(460, 485);
        ui->labelTopLogo->hide();

        hideNonModelDialogs();
        // Each of these wrappers may hold no widget, hence the null check.
        for (QWidget *w : {m_appUpgradeDialog.widget(), m_appNoticeDialog.widget(), m_transparentOverlay.widget()}) {
            if (w && w->isVisible())
                w->hide();
        }
        // The card draws its own rim: no system shadow.
        if (composition.isCompositionEnabled())
            composition.extendFrameIntoClientArea(windowHandle(), 0, 0, 0, 0);
        // Painted at once, unlike the update() used for the class pages.
        repaint();
        // Later switches, or a first switch with no screen found, keep the current position.
        if (!isFirst || !screen)
            return;

        const QRect available = screen->availableGeometry();
        // Placed against the available area, which leaves out the task bar, using the fixed size
        // just set.
        move(WindowFitting::centredTopLeft(available, size()));
        qInfo() << "tabChange, widget:" << page->objectName() << " changed, screen:" << screenName(screen)
                << " availableGeometry:" << available << " final geometry:" << geometry()
                << ", frameGeometry:" << frameGeometry() << ", isMaximized:" << isMaximized()
                << ", isFullScreen:" << isFullScreen();
        return;
    }

    // Any other page gets nothing more, not even the queued processUserInfo.
    if (page != ui->tab2 && page != ui->tab3)
        return;

    // While a class is open the window keeps its size, place and chrome.
    if (!m_class.bClassStarted) {
        ui->labelTopLeftSpa->show();
        ui->pushButtonUserInfo->show();
        ui->pushButtonUpgradeNotice->setEnabled(true);
        ui->pushButtonUpgradeNotice->setVisible(m_userInfo.isNotice);
        for (QWidget *w : {static_cast<QWidget *>(ui->pushButtonUserInfoArrow), static_cast<QWidget *>(ui->label_6),
                           static_cast<QWidget *>(ui->pushButtonMin), static_cast<QWidget *>(ui->pushButtonMax),
                           static_cast<QWidget *>(ui->labelTopLogo)})
            w->show();
        if (composition.isCompositionEnabled()) {
            // All -1 margins here, against the log-in card's zeros.
            composition.setNonClientRenderingPolicy(windowHandle(), 2);
            composition.extendFrameIntoClientArea(windowHandle(), -1, -1, -1, -1);
        }
        // Painted in this turn of the event loop, not inside the caller: a class's end switches here, and a
        // synchronous paint of the whole window would hold it for a frame or more.
        update();

        // First switch only: the window starts at 1200 by 750. Its minimum comes from the DPI
        // setting, the ceiled scale and the available height. A minimum height under 750 logs a
        // warning and anything else an info line, but either way it becomes the minimum.
        if (isFirst) {
            QScreen *screen = QGuiApplication::screenAt(geometry().center());
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            qInfo() << "tabChange, widget:" << page->objectName() << ", screen:" << screenName(screen)
                    << ", geometry:" << (screen ? screen->geometry() : QRect())
                    << ", availableGeometry:" << (screen ? screen->availableGeometry() : QRect());
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            resize(1200, 750);
            const bool highDpi = Config::GetHighDpiScalingEnable(QCoreApplication::applicationDirPath());
            const double ceil = Common::getCurCeilScaleFactor();
            const QRect available = screen ? screen->availableGeometry() : QRect();
            const QSize minimum = WindowFitting::classPageMinimumSize(highDpi, ceil, available.height());
            if (minimum.height() < 750)
                qWarning() << "availableGeometry not enough, geometry=" << available << ", highDpiSupport=" << highDpi
                           << ", scaleFactor=" << ceil;
            else
                qInfo() << "availableGeometry is enough, geometry=" << available << ", highDpiSupport=" << highDpi
                        << ", scaleFactor=" << ceil;
            setMinimumSize(minimum);
            // Centred on the whole screen geometry, unlike the log-in card, which uses the
            // available area.
            if (screen)
                move(WindowFitting::centredTopLeft(screen->geometry(), size()));
        }
    }
    // A zero-time single shot runs after this call returns, for tab2 and tab3 whether or not a
    // class is open.
    QTimer::singleShot(0, this, &MainWindow::processUserInfo);
}

bool MainWindow::isReservationUrl() const
{
    // Any occurrence of the substring in the page URL counts.
    return currentPageUrl().contains("reservation");
}

void MainWindow::onTabChanged(int index)
{
    QWidget *page = ui->tabWidget->widget(index);
    // Pages are matched by object name, and only the web and class pages are refitted.
    if (!page || (page->objectName() != "tab2" && page->objectName() != "tab3"))
        return;
    QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    qInfo() << "onTabChanged, availableGeometry:" << available << ", currentSize:" << size();
    // The window is fitted to the available area of the screen under its centre, bounded by the
    // current minimum width. A null result leaves size and place unchanged.
    const QRect fitted = WindowFitting::fitIntoArea(size(), available, minimumWidth());
    if (fitted.isNull())
        return;
    resize(fitted.size());
    move(fitted.topLeft());
    qInfo() << "onTabChanged, curWidth:" << fitted;
}
