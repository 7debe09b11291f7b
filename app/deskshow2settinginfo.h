#pragma once

#include "desk2showlayouttype.h"

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QVector>

// The style record of one desktop subtitle window (compact or full screen), with its parts. A plain value
// type held in memory only: each subtitle window keeps a current and a default record, and the settings
// dialog and its pages edit copies. Common::getDefaultSettingInfo makes the defaults of either window.

struct LayoutSettingInfo
{
    Desk2ShowLayoutType layoutType = Desk2ShowLayoutNone;

    bool operator==(const LayoutSettingInfo &o) const { return layoutType == o.layoutType; }
    bool operator!=(const LayoutSettingInfo &o) const { return !(*this == o); }
};

// One shown language's look. The last two flags copy the LangSettingInfo flags of the same name, so that a
// pane can be set up from its entry alone.
struct OneLangSettingInfo
{
    int langId = 0; // 0: no language (a free pane)
    QString langName;
    int fontSize = 20; // pixels
    bool isBoldFont = false;
    QColor fontColor = QColor(255, 255, 255);
    bool isShowLangName = false;
    bool isEnableHighLightFont = false;

    bool operator==(const OneLangSettingInfo &o) const;
    bool operator!=(const OneLangSettingInfo &o) const { return !(*this == o); }
};

struct LangSettingInfo
{
    QVector<OneLangSettingInfo> langs; // in display order
    bool isShowLangName = false;
    bool isEnableHighLightFont = false;
    bool isFull = false;

    LangSettingInfo() = default;
    LangSettingInfo(const LangSettingInfo &other) = default;
    // Copies the flags, then rebuilds langs entry by entry; assigning a record to itself leaves it alone.
    LangSettingInfo &operator=(const LangSettingInfo &other);

    bool operator==(const LangSettingInfo &o) const;
    bool operator!=(const LangSettingInfo &o) const { return !(*this == o); }
};

struct TransShowSettingInfo
{
    bool bShowQuickTrans = true;
    // The account has refined translation; the quick-translation page is offered only then.
    bool isAccurateTransEnabled = true;

    bool operator==(const TransShowSettingInfo &o) const
    {
        return bShowQuickTrans == o.bShowQuickTrans && isAccurateTransEnabled == o.isAccurateTransEnabled;
    }
    bool operator!=(const TransShowSettingInfo &o) const { return !(*this == o); }
};

struct SubtitleToggleSettingInfo
{
    // true: pausing the subtitles pauses the meeting's input too; false: only the display pauses.
    bool bSyncPauseInput = true;

    bool operator==(const SubtitleToggleSettingInfo &o) const { return bSyncPauseInput == o.bSyncPauseInput; }
    bool operator!=(const SubtitleToggleSettingInfo &o) const { return !(*this == o); }
};

struct BgSettingInfo
{
    // Always opaque: the window combines its red, green and blue with transparency when it paints.
    QColor bgColor = QColor(0, 0, 0, 255);
    int transparency = 100; // opacity in percent, 0..100

    bool operator==(const BgSettingInfo &o) const
    {
        return bgColor == o.bgColor && transparency == o.transparency;
    }
    bool operator!=(const BgSettingInfo &o) const { return !(*this == o); }
};

struct LogoSettingInfo
{
    bool isFull = false;
    bool enable = true;
    QString logoPath; // the window's current logo file
    QString uploadedLogoPath; // a newly chosen file, copied over logoPath when the dialog is confirmed
    bool isRestoreDefault = false; // remove the current logo file when the dialog is confirmed
    int logoRatio = 100; // percent

    bool operator==(const LogoSettingInfo &o) const;
    bool operator!=(const LogoSettingInfo &o) const { return !(*this == o); }
};

struct OtherSettingInfo
{
    // A width or height of 0 means that no size was saved: the window takes its default placement.
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;

    bool operator==(const OtherSettingInfo &o) const
    {
        return width == o.width && height == o.height && x == o.x && y == o.y;
    }
    bool operator!=(const OtherSettingInfo &o) const { return !(*this == o); }
};

struct DeskShow2SettingInfo
{
    bool isFullDeskshow = false;
    LayoutSettingInfo layoutSetting;
    LangSettingInfo langSetting;
    TransShowSettingInfo transShowSetting;
    SubtitleToggleSettingInfo subtitleToggleSetting;
    BgSettingInfo bgSetting;
    LogoSettingInfo logoSetting;
    OtherSettingInfo otherSetting;

    DeskShow2SettingInfo();

    bool operator==(const DeskShow2SettingInfo &o) const;
    bool operator!=(const DeskShow2SettingInfo &o) const { return !(*this == o); }

    // The record travels in queued connections and QVariants.
    static int registerMetaType();
};

Q_DECLARE_METATYPE(DeskShow2SettingInfo)
