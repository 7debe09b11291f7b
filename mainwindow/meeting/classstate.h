#pragma once

#include <QString>
#include <QVector>

// What a class is, from its start to its end: its group, its languages, its switches, its audio source and
// the figures the service gave it. Held once, by the main window; a default-constructed value is "no
// class", and ending a class is assigning one. What outlives a class (the account, the subtitle mode, the
// speaker display chosen last, the runtime status last reported) is not here. GUI thread.
struct ClassState
{
    QString groupID;       // non-empty exactly while a class is held
    bool bClassStarted = false;
    QString groupMemberId; // the host's member id in the group, from the add-group reply
    qint64 groupStartTime = 0;      // seconds since 1970, from the active-class reply
    quint64 lastOffsetWhenLeave = 0; // 100-ns ticks at which the host last left the class

    int srcLangId = 0;
    int tarLangId = 0;
    int secondTarLangId = 0; // the third column's language, 0 when none
    QString srcLangName;     // in the interface language
    QString srcLangSpeechCode;
    QString tarLangSpeechCode;
    QVector<int> currentFromLanguages; // source, target and the detect languages the table knows
    QVector<int> deskshowLangIDs;      // the languages the subtitle windows show

    QString industryId = QStringLiteral("18");
    QString spokesmanPwd; // four digits for the meeting link
    bool meetingSpeakerSwitch = false; // the speaker switch was reported on
    bool bQuotaPromptShown = false;    // the low-time prompt was shown

    int inputSoundSource = 0; // InputSoundSource: 0 microphone, 1 computer sound, 100 both
    QString inputDeviceId;    // capture device, empty when not in use
    QString outputDeviceId;   // loopback (output) device, empty when not in use

    bool operator==(const ClassState &other) const;
    bool operator!=(const ClassState &other) const { return !(*this == other); }
};
