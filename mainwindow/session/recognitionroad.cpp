/*
 * Takes recognition results from the speech service, checks them, attributes a speaker, stores
 * them and posts them to the class service. It also handles the replies that update the speech
 * engine's target languages and phrases. recognizing runs the main chain: readRecord, then the
 * group, text and start checks, then previousSentence for the order check. Final results then go
 * through attributeSpeaker, and every kept result is inserted into SentenceStore, updated in the
 * merger's view and posted through findLangAndSend with postedRecord. The state it reads and
 * writes lives in SpeechRunState and the host, held here by reference.
 */
#include "recognitionroad.h"

#include "common.h"
#include "config.h"
#include "logmask.h"
#include "meetingrequests.h"
#include "mylangcode.h"
#include "replyrecords.h"
#include "sentencestore.h"
#include "serviced.h"
#include "speechdriver.h"
#include "speechruncmd.h"
#include "speechsessionhost.h"
#include "speechsessionstate.h"
#include "transcriptmerger.h"

#include <QDebug>
#include <QStringList>

namespace {

QDebug logDebug() { return qDebug().noquote().nospace(); }
QDebug logInfo() { return qInfo().noquote().nospace(); }
QDebug logWarning() { return qWarning().noquote().nospace(); }
QDebug logCritical() { return qCritical().noquote().nospace(); }

QString joined(const QVector<QString> &items)
{
    return QStringList(items.begin(), items.end()).join(',');
}

} // namespace

const char *const RecognitionRoad::kDefaultSpeakerId = "1";

RecognitionRoad::RecognitionRoad(SpeechRunState &state, SpeechSessionHost &host, SentenceStore &store,
                                 TranscriptMerger &merger, MeetingRequests &requests)
    : m_state(state)
    , m_host(host)
    , m_store(store)
    , m_merger(merger)
    , m_requests(requests)
{
}

GroupSendGroupMessageRecognizing RecognitionRoad::readRecord(const QVariant &payload)
{
    // A payload that already has this type id is read directly. Otherwise conversion is tried on a
    // copy, leaving the caller's variant as given. If that also fails, a default-constructed
    // record is returned.
    const int type = GroupSendGroupMessageRecognizing::registerMetaType();
    if (payload.userType() == type)
        return payload.value<GroupSendGroupMessageRecognizing>();
    QVariant copy = payload;
    if (copy.convert(type))
        return copy.value<GroupSendGroupMessageRecognizing>();
    logWarning() << "slot_recognizing, the payload is no recognition record, type:" << payload.typeName();
    return GroupSendGroupMessageRecognizing();
}

QString RecognitionRoad::defaultSpeakerName(int languageType)
{
    if (languageType == LanguageTypeEn)
        return QStringLiteral("Speaker1");
    // Every language other than English gets the non-English label followed by the default id.
    return QStringLiteral("说话人%1").arg(QLatin1String(kDefaultSpeakerId));
}

bool RecognitionRoad::previousSentence(quint64 offset, quint64 duration, quint64 &lastOffset,
                                       quint64 &lastDuration) const
{
    const SentenceStore::RecognitionStore &store = m_store.recognitionStore();
    // Example: with entries at indexes 0 to 4 and this sentence at 3, the previous sentence is at
    // 2. A sentence not yet stored takes the last entry (4). A sentence at 0, or an empty store,
    // returns false with both outputs zeroed.
    const int at = store.indexOf({offset, duration});
    int previous = -1;
    if (at > 0)
        previous = at - 1;
    else if (at < 0 && !store.isEmpty())
        previous = store.size() - 1;
    if (previous < 0) {
        lastOffset = 0;
        lastDuration = 0;
        return false;
    }
    lastOffset = store.at(previous).offset.toULongLong();
    lastDuration = store.at(previous).duration.toULongLong();
    return true;
}

