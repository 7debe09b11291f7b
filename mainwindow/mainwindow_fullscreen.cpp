// Full screen of the class page: entered from the tool bar, left by the same button, the maximise button,
// Escape or the log-in page; meanwhile the title and tool bars slide in when the cursor nears the top or
// bottom edge and out when it leaves them.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "framelessgeometry.h"
#include "mainwindowstyles.h"
#include "windowcomposition.h"

#include <QCursor>
#include <QDebug>
#include <QEasingCurve>
#include <QLayout>
#include <QPropertyAnimation>
#include <QTimer>

namespace {

// A bar's slide; a new slide of the same bar stops the one still running (Qt runs one animation per
// property of an object).
QPropertyAnimation *slideBar(QWidget *bar, const QPoint &from, const QPoint &to, int ms)
{
    auto *animation = new QPropertyAnimation(bar, "pos", bar);
    animation->setDuration(ms);
    animation->setStartValue(from);
    animation->setEndValue(to);
    return animation;
}

} // namespace

void MainWindow::on_toolButtonT3B7_clicked()
{
    if (isFullScreen()) {
        disFullscreen();
        return;
    }
    ui->widgetTop2->hide();
    ui->widgetT3Bottom2->hide();
    ui->toolButtonT3B7->setHoverStyleAndIcon(MainWindowStyles::kCaptionActive,
                                             ":/resources/images/t3disfullscreen_hover@2x.png");
    ui->toolButtonT3B7->setNormalStyleAndIcon(MainWindowStyles::kCaptionNormal,
                                              ":/resources/images/t3disfullscreen@2x.png");
    ui->toolButtonT3B7->setText(QObject::tr("还原"));
    platform::WindowComposition::instance().setHasBorderInFullScreen(windowHandle(), true);
    m_bPanelsShown = false;
    m_mouseTimer->start();
    showFullScreen();
}

void MainWindow::disFullscreen()
{
    ui->widgetTop2->show();
    ui->widgetT3Bottom2->show();
    ui->toolButtonT3B7->setHoverStyleAndIcon(MainWindowStyles::kCaptionActive,
                                             ":/resources/images/t3fullscreen_hover@2x.png");
    ui->toolButtonT3B7->setNormalStyleAndIcon(MainWindowStyles::kCaptionNormal, ":/resources/images/t3fullscreen@2x.png");
    ui->toolButtonT3B7->setText(QObject::tr("全屏"));
    platform::WindowComposition::instance().setHasBorderInFullScreen(windowHandle(), false);
    m_mouseTimer->stop();
    emit s_disFullscreen();
    // A slide-out stopped half-way leaves its bar partly out of sight, and the window's size may not change
    // on the way back (so nothing would lay the bars out again): their frames place them anew.
    for (QWidget *frame : {static_cast<QWidget *>(ui->widgetTop), ui->widgetT3Bottom}) {
        if (QLayout *layout = frame->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }
    m_bPanelsShown = false;
    showNormal();
}

void MainWindow::slot_timerMouse()
{
    if (!isFullScreen())
        return;
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const int topLimit = topLeft.y() + ui->widgetTop->height() + 10;
    const int bottomLimit = ui->widgetT3Bottom->mapToGlobal(QPoint(0, 0)).y() - 10;
    switch (FramelessGeometry::pollPanels(QCursor::pos(), QRect(topLeft, size()), topLimit, bottomLimit,
                                          m_bPanelsShown)) {
    case FramelessGeometry::PanelMove::SlideIn:
        slideInPanels();
        m_bPanelsShown = true;
        break;
    case FramelessGeometry::PanelMove::SlideOut:
        slideOutPanels();
        m_bPanelsShown = false;
        break;
    case FramelessGeometry::PanelMove::None:
        break;
    }
}

void MainWindow::slideOutPanels()
{
    for (const QPair<QWidget *, QPoint> &bar : barsOutOfSight()) {
        QPropertyAnimation *animation = slideBar(bar.first, QPoint(0, 0), bar.second, 300);
        connect(animation, &QAbstractAnimation::finished, bar.first, &QWidget::hide);
        connect(this, &MainWindow::s_disFullscreen, animation, &QAbstractAnimation::stop);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void MainWindow::slideInPanels()
{
    for (const QPair<QWidget *, QPoint> &bar : barsOutOfSight()) {
        QPropertyAnimation *animation = slideBar(bar.first, bar.second, QPoint(0, 0), 500);
        animation->setEasingCurve(QEasingCurve::OutQuad);
        bar.first->show();
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

QList<QPair<QWidget *, QPoint>> MainWindow::barsOutOfSight() const
{
    return {{ui->widgetTop2, QPoint(0, -ui->widgetTop2->height())},
            {ui->widgetT3Bottom2, QPoint(0, ui->widgetT3Bottom->height())}};
}
