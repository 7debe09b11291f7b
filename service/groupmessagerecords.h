#pragma once

// The records of the group traffic: a sentence update as posted and as received, the post-edit and
// speaker-update payloads of report messages, and the end-of-class queue message.

#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVector>

using LangTextPairs = QVector<QPair<QString, QString>>; // (language id in decimal, text)

struct GroupSendGroupMessageRequest
{
    QString userId;
    QString accessToken;
    QString groupId;
    QVector<int> updateIds;
    QString sessionId;
    QString srcLang;
    QString srcContent;
    QString type;
    bool accurateTransModeSelected = false;
    QString srcOffset;
    QString offset;
    QString duration;
    QString textId;
    QString accurateTransMode;
    QString timestamp;
    LangTextPairs transLanguages;
    QString speakerId;
    QString speakerName;
};
Q_DECLARE_METATYPE(GroupSendGroupMessageRequest)

struct GroupPostEditedData
{
    QString offset;
    QString duration;
    LangTextPairs contents;
};

struct GroupUpdateSpeakerRequest
{
    QString userId;
    QString accessToken;
    QString groupId;
    QString offset;
    QString duration;
    QString speakerId;
    QString speakerName;
    QString text;
};

struct RabbitmqSendRequest
{
    QString schoolId;
    QString userId;
    QString courseId;
    QString createTime;
    QString srcContent;
    QString srcLang;
    QString isEnding;
    QString sessionId;
    QString accurateTransMode;
    QString offset;
    QString duration;
    LangTextPairs transLanguages;
};
