#pragma once

// The class's switches and source languages as last reported to the service (the main window's
// m_runtimeStatus), with the update rules: each operation stores the new value and says whether the
// record must be reported; an unchanged value is logged and not reported, except for the paired switch,
// which always reports. GUI thread.

#include <QVector>

struct RuntimeStatus
{
    int srtSwitch = 0;       // subtitles on (1) or paused (0)
    int meetingSwitch = 0;   // speech running (1) or not (0)
    int optimizerSwitch = 0; // refined translation on (1) or off (0)
    QVector<int> fromLanguages;

    // Each returns true when the record changed in a way that must be reported.
    bool updateMeetingSwitch(int meetingSwitch);
    // Subtitles follow speech: both switches take the flag, and the record is always reported.
    bool updateMeetingSwitchAndSrtSwitch(int switchFlag);
    bool updateSrtSwitch(int srtSwitch);
    bool updateOptimizerSwitch(int optimizerSwitch);
    // The same languages in another order are no change.
    bool updateFromLanguages(const QVector<int> &fromLanguages);

    // The speaker switch is reported on at most once per class and never off. alreadyReported is the
    // class's flag (m_meetingSpeakerSwitch); true when the switch must be sent now (the flag is then set).
    static bool takeSpeakerSwitch(bool meetingSpeakerSwitch, bool &alreadyReported);
};
