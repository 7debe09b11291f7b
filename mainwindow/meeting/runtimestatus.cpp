/*
 * Keeps the last reported class switches and languages. Each update compares the new value with
 * the stored one, writes a log line, stores the value only when it differs and returns whether a
 * status report is due. The paired-switch update skips the comparison. takeSpeakerSwitch keeps
 * nothing here and works on the caller's flag instead.
 */
#include "runtimestatus.h"

#include "common.h"

#include <QDebug>

namespace {

QString num(int v)
{
    return QString::number(v);
}

} // namespace

bool RuntimeStatus::updateMeetingSwitch(int value)
{
    // With meetingSwitch at 1, a value of 1 returns false and stores nothing. A value of 0 logs
    // old 1 and new 0, stores 0 and returns true.
    if (meetingSwitch == value) {
        qInfo().noquote() << "updateMeetingSwitchRuntimeStatus meetingSwitch not change, meetingSwitch=" + num(value);
        return false;
    }
    qInfo().noquote() << "updateMeetingSwitchRuntimeStatus meetingSwitch change, old meetingSwitch="
                             + num(meetingSwitch) + ", new meetingSwitch=" + num(value);
    meetingSwitch = value;
    return true;
}

bool RuntimeStatus::updateMeetingSwitchAndSrtSwitch(int switchFlag)
{
    // There is no comparison here. Given flag 1 while srtSwitch is 1 and meetingSwitch is 0, both
    // switches end up at 1 and the method still returns true.
    qInfo().noquote() << "updateMeetingSwitchAndSrtSwitchRuntimeStatus, old srtSwitch=" + num(srtSwitch)
                             + ", old meetingSwitch=" + num(meetingSwitch) + ", new switchFlag=" + num(switchFlag);
    srtSwitch = switchFlag;
    meetingSwitch = switchFlag;
    return true;
}

bool RuntimeStatus::updateSrtSwitch(int value)
{
    if (srtSwitch == value) {
        qInfo().noquote() << "updateSrtSwitchRuntimeStatus srtSwitch not change, srtSwitch=" + num(value);
        return false;
    }
    qInfo().noquote() << "updateSrtSwitchRuntimeStatus srtSwitch change, old srtSwitch=" + num(srtSwitch)
                             + ", new srtSwitch=" + num(value);
    srtSwitch = value;
    return true;
}

bool RuntimeStatus::updateOptimizerSwitch(int value)
{
    // Unlike the other switches, a change here is stored without a log line of its own.
    if (optimizerSwitch == value) {
        qInfo().noquote() << "updateOptimizerSwitchRuntimeStatus optimizerSwitch not change, optimizerSwitch="
                                 + num(value);
        return false;
    }
    optimizerSwitch = value;
    return true;
}

bool RuntimeStatus::updateFromLanguages(const QVector<int> &value)
{
    if (Common::isSameIntList(value, fromLanguages)) {
        qInfo().noquote() << "updateFromLanguagesRuntimeStatus fromLanguages not change, fromLanguages="
                                 + Common::joinIntVector(value, ",") + ", m_runtimeStatus.fromLanguages="
                                 + Common::joinIntVector(fromLanguages, ",");
        return false;
    }
    // The list is stored in the caller's order. A later call with the same languages in another
    // order returns false and leaves this order in place.
    fromLanguages = value;
    return true;
}

bool RuntimeStatus::takeSpeakerSwitch(bool meetingSpeakerSwitch, bool &alreadyReported)
{
    // An off value returns before the flag is read, and nothing here ever clears the flag. With
    // (true, false) the flag becomes true and the result is true; a repeat call with (true, true)
    // returns false.
    if (!meetingSpeakerSwitch) {
        qInfo().noquote() << "updateMeetingSpeakerSwitchRuntimeStatus meetingSpeakerSwitch is false, not update, "
                             "meetingSpeakerSwitch=0";
        return false;
    }
    if (alreadyReported) {
        qInfo().noquote() << "updateMeetingSpeakerSwitchRuntimeStatus already update meetingSpeakerSwitch, not update "
                             "again, meetingSpeakerSwitch=1";
        return false;
    }
    qInfo().noquote() << "updateMeetingSpeakerSwitchRuntimeStatus meetingSpeakerSwitch is true, update "
                         "meetingSpeakerSwitch=1";
    alreadyReported = true;
    return true;
}
