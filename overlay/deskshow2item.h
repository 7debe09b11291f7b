#pragma once

#include "deskshow2settinginfo.h"

#include <QWidget>

namespace Ui {
class DeskShow2Item;
}

// One language's subtitle pane: an optional header with the language's name above the animated subtitle
// text. Passive: the mouse passes through it to the window beneath, and it never shows itself (the
// layouts place and show it).
class DeskShow2Item : public QWidget
{
    Q_OBJECT
public:
    explicit DeskShow2Item(QWidget *parent = nullptr, bool isFull = false);
    ~DeskShow2Item() override;

    // Applies one language's style; langId 0 frees the pane (header cleared, text emptied, pane hidden).
    void setSetting(const OneLangSettingInfo &info, Desk2ShowLayoutType layoutType);
    // The height the pane needs to show one line of text.
    void getItemMinHeight(int &height);
    void clearText();
    // Forwards one sentence segment of this pane's language to the text widget. Returns 0.
    int updateText(QString userId, quint64 offset, quint64 duration, int srcLangId, int langId, QString text,
                   int type, bool isAccurateTrans);
    // Re-lays out and repaints the text after a layout placed the pane.
    void refreshTextEdit();

    const OneLangSettingInfo &getSetting() const { return setting; }
    int getLangId() const { return setting.langId; }
    bool getIsFull() const { return isFull; }

    // 16, 20, ... 96; anything else is drawn at 16.
    static int allowedTextSize(int fontSize);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Ui::DeskShow2Item *ui;
    bool isFull;
    OneLangSettingInfo setting;
};
