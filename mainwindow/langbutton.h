#pragma once

#include <QPushButton>
#include <QString>

// The second-target language button of the meeting page: its text centred, a small arrow at its right end
// that points up while the language pop-up is open. Placeholder texts (id 0) are grey.
class LangButton : public QPushButton
{
    Q_OBJECT
public:
    explicit LangButton(QWidget *parent = nullptr);

    void setLangText(int languageId, const QString &text);
    void upShow();

    QString normalStyle() const { return m_normalStyle; }
    QString openStyle() const { return m_openStyle; }
    bool isOpen() const { return m_open; }

public slots:
    void slot_normalShow();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showLook(const QString &style, const QString &iconPath, bool open);
    static QString styleFor(const QString &textColor, const QString &borderColor);

    QString m_normalStyle;
    QString m_normalIconPath = ":/resources/images/t3midsr.png";
    QString m_openStyle;
    QString m_openIconPath = ":/resources/images/t3midsr_up.png";
    bool m_open = false;
};
