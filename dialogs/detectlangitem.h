#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

// One chip of the detected-language dialog: a language's name, shortened to fit, and for a removable chip
// a close button. A press on the text is left to the chip area (it opens the picker); only the close button
// removes the chip.
class DetectLangItem : public QFrame
{
    Q_OBJECT
public:
    DetectLangItem(int languageId, const QString &name, bool closable, QWidget *parent = nullptr);

    int languageId() const { return m_languageId; }
    QString name() const { return m_name; }
    QString shownText() const { return m_text; }
    bool isClosable() const { return m_closeButton != nullptr; }
    QLabel *label() const { return m_label; }
    QPushButton *closeButton() const { return m_closeButton; }

signals:
    void s_deleteItem(DetectLangItem *item);

private:
    int m_languageId;
    QString m_name;
    QString m_text;
    QLabel *m_label;
    QPushButton *m_closeButton = nullptr;
};
