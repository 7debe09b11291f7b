#pragma once

#include "languageitemdata.h"

#include <QString>
#include <QVector>
#include <QWidget>

// The dialog of the languages detected besides the class's own. Until the dialog itself is built this is
// what the main window calls on it: the language lists it keeps and the signal it answers with.
class DetectLangsDialog : public QWidget
{
    Q_OBJECT
public:
    explicit DetectLangsDialog(QWidget *parent = nullptr);

    void loadLang(const QVector<LanguageItemData> &langs);
    // A new list from the service; extra languages it no longer offers are dropped.
    void reloadLang(const QVector<LanguageItemData> &langs);
    void setFixedLangs(QVector<int> ids);
    void setExtraLangs(QVector<int> ids);
    void setRecentlyUsedLangs(QVector<int> ids);
    // Hides the dialog and its open language pop-up.
    void hideAll();

    QVector<LanguageItemData> langList() const { return m_langList; }
    QVector<int> fixedLangs() const { return m_fixedLangs; }
    QVector<int> extraLangs() const { return m_extraLangs; }
    QVector<int> recentlyUsedLangs() const { return m_recentlyUsedLangs; }

signals:
    // The chosen extra language ids joined by ",".
    void s_langch(QString langIds);

private:
    QVector<LanguageItemData> m_langList;
    QVector<int> m_fixedLangs;
    QVector<int> m_extraLangs;
    QVector<int> m_recentlyUsedLangs;
};
