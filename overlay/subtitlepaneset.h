#pragma once

#include "deskshow2settinginfo.h"
#include "subtitlepanes.h"

#include <QList>

class DeskShow2Item;
class QWidget;

// The twelve language panes of a subtitle window, in the window's current order. The window owns the
// panes (they are its children); this set keeps their order, gives them their languages, answers the feed
// filter and hands the layouts the panes to place.
class SubtitlePaneSet : public SubtitlePanes
{
public:
    static constexpr int kPaneCount = 12;

    // Empty until build: a window builds its panes after its form got its fonts, which would otherwise
    // override the panes' own.
    SubtitlePaneSet() = default;
    // Builds the panes as hidden children of `window`.
    void build(QWidget *window, bool isFull);

    const QList<DeskShow2Item *> &panes() const { return m_items; }

    // Pane i (in the current order) gets langs[i] with the configured layout type; every later pane the
    // spare style with `spareLayoutType`.
    void applyLangs(const QVector<OneLangSettingInfo> &langs, Desk2ShowLayoutType layoutType,
                    Desk2ShowLayoutType spareLayoutType);
    // Reorders the panes so that each language of `langs` keeps the pane (and the text) it already has,
    // where the order allows it (see SubtitleSettingSteps::paneOrderFor).
    void reorderFor(const QVector<OneLangSettingInfo> &langs);
    // Applies one language's style to every pane that shows that language.
    void applyLangStyle(const OneLangSettingInfo &lang, Desk2ShowLayoutType layoutType);

    // Empties every pane; returns the pane count.
    int clearAll();

    // Every pane with a language, wherever it sits (the compact window's layout).
    QList<DeskShow2Item *> panesWithLanguage() const;
    // The panes up to the first one without a language (the full-screen window's layouts).
    QList<DeskShow2Item *> leadingPanesWithLanguage() const;
    int countWithLanguage() const;
    // The largest one-line height over all panes.
    int maxItemMinHeight() const;

    // SubtitlePanes
    int paneCount() const override;
    int paneLangId(int index) const override;
    void deliverText(int index, const QString &userId, qint64 offset, qint64 duration, int srcLangId, int langId,
                     const QString &text, int type, bool isAccurateTrans) override;

private:
    QList<DeskShow2Item *> m_items;
};
