#pragma once

#include "langpickerkit.h"
#include "languageitemdata.h"
#include "languagepopup.h"

#include <QMap>
#include <QVector>

namespace Ui {
class LanguageChoise2;
}

class QPushButton;

// The target-language pop-up of the main window's third column: a search field, a block of up to three
// recently used languages, and one button per language. A click on any language reports its id and name
// and slides the pop-up out. Before the service's list has arrived it offers 18 built-in languages by their
// own names.
class LanguageChoise2 : public LanguagePopup
{
    Q_OBJECT
public:
    using Item = langpicker::LangItem<QPushButton>;

    // The recent block's fixed width, and its height with one, two or three rows.
    static constexpr int kRecentBlockWidth = 228;
    static constexpr int kRecentBlockHeights[3] = {88, 124, 160};

    explicit LanguageChoise2(QWidget *parent = nullptr);
    ~LanguageChoise2() override;

    void loadDefaultLangs();
    // loadLang and reloadLang (LanguagePopup): a reload makes every language button anew; the recent block
    // keeps its names until its next update.
    void setButtonLang(int position, int languageId, const QString &name);
    // Up to three ids, newest first; an empty list hides the block.
    void setRecentlyUsedLangs(QVector<int> langs);
    // Makes a recent button report that language, and nothing else.
    void setButtonConnectEvent(QPushButton *button, int languageId, const QString &name);
    // The name of an id in the service's list, in the interface language; empty when it is not there.
    QString langNameById(int languageId) const;

    const QMap<int, Item> &items() const { return m_items; }

signals:
    void s_langch(int languageId, QString name);

protected:
    void setRow(int position, int languageId, const QString &name) override { setButtonLang(position, languageId, name); }
    void removeRows() override;
    QList<QAbstractButton *> rows() const override;

private:
    // A language button's click: the choice reported, the pop-up slides out.
    void chosen(int languageId, const QString &name);
    // The text, size and click action of one recent button.
    int fillRecentButton(QPushButton *button, int languageId);

    Ui::LanguageChoise2 *ui;
    QMap<int, Item> m_items;
};
