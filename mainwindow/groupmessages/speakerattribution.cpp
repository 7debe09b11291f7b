/*
 * Attributes speakers to recognised sentences from speaker-diarisation results and voiceprint
 * comparisons, using the state held in m_state. Each diarisation result is stored without its
 * audio. The newest recent sentences are then re-attributed from their stored diarisation, and
 * only after that may the label's audio go out for a voiceprint comparison. Each successful
 * comparison reply is recorded, and the label's comparisons are re-scored by three rules. When a
 * rule picks an enrolled speaker, the mapping is stored and the label's sentences move to that
 * speaker, with each change reported to the service. Renames from the class set a name on one
 * sentence or, through the rename map, on every sentence of a speaker and its mapped counterparts,
 * and renamed sentences are never re-attributed. clear empties the comparisons, mappings and
 * renames.
 */
#include "speakerattribution.h"

#include "grouplog.h"
#include "sentencestore.h"
#include "serviced.h"
#include "speakerrequests.h"

#include <QDateTime>

using namespace grouplog;

namespace {

// Speaker kinds of a sentence.
constexpr int kSpeakerEnrolled = 1;  // the label was mapped to an enrolled speaker by voiceprint
constexpr int kSpeakerRenamed = 3;   // a member named the speaker

// Rule thresholds of the mapping decision, in the reply's scale (0 to 1).
constexpr float kTopScore = 0.60f;
// A label maps straight away when one best match scores above 0.60.
constexpr float kRepeatedScore = 0.55f;
// Otherwise it maps when exactly one enrolled speaker has at least this many best matches above
// 0.55.
constexpr int kRepeatedCount = 2;
// Failing that, it maps when exactly one enrolled speaker has at least 3 best matches above 0.50.
constexpr float kFrequentScore = 0.50f;
constexpr int kFrequentCount = 3;

} // namespace

// viewUpdate is called with SendGroupMessageSpeakerChanged and a sentence key whenever a
// sentence's speaker is stored. The default clock reads wall-clock milliseconds.
SpeakerAttribution::SpeakerAttribution(SentenceStore &store, SpeakerRequests &requests,
                                       const SpeakerAttributionState &state, ViewUpdate viewUpdate)
    : m_store(store)
    , m_requests(requests)
    , m_state(state)
    , m_viewUpdate(std::move(viewUpdate))
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

void SpeakerAttribution::setClock(Clock clock)
{
    // The clock decides which sentences are recent enough to re-attribute.
    m_clock = std::move(clock);
}

qint64 SpeakerAttribution::now() const
{
    return m_clock();
}

// The payload is taken directly when it already holds the type, and otherwise through a converted
// copy. A payload that fits neither way gives a default record, and its empty srcContent then
// makes slot_speechDiarization stop.
GroupSpeechDiarizationData SpeakerAttribution::readRecord(const QVariant &payload)
{
    const int id = qMetaTypeId<GroupSpeechDiarizationData>();
    if (payload.userType() == id)
        return payload.value<GroupSpeechDiarizationData>();
    QVariant converted = payload;
    if (converted.canConvert(id) && converted.convert(id))
        return converted.value<GroupSpeechDiarizationData>();
    return GroupSpeechDiarizationData();
}

// The pointer points into the mapping container. It is only valid until that container changes.
const SpeakerVoiceprintMatch *SpeakerAttribution::findSpeakerMappingBySpeakerId(const QString &speakerId) const
{
    const auto it = m_state.m_speakerVoiceprintMap.constFind(speakerId);
    return it == m_state.m_speakerVoiceprintMap.constEnd() ? nullptr : &it.value();
}

void SpeakerAttribution::clear()
{
    info() << "SpeakerAttribution::clear, voiceprintCompares:" << m_state.m_voiceprintCompares.size()
           << ", speakerVoiceprintMap:" << m_state.m_speakerVoiceprintMap.size()
           << ", speakerRenameMap:" << m_state.m_speakerRenameMap.size();
    m_state.m_voiceprintCompares.clear();
    // squeeze releases the memory of the comparison list, which holds every reply's full candidate
    // list.
    m_state.m_voiceprintCompares.squeeze();
    m_state.m_speakerVoiceprintMap.clear();
    m_state.m_speakerRenameMap.clear();
}

