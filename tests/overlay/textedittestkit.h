#pragma once

// A fake clock and a single-shot recorder for DynamicTextEdit3, so that tests drive its ticks directly.

#include "dynamictextedit3.h"

#include <QList>
#include <QPair>

#include <functional>

struct FakeTime
{
    qint64 ms = 1000000;

    void attach(DynamicTextEdit3 &edit)
    {
        edit.setClock([this] { return ms; });
    }
    void advance(qint64 delta) { ms += delta; }
};

// Records the single shots the widget asks for instead of arming timers; run() fires them.
struct FakeSingleShots
{
    QList<QPair<int, std::function<void()>>> pending;

    void attach(DynamicTextEdit3 &edit)
    {
        edit.setSingleShot([this](int ms, std::function<void()> fn) { pending.append({ms, std::move(fn)}); });
    }
    void runAll()
    {
        const auto shots = pending;
        pending.clear();
        for (const auto &shot : shots)
            shot.second();
    }
};
