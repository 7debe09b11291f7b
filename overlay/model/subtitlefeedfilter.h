#pragma once

#include "sentenceinfo.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

class SubtitlePanes;

// Decides, for each sentence update a subtitle window receives, which of its panes get which text. Three
// things steer it: a clear (what was shown must not come back), a pause (the subtitles freeze while the
// class goes on) and the window's quick-translation switch (translation panes then show refined texts
// only).
//
// The gates compare offsets, and every member's client has its own speech timeline, so the three gate
// offsets are kept per user id: a clear covers what each speaker had shown, and a member whose offsets lag
// the host's is not dropped for the length of the gap. With the host alone this is one set of offsets.
//
// Each window owns one filter over its own panes; two windows never share state. GUI thread only.
class SubtitleFeedFilter
{
public:
    // Wall-clock milliseconds since 1970, for the age of a sentence in the log; replaceable for tests.
    using WallClock = std::function<qint64()>;

    // The offsets the gates use for one speaker.
    struct Offsets
    {
        qint64 lastTextSegOffset = 0;           // the last sentence that passed the clear gate
        qint64 lastTextClearSegOffset = 0;      // a sentence at or below this is dropped
        qint64 lastTextPauseInputSegOffset = 0; // while paused: the latest withheld sentence
    };

    // fullScreen only changes the info line (the full-screen window leaves out the map's size).
    explicit SubtitleFeedFilter(SubtitlePanes &panes, bool fullScreen = false);

    // The feed. A variant that holds no SentenceInfo (and cannot be converted) is an empty record, which the
    // clear gate drops.
    void feed(const QVariant &sentence, bool showQuickTrans);
    void feed(const SentenceInfo &sentence, bool showQuickTrans);

    bool isPaused() const { return m_bPauseInput; }
    // Only the state: pausing and resuming neither clear panes nor touch the offsets.
    void setPaused(bool paused) { m_bPauseInput = paused; }

    // After the panes were cleared: nothing any speaker had shown may come back.
    void markCleared();
    // The window was closed: the clear no longer holds (the other offsets stay).
    void resetClearOffsets();
    // The class ended: the next class starts its timelines near 0 again, so every offset is forgotten.
    void resetOffsets();

    Offsets offsets(const QString &userId) const { return m_offsets.value(userId); }
    int speakerCount() const { return m_offsets.size(); }

    void setWallClock(WallClock clock);

    // A language id of the sentence's map: a positive decimal number, else 0 (the entry is not for a pane).
    static int mapKeyLangId(const QString &key);

private:
    void deliverPaused(const SentenceInfo &s, qint64 offset, qint64 duration, int srcLangId);
    void deliver(const SentenceInfo &s, qint64 offset, qint64 duration, int srcLangId, bool showQuickTrans);
    // Calls visit(langId, text) for each entry of the map in key order, skipping (and logging) keys that are
    // not language ids.
    template <typename Visit>
    void forEachLanguage(const SentenceInfo &s, Visit visit) const;
    QString prefix() const;

    SubtitlePanes &m_panes;
    bool m_fullScreen;
    bool m_bPauseInput = false;
    QHash<QString, Offsets> m_offsets;
    WallClock m_wallClock;
};
