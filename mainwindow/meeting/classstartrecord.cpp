/*
 * Formats the start values for log lines and registers the struct so it can cross queued signal
 * connections.
 */
#include "classstartrecord.h"

QString ClassStartRecord::logText() const
{
    // The text starts with a comma so the caller can append it right after its own group-id text.
    return ", srcLang:" + srcLang + ", tarLang:" + tarLang + ", industryId:" + industryId + ", detectLangs:"
           + detectLangs + ", audioSourceType:" + audioSourceType + ", audioSourceMicName:" + audioSourceMicName
           + ", optimizerSwitch:" + optimizerSwitch + ", meetingSwitch:" + meetingSwitch;
}

void ClassStartRecord::registerMetaType()
{
    qRegisterMetaType<ClassStartRecord>("ClassStartRecord");
}