// ---------------------------------------------------------------- speaker-attributed results

void SpeakerAttribution::slot_speechDiarization(const QString &groupId, const QVariant &payload)
{
    GroupSpeechDiarizationData record = readRecord(payload);
    // m_offsetLast is added to the result's own offset, so 1200 with m_offsetLast 60000 gives
    // 61200. That sum is the key used for storing, re-attribution and comparison.
    const quint64 offset = record.offset.toULongLong() + m_state.m_offsetLast;
    const quint64 duration = record.duration.toULongLong();
    const QString held = m_state.m_groupID;
    info() << "slot_speechDiarization, m_groupID:" << held << ", groupId:" << groupId << ", offset(" << offset
           << "), duration(" << duration << "), text(" << record.srcContent << "), lang(" << record.lang
           << "), pcmAudio(" << record.pcmAudio.size() << ")";
    // Unlike the router's check, an empty held group refuses the result here too.
    if (held.isEmpty() || groupId.isEmpty() || held != groupId) {
        critical() << "slot_speechDiarization groupId error, m_groupID:" << held << ", groupId:" << groupId
                   << ", offset(" << offset << "), duration(" << duration << "), text(" << record.srcContent << ")";
        return;
    }
    if (record.srcContent.isEmpty()) {
        info() << "slot_speechDiarization error, mstruct.srcContent.isEmpty(), offset(" << offset << "), duration("
               << duration << ")";
        return;
    }
    // The audio is used once, here; the stored record goes without it (a class's partials and finals would
    // otherwise keep hundreds of megabytes of PCM).
    const QByteArray pcmAudio = record.pcmAudio;
    record.pcmAudio = QByteArray();
    // A refused insert stops the method before both the re-attribution and the comparison.
    if (!m_store.insertGroupSpeechDiarizationData(offset, duration, record.srcContent, record))
        return; // a partial after its utterance's final: nothing new to attribute
    // Re-attribution runs before the comparison, so recent sentences take the label, or its
    // existing mapping, at once.
    reattributeRecentSentences(now());
    // The audio is put back only on the local copy, for the comparison.
    record.pcmAudio = pcmAudio;
    compareVoiceprint(record, offset, duration);
}

