/*
 * Pure helpers that turn settings values into what the subtitle windows apply: clamped font steps,
 * a background alpha and its style sheet, a logo's size and file, a filtered language list, a pane
 * reordering, and a height plan for the compact window. None keeps state between calls. Apart from
 * the file check in logoImagePath, each result depends only on the arguments and the language
 * constant. planHeight turns a required height into an action and a geometry for the window to
 * set.
 */
#include "subtitlesettingsteps.h"

#include "common.h"

#include <QFileInfo>
#include <QtGlobal>

int SubtitleSettingSteps::steppedFontSize(int fontSize, bool increase)
{
    // Values already outside 16..96 are pulled into range by either button. For example, 94 up
    // gives 96, 18 down gives 16, and 100 up gives 96.
    return increase ? qMin(fontSize + kFontStep, kMaxFontSize) : qMax(fontSize - kFontStep, kMinFontSize);
}

void SubtitleSettingSteps::stepFontSizes(DeskShow2SettingInfo &setting, bool increase)
{
    // Edits each entry of the record's list in place, whatever its langId.
    for (OneLangSettingInfo &lang : setting.langSetting.langs)
        lang.fontSize = steppedFontSize(lang.fontSize, increase);
}

int SubtitleSettingSteps::backgroundAlpha(int transparency, bool *inRange)
{
    // A null inRange is simply not written.
    const bool ok = transparency >= 0 && transparency <= 100;
    if (inRange)
        *inRange = ok;
    if (!ok)
        return 255;
    // Integer division truncates: 50 gives 127, and 1 gives 2. 0 gives 0, which the floor of 2
    // lifts.
    return qMax(2, transparency * 255 / 100);
}

QString SubtitleSettingSteps::backgroundStyleSheet(const QColor &color, int alpha)
{
    // Alpha is written as given, with no clamping, e.g. "background-color: rgba(255, 0, 0, 127);".
    return QString("background-color: rgba(%1, %2, %3, %4);")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha);
}

QSize SubtitleSettingSteps::logoSize(const QSize &image, int ratioPercent)
{
    // This check also keeps the width's division by the height from dividing by zero.
    if (image.height() <= 0 || image.width() <= 0)
        return QSize();
    // Image 800x200 at ratio 50 gives height 100 and width 400. At ratio 5, height 10 is raised to
    // 24 and the width becomes 96. The width is truncated.
    const int h = qBound(kMinLogoHeight, image.height() * ratioPercent / 100, kMaxLogoHeight);
    const int w = static_cast<int>(h * (static_cast<double>(image.width()) / image.height()));
    return QSize(w, h);
}

QString SubtitleSettingSteps::logoImagePath(const QString &logoPath, bool isFull, int languageType)
{
    // A missing path or a directory falls back to a built-in image. Any language type other than
    // LanguageTypeEn gets the non-English image.
    if (!logoPath.isEmpty() && QFileInfo(logoPath).isFile())
        return logoPath;
    const bool en = languageType == LanguageTypeEn;
    if (isFull)
        return en ? ":/resources/images/t37setting_logo_en.png" : ":/resources/images/t37setting_logo.png";
    return en ? ":/resources/images/t37setting_logo_overlay_en.png" : ":/resources/images/t37setting_logo_overlay.png";
}

OneLangSettingInfo SubtitleSettingSteps::spareLang()
{
    OneLangSettingInfo spare;
    spare.langId = 0;
    spare.langName.clear();
    spare.fontSize = 20;
    spare.isBoldFont = false;
    spare.fontColor = QColor(255, 255, 255);
    spare.isShowLangName = false;
    spare.isEnableHighLightFont = false;
    return spare;
}

bool SubtitleSettingSteps::keepOfferedLangs(DeskShow2SettingInfo &setting, const QVector<int> &offeredIds)
{
    // Kept preserves the original order. Since it is a subsequence, equal sizes mean nothing was
    // dropped.
    if (offeredIds.isEmpty())
        return false;
    QVector<OneLangSettingInfo> kept;
    for (const OneLangSettingInfo &lang : qAsConst(setting.langSetting.langs)) {
        if (offeredIds.contains(lang.langId))
            kept.append(lang);
    }
    if (kept.size() == setting.langSetting.langs.size())
        return false;
    setting.langSetting.langs = kept;
    return true;
}

QVector<int> SubtitleSettingSteps::paneOrderFor(const QVector<int> &currentLangIds,
                                                const QVector<OneLangSettingInfo> &langs)
{
    // Each index of currentLangIds is appended exactly once, so the result is a permutation. For
    // example, current [5,7,5] with langs [5,9,5,7] gives 0, 2, 1. Id 9 finds no pane.
    QVector<int> order;
    QVector<bool> taken(currentLangIds.size(), false);
    for (const OneLangSettingInfo &lang : langs) {
        for (int i = 0; i < currentLangIds.size(); ++i) {
            if (!taken[i] && currentLangIds[i] == lang.langId) {
                taken[i] = true;
                order.append(i);
                break;
            }
        }
    }
    for (int i = 0; i < currentLangIds.size(); ++i) {
        if (!taken[i])
            order.append(i);
    }
    return order;
}

int SubtitleSettingSteps::requiredHeight(int topHeight, int langCount, int paneHeight, int logoNeed)
{
    // Top 40 with 2 languages of 50 gives 140. With no languages the floor of 75 applies, and a
    // logoNeed of 200 overrides both.
    return qMax(qMax(topHeight + langCount * paneHeight, kMinWindowHeight), logoNeed);
}

SubtitleSettingSteps::HeightPlan SubtitleSettingSteps::planHeight(const QRect &current, const QRect *screen,
                                                                  int required, const OtherSettingInfo &saved)
{
    HeightPlan plan;
    const int cur = current.height();
    // Without a screen the required height is not capped.
    if (!screen) {
        plan.height = required;
        if (cur < required) {
            plan.action = HeightPlan::NoScreenGrow;
            plan.geometry = QRect(current.x(), current.y(), current.width(), required);
        } else {
            plan.action = HeightPlan::NoScreenKeep;
        }
        return plan;
    }

    const int newHeight = qMin(required, screen->height());
    plan.height = newHeight;
    if (cur < newHeight) {
        const int screenBottom = screen->y() + screen->height();
        // Screen y 0, h 1080 and window y 980, h 100 count as on the bottom. Needing 200 gives
        // delta 100 and new y 880. The qMax keeps the top from rising above the screen.
        const bool atBottom = qAbs(current.y() + cur - screenBottom) <= kBottomSnap;
        plan.deltaHeight = newHeight - cur;
        if (atBottom) {
            plan.action = HeightPlan::GrowUp;
            plan.geometry = QRect(current.x(), qMax(current.y() - plan.deltaHeight, screen->y()), current.width(), newHeight);
        } else {
            plan.action = HeightPlan::GrowDown;
            plan.geometry = QRect(current.x(), current.y(), current.width(), newHeight);
        }
        return plan;
    }

    // A window already tall enough is never shrunk. deltaHeight stays 0 on this path and without a
    // screen.
    plan.action = HeightPlan::KeepSaved;
    if (saved.width > 0 && saved.height > 0) {
        // The saved bottom edge is kept: saved y 500, h 100 with newHeight 150 gives y 450, h 150.
        const int y = saved.height < newHeight ? saved.y + saved.height - newHeight : saved.y;
        plan.geometry = QRect(saved.x, y, saved.width, qMax(newHeight, saved.height));
    }
    return plan;
}
