/*
 * Runs the Qt application with the main window shown and returns the event loop's exit code.
 */
#include "startup.h"

#include "mainwindow.h"

#include <QApplication>

int varnoltMain(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MainWindow w;
    w.show();
    return app.exec();
}