void SpeakerAttribution::reattributeRecentSentences(qint64 at)
{
    // The walk goes from the newest entry backwards. Skipped entries count too, so at most
    // kReattributeNewest entries are examined.
    const SentenceStore::RecognitionStore &recognitions = m_store.recognitionStore();
    int walked = 0;
    for (int i = recognitions.size() - 1; i >= 0 && walked < kReattributeNewest; --i, ++walked) {
        const SentenceKey key = recognitions.keyAt(i);
        GroupSendGroupMessageRecognizing r = recognitions.at(i);
        // The walk skips sentences with no creation time, ones older than kReattributeWindowMs at
        // time at, and ones not yet recognised.
        if (r.createTime <= 0 || at - r.createTime > kReattributeWindowMs || !r.isRecognized)
            continue;
        // The diarisation record is the one stored under the sentence's own key.
        const GroupSpeechDiarizationData *d = m_store.findDiarizationDataByOffsetAndDuration(key.offset, key.duration);
        if (!d)
            continue;
        // A renamed sentence keeps its speaker. A sentence that already matches the diarisation on
        // id, name and kind needs nothing.
        if (r.speaker_id_type == kSpeakerRenamed
            || (r.speaker_id == d->speaker_id && r.speaker_name == d->speaker_name
                && r.speaker_id_type == d->speaker_id_type))
            continue;
        const int oldType = r.speaker_id_type;
        const QString oldId = r.speaker_id;
        const QString oldName = r.speaker_name;
        // A label with a voiceprint mapping shows the enrolled speaker. Otherwise the sentence
        // shows the label itself and keeps it as diarizationSpeakerId and diarizationSpeakerName,
        // which detectSpeakerMappingBySpeakerId later uses to find the sentence.
        if (const SpeakerVoiceprintMatch *m = findSpeakerMappingBySpeakerId(d->speaker_id)) {
            r.speaker_id_type = kSpeakerEnrolled;
            r.speaker_id = m->speakerId;
            r.speaker_name = m->speakerName;
        } else {
            r.speaker_id_type = d->speaker_id_type;
            r.speaker_id = d->speaker_id;
            r.diarizationSpeakerId = d->speaker_id;
            r.speaker_name = d->speaker_name;
            r.diarizationSpeakerName = d->speaker_name;
        }
        // A rename given to the raw label overrides either choice. Only the name and kind change,
        // and the id stays.
        const auto renamed = m_state.m_speakerRenameMap.constFind(d->speaker_id);
        if (renamed != m_state.m_speakerRenameMap.constEnd()) {
            r.speaker_id_type = kSpeakerRenamed;
            r.speaker_name = renamed.value();
        }
        // The record is written back even when the speaker is unchanged, so its diarisation offset
        // and duration are always refreshed.
        r.diarizationOffset = d->offset.toULongLong();
        r.diarizationDuration = d->duration.toULongLong();
        m_store.updateOffsetAndDuration(key.offset, key.duration, r);
        if (r.speaker_id_type == oldType && r.speaker_id == oldId && r.speaker_name == oldName) {
            debug() << "slot_speechDiarization speaker unchanged, offset:" << key.offset
                    << ", duration:" << key.duration << ", speaker_id:" << r.speaker_id;
            continue; // the row already shows this speaker
        }
        info() << "slot_speechDiarization update diarizationData success, offset:" << key.offset
               << ", duration:" << key.duration << ", old speaker_id_type:" << oldType << ", old speaker_id:" << oldId
               << ", old speaker_name:" << oldName << ", new speaker_id_type:" << r.speaker_id_type
               << ", new speaker_id:" << r.speaker_id << ", new speaker_name:" << r.speaker_name;
        m_viewUpdate(SendGroupMessageSpeakerChanged, key.offset, key.duration);
        // When only the kind changed, the row is refreshed but the service is not told, because
        // the update request carries only the id and the name.
        if (r.speaker_id == oldId && r.speaker_name == oldName) {
            info() << "slot_speechDiarization local-only speaker update, skip groupUpdateSpeaker, offset:"
                   << key.offset << ", duration:" << key.duration << ", speaker_id_type:" << r.speaker_id_type;
            continue;
        }
        m_requests.do_groupUpdateSpeaker(key.offset, key.duration, r.srcContent, r.speaker_id, r.speaker_name);
    }
}

void SpeakerAttribution::compareVoiceprint(const GroupSpeechDiarizationData &record, quint64 offset,
                                           quint64 duration)
{
    // A label is never compared again once it has a mapping.
    if (const SpeakerVoiceprintMatch *m = findSpeakerMappingBySpeakerId(record.speaker_id)) {
        info() << "slot_speechDiarization diarizationData already compare speaker voiceprint, offset: " << offset
               << ", duration:" << duration << ", speaker_id:" << record.speaker_id
               << ", mapping speaker_id:" << m->speakerId << ", mapping speaker_name:" << m->speakerName;
        return;
    }
    // Utterances not longer than kCompareMinDuration, untranscribed ones, and texts of
    // kCompareMinChars characters or fewer are not compared. Both limits are exclusive, so a
    // duration exactly equal to the minimum is skipped.
    if (duration <= kCompareMinDuration || !record.isTranscribed || record.srcContent.size() <= kCompareMinChars) {
        info() << "slot_speechDiarization diarizationData not compare speaker voiceprint, offset: " << offset
               << ", duration:" << duration << ", text:" << record.srcContent
               << ", isTranscribed:" << record.isTranscribed;
        return;
    }
    // Without its audio a comparison tells the service nothing (the cut failed, or the speech SDK reads the
    // microphone itself): the label is compared with its next long final instead.
    if (record.pcmAudio.isEmpty()) {
        warning() << "slot_speechDiarization diarizationData has no pcmAudio, skip compare speaker voiceprint, offset: "
                  << offset << ", duration:" << duration << ", speaker_id:" << record.speaker_id;
        return;
    }
    // The request carries the sentence key, the text, the language, the label and the audio.
    m_requests.do_groupCompareSpeakerVoiceprint(offset, duration, record.srcContent, record.lang, record.speaker_id,
                                                record.speaker_name, record.pcmAudio);
}

