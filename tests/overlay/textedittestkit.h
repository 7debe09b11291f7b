#pragma once

// Drives DynamicTextEdit3 without waiting: a fake clock, recorded single shots, the ticks called directly,
// scroll animations run to their end, and a check that the layout editor holds every shown text at its pos.

#include "dynamictextedit3.h"

#include <QAbstractAnimation>
#include <QList>
#include <QPair>
#include <QParallelAnimationGroup>
#include <QString>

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

// Records the single shots the widget asks for instead of arming timers; runAll() fires them.
struct FakeSingleShots
{
    QList<QPair<int, std::function<void()>>> pending;

    void attach(DynamicTextEdit3 &edit)
    {
        edit.setSingleShot([this](int ms, std::function<void()> fn) { pending.append({ms, std::move(fn)}); });
    }
    QList<int> delays() const
    {
        QList<int> out;
        for (const auto &shot : pending)
            out.append(shot.first);
        return out;
    }
    void runAll()
    {
        const auto shots = pending;
        pending.clear();
        for (const auto &shot : shots)
            shot.second();
    }
};

// The running scroll animation of the widget, if any.
inline QParallelAnimationGroup *runningScroll(DynamicTextEdit3 &edit)
{
    for (auto *group : edit.findChildren<QParallelAnimationGroup *>()) {
        if (group->state() == QAbstractAnimation::Running)
            return group;
    }
    return nullptr;
}

// Runs a running scroll to its end (its finished handler runs at once).
inline bool finishScroll(DynamicTextEdit3 &edit)
{
    QParallelAnimationGroup *group = runningScroll(edit);
    if (!group)
        return false;
    group->setCurrentTime(group->totalDuration());
    return true;
}

// Types until a scroll starts or the sentence is complete; true when a scroll runs.
inline bool typeUntilScroll(DynamicTextEdit3 &edit)
{
    for (int i = 0; i < 1000 && !edit.isScrolling() && edit.isTyping(); ++i)
        edit.slot_typingText();
    return edit.isScrolling();
}

// Empty when the editor's document is exactly the shown texts, in list order, each at its pos.
inline QString documentMismatch(const DynamicTextEdit3 &edit)
{
    const auto &keys = edit.textEditMapKeys();
    const auto &map = edit.textEditMap();
    if (keys.size() != map.size())
        return QString("%1 shown keys but %2 entries").arg(keys.size()).arg(map.size());
    QString concat;
    for (const TextSegKey &key : keys) {
        if (!map.contains(key))
            return QString("no entry for offset %1").arg(key.offset);
        const DynamicTextEdit3::TextSeg3 &seg = map.value(key);
        if (seg.pos != concat.size())
            return QString("offset %1 at pos %2, expected %3").arg(key.offset).arg(seg.pos).arg(concat.size());
        concat += seg.text;
    }
    if (concat != edit.documentText())
        return QString("document \"%1\" but shown texts \"%2\"").arg(edit.documentText(), concat);
    return QString();
}

#define CHECK_DOCUMENT(edit)                                                                                 \
    do {                                                                                                     \
        const QString why_ = documentMismatch(edit);                                                         \
        QVERIFY2(why_.isEmpty(), qPrintable(why_));                                                          \
    } while (0)
