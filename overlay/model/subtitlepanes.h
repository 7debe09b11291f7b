#pragma once

#include <QString>

// The panes of a subtitle window as its feed filter sees them: a fixed number, in the window's current
// order, each showing one language (0 for a pane without one).
class SubtitlePanes
{
public:
    virtual ~SubtitlePanes() = default;

    virtual int paneCount() const = 0;
    virtual int paneLangId(int index) const = 0;
    // Hands one language's text of a sentence to pane `index`.
    virtual void deliverText(int index, const QString &userId, qint64 offset, qint64 duration, int srcLangId,
                             int langId, const QString &text, int type, bool isAccurateTrans) = 0;
};
