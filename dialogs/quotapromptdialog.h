#pragma once

#include <QDialog>

namespace Ui {
class QuotaPromptDialog;
}

// The pink banner that says less than 10 minutes of meeting time are left. It stays until its close
// button, Escape or its owner hides it; the owner keeps it for the next warning.
class QuotaPromptDialog : public QDialog
{
    Q_OBJECT
public:
    // How far below the parent's top edge the banner sits.
    static constexpr int kTopOffset = 111;

    explicit QuotaPromptDialog(QWidget *parent = nullptr);
    ~QuotaPromptDialog() override;

    QString text() const;
    void moveToParentTop();

private slots:
    void on_pushButtonClose_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui::QuotaPromptDialog *ui;
    QWidget *m_parent;
};
