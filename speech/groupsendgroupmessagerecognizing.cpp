/*
 * Constructs the recognition record with every numeric field zero and every flag false, and
 * registers the type once so it can travel in a QVariant and through queued signals.
 */
#include "groupsendgroupmessagerecognizing.h"

GroupSendGroupMessageRecognizing::GroupSendGroupMessageRecognizing()
    : createTime(0)
    , accurateTransModeSelected(false)
    , isRecognized(false)
    , timeoutTime(0)
    , isTimeout(false)
    , mtTextFinishedTime(0)
    , isMTTextFinished(false)
    , mtTextCompletionTime(0)
    , isMTTextCompletionCompleted(false)
    , isMTTextCompletionSrcLangCompleted(false)
    , diarizationOffset(0)
    , diarizationDuration(0)
    , speaker_id_type(0)
{
    tarLangIds.clear();
    translations.clear();
}

int GroupSendGroupMessageRecognizing::registerMetaType()
{
    // The function-local static runs qRegisterMetaType only on the first call; later calls return
    // the stored id, and C++ makes that first initialisation thread-safe.
    static const int id = qRegisterMetaType<GroupSendGroupMessageRecognizing>("GroupSendGroupMessageRecognizing");
    return id;
}
