#pragma once

#include <QDialog>

namespace Ui {
class AccurateTransInfoDialog;
}

class AccurateTransExampleDialog;

// "精译功能上线": the announcement of refined translation, with a description, the example panel and an OK
// button. It paints its own soft shadow, white body and header picture. Texts and layout follow the
// interface language of its construction. The main window makes one and shows it again on each request;
// it only ever hides.
class AccurateTransInfoDialog : public QDialog
{
    Q_OBJECT
public:
    // The header picture; a missing one leaves the plain white body.
    static constexpr const char *kHeaderImage = ":/resources/images/t23accuratetrans_bg.png";
    // Where the example panel sits on the card.
    static constexpr int kPanelInset = 9;

    explicit AccurateTransInfoDialog(QWidget *parent = nullptr);
    ~AccurateTransInfoDialog() override;

    AccurateTransExampleDialog *examplePanel() const { return m_example; }
    // Tests: another header picture (an empty path or a missing file: none).
    void setHeaderImagePath(const QString &path) { m_headerImagePath = path; }

private slots:
    void on_pushButton1_clicked();
    void on_pushButtonClose_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Ui::AccurateTransInfoDialog *ui;
    QWidget *m_parent;
    AccurateTransExampleDialog *m_example = nullptr;
    QString m_headerImagePath = QString::fromLatin1(kHeaderImage);
};