void RecognitionRoad::attributeSpeaker(GroupSendGroupMessageRecognizing &record, quint64 offset,
                                       quint64 duration) const
{
    // A service speaker mapped to a voiceprint takes the mapped id and name with id type 1. A
    // rename then overrides the name and sets type 3, whichever branch came before. The raw
    // diarization id, name, offset and duration are kept alongside the result.
    const GroupSpeechDiarizationData *d = m_store.findDiarizationDataByOffsetAndDuration(offset, duration);
    if (d) {
        SpeakerVoiceprintMatch mapped;
        if (m_host.findSpeakerMapping(d->speaker_id, mapped)) {
            record.speaker_id_type = 1;
            record.speaker_id = mapped.speakerId;
            record.speaker_name = mapped.speakerName;
        } else {
            record.speaker_id_type = d->speaker_id_type;
            record.speaker_id = d->speaker_id;
            record.speaker_name = d->speaker_name;
        }
        QString renamed;
        if (m_host.findSpeakerRename(d->speaker_id, renamed)) {
            record.speaker_id_type = 3;
            record.speaker_name = renamed;
        }
        record.diarizationSpeakerId = d->speaker_id;
        record.diarizationSpeakerName = d->speaker_name;
        record.diarizationOffset = d->offset.toULongLong();
        record.diarizationDuration = d->duration.toULongLong();
        logInfo() << "slot_recognizing find diarizationData success, diarizationOffset(" << record.diarizationOffset
                  << "), diarizationDuration(" << record.diarizationDuration << "), offset(" << offset
                  << "), duration(" << duration << "), speaker_id_type:" << record.speaker_id_type
                  << ", speaker_id:" << record.speaker_id << ", speaker_name:" << record.speaker_name;
        return;
    }
    const int stored = m_store.diarizationStore().size();
    logWarning() << "slot_recognizing find diarizationData error, map size:" << stored << ", offset(" << offset
                 << "), duration(" << duration << ")";
    // When diarization data exists but none matches, the record keeps the speaker fields it
    // arrived with.
    if (stored == 0) {
        // Nobody is told apart in this class: every sentence is the one speaker's.
        record.speaker_id = QLatin1String(kDefaultSpeakerId);
        record.diarizationSpeakerId = QLatin1String(kDefaultSpeakerId);
        record.speaker_name = defaultSpeakerName(g_languageType);
        record.diarizationSpeakerName = record.speaker_name;
    }
}

GroupSendGroupMessageRequest RecognitionRoad::postedRecord(const GroupSendGroupMessageRecognizing &record, int type,
                                                           quint64 offset, quint64 duration) const
{
    const RequestContext ctx = m_host.requestContext();
    GroupSendGroupMessageRequest req;
    req.userId = ctx.userId;
    req.accessToken = ctx.accessToken;
    req.groupId = ctx.groupId;
    req.srcLang = record.srcLang;
    req.srcContent = record.srcContent;
    req.type = QString::number(type);
    // srcOffset and offset both carry the shifted offset, and the timestamp is the record's
    // creation time as a number.
    req.srcOffset = QString::number(offset);
    req.offset = QString::number(offset);
    req.duration = QString::number(duration);
    req.sessionId = record.sessionId;
    req.timestamp = QString::number(record.createTime);
    req.speakerId = record.speaker_id;
    req.speakerName = record.speaker_name;
    const MyLangCode *table = m_host.langTable();
    for (auto it = record.translations.cbegin(); it != record.translations.cend(); ++it) {
        // Translations whose text code the table does not know (id 0) are left out, as are all of
        // them when there is no table. tarLangIds in recognizing follows the same rule.
        const int id = table ? table->getLangIdByTextCode(it.key()) : 0;
        if (id > 0)
            req.transLanguages.append(qMakePair(QString::number(id), it.value()));
    }
    return req;
}

