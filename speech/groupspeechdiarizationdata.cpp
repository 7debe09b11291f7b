/*
 * Starts the diarisation record with zero time and speaker type, not yet final, and registers its
 * metatype once; repeated calls return that first id.
 */
#include "groupspeechdiarizationdata.h"

GroupSpeechDiarizationData::GroupSpeechDiarizationData()
    : createTime(0)
    , isTranscribed(false)
    , speaker_id_type(0)
{
}

int GroupSpeechDiarizationData::registerMetaType()
{
    static const int id = qRegisterMetaType<GroupSpeechDiarizationData>("GroupSpeechDiarizationData");
    return id;
}
