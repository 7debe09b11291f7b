#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class ClassFinishSaveDialog;
}

class DragMover;
class MediaBase;
class QAction;

// What to keep of a class that ends: the minutes document (one of two file types, with or without
// speakers), the recording, and the e-mail address the documents go to. Made for one use, run modally and
// deleted on close. Confirming checks the input, writes the recording through the capture object (or
// clears it when the recording is not wanted) and reports every choice in s_success (ret 2); cancel and the
// close button clear the raw recording and report ret 1 with nothing chosen. Both end the class; Escape
// closes without a signal and the class goes on.
class ClassFinishSaveDialog : public QDialog
{
    Q_OBJECT
public:
    // speakerSwitch: whether the speaker row is offered (the dialog is 465 high with it, 430 without).
    ClassFinishSaveDialog(QWidget *parent, bool speakerSwitch, bool logoutFlag);
    ~ClassFinishSaveDialog() override;

    void setRecordFilePath(const QString &path);
    QString recordFilePath() const { return m_recordFilePath; }
    // The capture object whose raw recording is joined into the WAV or cleared; may stay null.
    void setMedia(MediaBase *media);
    // The toggle's look only; m_bShowSpeaker is left alone.
    void setShowSpeakerBtnStyle(bool on);

    // Sent as export_speaker, also when the speaker row is hidden. Set by the creator.
    bool m_bShowSpeaker = false;

signals:
    void s_success(int ret, int confirmWord, int type, int meetingRecord, QString email, int export_speaker,
                   bool logoutFlag);

private slots:
    void on_pushButton1_clicked();
    void on_pushButton2_clicked();
    void on_pushButtonClose_clicked();
    void on_lineEdit_textChanged(const QString &text);
    void on_pushButtonShowSpeaker_clicked();
    void on_checkBoxWord_stateChanged(int state);
    void on_checkBoxRecord_stateChanged(int state);
    void onCopyActionTriggered();

private:
    void showError(const QString &text);
    // Cancel and close: nothing is kept, the class still ends.
    void finishWithoutSaving(const char *how);

    Ui::ClassFinishSaveDialog *ui;
    DragMover *m_drag;
    QAction *m_openDirAction = nullptr;
    QString m_recordFilePath;
    MediaBase *m_media = nullptr;
    bool speakerSwitch;
    bool logoutFlag;
};
