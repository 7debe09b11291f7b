#pragma once

#include <QString>

// The three live text boxes of the class page; column 1 shows the class's source language, 2 its target,
// 3 its second target.
class LiveTextSink
{
public:
    virtual ~LiveTextSink() = default;

    virtual void clear(int column) = 0;          // the box's document
    virtual void clearTextSegs(int column) = 0;  // the box's segment map
    virtual void addTextSeg(int column, quint64 offset, quint64 duration, const QString &text, bool isRecognized) = 0;
};
