// The frameless window's own drawing and events.
#include "mainwindow.h"
#include "compositingmanager.h"
#include "framecomposition.h"
#include "ui_mainwindow.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

void MainWindow::paintEvent(QPaintEvent *event)
{
    // Index 0 is the log-in page. Every other page is painted as a plain white rectangle.
    QPainter painter(this);
    if (ui && ui->tabWidget->currentIndex() == 0) {
        // The log-in page is a card with rounded corners, its picture at the top and a soft light rim. Without
        // a compositing manager the transparent corners would show black: the card is square then, with a
        // one-pixel edge, like the pop-ups.
        const bool composed = platform::CompositingManager::instance().isRunning(windowHandle());
        // With compositing the radius is 20 and antialiasing is on; without it the card is square
        // and drawn unsmoothed.
        const int radius = composed ? 20 : 0;
        painter.setRenderHint(QPainter::Antialiasing, composed);
        QPainterPath path;
        path.addRoundedRect(rect(), radius, radius);
        painter.fillPath(path, Qt::white);
        const QPixmap background(":/resources/images/app_bg.png");
        if (!background.isNull()) {
            painter.save();
            painter.setClipPath(path);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            // The picture is stretched to the window width, keeps its own height and is clipped to
            // the card's outline.
            painter.drawPixmap(QRect(0, 0, width(), background.height()), background);
            painter.restore();
        }
        if (!composed) {
            painter.setPen(QPen(uikit::FrameComposition::kDefaultBorder, 1));
            painter.setBrush(Qt::NoBrush);
            // The one-pixel rim is drawn inset by one pixel, so its right and bottom edges lie
            // inside the widget.
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        // There are three rims, each one pixel further in with a radius one smaller (20, 19, 18).
        // Their alpha goes 100, 55 and 10: for i=1 that is 100−90/2, and for i=2 it is 100−180/2.
        for (int i = 0; composed && i < 3; ++i) {
            QColor rim(240, 240, 240);
            rim.setAlpha(100 - ((100 - 10) * i) / 2);
            painter.setPen(QPen(rim, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(rect().adjusted(i + 1, i + 1, -(i + 2), -(i + 2)), 20 - i, 20 - i);
        }
    } else {
        painter.fillRect(rect(), Qt::white);
    }
    // The painter is ended before the base class paints on the same widget.
    painter.end();
    QMainWindow::paintEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // ui can be null while the window is still being built.
    if (!ui)
        return;
    updateMaxButtonStyle();
    // The user card is hidden because its anchor was computed from the button's position at the
    // last press.
    if (QWidget *userInfo = m_userInfoDialog.widget(); userInfo && userInfo->isVisible())
        userInfo->hide();
    if (QWidget *overlay = m_transparentOverlay.widget(); overlay && overlay->isVisible())
        overlay->setGeometry(ui->tabWidget->geometry());
}

void MainWindow::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QMainWindow::showEvent(event);
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && ui)
        updateMaxButtonStyle();
    QMainWindow::changeEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape only ever leaves full screen; otherwise nobody else gets it.
        if (isFullScreen())
            disFullscreen();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::updateMaxButtonStyle()
{
    // A maximized window shows the t0default image, and any other state shows t0max.
    const QString image = isMaximized() ? "t0default" : "t0max";
    const QString url = QString("image: url(:/resources/images/%1.png);").arg(image);
    // All three %1 places take the same image rule through a single arg call.
    ui->pushButtonMax->setStyleSheet(QString("QPushButton{%1color: rgb(255, 255, 255);border:none;}\n"
                                             "QPushButton:hover{%1color: rgb(243, 243, 243);}\n"
                                             "QPushButton:pressed{%1border:none;}\n"
                                             "QPushButton:focus { outline: none; }")
                                         .arg(url));
}
