// The recognition road in the window: every partial and final recognition of the host, the audience's
// languages that come back with each, and the class's phrase list. The road's logic is RecognitionRoad's.
#include "mainwindow.h"

#include "recognitionroad.h"

void MainWindow::slot_recognizing(QString groupId, QVariant payload)
{
    m_recognitionRoad->recognizing(groupId, payload);
}

void MainWindow::slot_group_findStudentTranLang_finish(QByteArray body, quint64 offset, quint64 duration,
                                                       bool isRecognized, QString url)
{
    m_recognitionRoad->findStudentTranLangFinish(body, offset, duration, isRecognized, url);
}

void MainWindow::slot_phrase_selectByUserId_finish(QByteArray data)
{
    m_recognitionRoad->phraseSelectByUserIdFinish(data);
}
