#pragma once

#include "windowcomposition.h"

#include <QList>
#include <QPointer>
#include <QWindow>

// Stands in for the platform's window composition while it exists and keeps the border-in-full-screen
// calls (window, border), as a platform that offers the function would receive them.
class RecordingComposition : public platform::WindowComposition
{
public:
    RecordingComposition() { platform::WindowComposition::setInstance(this); }
    ~RecordingComposition() override { platform::WindowComposition::setInstance(nullptr); }

    bool isCompositionEnabled() const override { return false; }
    void extendFrameIntoClientArea(QWindow *, int, int, int, int) override {}
    void setNonClientRenderingPolicy(QWindow *, int) override {}
    bool setHasBorderInFullScreen(QWindow *window, bool border) override
    {
        borderCalls.append({window, border});
        return true;
    }

    struct BorderCall
    {
        QPointer<QWindow> window;
        bool border;
    };
    QList<BorderCall> borderCalls;
};
