/*
 * Edits the ordered list of languages a subtitle window shows. Rows live in a TransLangList, and a
 * lazily created LanguageChoise adds new ones through slot_langchresult. setSetting compares the
 * incoming languages with the current rows, then rebuilds the list, updates rows in place, or
 * leaves it alone. getSetting rebuilds the setting from the rows and stamps each row with the
 * page's two check boxes. The font buttons step every row's size through SubtitleSettingSteps.
 */
#include "deskshow2langsetting.h"
#include "ui_deskshow2langsetting.h"

#include "common.h"
#include "languagechoise.h"
#include "settingspage.h"
#include "subtitlesettingsteps.h"
#include "translangitem.h"
#include "translanglist.h"

#include <QDebug>

namespace {

// Same language, name, size, boldness and colour: the two page switches are not compared.
bool sameLook(const OneLangSettingInfo &a, const OneLangSettingInfo &b)
{
    // The name and highlight switches are left out because getSetting stamps them on every row
    // from the page's check boxes.
    return a.langId == b.langId && a.langName == b.langName && a.fontSize == b.fontSize
           && a.isBoldFont == b.isBoldFont && a.fontColor == b.fontColor;
}

} // namespace

DeskShow2LangSetting::DeskShow2LangSetting(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeskShow2LangSetting)
{
    settingspage::build(this, ui, "DeskShow2LangSetting");
    settingspage::styleTitles({ui->label});
}

DeskShow2LangSetting::~DeskShow2LangSetting()
{
    delete ui;
}

TransLangList *DeskShow2LangSetting::list() const
{
    return ui->listWidget;
}

void DeskShow2LangSetting::on_pushButtonAddLang_clicked()
{
    qInfo() << "on_pushButtonAddLang_clicked.";
    // The picker is made once; m_langChoise is a QPointer, so if the picker is deleted it reads
    // null and a new one is made here.
    if (!m_langChoise) {
        m_langChoise = new LanguageChoise(this);
        m_langChoise->hide();
        m_langChoise->loadLang(g_langList);
        // Queued: the new rows appear once the picker has finished handling its own OK.
        connect(m_langChoise, &LanguageChoise::s_langch, this, &DeskShow2LangSetting::slot_langchresult,
                Qt::QueuedConnection);
    }
    const QPoint at = ui->pushButtonAddLang->mapToGlobal(QPoint(0, 0));
    const QRect anchor(at.x(), at.y() + 10, ui->pushButtonAddLang->width(), ui->pushButtonAddLang->height());
    // The limit is set on every open because setSetting can switch m_setting between full-screen
    // (12) and compact (6).
    m_langChoise->maxLangCount = m_setting.isFull ? kFullMaxLangs : kCompactMaxLangs;
    m_langChoise->setSelectedLangs(ui->listWidget->getLangIds());
    m_langChoise->setAnchorRect(anchor);
    // When the picker is already showing, only its limit, selection and anchor are refreshed.
    if (m_langChoise->isHidden()) {
        m_langChoise->showRun();
        m_langChoise->setFocus(Qt::OtherFocusReason);
    }
}

void DeskShow2LangSetting::slot_langchresult(QString strLangids)
{
    qInfo().noquote() << "slot_langchresult langids:" + strLangids;
    // The reply is a comma list, for example "3,7". With 3 already listed only 7 is added, so the
    // same language never gets two rows.
    for (int id : Common::splitToIntVector(strLangids, ",")) {
        if (ui->listWidget->containsLangId(id))
            continue;
        OneLangSettingInfo info;
        info.langId = id;
        // The name follows the interface language. If the id is missing from g_langList, the name
        // stays empty.
        for (const LanguageItemData &item : qAsConst(g_langList)) {
            if (item.languageId == id) {
                info.langName = g_languageType == LanguageTypeZh ? item.langNameZh : item.langNameEn;
                break;
            }
        }
        info.fontSize = m_setting.isFull ? kFullFontSize : kCompactFontSize;
        info.isBoldFont = false;
        info.fontColor = QColor(255, 255, 255);
        ui->listWidget->addNewItem(info);
    }
}