// ---------------------------------------------------------------- voiceprint replies

void SpeakerAttribution::slot_groupCompareSpeakerVoiceprint_finish(const QByteArray &data, quint64 offset,
                                                                   quint64 duration, const QString &groupId,
                                                                   const QString &text, const QString &lang,
                                                                   const QString &speakerId,
                                                                   const QString &speakerName)
{
    // A reply that outlived its class must not map a label of the next class, whose labels restart at 1.
    if (groupId != m_state.m_groupID) {
        warning() << "slot_groupCompareSpeakerVoiceprint_finish groupId error, ignore, m_groupID:" << m_state.m_groupID
                  << ", groupId:" << groupId << ", offset=" << offset << ", duration=" << duration
                  << ", speaker_id=" << speakerId;
        return;
    }
    GroupCompareSpeakerVoiceprintReply reply;
    // An unparseable reply leaves the state unchanged.
    if (!ServiceD::GroupCompareSpeakerVoiceprintReplyUnmarshal(data, reply)) {
        critical() << "GroupCompareSpeakerVoiceprintReplyUnmarshal error, data: " << QString::fromUtf8(data);
        return;
    }
    if (!reply.ok) {
        critical() << "slot_groupCompareSpeakerVoiceprint_finish result=false, msg=" << reply.msg
                   << ", data=" << QString::fromUtf8(data);
        return;
    }
    // One pass keeps the two highest similarities. For example, scores 0.4, 0.7 and 0.5 give best
    // 0.7 and second 0.5. With a single candidate, second stays null. A score equal to best can
    // still become second.
    const SpeakerVoiceprintMatch *best = nullptr;
    const SpeakerVoiceprintMatch *second = nullptr;
    for (const SpeakerVoiceprintMatch &candidate : reply.list) {
        if (!best) {
            best = &candidate;
        } else if (candidate.speakerSimilarity > best->speakerSimilarity) {
            second = best;
            best = &candidate;
        } else if (!second || candidate.speakerSimilarity > second->speakerSimilarity) {
            second = &candidate;
        }
    }
    // The record keeps the label, the key as text and the whole candidate list next to the best
    // two.
    VoiceprintCompareRecord compared;
    compared.groupId = groupId;
    compared.offset = QString::number(offset);
    compared.duration = QString::number(duration);
    compared.text = text;
    compared.lang = lang;
    compared.speaker_id = speakerId;
    compared.speaker_name = speakerName;
    if (best)
        compared.best = *best;
    if (second)
        compared.second = *second;
    compared.list = reply.list;
    // A record is appended on every successful reply, and only clear removes them.
    m_state.m_voiceprintCompares.append(compared);

    // Every reply re-runs the decision over all stored comparisons for this label, not only the
    // one just received.
    detectSpeakerMappingBySpeakerId(speakerId, speakerName);

    info() << "slot_groupCompareSpeakerVoiceprint_finish result=true, offset=" << offset << ", duration=" << duration
           << ", maxScore=" << compared.best.speakerSimilarity << ", maxSpeaker_name=" << compared.best.speakerName
           << ", secondScore=" << compared.second.speakerSimilarity
           << ", secondSpeaker_name=" << compared.second.speakerName << ", text=" << text << ", lang=" << lang
           << ", speaker_name=" << speakerName << ", data: " << QString::fromUtf8(data);
}

