#pragma once

#include "deskshow2settinginfo.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

// The steps both subtitle windows take when they apply a settings record, as plain functions over values:
// font size steps, background alpha, logo size and file, the languages still offered, the order of panes
// after the dialog's OK, and the compact window's height. The windows do the widget work around them.
class SubtitleSettingSteps
{
public:
    static constexpr int kFontStep = 4;
    static constexpr int kMinFontSize = 16;
    static constexpr int kMaxFontSize = 96;
    static constexpr int kMinLogoHeight = 24;
    static constexpr int kMaxLogoHeight = 540;
    static constexpr int kMinWindowHeight = 75;
    // A compact window this close to its screen's bottom edge counts as sitting on it.
    static constexpr int kBottomSnap = 3;

    // One step of the font buttons: 4 pixels up to at most 96, or down to at least 16.
    static int steppedFontSize(int fontSize, bool increase);
    // Steps every shown language of the record.
    static void stepFontSizes(DeskShow2SettingInfo &setting, bool increase);

    // Alpha of the background for a transparency in percent: 0..100 maps to 2..255 (never fully clear); a
    // value outside 0..100 gives 255 and clears *inRange.
    static int backgroundAlpha(int transparency, bool *inRange = nullptr);
    static QString backgroundStyleSheet(const QColor &color, int alpha);

    // The logo's size for an image and a ratio in percent: height clamped to 24..540, width keeping the
    // image's aspect. An image without height (missing or undecodable) gives an empty size.
    static QSize logoSize(const QSize &image, int ratioPercent);
    // The logo file: the record's own file when it exists, else the built-in image for the window kind and
    // the interface language.
    static QString logoImagePath(const QString &logoPath, bool isFull, int languageType);

    // The style of every pane beyond the configured languages: no language, so the pane hides itself.
    static OneLangSettingInfo spareLang();

    // Keeps only the shown languages that the service still offers. An empty offer changes nothing.
    // Returns true when any was removed.
    static bool keepOfferedLangs(DeskShow2SettingInfo &setting, const QVector<int> &offeredIds);

    // The pane order after the dialog's OK: for each new language in turn, the first pane that already
    // shows it; then the panes not taken, in their order. Indexes into currentLangIds.
    static QVector<int> paneOrderFor(const QVector<int> &currentLangIds, const QVector<OneLangSettingInfo> &langs);

    // The compact window's height: the tool bar row plus one pane height per shown language, at least 75
    // and at least what the logo needs.
    static int requiredHeight(int topHeight, int langCount, int paneHeight, int logoNeed);

    // What the compact window does with its height once the required height is known.
    struct HeightPlan
    {
        enum Action {
            NoScreenGrow, // no screen: grow to the required height in place
            NoScreenKeep, // no screen and high enough
            GrowUp,       // sits on the screen's bottom edge: grows upward, the bottom edge stays
            GrowDown,     // elsewhere: grows downward
            KeepSaved,    // high enough: the saved size and position are applied again (when saved)
        };
        Action action = NoScreenKeep;
        int height = 0;    // the height the window needs (the call's result)
        QRect geometry;    // the geometry to set; null for NoScreenKeep and for KeepSaved without a saved size
        int deltaHeight = 0;
    };
    static HeightPlan planHeight(const QRect &current, const QRect *screen, int required, const OtherSettingInfo &saved);
};
