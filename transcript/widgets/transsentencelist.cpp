#include "transsentencelist.h"

#include <QDebug>

TransSentenceList::TransSentenceList(QWidget *parent)
    : QListWidget(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
}

void TransSentenceList::showLangCh2(bool show)
{
    qInfo() << "showLangCh2, show=" << show;
    m_showLangCh2 = show;
}

void TransSentenceList::showSpeaker(bool show)
{
    qInfo() << "showSpeaker, show=" << show;
    m_showSpeaker = show;
}

void TransSentenceList::setTextSize(int px)
{
    m_textSize = px;
}

void TransSentenceList::clearLangCh2()
{
    qInfo() << "clearLangCh2";
}

void TransSentenceList::clearAll()
{
    qInfo() << "clearAll";
    clear();
}
