/*
 * Implements the settings record's comparisons field by field, the copy assignment of the language
 * part, and its meta-type registration. The dialog can compare a whole record with operator== to
 * tell whether anything changed, because each part compares all of its fields.
 */
#include "deskshow2settinginfo.h"

bool OneLangSettingInfo::operator==(const OneLangSettingInfo &o) const
{
    return langId == o.langId && langName == o.langName && fontSize == o.fontSize && isBoldFont == o.isBoldFont
           && fontColor == o.fontColor && isShowLangName == o.isShowLangName
           && isEnableHighLightFont == o.isEnableHighLightFont;
}

LangSettingInfo &LangSettingInfo::operator=(const LangSettingInfo &other)
{
    // Without this check, langs.clear() would empty the source before its entries were copied.
    if (this == &other)
        return *this;
    isShowLangName = other.isShowLangName;
    isEnableHighLightFont = other.isEnableHighLightFont;
    isFull = other.isFull;
    langs.clear();
    langs.reserve(other.langs.size());
    for (const OneLangSettingInfo &lang : other.langs)
        langs.append(lang);
    return *this;
}

bool LangSettingInfo::operator==(const LangSettingInfo &o) const
{
    // QVector equality compares entries in order, so reordering the same languages counts as a
    // change.
    return langs == o.langs && isShowLangName == o.isShowLangName
           && isEnableHighLightFont == o.isEnableHighLightFont && isFull == o.isFull;
}

bool LogoSettingInfo::operator==(const LogoSettingInfo &o) const
{
    return isFull == o.isFull && enable == o.enable && logoPath == o.logoPath
           && uploadedLogoPath == o.uploadedLogoPath && isRestoreDefault == o.isRestoreDefault
           && logoRatio == o.logoRatio;
}

DeskShow2SettingInfo::DeskShow2SettingInfo() = default;

bool DeskShow2SettingInfo::operator==(const DeskShow2SettingInfo &o) const
{
    return isFullDeskshow == o.isFullDeskshow && layoutSetting == o.layoutSetting && langSetting == o.langSetting
           && transShowSetting == o.transShowSetting && subtitleToggleSetting == o.subtitleToggleSetting
           && bgSetting == o.bgSetting && logoSetting == o.logoSetting && otherSetting == o.otherSetting;
}

int DeskShow2SettingInfo::registerMetaType()
{
    // A static local, so qRegisterMetaType runs once; every later call returns the same id.
    static const int id = qRegisterMetaType<DeskShow2SettingInfo>("DeskShow2SettingInfo");
    return id;
}
