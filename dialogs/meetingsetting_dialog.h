#pragma once

#include "libraryinfo.h"
#include "userinfo.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <array>

namespace Ui {
class MeetingSettingDialog;
}

class DragMover;
class MeetingSettingItem;
class MeetingSettingItemChoise;

// "高级设置": the libraries the service applies to the running class, one field of chips per kind (terms,
// hot words, source-text optimisation, sensitive words), each with its own picker made on the field's first
// click. OK reports the ticked libraries of all four kinds at once; Cancel and the close button only hide.
// Every showing starts from the lists the main window hands over just before. Kept by the main window and
// only ever hidden.
class MeetingSettingDialog : public QDialog
{
    Q_OBJECT
public:
    // The kinds in the order of the form, top to bottom, and their item numbers.
    enum Kind { Term, HotWords, Optimize, Sensitive, KindCount };
    static constexpr int kItemNumbers[KindCount] = {4, 6, 8, 10};
    static constexpr const char *kTerminologyPath = "&path=effect/terminology";

    explicit MeetingSettingDialog(QWidget *parent = nullptr);
    ~MeetingSettingDialog() override;

    // The lists as the main window keeps them, hot words first; the fields show what they mark chosen and
    // pickers already made are reloaded from them.
    void setLibraryItems(const QVector<LibraryInfo> &hotWords, const QVector<LibraryInfo> &sensitive,
                         const QVector<LibraryInfo> &terms, const QVector<LibraryInfo> &optimize);
    // Only the address of the account's web pages is read.
    void setUserInfo(const UserInfo &userInfo) { m_userInfo = userInfo; }
    UserInfo userInfo() const { return m_userInfo; }
    // Hides the dialog and slides out every picker that is up.
    void hideAll();

    QVector<LibraryInfo> libraries(Kind kind) const { return m_items[kind].libraries; }
    MeetingSettingItem *field(Kind kind) const { return m_items[kind].field; }
    // Null until the kind's field was first clicked.
    MeetingSettingItemChoise *picker(Kind kind) const;
    QWidget *place(Kind kind) const { return m_items[kind].place; }

signals:
    void s_item4Selected(QStringList itemIds, QStringList itemNames);
    void s_item6Selected(QStringList itemIds, QStringList itemNames);
    void s_item8Selected(QStringList itemIds, QStringList itemNames);
    void s_item10Selected(QStringList itemIds, QStringList itemNames);
    void s_item4Deleted(QString itemId);
    void s_item6Deleted(QString itemId);
    void s_item8Deleted(QString itemId);
    void s_item10Deleted(QString itemId);
    // The ticked ids of each kind joined by ",", hot words first.
    void s_libraryConfigChanged(QString hotWordsLibraryItems, QString sensitiveWordsLibraryItems,
                                QString termLibraryItems, QString originalTextOptLibraryItems);

public slots:
    void on_pushButton1_clicked();
    void on_pushButton2_clicked();
    void on_pushButtonClose_clicked();
    void on_pushButtonSetting_clicked();
    void widgetItem4Clicked();
    void widgetItem6Clicked();
    void widgetItem8Clicked();
    void widgetItem10Clicked();
    void slot_item4_itemSelected(QStringList strItemItemIds, QStringList strItemItemNames);
    void slot_item6_itemSelected(QStringList strItemItemIds, QStringList strItemItemNames);
    void slot_item8_itemSelected(QStringList strItemItemIds, QStringList strItemItemNames);
    void slot_item10_itemSelected(QStringList strItemItemIds, QStringList strItemItemNames);
    void slot_item4_itemDeleted(QString itemId);
    void slot_item6_itemDeleted(QString itemId);
    void slot_item8_itemDeleted(QString itemId);
    void slot_item10_itemDeleted(QString itemId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Item
    {
        QWidget *place = nullptr;
        MeetingSettingItem *field = nullptr;
        QPointer<MeetingSettingItemChoise> picker;
        QVector<LibraryInfo> libraries;
    };

    void openPicker(Kind kind);
    void itemSelected(Kind kind, const QStringList &ids, const QStringList &names);
    void itemDeleted(Kind kind, const QString &itemId);
    void slideOutPickers(int except = -1);
    // The ticked ids and names of a kind: from its picker once made, else from the list as handed over.
    void chosen(Kind kind, QStringList &ids, QStringList &names) const;

    Ui::MeetingSettingDialog *ui;
    DragMover *m_drag = nullptr;
    QWidget *m_parent;
    UserInfo m_userInfo;
    std::array<Item, KindCount> m_items;
};
