#pragma once

#include "languageitemdata.h"

#include <QDialog>
#include <QString>
#include <QVector>

namespace Ui {
class DetectLangsDialog;
}

class DetectLangListWidget;
class DragMover;
class LanguageChoise3;

// The dialog of the languages speech recognition listens for during a class: the class's own source and
// target languages as fixed chips, every further language as a removable chip. A click on the chips opens
// the detected-language picker under them, whose every change replaces the removable chips at once. OK
// hides the dialog and reports the removable languages; Cancel, the close button and Escape only hide it.
// The main window makes one and keeps it; nothing of its own closes it.
class DetectLangsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DetectLangsDialog(QWidget *parent = nullptr);
    ~DetectLangsDialog() override;

    // Stores the service's list; makes no chips.
    void loadLang(const QVector<LanguageItemData> &langs);
    // A new list: the chips of ids it lacks, and repeated ones, are dropped; the picker takes it too.
    void reloadLang(const QVector<LanguageItemData> &langs);
    // The fixed chips anew (every chip removed first).
    void setFixedLangs(QVector<int> ids);
    // Removable chips after the existing ones; removes none.
    void setExtraLangs(QVector<int> ids);
    void setRecentlyUsedLangs(QVector<int> ids);
    // Hides the dialog and slides its open picker out.
    void hideAll();

    QVector<LanguageItemData> langList() const { return m_langList; }
    QVector<int> fixedLangs() const { return m_fixedLangs; }
    QVector<int> extraLangs() const { return m_extraLangs; }
    QVector<int> recentlyUsedLangs() const { return m_recentlyUsedLangs; }
    LanguageChoise3 *picker() const { return m_picker; }
    DetectLangListWidget *chipArea() const { return m_chipArea; }

signals:
    // The removable languages joined by ","; empty when there are none.
    void s_langch(QString langids);

public slots:
    void on_pushButton1_clicked();
    void on_pushButton2_clicked();
    void on_pushButtonClose_clicked();
    void widgetDetectLangsClicked();
    void slot_langch3result(QString lang);
    void slot_deleteItem(int langid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // A chip per id, in order (removable ones for the extra ids), named from the service's list.
    void addChips(const QVector<int> &ids, bool closable);
    // Every chip anew: the fixed ones, then the extra ones.
    void rebuildChips();
    void hidePicker();

    Ui::DetectLangsDialog *ui;
    DragMover *m_drag = nullptr;
    QWidget *m_parent;
    QVector<LanguageItemData> m_langList;
    LanguageChoise3 *m_picker = nullptr;
    QVector<int> m_fixedLangs;
    QVector<int> m_extraLangs;
    QVector<int> m_recentlyUsedLangs;
    DetectLangListWidget *m_chipArea = nullptr;
};
