#pragma once

#include "deskshow2settinginfo.h"
#include "languageitemdata.h"

#include <QPointer>
#include <QWidget>

namespace Ui {
class DeskShow2LangSetting;
}

#include "languagechoise.h"
class TransLangList;

// The "language" page: the languages a subtitle window shows, in order, each with its font, size and
// colour (a TransLangList), the multi-language picker that adds more, and two switches that apply to every
// shown language (the name above each subtitle, recognising text in a light colour).
class DeskShow2LangSetting : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFullMaxLangs = 12;
    static constexpr int kCompactMaxLangs = 6;
    static constexpr int kFullFontSize = 24;
    static constexpr int kCompactFontSize = 20;

    explicit DeskShow2LangSetting(QWidget *parent = nullptr);
    ~DeskShow2LangSetting() override;

    // Shows a setting: the rows are built anew when the languages differ by position, else only the rows
    // whose look differs are updated in place; entries without a language get no row.
    void setSetting(const LangSettingInfo &setting);
    // The rows as they stand, each carrying the page's two switches.
    LangSettingInfo getSetting();
    // A new service language list, for the picker.
    void reloadLang(const QVector<LanguageItemData> &data);
    // Slides the picker out when it is open.
    void hideLangChoise();
    // The window's font buttons: every row's size one step up or down.
    void stepFontSizes(bool increase);

    TransLangList *list() const;
    LanguageChoise *langChoise() const { return m_langChoise; }

public slots:
    void on_pushButtonAddLang_clicked();
    void slot_langchresult(QString strLangids);

private:
    Ui::DeskShow2LangSetting *ui;
    LangSettingInfo m_setting;
    QPointer<LanguageChoise> m_langChoise;
};