void SpeakerAttribution::detectSpeakerMappingBySpeakerId(const QString &speakerId, const QString &speakerName)
{
    if (speakerId.isEmpty()) {
        info() << "detectSpeakerMappingBySpeakerId ignored empty speaker_id, speaker_name=" << speakerName;
        return;
    }
    // Across this label's comparisons the loop keeps each enrolled speaker's highest best match
    // and the single top match above 0.60. It also counts, per enrolled speaker, the matches above
    // 0.55 and above 0.50. The second match of each comparison never counts.
    QMap<QString, SpeakerVoiceprintMatch> bestBySpeaker;
    const SpeakerVoiceprintMatch *top = nullptr;
    QMap<QString, int> count55;
    QMap<QString, int> count50;
    for (const VoiceprintCompareRecord &compared : m_state.m_voiceprintCompares) {
        if (compared.speaker_id != speakerId || compared.best.speakerId.isEmpty())
            continue;
        const SpeakerVoiceprintMatch &b = compared.best;
        auto held = bestBySpeaker.find(b.speakerId);
        if (held == bestBySpeaker.end())
            bestBySpeaker.insert(b.speakerId, b);
        else if (b.speakerSimilarity > held->speakerSimilarity)
            *held = b;
        if (b.speakerSimilarity > kTopScore && (!top || b.speakerSimilarity > top->speakerSimilarity))
            top = &b;
        if (b.speakerSimilarity > kRepeatedScore)
            ++count55[b.speakerId];
        if (b.speakerSimilarity > kFrequentScore)
            ++count50[b.speakerId];
    }

    SpeakerVoiceprintMatch chosen;
    const char *rule = nullptr;
    // Take best matches A 0.58, A 0.57 and B 0.52. There is no top match, and count55 is {A:2}, so
    // A is chosen with its 0.58 match. Had B scored 0.56, count55 would be {A:2, B:1} and count50
    // {A:2, B:1}, two speakers each, so no mapping would be made.
    if (top) {
        chosen = *top;
        rule = "score > 0.60";
    } else if (count55.size() == 1 && count55.first() >= kRepeatedCount) {
        chosen = bestBySpeaker.value(count55.firstKey());
        rule = "score > 0.55 and count >= 2 with same speakerId";
    } else if (count50.size() == 1 && count50.first() >= kFrequentCount) {
        chosen = bestBySpeaker.value(count50.firstKey());
        rule = "score > 0.50 and count >= 3 with same speakerId";
    } else {
        // With no rule met, nothing changes and the label stays unmapped.
        return;
    }
    // insert replaces any earlier mapping of this label.
    m_state.m_speakerVoiceprintMap.insert(speakerId, chosen);
    info() << "detectSpeakerMappingBySpeakerId mapping detected, speaker_id=" << speakerId
           << ", speaker_name=" << speakerName << ", matchedSpeakerId=" << chosen.speakerId
           << ", matchedSpeakerName=" << chosen.speakerName << ", score=" << chosen.speakerSimilarity
           << ", rule=" << rule;

    const SentenceStore::RecognitionStore &recognitions = m_store.recognitionStore();
    // Every sentence with this diarisation label moves to the chosen speaker, except ones already
    // on it and renamed ones. Each is stored, its row refreshed and the service told.
    for (int i = 0; i < recognitions.size(); ++i) {
        const GroupSendGroupMessageRecognizing &held = recognitions.at(i);
        if (held.diarizationSpeakerId != speakerId || held.speaker_id == chosen.speakerId
            || held.speaker_id_type == kSpeakerRenamed)
            continue;
        const SentenceKey key = recognitions.keyAt(i);
        // The sentence is copied before the store is updated, because the update may change the
        // entry the reference points to.
        GroupSendGroupMessageRecognizing r = held;
        info() << "detectSpeakerMappingBySpeakerId update speaker, offset=" << key.offset << ", duration="
               << key.duration << ", old speaker_id=" << r.speaker_id << ", new speaker_id=" << chosen.speakerId
               << ", new speaker_name=" << chosen.speakerName;
        r.speaker_id_type = kSpeakerEnrolled;
        r.speaker_id = chosen.speakerId;
        r.speaker_name = chosen.speakerName;
        m_store.updateOffsetAndDuration(key.offset, key.duration, r);
        m_viewUpdate(SendGroupMessageSpeakerChanged, key.offset, key.duration);
        m_requests.do_groupUpdateSpeaker(key.offset, key.duration, r.srcContent, chosen.speakerId,
                                         chosen.speakerName);
    }
}

