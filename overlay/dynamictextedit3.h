#pragma once

#include "desk2showlayouttype.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QTextEdit;
class QTimer;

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

// The animated text of one subtitle pane. Every version of every sentence of the pane's language comes in
// through replaceTextSeg; a 50 ms tick picks at most one new or changed sentence whose time has come and
// types it token by token into a hidden QTextEdit that only lays the text out. paintEvent draws the newest
// lines that fit from that layout, dims the sentence that is still changing, and scrolls up by one line
// with a short animation when typing adds a line that no longer fits.
//
// Times are milliseconds of a steady clock (injectable): they only ever meet each other inside this
// widget, so a step of the wall clock can neither freeze nor rush the pane. GUI thread only.
class DynamicTextEdit3 : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double topLineOpacity READ topLineOpacity WRITE setTopLineOpacity NOTIFY s_topLineOpacityChanged)
    Q_PROPERTY(int offsetY READ offsetY WRITE setOffsetY)

public:
    // One version of one sentence in this pane.
    struct TextSeg3
    {
        int pos = 0; // character position of the text in the layout editor; 0 until written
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
    // Runs a function once after the given milliseconds, on this widget's thread; replaceable for tests.
    using SingleShot = std::function<void(int ms, std::function<void()> fn)>;

    // The text a pane's feed sends for a sentence it holds back: laid out as two spaces, and it steers the
    // timing of the sentences after it.
    static const QString kPlaceholder;

    // The tick, the typing pauses and the trim, as the pane is tuned.
    static constexpr int kUpdateIntervalMs = 50;
    static constexpr int kResizePauseMs = 400;
    static constexpr int kFontChangePauseMs = 500;
    static constexpr int kTrimSegmentCount = 140;
    static constexpr int kTrimLineCount = 41;
    static constexpr int kTrimDropCount = 70;
    // Segments without lines (emptied sentences) never reach the line bound of the trim: past this many
    // shown segments the oldest go whatever the line count.
    static constexpr int kTrimHardSegmentCount = 2 * kTrimSegmentCount;
    // Alpha of the sentence that is still changing when highlighting is on.
    static constexpr int kLiveAlpha = 166;

    explicit DynamicTextEdit3(QWidget *parent = nullptr);
    ~DynamicTextEdit3() override;

    // ---- Model and scheduling ----
    int replaceTextSeg(const QString &userId, quint64 offset, quint64 duration, int srcLangId, int langId,
                       const QString &text, int type, bool accurateTransMode);
    int addTextSeg(const QString &userId, quint64 offset, quint64 duration, int srcLangId, int langId,
                   const QString &text, int type, bool accurateTransMode);
    // Sets the pane's language and its font family; 0 stops the tick and empties the pane.
    void setLangId(int langId);
    // Empties everything (only while the pane has a language); the tick keeps running.
    void clear();
    // Only logs; the pane calls it after clear().
    void textClear();

    bool detectNextTextSeg(TextSeg3 &out);
    void processTextSegs(TextSeg3 seg);
    int textEdit_addTextSeg(TextSeg3 seg);
    int textEdit_replaceTextSeg(TextSeg3 seg);
    bool textEdit_trimTextMapIfNeeded(int totalLines);
    static QStringList splitTextTokens(const QString &text);
    bool isLastTextEditKey(const TextSegKey &key) const;
    int getTotalLineCount() const;

    // ---- Painting and animation ----
    void changeTextSize(int px);
    void setTextColor(const QColor &color);
    void enableHighLightFont(bool enable);
    void setLayoutType(Desk2ShowLayoutType type);
    void resumeTypingTimer();
    bool checkAndTriggerScroll();
    int calcVisibleLineCount() const;
    void performScrollAnimation();
    int calcScrollDuration() const;
    int getOneLineHeight() const;

    double topLineOpacity() const { return m_topLineOpacity; }
    void setTopLineOpacity(double opacity);
    int offsetY() const { return m_offsetY; }
    void setOffsetY(int offsetY);

    // ---- State, read-only ----
    int langId() const { return m_langId; }
    int fontSize() const { return m_fontSize; }
    QColor textColor() const { return m_textColor; }
    bool isHighLightFontEnabled() const { return m_enableHighLightFont; }
    Desk2ShowLayoutType layoutType() const { return m_layoutType; }
    bool isTyping() const { return m_isTyping; }
    bool isScrolling() const { return m_isScrolling; }
    bool isTypingPaused() const { return m_typingPaused; }
    // Whether the text is shaped: once text that the font's own character map cannot draw as its script
    // requires (Arabic, Thai, combining marks ...) is written, until the pane is emptied or trimmed of it.
    bool isShaping() const { return m_shaping; }
    int prevTotalLineCount() const { return m_prevTotalLineCount; }
    int paintedTotalLineCount() const { return m_paintedTotalLineCount; }
    // The laid-out text: every shown sentence at its pos.
    QString documentText() const;
    const QHash<TextSegKey, TextSeg3> &textMap() const { return m_textMap; }
    const QList<TextSegKey> &textMapKeys() const { return m_textMapKeys; }
    const QList<TextSegKey> &textDeletedMapKeys() const { return m_textDeletedMapKeys; }
    const QHash<TextSegKey, TextSeg3> &textEditMap() const { return m_textEditMap; }
    const QList<TextSegKey> &textEditMapKeys() const { return m_textEditMapKeys; }
    QTextEdit *textEdit() const { return m_textEdit; }
    QTimer *updateTimer() const { return m_updateTimer; }
    QTimer *typingTimer() const { return m_typingTimer; }

    // ---- Seams ----
    // The time every pacing rule reads (steady milliseconds unless a test set a clock).
    qint64 currentTimeMs() const { return m_clock(); }
    void setClock(Clock clock);
    void setSingleShot(SingleShot singleShot);

signals:
    void s_topLineOpacityChanged();

public slots:
    void slot_updateText();
    void slot_typingText();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint64 now();
    // Moves every stored time by the same amount, so the waits keep their length after the clock stepped.
    void shiftTimes(qint64 deltaMs);
    void refreshLayout(bool textEmpty);
    void setShaping(bool on);
    void applyShaping();
    void stopTyping();
    void scheduleResume(int ms);
    QString logPrefix(const char *operation) const;

    int m_langId = -1;
    QHash<TextSegKey, TextSeg3> m_textMap;
    QList<TextSegKey> m_textMapKeys;
    QList<TextSegKey> m_textDeletedMapKeys;
    QHash<TextSegKey, TextSeg3> m_textEditMap;
    QList<TextSegKey> m_textEditMapKeys;
    QTextEdit *m_textEdit = nullptr;
    QTimer *m_updateTimer = nullptr;
    QTimer *m_typingTimer = nullptr;
    TextSeg3 m_typingSeg;
    QStringList m_typingTokens;
    int m_typingIndex = 0;
    bool m_isTyping = false;
    bool m_isScrolling = false;
    bool m_typingPaused = false;
    int m_prevTotalLineCount = -1;
    int m_paintedTotalLineCount = -1;
    bool m_shaping = false;

    int m_fontSize = 20;
    int m_prevFontSize = -1;
    QColor m_textColor = Qt::white;
    bool m_enableHighLightFont = false;
    Desk2ShowLayoutType m_layoutType = Desk2ShowLayoutHorizontal;
    int m_offsetY = 0;
    double m_topLineOpacity = 1.0;

    Clock m_clock;
    qint64 m_lastNowMs = 0; // the clock's last reading; a reading below it is a step back
    SingleShot m_singleShot;
};
