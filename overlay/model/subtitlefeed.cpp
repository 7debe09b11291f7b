/*
 * Passes sentences to the two subtitle windows through queued signals, and answers whether each
 * window is shown by calling the visibility callbacks it was given.
 */
#include "subtitlefeed.h"

SubtitleFeed::SubtitleFeed(QObject *parent)
    : QObject(parent)
{
}

void SubtitleFeed::setVisibility(Visibility compact, Visibility full)
{
    m_compactShown = std::move(compact);
    m_fullShown = std::move(full);
}

bool SubtitleFeed::isDeskShowVisible() const
{
    // An unset callback counts as not shown, so an empty std::function is never called.
    return m_compactShown && m_compactShown();
}

bool SubtitleFeed::isDeskShowFullVisible() const
{
    return m_fullShown && m_fullShown();
}

void SubtitleFeed::setDeskMultiTarText(const QVariant &sentence)
{
    emit s_setDeskMultiTarText(sentence);
}

void SubtitleFeed::setDeskMultiTarTextFull(const QVariant &sentence)
{
    emit s_setDeskMultiTarTextFull(sentence);
}