void SpeakerAttribution::slot_groupUpdateSpeaker_finish(const QByteArray &data)
{
    info() << "slot_groupUpdateSpeaker_finish data: " << QString::fromUtf8(data);
    GroupUpdateSpeakerReply reply;
    if (!ServiceD::GroupUpdateSpeakerReplyUnmarshal(data, reply)) {
        critical() << "GroupUpdateSpeakerReplyUnmarshal error, data: " << QString::fromUtf8(data);
        return;
    }
    // Only the outcome is logged, and no state changes.
    if (reply.ok)
        info() << "slot_groupUpdateSpeaker_finish result=true";
    else
        critical() << "slot_groupUpdateSpeaker_finish result=false, msg=" << reply.msg
                   << ", data=" << QString::fromUtf8(data);
}

// ---------------------------------------------------------------- speaker updates from the class

void SpeakerAttribution::speakerUpdated(const QString &userId, const QString &value)
{
    GroupUpdateSpeakerRequest update;
    if (!ServiceD::GroupUpdateSpeakerRequestMarshal2(value.toUtf8(), update)) {
        critical() << "GroupUpdateSpeakerRequestMarshal2, unmarshal failed, userId:" << userId << ", value:" << value;
        return;
    }
    const quint64 offset = update.offset.toULongLong();
    const quint64 duration = update.duration.toULongLong();
    // A non-zero offset names one sentence. Offset 0, including a non-numeric one, renames the
    // speaker everywhere.
    if (offset != 0)
        renameSentence(offset, duration, update.speakerId, update.speakerName);
    else
        renameSpeaker(update.speakerId, update.speakerName);
}

void SpeakerAttribution::renameSentence(quint64 offset, quint64 duration, const QString &speakerId,
                                        const QString &speakerName)
{
    info() << "slot_im_recvGroupReportMessage SPEAKER_UPDATED, offset:" << offset << ", duration:" << duration
           << ", speaker_id:" << speakerId << ", speaker_name:" << speakerName;
    // The sentence must exist before the names are checked.
    const GroupSendGroupMessageRecognizing *found = m_store.findByOffsetAndDuration(offset, duration);
    if (!found) {
        info() << "slot_im_recvGroupReportMessage SPEAKER_UPDATED findByOffsetAndDuration failed, offset:" << offset
               << ", duration:" << duration;
        return;
    }
    if (speakerId.isEmpty() || speakerName.isEmpty()) {
        info() << "slot_im_recvGroupReportMessage SPEAKER_UPDATED speaker_id or speaker_name is empty, offset:"
               << offset << ", duration:" << duration;
        return;
    }
    GroupSendGroupMessageRecognizing r = *found;
    // Marking the sentence renamed protects it from re-attribution and mapping. The rename map is
    // left alone, so only this sentence changes, and the service is not called.
    r.speaker_id_type = kSpeakerRenamed;
    r.speaker_id = speakerId;
    r.speaker_name = speakerName;
    m_store.updateOffsetAndDuration(offset, duration, r);
    m_viewUpdate(SendGroupMessageSpeakerChanged, offset, duration);
    info() << "slot_im_recvGroupReportMessage SPEAKER_UPDATED success, offset:" << offset << ", duration:" << duration
           << ", speaker_id:" << speakerId << ", speaker_name:" << speakerName;
}

// The first lookup that matches decides the kind. A key of the mapping gives 2, and an enrolled id
// that some label maps to gives kSpeakerEnrolled. After that comes the kind of the newest
// diarisation record with this id, then that of the first sentence with it, and -1 if none has it.
int SpeakerAttribution::speakerKind(const QString &speakerId) const
{
    // A mapped diarisation label is still a label: its rename must also reach the enrolled speaker that its
    // sentences now show.
    if (m_state.m_speakerVoiceprintMap.contains(speakerId))
        return 2;
    for (const SpeakerVoiceprintMatch &m : m_state.m_speakerVoiceprintMap)
        if (m.speakerId == speakerId)
            return kSpeakerEnrolled;
    const SentenceStore::DiarizationStore &diarizations = m_store.diarizationStore();
    // The diarisation records are searched from the newest back.
    for (int i = diarizations.size() - 1; i >= 0; --i)
        if (diarizations.at(i).speaker_id == speakerId)
            return diarizations.at(i).speaker_id_type;
    const SentenceStore::RecognitionStore &recognitions = m_store.recognitionStore();
    for (int i = 0; i < recognitions.size(); ++i)
        if (recognitions.at(i).speaker_id == speakerId)
            return recognitions.at(i).speaker_id_type;
    return -1;
}

