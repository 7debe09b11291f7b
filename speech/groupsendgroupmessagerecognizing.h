#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVector>

// One partial or final recognition. The speech driver fills the recognition fields; the main window
// shifts the offset, adds its tracking fields, stores the record and posts it to the class.
struct GroupSendGroupMessageRecognizing
{
    GroupSendGroupMessageRecognizing();

    qint64 createTime;                       // ms since 1970 when the driver built the record
    QString sessionId;                       // the SDK session id of the event
    QString srcContent;                      // recognised text
    QString srcLang;                         // service language id of the source, decimal text
    QString offset;                          // 100-ns ticks of the session's audio, decimal text
    QString duration;                        // 100-ns ticks, decimal text
    bool accurateTransModeSelected;          // refined-translation mode when posted (main window)
    bool isRecognized;                       // false partial, true final
    qint64 timeoutTime;                      // main window
    bool isTimeout;                          // main window
    qint64 mtTextFinishedTime;               // main window
    bool isMTTextFinished;                   // main window
    qint64 mtTextCompletionTime;             // main window
    bool isMTTextCompletionCompleted;        // main window
    bool isMTTextCompletionSrcLangCompleted; // main window
    QVector<int> tarLangIds;                 // main window
    QMap<QString, QString> translations;     // text code -> quick translation ("" when the service sent none)
    quint64 diarizationOffset;               // main window
    quint64 diarizationDuration;             // main window
    QString diarizationSpeakerId;            // main window
    QString diarizationSpeakerName;          // main window
    int speaker_id_type;                     // main window
    QString speaker_id;                      // main window
    QString speaker_name;                    // main window

    // Registers the type under its own name for QVariant and queued connections; safe to call repeatedly.
    static int registerMetaType();
};

Q_DECLARE_METATYPE(GroupSendGroupMessageRecognizing)
