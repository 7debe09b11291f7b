// The frameless window moved by its bare areas, resized from its border, maximised by a double-click of its
// title bar, and the title bar's minimise, maximise and close buttons.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "framelessgeometry.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

bool MainWindow::hitTestEdges(const QPoint &pos)
{
    m_edgeFlags = FramelessGeometry::edgeFlags(pos, size(), m_edgeWidth);
    return m_edgeFlags != 0;
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QMainWindow::mousePressEvent(event);
        return;
    }
    if (hitTestEdges(event->pos())) {
        m_bResizing = true;
        m_pressGeometry = geometry();
        m_pressGlobalPos = event->globalPos();
    } else {
        m_bDragging = true;
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    }
    event->accept();
    hideNonModelDialogs();
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bResizing) {
        // The sides of the press stay in force for the whole resize; the opposite sides never move.
        setGeometry(FramelessGeometry::resizedGeometry(m_pressGeometry, m_edgeFlags,
                                                       event->globalPos() - m_pressGlobalPos, minimumSize(),
                                                       maximumSize()));
        event->accept();
        return;
    }
    if (m_bDragging) {
        move(event->globalPos() - m_dragOffset);
        event->accept();
        return;
    }
    hitTestEdges(event->pos());
    setCursor(FramelessGeometry::cursorForEdges(m_edgeFlags));
    event->accept();
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QMainWindow::mouseReleaseEvent(event);
        return;
    }
    m_bDragging = false;
    m_bResizing = false;
    event->accept();
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The window belongs to the screen under its centre, whatever the click does.
    QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (QWindow *native = windowHandle(); native && screen && native->screen() != screen)
        native->setScreen(screen);

    if (event->button() != Qt::LeftButton || event->pos().y() >= ui->widgetTop->height()
        || ui->tabWidget->currentIndex() == 0)
        return;
    QStringList screens;
    for (const QScreen *s : QGuiApplication::screens())
        screens << QString("%1 %2,%3 %4x%5")
                       .arg(s->name())
                       .arg(s->geometry().x())
                       .arg(s->geometry().y())
                       .arg(s->geometry().width())
                       .arg(s->geometry().height());
    qInfo() << "mouseDoubleClickEvent, screen:" << (screen ? screen->name() : QString("none"))
            << ", screens:" << screens;
    if (isFullScreen()) {
        // Full screen is left only through disFullscreen, which brings the bars back and stops the poll.
        disFullscreen();
    } else if (isMaximized()) {
        showNormal();
    } else {
        showMaximized();
    }
}

void MainWindow::on_pushButtonMin_clicked()
{
    showMinimized();
}

void MainWindow::on_pushButtonMax_clicked()
{
    if (isFullScreen())
        disFullscreen();
    else if (isMaximized())
        showNormal();
    else
        showMaximized();
    updateMaxButtonStyle();
}

void MainWindow::on_pushButtonClose_clicked()
{
    // closeEvent decides: during a class the leave-or-end choice opens and the window stays.
    close();
}
