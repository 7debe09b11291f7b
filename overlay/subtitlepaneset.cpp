/*
 * Keeps the subtitle window's panes in an ordered list and gives each pane its language style by
 * position, reorders the panes by the language id each one shows, and selects panes by whether
 * they have a language. It also serves the SubtitlePanes interface: the feed filter reads pane
 * count and language ids and passes text to a pane by index. The list is empty until build runs,
 * so every other call works on no panes before that.
 */
#include "subtitlepaneset.h"

#include "deskshow2item.h"
#include "subtitlesettingsteps.h"

void SubtitlePaneSet::build(QWidget *window, bool isFull)
{
    m_items.clear();
    for (int i = 0; i < kPaneCount; ++i) {
        // Each pane starts hidden; a layout shows only the panes it places.
        auto *pane = new DeskShow2Item(window, isFull);
        pane->hide();
        m_items.append(pane);
    }
}

void SubtitlePaneSet::applyLangs(const QVector<OneLangSettingInfo> &langs, Desk2ShowLayoutType layoutType,
                                 Desk2ShowLayoutType spareLayoutType)
{
    // Panes below n get a language and the rest get the spare style. For example, 3 languages give
    // panes 0 to 2 those languages and panes 3 to 11 the spare one; any language past the pane
    // count is ignored.
    const int n = qMin(langs.size(), m_items.size());
    for (int i = 0; i < m_items.size(); ++i) {
        if (i < n)
            m_items[i]->setSetting(langs[i], layoutType);
        else
            m_items[i]->setSetting(SubtitleSettingSteps::spareLang(), spareLayoutType);
    }
}

void SubtitlePaneSet::reorderFor(const QVector<OneLangSettingInfo> &langs)
{
    // These are the language ids in the current order, so paneOrderFor can match them against the
    // new list.
    QVector<int> ids;
    for (DeskShow2Item *pane : qAsConst(m_items))
        ids.append(pane->getLangId());
    QList<DeskShow2Item *> ordered;
    // Each returned index selects a pane of the current list, so the panes keep their text and
    // only their positions change.
    for (int i : SubtitleSettingSteps::paneOrderFor(ids, langs))
        ordered.append(m_items[i]);
    m_items = ordered;
}

void SubtitlePaneSet::applyLangStyle(const OneLangSettingInfo &lang, Desk2ShowLayoutType layoutType)
{
    for (DeskShow2Item *pane : qAsConst(m_items)) {
        // Matching is by language id, so every pane showing that language is restyled and the
        // others are left as they are.
        if (pane->getLangId() == lang.langId)
            pane->setSetting(lang, layoutType);
    }
}

int SubtitlePaneSet::clearAll()
{
    for (DeskShow2Item *pane : qAsConst(m_items))
        pane->clearText();
    return m_items.size();
}

QList<DeskShow2Item *> SubtitlePaneSet::panesWithLanguage() const
{
    QList<DeskShow2Item *> list;
    for (DeskShow2Item *pane : m_items) {
        // An id of 0 or below means no language. Ids [5, 0, 7] give two panes here.
        if (pane->getLangId() > 0)
            list.append(pane);
    }
    return list;
}

QList<DeskShow2Item *> SubtitlePaneSet::leadingPanesWithLanguage() const
{
    QList<DeskShow2Item *> list;
    for (DeskShow2Item *pane : m_items) {
        // The same ids [5, 0, 7] give only the first pane here, because the walk stops at the
        // first pane without a language.
        if (pane->getLangId() < 1)
            break;
        list.append(pane);
    }
    return list;
}

int SubtitlePaneSet::countWithLanguage() const
{
    return panesWithLanguage().size();
}

int SubtitlePaneSet::maxItemMinHeight() const
{
    int best = 0;
    for (DeskShow2Item *pane : m_items) {
        int h = 0;
        // h starts at 0 and is filled through the reference, so a pane that leaves it unset adds
        // nothing; with no panes the result is 0.
        pane->getItemMinHeight(h);
        best = qMax(best, h);
    }
    return best;
}

int SubtitlePaneSet::paneCount() const
{
    return m_items.size();
}

int SubtitlePaneSet::paneLangId(int index) const
{
    // The index is not checked, so it must lie in [0, paneCount()).
    return m_items[index]->getLangId();
}

void SubtitlePaneSet::deliverText(int index, const QString &userId, qint64 offset, qint64 duration, int srcLangId,
                                  int langId, const QString &text, int type, bool isAccurateTrans)
{
    m_items[index]->updateText(userId, static_cast<quint64>(offset), static_cast<quint64>(duration), srcLangId,
                               langId, text, type, isAccurateTrans);
}