void SpeakerAttribution::renameSpeaker(const QString &speakerId, const QString &speakerName)
{
    if (speakerId.isEmpty() || speakerName.isEmpty()) {
        info() << "slot_im_recvGroupReportMessage SPEAKER_UPDATED speaker_id or speaker_name is empty, offset:" << 0
               << ", speaker_id:" << speakerId << ", speaker_name:" << speakerName;
        return;
    }
    // An id that no lookup knows is refused, and no rename is stored.
    const int kind = speakerKind(speakerId);
    if (kind < 0) {
        critical() << "slot_im_recvGroupReportMessage SPEAKER_UPDATED speaker_id_type is unknow, offset:" << 0
                   << ", speaker_id:" << speakerId << ", speaker_name:" << speakerName;
        return;
    }
    QMap<QString, QString> &renames = m_state.m_speakerRenameMap;
    const QMap<QString, SpeakerVoiceprintMatch> &mappings = m_state.m_speakerVoiceprintMap;
    // The speaker's own id always gets the name. The branches below add the ids that belong with
    // it.
    renames.insert(speakerId, speakerName);
    // For a mapped label, the enrolled speaker its sentences now show is renamed too.
    if (kind == 2) {
        if (const SpeakerVoiceprintMatch *m = findSpeakerMappingBySpeakerId(speakerId))
            renames.insert(m->speakerId, speakerName);
    } else if (kind == kSpeakerEnrolled) {
        for (auto it = mappings.constBegin(); it != mappings.constEnd(); ++it) {
            if (it.value().speakerId == speakerId) {
                renames.insert(it.key(), speakerName);
                break;
            }
        }
    } else if (kind == kSpeakerRenamed) {
        const SentenceStore::RecognitionStore &recognitions = m_store.recognitionStore();
        for (int i = 0; i < recognitions.size(); ++i) {
            const GroupSendGroupMessageRecognizing &r = recognitions.at(i);
            if (r.speaker_id != speakerId)
                continue;
            if (!r.diarizationSpeakerId.isEmpty()) {
                renames.insert(r.diarizationSpeakerId, speakerName);
                if (const SpeakerVoiceprintMatch *m = findSpeakerMappingBySpeakerId(r.diarizationSpeakerId))
                    renames.insert(m->speakerId, speakerName);
            }
            break;
        }
    }

    // The whole rename map is applied here, not just this rename. Every sentence whose shown id
    // has an entry takes that entry's name, and ids never change.
    const SentenceStore::RecognitionStore &recognitions = m_store.recognitionStore();
    for (int i = 0; i < recognitions.size(); ++i) {
        const auto renamed = renames.constFind(recognitions.at(i).speaker_id);
        if (renamed == renames.constEnd())
            continue;
        const SentenceKey key = recognitions.keyAt(i);
        GroupSendGroupMessageRecognizing r = recognitions.at(i);
        info() << "slot_im_recvGroupReportMessage batch SPEAKER_UPDATED success, offset=" << key.offset
               << ", duration=" << key.duration << ", old speaker_id=" << r.speaker_id
               << ", new speaker_id=" << r.speaker_id << ", new speaker_name=" << renamed.value();
        // Each sentence takes the name given to its own speaker: an earlier rename of another speaker stays.
        r.speaker_id_type = kSpeakerRenamed;
        r.speaker_name = renamed.value();
        m_store.updateOffsetAndDuration(key.offset, key.duration, r);
        // The row is refreshed, but the service is not called for renames.
        m_viewUpdate(SendGroupMessageSpeakerChanged, key.offset, key.duration);
    }
}
