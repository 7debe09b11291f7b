#include "mainwindow.h"

#include "common.h"
#include "deskshow2.h"

#include <QDebug>
#include <QShowEvent>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName("MainWindow");
    setWindowTitle(tr("Varnolt 同传"));
    resize(1000, 600);
    m_deskShow2 = new DeskShow2(nullptr);
}

MainWindow::~MainWindow()
{
    qInfo() << "~MainWindow start...";
    delete m_deskShow2;
    m_deskShow2 = nullptr;
    qInfo() << "~MainWindow end";
}

void MainWindow::addLoginLineEditIcons()
{
    qDebug() << "addLoginLineEditIcons, ceilScaleFactor:" << Common::getCurCeilScaleFactor();
}

void MainWindow::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QMainWindow::showEvent(event);
}
