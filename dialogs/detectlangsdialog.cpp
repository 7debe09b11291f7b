#include "detectlangsdialog.h"

DetectLangsDialog::DetectLangsDialog(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName("DetectLangsDialog");
    hide();
}

void DetectLangsDialog::loadLang(const QVector<LanguageItemData> &langs)
{
    m_langList = langs;
}

void DetectLangsDialog::reloadLang(const QVector<LanguageItemData> &langs)
{
    m_langList = langs;
    QVector<int> kept;
    for (int id : m_extraLangs)
        for (const LanguageItemData &l : langs)
            if (l.languageId == id) {
                kept << id;
                break;
            }
    m_extraLangs = kept;
}

void DetectLangsDialog::setFixedLangs(QVector<int> ids)
{
    m_fixedLangs = ids;
}

void DetectLangsDialog::setExtraLangs(QVector<int> ids)
{
    m_extraLangs = ids;
}

void DetectLangsDialog::setRecentlyUsedLangs(QVector<int> ids)
{
    m_recentlyUsedLangs = ids;
}

void DetectLangsDialog::hideAll()
{
    hide();
}