void RecognitionRoad::recognizing(const QString &groupId, const QVariant &payload)
{
    // 1-2
    GroupSendGroupMessageRecognizing record = readRecord(payload);
    // The record's offset is shifted by m_offsetLast. For example, 1200 with m_offsetLast 50000
    // gives o 51200, the value that the store, the merger and the request all use.
    const quint64 o = record.offset.toULongLong() + m_state.m_offsetLast;
    const quint64 t = record.duration.toULongLong();
    m_state.m_offsetCurrent = o;
    // Final results are posted as SendGroupMessageRecognized and partials as
    // SendGroupMessageRecognizing.
    const int type = record.isRecognized ? SendGroupMessageRecognized : SendGroupMessageRecognizing;

    // 3
    const QString classId = m_host.speechGroupId();
    // An empty speech group id lets every group through; only a known, different one is dropped.
    if (!classId.isEmpty() && classId != groupId) {
        logCritical() << "slot_recognizing groupId error, m_groupID:" << classId << ", groupId:" << groupId
                      << ", Recognized(" << record.isRecognized << "), lang(" << record.srcLang << "), offset("
                      << record.offset << ")(" << o << "), duration(" << t << ")";
        return;
    }
    // 4
    if (record.srcContent.isEmpty()) {
        logInfo() << "slot_recognizing error, srcContent.isEmpty(), recognized(" << record.isRecognized
                  << "), offset(" << o << "), duration(" << t << ")";
        return;
    }
    // 5: speech is recognised, so the service is reachable again.
    m_state.m_speechReconeectNum = 0;
    // 6
    quint64 lastOffset = 0;
    quint64 lastDuration = 0;
    // The return value is ignored. With no previous sentence both outputs are zero, so the check
    // at step 8 cannot fire.
    previousSentence(o, t, lastOffset, lastDuration);
    // 7
    if (!m_state.m_bT3Y1Started) {
        logWarning() << "slot_recognizing error, m_bT3Y1Started == false, recognized(" << record.isRecognized
                     << "), offset(" << o << "), duration(" << t << "), text(" << record.srcContent << ")";
        return;
    }
    // 8: both ends before the previous sentence's.
    if (lastOffset > o && lastOffset + lastDuration > o + t) {
        logWarning() << "slot_recognizing offset error, recognized(" << record.isRecognized << "), offset(" << o
                     << "), duration(" << t << ") < lastOffset(" << lastOffset << "), lastDuration(" << lastDuration
                     << "), text(" << record.srcContent << ")";
        if (!record.isRecognized)
            return;
    }
    // 9-10
    record.offset = QString::number(o);
    record.accurateTransModeSelected = m_host.isAccurateTransMode();
    const MyLangCode *table = m_host.langTable();
    QVector<int> tarLangIds;
    for (auto it = record.translations.cbegin(); it != record.translations.cend(); ++it) {
        const int id = table ? table->getLangIdByTextCode(it.key()) : 0;
        if (id > 0)
            tarLangIds.append(id);
    }
    record.tarLangIds = tarLangIds;
    // 11
    if (record.isRecognized)
        attributeSpeaker(record, o, t);
    // 12
    logInfo() << "slot_recognizing recv new Message, recognized(" << record.isRecognized << "), lang("
              << record.srcLang << "), offset(" << o << "), duration(" << t << "), text(" << record.srcContent
              << "), speaker_id:" << record.speaker_id << ", speaker_name:" << record.speaker_name;
    if (!m_store.insertOffsetAndDuration(o, t, record.srcContent, record)) {
        // A partial after its utterance's final: posting it would take the class's sentence back to a
        // partial, so it goes no further than the store's log line.
        return;
    }
    // The view update follows a successful insert, and the post comes last. The language ids
    // passed here match those postedRecord derives.
    m_merger.updateTransSentenceRefView(static_cast<SendGroupMessageType>(type), o, t, tarLangIds, false);
    // 13-15
    m_requests.findLangAndSend(m_host.requestContext(), postedRecord(record, type, o, t));
}

