#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A sentence in one pane: who spoke it and where it starts (100-ns ticks of the speaker's stream).
struct TextSegKey
{
    QString userId;
    quint64 offset = 0;

    bool operator==(const TextSegKey &other) const { return offset == other.offset && userId == other.userId; }
    bool operator!=(const TextSegKey &other) const { return !(*this == other); }
};

Q_DECLARE_TYPEINFO(TextSegKey, Q_MOVABLE_TYPE);

uint qHash(const TextSegKey &key, uint seed = 0);

// The laid-out text the scheduler writes into, and the typing tick it drives. The pane implements it over
// its layout editor; tests over a plain string. Positions are characters of the whole text, which is the
// shown texts one after the other.
class SubtitleTextLayout
{
public:
    virtual ~SubtitleTextLayout() = default;

    virtual int textLength() const = 0;
    // Replaces everything from pos to the end by tail. segmentText is the text of the one segment that
    // changed (the first in tail); it decides how the pane lays out and refreshes.
    virtual void replaceTail(int pos, const QString &tail, const QString &segmentText) = 0;
    // Appends one segment's text at the end.
    virtual void append(const QString &text) = 0;
    // Removes the characters from start up to end.
    virtual void removeRange(int start, int end) = 0;
    // A segment starts typing at intervalMs per token; with firstTokenNow the first token is written at once
    // (through a typing tick of the pane), else with the timer's first tick.
    virtual void typingStarted(int intervalMs, bool firstTokenNow) = 0;
};

// What one subtitle pane shows and when, without the pane. Every version of every sentence of the pane's
// language comes in through replaceTextSeg; the pane's 50 ms tick asks updateText to take at most one new
// or changed sentence whose time has come, which is then typed token by token (typeNextToken at each
// typing tick) into the layout. The rules: which version of a sentence wins, which sentence is next, how
// long translations and sentences after held-back ones wait, how often a shown sentence is re-shown, and
// when the oldest shown sentences are dropped.
//
// Times are milliseconds of a steady clock (injectable): they only ever meet each other inside one pane, so
// a step of the wall clock can neither freeze nor rush it. GUI thread only.
class SubtitleScheduler
{
public:
    // One version of one sentence in this pane.
    struct TextSeg3
    {
        int pos = 0; // character position of the text in the layout; 0 until written
        QString userId;
        quint64 offset = 0;
        quint64 duration = 0;
        int srcLangId = 0; // the spoken language of the sentence
        int langId = 0;    // the language of text
        QString text;
        int type = 0; // SendGroupMessageType: 1 partial, 2 final, 3 machine, 4 refined, 6 post-edit
        bool accurateTransMode = false;
        qint64 addTimeMs = 0;           // first added
        qint64 updateTimeMs = 0;        // text last changed
        qint64 lastProcessedTimeMs = 0; // last taken by the update tick; 0 = never
        qint64 delayUntilMs = 0;        // not shown before; 0 = no delay

        TextSegKey key() const { return TextSegKey{userId, offset}; }
    };

    // Steady milliseconds; replaceable for tests.
    using Clock = std::function<qint64()>;

    // The text a pane's feed sends for a sentence it holds back: laid out as two spaces, and it steers the
    // timing of the sentences after it.
    static const QString kPlaceholder;

    // The trim: past both bounds the oldest shown segments go.
    static constexpr int kTrimSegmentCount = 140;
    static constexpr int kTrimLineCount = 41;
    static constexpr int kTrimDropCount = 70;
    // Segments without lines (emptied sentences) never reach the line bound of the trim: past this many
    // shown segments the oldest go whatever the line count.
    static constexpr int kTrimHardSegmentCount = 2 * kTrimSegmentCount;

    // logOwner names the pane in the log lines (this scheduler when null).
    explicit SubtitleScheduler(SubtitleTextLayout &layout, const void *logOwner = nullptr);

    // ---- The segment map ----
    int replaceTextSeg(const QString &userId, quint64 offset, quint64 duration, int srcLangId, int langId,
                       const QString &text, int type, bool accurateTransMode);
    int addTextSeg(const QString &userId, quint64 offset, quint64 duration, int srcLangId, int langId,
                   const QString &text, int type, bool accurateTransMode);
    int langId() const { return m_langId; }
    void setLangId(int langId) { m_langId = langId; }
    // Forgets every segment and the typing (the layout is the pane's to empty).
    void clear();

    // ---- Scheduling ----
    // The model's part of the update tick: takes the next segment whose time has come, shows it and marks
    // it processed. False while typing or when nothing is due. The trim is the caller's first.
    bool updateText();
    bool detectNextTextSeg(TextSeg3 &out);
    void processTextSegs(TextSeg3 seg);
    // Writes one more token of the typed segment; false when there is none left (or nothing types).
    bool typeNextToken();
    // The typed segment is complete (or typing was cut off).
    void finishTyping();
    bool isTyping() const { return m_isTyping; }
    const TextSeg3 &typingSeg() const { return m_typingSeg; }
    // The typing interval of a segment in this pane, in milliseconds.
    int typingIntervalMs(const TextSeg3 &seg) const;

    // ---- What is shown ----
    int textEdit_addTextSeg(TextSeg3 seg);
    int textEdit_replaceTextSeg(TextSeg3 seg);
    // Drops the oldest shown segments from the maps and the layout once the bounds are reached.
    bool textEdit_trimTextMapIfNeeded(int totalLines);
    static QStringList splitTextTokens(const QString &text);
    bool isLastTextEditKey(const TextSegKey &key) const;

    // ---- State, read-only ----
    const QHash<TextSegKey, TextSeg3> &textMap() const { return m_textMap; }
    const QList<TextSegKey> &textMapKeys() const { return m_textMapKeys; }
    const QList<TextSegKey> &textDeletedMapKeys() const { return m_textDeletedMapKeys; }
    const QHash<TextSegKey, TextSeg3> &textEditMap() const { return m_textEditMap; }
    const QList<TextSegKey> &textEditMapKeys() const { return m_textEditMapKeys; }

    // ---- Clock ----
    // The time every pacing rule reads (steady milliseconds unless a test set a clock).
    qint64 currentTimeMs() const { return m_clock(); }
    void setClock(Clock clock);
    // The log lines' prefix: "obj=<owner> <operation> langId=<id>:".
    QString logPrefix(const char *operation) const;

private:
    qint64 now();
    // Moves every stored time by the same amount, so the waits keep their length after the clock stepped.
    void shiftTimes(qint64 deltaMs);

    SubtitleTextLayout &m_layout;
    const void *m_logOwner;

    int m_langId = -1;
    QHash<TextSegKey, TextSeg3> m_textMap;
    QList<TextSegKey> m_textMapKeys;
    QList<TextSegKey> m_textDeletedMapKeys;
    QHash<TextSegKey, TextSeg3> m_textEditMap;
    QList<TextSegKey> m_textEditMapKeys;
    TextSeg3 m_typingSeg;
    QStringList m_typingTokens;
    int m_typingIndex = 0;
    bool m_isTyping = false;

    Clock m_clock;
    qint64 m_lastNowMs = 0; // the clock's last reading; a reading below it is a step back
};
