// The sentence model's place in the window: the store and the merge rules, which read the class from the
// window and write to its transcript list, its three live text boxes and its subtitle windows.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "deskshow2.h"
#include "deskshow2full.h"
#include "mylangcode.h"
#include "sentenceinfo.h"
#include "sentencestore.h"
#include "transcriptmerger.h"

#include <QDebug>

void MainWindow::initSentenceModel()
{
    SentenceInfo::registerMetaType();
    m_sentenceStore = std::make_unique<SentenceStore>(*this);
    m_transcriptMerger = std::make_unique<TranscriptMerger>(*m_sentenceStore, *this, *this, *this, *this);
    // The time-out check ends in the host's merge, like every other change of a sentence.
    m_sentenceStore->setViewUpdate([this](SendGroupMessageType type, quint64 offset, quint64 duration) {
        updateTransSentenceRefView(type, offset, duration);
    });
    // Direct: the list deletes the rows right after announcing them, so the store must let go first.
    connect(ui->listWidget, &TransSentenceList::s_sentenceItemsRemoved, this,
            [this](QList<TransSentenceItem *> items) { slot_sentenceItemsRemoved(items); }, Qt::DirectConnection);
    // The group's messages and speaker attribution write into the same store.
    initGroupMessages();
}

void MainWindow::updateTransSentenceRefView(SendGroupMessageType type, qulonglong offset, qulonglong duration,
                                            QVector<int> updateIds, bool bDelete)
{
    m_transcriptMerger->updateTransSentenceRefView(type, offset, duration, updateIds, bDelete);
}

void MainWindow::updateTransSentenceRefViewFromOther(SendGroupMessageType type, const QString &userId,
                                                     qulonglong offset, qulonglong duration)
{
    m_transcriptMerger->updateTransSentenceRefViewFromOther(type, userId, offset, duration);
}

TransSentenceItem *MainWindow::findTransSentenceItem(const QString &userId, quint64 offset, quint64 duration) const
{
    return m_sentenceStore->findTransSentenceItem(userId, offset, duration);
}

const GroupSpeechDiarizationData *MainWindow::findDiarizationDataByOffsetAndDuration(quint64 offset,
                                                                                      quint64 duration) const
{
    return m_sentenceStore->findDiarizationDataByOffsetAndDuration(offset, duration);
}

void MainWindow::checkSentenceProcessingTimeout()
{
    m_sentenceStore->checkSentenceProcessingTimeout();
}

void MainWindow::slot_sentenceItemsRemoved(QList<TransSentenceItem *> items)
{
    m_sentenceStore->slot_sentenceItemsRemoved(items);
}

void MainWindow::clearSentenceStores()
{
    qInfo() << "clearSentenceStores";
    m_sentenceStore->clear();
    // The speaker maps belong to the class's sentences: a label of the next class starts again at 1.
    clearSpeakerStores();
    speechState().m_offsetLast = 0;
    speechState().m_offsetCurrent = 0;
}

void MainWindow::clearTranscriptViews()
{
    ui->listWidget->clearAll();
    for (int column = 1; column <= 3; ++column) {
        clear(column);
        clearTextSegs(column);
    }
}

void MainWindow::clearTranscript()
{
    qInfo() << "clearTranscript";
    m_sentenceStore->clearTransSentenceItems();
    clearTranscriptViews();
}

// A second target language was chosen: every row shows the sentence's text in it, where the store has it.
void MainWindow::refillThirdColumnFromStore(int langId)
{
    TransSentenceList *list = ui->listWidget;
    for (int i = 0; i < list->count(); ++i) {
        TransSentenceItem *row = list->rowAt(i);
        if (!row)
            continue;
        _TransSentenceItemInfo info = row->getItemInfo();
        if (info.offset == 0 && info.duration == 0) {
            list->updateItem(row, info);
        } else if (m_sentenceStore->getLangContentByOffsetAndDuration(langId, info.offset, info.duration, info.text3)) {
            qDebug() << "slot_langch2result getLangContentByOffsetAndDuration success, ids:" << langId
                     << ", offset:" << info.offset << ", duration :" << info.duration;
            list->updateItem(row, info);
        }
    }
}

// --- the class, as the model reads it

QString MainWindow::hostUserId() const
{
    return m_userInfo.id;
}

int MainWindow::srcLangId() const
{
    return m_class.srcLangId;
}

int MainWindow::tarLangId() const
{
    return m_class.tarLangId;
}

int MainWindow::secondTarLangId() const
{
    return m_class.secondTarLangId;
}

bool MainWindow::isAccurateTransMode() const
{
    return m_bAccurateTransMode;
}

int MainWindow::speechRunStat() const
{
    return speechState().m_speechRunStat;
}

bool MainWindow::isSpeechStarted() const
{
    return speechState().m_bT3Y1Started;
}

int MainWindow::getLangIdByTextCode(const QString &textCode) const
{
    return m_langCode ? m_langCode->getLangIdByTextCode(textCode) : 0;
}

// --- the transcript list

TransSentenceItem *MainWindow::addNewItem(const _TransSentenceItemInfo &info)
{
    return ui->listWidget->addNewItem(info);
}

void MainWindow::updateItem(TransSentenceItem *item, const _TransSentenceItemInfo &info)
{
    ui->listWidget->updateItem(item, info);
}

void MainWindow::deleteItem(TransSentenceItem *item)
{
    // The list nulls the pointer it is given; the store forgets the row through the removal notice.
    ui->listWidget->deleteItem(item);
}

_TransSentenceItemInfo MainWindow::getItemInfo(TransSentenceItem *item) const
{
    return item ? item->getItemInfo() : _TransSentenceItemInfo();
}

// --- the live text boxes

DynamicTextEdit2 *MainWindow::liveTextEdit(int column) const
{
    switch (column) {
    case 1:
        return ui->textEdit_1;
    case 2:
        return ui->textEdit_2;
    case 3:
        return ui->textEdit_3;
    default:
        qWarning() << "liveTextEdit: no live text box for column" << column;
        return nullptr;
    }
}

void MainWindow::clear(int column)
{
    if (DynamicTextEdit2 *edit = liveTextEdit(column))
        edit->clear();
}

void MainWindow::clearTextSegs(int column)
{
    if (DynamicTextEdit2 *edit = liveTextEdit(column))
        edit->clearTextSegs();
}

void MainWindow::addTextSeg(int column, quint64 offset, quint64 duration, const QString &text, bool isRecognized)
{
    if (DynamicTextEdit2 *edit = liveTextEdit(column))
        edit->addTextSeg(offset, duration, text, isRecognized);
}

// --- the subtitle windows

bool MainWindow::isDeskShowVisible() const
{
    return m_deskshow2 && m_deskshow2->isVisible();
}

bool MainWindow::isDeskShowFullVisible() const
{
    return m_deskshow2Full && m_deskshow2Full->isVisible();
}

void MainWindow::setDeskMultiTarText(const QVariant &sentence)
{
    emit s_setDeskMultiTarText(sentence);
}

void MainWindow::setDeskMultiTarTextFull(const QVariant &sentence)
{
    emit s_setDeskMultiTarTextFull(sentence);
}
