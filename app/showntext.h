#pragma once

#include <QString>

// What a text widget shows of a sentence: at most its last kMaxLength characters. A recogniser that never
// ends its sentence sends ever longer partials; laying out and painting all of it on every partial would
// hold the GUI thread for seconds. The sentence store and the posts keep the whole text.
class ShownText
{
public:
    // In UTF-16 units.
    static constexpr int kMaxLength = 4096;

    // The text, or its last kMaxLength units when longer (one fewer when the cut would split a character
    // made of two units).
    static QString tail(const QString &text)
    {
        if (text.size() <= kMaxLength)
            return text;
        int start = text.size() - kMaxLength;
        if (text.at(start).isLowSurrogate())
            ++start;
        return text.mid(start);
    }
};
