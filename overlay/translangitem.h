#pragma once

#include "deskshow2settinginfo.h"

#include <QWidget>

namespace Ui {
class TransLangItem;
}

class QListWidgetItem;

// One shown language on the language page: its number and name, the font used for it, its size, its
// colour (a swatch that opens the colour chooser) and buttons to move it up or down or delete it. The row
// keeps the language's record; the bold flag and the two page flags pass through untouched.
class TransLangItem : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;

    explicit TransLangItem(QWidget *parent = nullptr);
    ~TransLangItem() override;

    // Shows a record as row `index` of `count`: the number, the name, the sizes, the swatch and which
    // buttons can be pressed.
    void setItemInfo(const OneLangSettingInfo &info, int index, int count);
    // The record with the size chosen in the row.
    void getInfo(OneLangSettingInfo &info);
    OneLangSettingInfo info();

    void setListItem(QListWidgetItem *item) { m_listItem = item; }
    QListWidgetItem *listItem() const { return m_listItem; }

    QSize sizeHint() const override;

    // The 21 sizes offered: 16 to 96 in steps of 4.
    static QVector<int> fontSizes();

signals:
    void deleteRequested(TransLangItem *item);
    void moveUpRequested(TransLangItem *item);
    void moveDownRequested(TransLangItem *item);

public slots:
    void on_pushButtonDelete_clicked();
    void on_pushButtonMoveUp_clicked();
    void on_pushButtonMoveDown_clicked();
    void on_pushButtonColorPicker_clicked();
    void setpushButtonMoveUpEnabled(bool enabled);
    void setpushButtonMoveDownEnabled(bool enabled);
    void setpushButtonDeleteEnabled(bool enabled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::TransLangItem *ui;
    OneLangSettingInfo m_info;
    QListWidgetItem *m_listItem = nullptr;
};
