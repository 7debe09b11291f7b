#pragma once

#include "transsentenceitem.h"

#include <QList>
#include <QListWidget>

// The class's transcript in the main window, one row per sentence, newest at the bottom.
// For now it keeps the column switches and the text size; the rows come with the live transcript.
class TransSentenceList : public QListWidget
{
    Q_OBJECT
public:
    explicit TransSentenceList(QWidget *parent = nullptr);

    void showLangCh2(bool show);
    void showSpeaker(bool show);
    void setTextSize(int px);
    void clearLangCh2();
    void clearAll();

    bool isLangCh2Shown() const { return m_showLangCh2; }
    bool isSpeakerShown() const { return m_showSpeaker; }
    int textSize() const { return m_textSize; }

signals:
    // Sent before the listed rows are deleted: receivers drop every pointer to them.
    void s_sentenceItemsRemoved(QList<TransSentenceItem *> items);

private:
    bool m_showLangCh2 = false;
    bool m_showSpeaker = false;
    int m_textSize = 16;
};
