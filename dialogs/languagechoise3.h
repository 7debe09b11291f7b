#pragma once

#include "langpickerkit.h"
#include "languageitemdata.h"
#include "languagepopup.h"

#include <QMap>
#include <QVector>

namespace Ui {
class LanguageChoise3;
}

class QCheckBox;
class QPushButton;

// The wide check-box pop-up of the detected-language dialog: the languages speech recognition listens for
// besides the class's own. The class's languages show ticked and unchangeable, the current extra ones
// ticked; a row of up to three recently used languages toggles them; at most maxLangCount boxes (the
// class's own included) may be ticked. There is no OK: every accepted change reports the whole set of
// extra languages at once.
class LanguageChoise3 : public LanguagePopup
{
    Q_OBJECT
public:
    using Item = langpicker::LangItem<QCheckBox>;

    explicit LanguageChoise3(QWidget *parent = nullptr);
    ~LanguageChoise3() override;

    void loadDefaultLangs();
    // loadLang and reloadLang (LanguagePopup): the class's and the extra languages give new boxes their
    // ticks.
    void setCheckBoxLang(int position, int languageId, const QString &name);
    // Every box unticked and enabled, silently.
    void resetCheckBoxes();
    // The class's own languages (ids of 0 skipped): ticked and disabled, silently.
    void setSelectedLangs(QVector<int> langs);
    // The extra languages (ids of 0 skipped), in their order: ticked, silently.
    void setCheckedLangs(QVector<int> langs);
    // Up to three recently used languages as toggle buttons; an empty list hides the row.
    void setRecentlyUsedLangs(QVector<int> langs);
    // A recent button's click action, only for an enabled one (a class language does nothing).
    void setButtonConnectEvent(QPushButton *button, int languageId, const QString &name, bool enabled);
    // The three looks of a recent button: ticked, not ticked, or greyed with the forbidden cursor.
    void setRecentButtonStyle(QPushButton *button, bool enabled, bool ticked);
    // The name of an id in the service's list, shortened as the recent row shows it; empty when absent.
    QString langNameById(int languageId) const;

    void showRun(const QString &text = QString(), int value = 0) override;

    const QMap<int, Item> &items() const { return m_items; }
    QVector<int> selectedLangs() const { return m_selectedLangs; }
    QVector<int> extraLangs() const { return m_extraLangs; }

    // The most boxes ticked at once, the class's own languages included.
    int maxLangCount = 6;

signals:
    // The extra languages, in the order they were added, joined by ","; empty when none.
    void s_langch(QString langids);

public slots:
    void onCheckBoxStateChanged(int state);

protected:
    void setRow(int position, int languageId, const QString &name) override { setCheckBoxLang(position, languageId, name); }
    void removeRows() override;
    QList<QAbstractButton *> rows() const override;

private:
    // The boxes of the ids ticked, silently; enabled or not.
    void tickSilently(const QVector<int> &ids, bool enabled);
    // A recent button's click: its language's box flipped (limit and report included).
    void recentClicked(QPushButton *button, int languageId, const QString &name);

    Ui::LanguageChoise3 *ui;
    QMap<int, Item> m_items;
    QVector<int> m_selectedLangs;
    QVector<int> m_extraLangs;
};