void DeskShow2LangSetting::setSetting(const LangSettingInfo &setting)
{
    const LangSettingInfo current = getSetting();
    const QVector<OneLangSettingInfo> &now = current.langs;
    const QVector<OneLangSettingInfo> &next = setting.langs;
    // Order matters: rows [3,7] against a setting of [7,3] count as different, so the list is
    // rebuilt.
    bool sameIds = now.size() == next.size();
    for (int i = 0; sameIds && i < now.size(); ++i)
        sameIds = now[i].langId == next[i].langId;

    if (!sameIds) {
        qInfo().noquote() << QString("langs setting justCheckLangId not same, curSetting:%1, setting:%2")
                                 .arg(now.size())
                                 .arg(next.size());
        ui->listWidget->clearAll();
        for (const OneLangSettingInfo &lang : next)
            if (lang.langId > 0)
                ui->listWidget->addNewItem(lang);
    } else {
        // The ids match position by position; the rows are untouched only when every language also
        // looks the same.
        bool sameLooks = true;
        for (int i = 0; sameLooks && i < now.size(); ++i)
            sameLooks = sameLook(now[i], next[i]);
        if (sameLooks) {
            qInfo().noquote() << QString("langs setting is same, curSetting:%1, setting:%2").arg(now.size()).arg(next.size());
        } else {
            qInfo().noquote() << QString("langs setting langs same and other info not same, curSetting:%1, setting:%2")
                                     .arg(now.size())
                                     .arg(next.size());
            for (const OneLangSettingInfo &lang : next)
                if (lang.langId > 0)
                    ui->listWidget->updateItemByLangId(lang.langId, lang);
        }
    }
    // Both check boxes follow the setting in every branch, since sameLook ignores them.
    ui->checkBox->setChecked(setting.isShowLangName);
    ui->checkBoxHighLightFont->setChecked(setting.isEnableHighLightFont);
    m_setting = setting;
}

LangSettingInfo DeskShow2LangSetting::getSetting()
{
    m_setting.isShowLangName = ui->checkBox->isChecked();
    m_setting.isEnableHighLightFont = ui->checkBoxHighLightFont->isChecked();
    QVector<OneLangSettingInfo> langs;
    for (int r = 0; r < ui->listWidget->count(); ++r) {
        TransLangItem *row = ui->listWidget->rowWidget(r);
        // A row with no widget is skipped and leaves no entry.
        if (!row)
            continue;
        OneLangSettingInfo info = row->info();
        info.isShowLangName = m_setting.isShowLangName;
        info.isEnableHighLightFont = m_setting.isEnableHighLightFont;
        langs.append(info);
    }
    m_setting.langs = langs;
    return m_setting;
}

void DeskShow2LangSetting::reloadLang(const QVector<LanguageItemData> &data)
{
    QVector<int> ids;
    for (const LanguageItemData &item : data)
        ids << item.languageId;
    qInfo().noquote() << QString("DeskShow2LangSetting reloadLang, data.size:%1, langids:%2")
                             .arg(data.size())
                             .arg(Common::joinIntVector(ids, ","));
    // With no picker yet, there is nothing to reload; a picker created later loads g_langList when
    // it is made.
    if (m_langChoise)
        m_langChoise->reloadLang(data);
}

void DeskShow2LangSetting::hideLangChoise()
{
    if (m_langChoise && m_langChoise->isVisible())
        m_langChoise->hideRun();
}

void DeskShow2LangSetting::stepFontSizes(bool increase)
{
    for (int r = 0; r < ui->listWidget->count(); ++r) {
        TransLangItem *row = ui->listWidget->rowWidget(r);
        if (!row)
            continue;
        OneLangSettingInfo info = row->info();
        // Each row's size moves one step, and updateItem writes the new info back into that row.
        info.fontSize = SubtitleSettingSteps::steppedFontSize(info.fontSize, increase);
        ui->listWidget->updateItem(row, info);
    }
}
