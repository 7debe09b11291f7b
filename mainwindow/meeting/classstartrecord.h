#pragma once

#include <QMetaType>
#include <QString>

// The nine texts that describe a class, in the order the start takes them: what the meeting page's
// CreateClass hands over (the last two always "-1" and "0"), or what a resume takes from the active-class
// reply. It crosses a queued connection from the page's bridge to the window.
struct ClassStartRecord
{
    QString groupId;
    QString srcLang;
    QString tarLang;
    QString industryId;
    QString detectLangs;        // ids joined by ","
    QString audioSourceType;    // "computer", "mixed", anything else for the microphone
    QString audioSourceMicName; // the microphone's name, may be empty
    QString optimizerSwitch = QStringLiteral("-1");
    QString meetingSwitch = QStringLiteral("0");

    // ", srcLang:" ... ", meetingSwitch:" after the group id, as the start's log line writes them.
    QString logText() const;

    static void registerMetaType();
};

Q_DECLARE_METATYPE(ClassStartRecord)
