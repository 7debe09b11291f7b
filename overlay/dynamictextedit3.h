#pragma once

#include "desk2showlayouttype.h"
#include "subtitlescheduler.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QTextEdit;
class QTimer;

// The animated text of one subtitle pane. Every version of every sentence of the pane's language comes in
// through replaceTextSeg; a 50 ms tick lets its scheduler pick at most one new or changed sentence whose
// time has come, which is typed token by token into a hidden QTextEdit that only lays the text out.
// paintEvent draws the newest lines that fit from that layout, dims the sentence that is still changing,
// and scrolls up by one line with a short animation when typing adds a line that no longer fits.
//
// What is shown and when (the segment maps, which version wins, the next sentence, the waits, the trim)
// is the scheduler's; the widget keeps the layout, the paint, the scroll, the shaping and the timers, and
// forwards the scheduling operations to it. GUI thread only.
class DynamicTextEdit3 : public QWidget, private SubtitleTextLayout
{
    Q_OBJECT
    Q_PROPERTY(double topLineOpacity READ topLineOpacity WRITE setTopLineOpacity NOTIFY s_topLineOpacityChanged)
    Q_PROPERTY(int offsetY READ offsetY WRITE setOffsetY)

public:
    // One version of one sentence in this pane.
    using TextSeg3 = SubtitleScheduler::TextSeg3;

    // Steady milliseconds; replaceable for tests.
    using Clock = SubtitleScheduler::Clock;
    // Runs a function once after the given milliseconds, on this widget's thread; replaceable for tests.
    using SingleShot = std::function<void(int ms, std::function<void()> fn)>;

    // The text a pane's feed sends for a sentence it holds back: laid out as two spaces, and it steers the
    // timing of the sentences after it.
    static inline const QString &kPlaceholder = SubtitleScheduler::kPlaceholder;

    // The tick, the typing pauses and the trim, as the pane is tuned.
    static constexpr int kUpdateIntervalMs = 50;
    static constexpr int kResizePauseMs = 400;
    static constexpr int kFontChangePauseMs = 500;
    static constexpr int kTrimSegmentCount = SubtitleScheduler::kTrimSegmentCount;
    static constexpr int kTrimLineCount = SubtitleScheduler::kTrimLineCount;
    static constexpr int kTrimDropCount = SubtitleScheduler::kTrimDropCount;
    static constexpr int kTrimHardSegmentCount = SubtitleScheduler::kTrimHardSegmentCount;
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
    static QStringList splitTextTokens(const QString &text) { return SubtitleScheduler::splitTextTokens(text); }
    bool isLastTextEditKey(const TextSegKey &key) const { return m_scheduler.isLastTextEditKey(key); }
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
    int langId() const { return m_scheduler.langId(); }
    int fontSize() const { return m_fontSize; }
    QColor textColor() const { return m_textColor; }
    bool isHighLightFontEnabled() const { return m_enableHighLightFont; }
    Desk2ShowLayoutType layoutType() const { return m_layoutType; }
    bool isTyping() const { return m_scheduler.isTyping(); }
    bool isScrolling() const { return m_isScrolling; }
    bool isTypingPaused() const { return m_typingPaused; }
    // Whether the text is shaped: once text that the font's own character map cannot draw as its script
    // requires (Arabic, Thai, combining marks ...) is written, until the pane is emptied or trimmed of it.
    bool isShaping() const { return m_shaping; }
    int prevTotalLineCount() const { return m_prevTotalLineCount; }
    int paintedTotalLineCount() const { return m_paintedTotalLineCount; }
    // The laid-out text: every shown sentence at its pos.
    QString documentText() const;
    const QHash<TextSegKey, TextSeg3> &textMap() const { return m_scheduler.textMap(); }
    const QList<TextSegKey> &textMapKeys() const { return m_scheduler.textMapKeys(); }
    const QList<TextSegKey> &textDeletedMapKeys() const { return m_scheduler.textDeletedMapKeys(); }
    const QHash<TextSegKey, TextSeg3> &textEditMap() const { return m_scheduler.textEditMap(); }
    const QList<TextSegKey> &textEditMapKeys() const { return m_scheduler.textEditMapKeys(); }
    const SubtitleScheduler &scheduler() const { return m_scheduler; }
    QTextEdit *textEdit() const { return m_textEdit; }
    QTimer *updateTimer() const { return m_updateTimer; }
    QTimer *typingTimer() const { return m_typingTimer; }

    // ---- Seams ----
    // The time every pacing rule reads (steady milliseconds unless a test set a clock).
    qint64 currentTimeMs() const { return m_scheduler.currentTimeMs(); }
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
    // The layout the scheduler writes into: the editor's document.
    int textLength() const override;
    void replaceTail(int pos, const QString &tail, const QString &segmentText) override;
    void append(const QString &text) override;
    void removeRange(int start, int end) override;
    void typingStarted(int intervalMs, bool firstTokenNow) override;

    void refreshLayout(bool textEmpty);
    void setShaping(bool on);
    void applyShaping();
    void stopTyping();
    void scheduleResume(int ms);
    QString logPrefix(const char *operation) const;

    SubtitleScheduler m_scheduler;
    QTextEdit *m_textEdit = nullptr;
    QTimer *m_updateTimer = nullptr;
    QTimer *m_typingTimer = nullptr;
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

    SingleShot m_singleShot;
};
