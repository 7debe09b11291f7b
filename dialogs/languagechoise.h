#pragma once

#include "langpickerkit.h"
#include "languageitemdata.h"
#include "languagepopup.h"

#include <QMap>
#include <QVector>

namespace Ui {
class LanguageChoise;
}

class QCheckBox;

// The multi-language pop-up with which languages are added to the set a subtitle window shows: every
// language of the service's list as a check box named in the interface language, a search field, the
// languages already shown ticked and unchangeable, at most maxLangCount ticked at once. OK reports the
// newly ticked ones; Cancel nothing. Its owner keeps it and sets the shown languages before each opening.
class LanguageChoise : public LanguagePopup
{
    Q_OBJECT
public:
    using Item = langpicker::LangItem<QCheckBox>;

    explicit LanguageChoise(QWidget *parent = nullptr);
    ~LanguageChoise() override;

    // loadLang and reloadLang (LanguagePopup): a reload makes every box anew, the owner's shown languages
    // ticked, other ticks dropped.
    // The languages the owner already shows (ids of 0 skipped): ticked and disabled, every other box
    // unticked; each opening thus starts from the owner's set.
    void setSelectedLangs(QVector<int> langs);
    void setCheckBoxLang(int position, int languageId, const QString &name);

    const QMap<int, Item> &items() const { return m_items; }
    QVector<int> selectedLangs() const { return m_selectedLangs; }

    // The most boxes ticked at once, the shown languages included; the owner writes it before each opening.
    int maxLangCount = 6;

signals:
    // The newly ticked ids, in list order, joined by ","; empty when none.
    void s_langch(QString langids);

public slots:
    void onCheckBoxStateChanged(int state);
    void on_pushButton1_clicked();
    void on_pushButton2_clicked();

protected:
    void setRow(int position, int languageId, const QString &name) override { setCheckBoxLang(position, languageId, name); }
    void removeRows() override;
    QList<QAbstractButton *> rows() const override;

private:
    Ui::LanguageChoise *ui;
    QMap<int, Item> m_items;
    QVector<int> m_selectedLangs;
};
