#pragma once

// A stand-in for the main window that owns the dialogs under test: 1200 x 750, on screen.

#include <QWidget>
#include <QtTest>

#include <memory>

inline std::unique_ptr<QWidget> makeOwnerWindow()
{
    auto owner = std::make_unique<QWidget>();
    owner->setGeometry(100, 60, 1200, 750);
    owner->show();
    if (!QTest::qWaitForWindowExposed(owner.get()))
        qWarning() << "makeOwnerWindow, the owner window was not exposed";
    return owner;
}