void RecognitionRoad::findStudentTranLangFinish(const QByteArray &data, quint64 offset, quint64 duration,
                                                bool isRecognized, const QString &url)
{
    // URL parameters are masked before anything is logged.
    const QString masked = LogMask::maskParams(url);
    logDebug() << "slot_group_findStudentTranLang_finish, offset:" << offset << ", duration:" << duration
               << ", isRecognized:" << isRecognized << ", url=" << masked << ", data:" << QString::fromUtf8(data);
    GroupStudentTranLangReply reply;
    if (!ServiceD::GroupStudentTranLangReplyUnmarshal(data, reply)) {
        logCritical() << "GroupStudentTranLangReplyUnmarshal error, url=" << masked
                      << ", data: " << QString::fromUtf8(data) << ", offset:" << offset << ", duration:" << duration;
        return;
    }
    if (!reply.ok) {
        logCritical() << "slot_group_findStudentTranLang_finish result=false, isRecognized:" << isRecognized
                      << ", msg=" << reply.msg << ", url=" << masked << ", data=" << QString::fromUtf8(data);
        return;
    }
    logDebug() << "slot_group_findStudentTranLang_finish result=success, reply.data.size()=" << reply.data.size();

    const MyLangCode *table = m_host.langTable();
    int s = 0;
    // Offset and duration both zero mean no sentence: s stays 0, and getAllLangIds gets 0.
    if (offset != 0 || duration != 0)
        s = m_store.getSrcLangIDByOffsetAndDuration(offset, duration);
    QVector<int> langs = m_host.getAllLangIds(s);
    for (const QString &text : qAsConst(reply.data)) {
        const int id = text.toInt();
        // A reply id is accepted when it is positive, not the source language, not already present
        // and known to the table; an unknown id is logged. Example: s 1, langs [2], reply
        // "1","2","3","0" with 3 known gives [2,3].
        if (id <= 0 || id == s || langs.contains(id))
            continue;
        if (table && table->containsLangId(id))
            langs.append(id);
        else
            logCritical() << "slot_group_findStudentTranLang_finish, lang not exist in local, id:" << id
                          << ", data:" << QString::fromUtf8(data) << ", offset:" << offset
                          << ", duration:" << duration;
    }

    // When the config flag is off or there is no table, nothing else changes, including
    // m_speechTarLangs.
    if (!Config::GetSpeechTarLangsIncrementEnable() || !table)
        return;
    QVector<QString> codes;
    QMap<QString, int> map;
    // codes keeps order and drops empty or repeated codes, while map pairs each code with its id
    // for the engine. The source language is appended last, and only when langs does not already
    // hold it.
    for (int id : qAsConst(langs)) {
        const QString code = table->getTextCode(id);
        if (!code.isEmpty() && !codes.contains(code)) {
            codes.append(code);
            map[code] = id;
        }
    }
    if (s > 0 && !langs.contains(s)) {
        const QString code = table->getTextCode(s);
        if (!code.isEmpty() && !codes.contains(code)) {
            map[code] = s;
            codes.append(code);
        }
    }
    bool sent = false;
    // The engine is told only when it exists and the code list differs in content or order from
    // the last one. m_speechTarLangs is updated either way, so an identical later reply sends
    // nothing.
    if (m_state.m_speechTrans && codes != m_state.m_speechTarLangs) {
        m_state.m_speechTrans->setTargetLanguages(map);
        m_host.emitSpeechRunCmd(SpeechRunCmd_UpdateTargetLanguage);
        sent = true;
        logInfo() << "slot_group_findStudentTranLang_finish, update speech target langs, langcodes[0]:"
                  << joined(codes) << ", data:" << QString::fromUtf8(data);
    }
    m_state.m_speechTarLangs = codes;
    logDebug() << "slot_group_findStudentTranLang_finish, isRecognized:" << isRecognized << ", langcodes["
               << (sent ? 0 : 1) << "]:" << joined(codes);
}

void RecognitionRoad::phraseSelectByUserIdFinish(const QByteArray &data)
{
    logInfo() << "slot_phrase_selectByUserId_finish data: " << LogMask::mask(data);
    PhraseSelectReply reply;
    if (!ServiceD::PhraseSelectReplyUnmarshal(data, reply)) {
        logCritical() << "PhraseSelectReplyUnmarshal error, data: " << LogMask::mask(data);
    } else if (!reply.ok) {
        logCritical() << "slot_phrase_selectByUserId_finish result=false, msg=" << reply.msg
                      << ", data=" << LogMask::mask(data);
    } else {
        // Only a parsed reply with ok set replaces the list, and empty phrases are dropped from
        // it. On failure the earlier phrases stay, and the engine is still handed them below.
        m_state.m_phrases.clear();
        for (const PhraseItem &item : qAsConst(reply.list))
            if (!item.phrase.isEmpty())
                m_state.m_phrases.append(item.phrase);
    }
    if (m_state.m_speechTrans) {
        m_state.m_speechTrans->setPhrases(m_state.m_phrases);
        m_host.emitSpeechRunCmd(SpeechRunCmd_UpdatePhrases);
        logInfo() << "slot_phrase_selectByUserId_finish, update speech phrases, phrases=[" << m_state.m_phrases.size()
                  << "]:" << joined(m_state.m_phrases) << ", data:" << LogMask::mask(data);
    }
}
