// The sentence model's place in the window: the store and the merge rules, which read the class from the
// window and write to its transcript list, the adapter of its three live text boxes and the subtitle feed.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "deskshow2.h"
#include "deskshow2full.h"
#include "livetextboxes.h"
#include "mylangcode.h"
#include "sentenceinfo.h"
#include "sentencestore.h"
#include "subtitlefeed.h"
#include "transcriptmerger.h"

#include <QDebug>

void MainWindow::initSentenceModel()
{
    SentenceInfo::registerMetaType();
    m_sentenceStore = std::make_unique<SentenceStore>(*this);
    m_liveTextBoxes = std::make_unique<LiveTextBoxes>(ui->textEdit_1, ui->textEdit_2, ui->textEdit_3);
    m_subtitleFeed = new SubtitleFeed(this);
    // A sentence goes to a subtitle window only while it is shown.
    m_subtitleFeed->setVisibility([this] { return isDeskShowVisible(); }, [this] { return isDeskShowFullVisible(); });
    m_transcriptMerger = std::make_unique<TranscriptMerger>(*m_sentenceStore, *this, *ui->listWidget,
                                                            *m_liveTextBoxes, *m_subtitleFeed);
    // The time-out check ends in the host's merge, like every other change of a sentence.
    TranscriptMerger *merger = m_transcriptMerger.get();
    m_sentenceStore->setViewUpdate([merger](SendGroupMessageType type, quint64 offset, quint64 duration) {
        merger->updateTransSentenceRefView(type, offset, duration);
    });
    // The list names the sentences whose rows it dropped; the store forgets them.
    SentenceStore *store = m_sentenceStore.get();
    connect(ui->listWidget, &TransSentenceList::s_sentenceItemsRemoved, this,
            [store](const QList<UserSentenceKey> &keys) { store->slot_sentenceItemsRemoved(keys); });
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
    if (!m_sentenceStore->hasTransSentenceItem(userId, offset, duration))
        return nullptr;
    return ui->listWidget->rowFor(UserSentenceKey{offset, duration, userId});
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

void MainWindow::slot_sentenceItemsRemoved(QList<UserSentenceKey> items)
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
        m_liveTextBoxes->clear(column);
        m_liveTextBoxes->clearTextSegs(column);
    }
}

void MainWindow::clearTranscript()
{
    qInfo() << "clearTranscript";
    m_sentenceStore->clearTransSentenceItems();
    clearTranscriptViews();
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

// --- the subtitle windows

bool MainWindow::isDeskShowVisible() const
{
    return m_deskshow2 && m_deskshow2->isVisible();
}

bool MainWindow::isDeskShowFullVisible() const
{
    return m_deskshow2Full && m_deskshow2Full->isVisible();
}
