/*
 * Turns each incoming sentence into text calls on the panes of one SubtitlePanes. feed parses the
 * sentence's offset fields and passes it through the clear gate. It then takes either the pause
 * path or the resume gate, and hands what survives to deliver or deliverPaused. Both walk the
 * sentence's language map through forEachLanguage and pick the first pane showing each language.
 * The per-user Offsets in m_offsets carry the gate state between calls; feed, markCleared,
 * resetClearOffsets and resetOffsets rewrite them. Each sentence that is not discarded is logged
 * with its timing.
 */
#include "subtitlefeedfilter.h"

#include "common.h"
#include "sendgroupmessagetype.h"
#include "subtitlepanes.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>

namespace {

qint64 readInt64(const QString &text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    // Text that is not a base-10 number, including an empty string, reads as 0.
    return ok ? v : 0;
}

int readInt(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

const char *flag(bool b)
{
    return b ? "true" : "false";
}

} // namespace

// The default clock is wall time since the epoch, used only for the age column of the info line.
SubtitleFeedFilter::SubtitleFeedFilter(SubtitlePanes &panes, bool fullScreen)
    : m_panes(panes)
    , m_fullScreen(fullScreen)
    , m_wallClock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    SentenceInfo::registerMetaType();
}

void SubtitleFeedFilter::setWallClock(WallClock clock)
{
    m_wallClock = std::move(clock);
}

int SubtitleFeedFilter::mapKeyLangId(const QString &key)
{
    const int id = readInt(key);
    // Example: "12" gives 12, while "-3" and "x" both give 0.
    return id > 0 ? id : 0;
}

QString SubtitleFeedFilter::prefix() const
{
    // Each log line carries the pause state at the time of the call.
    return QString("slot_multiTarText[pauseInput=%1]").arg(flag(m_bPauseInput));
}

void SubtitleFeedFilter::feed(const QVariant &sentence, bool showQuickTrans)
{
    // value() converts where a converter is registered and gives the empty record otherwise.
    feed(sentence.value<SentenceInfo>(), showQuickTrans);
}

void SubtitleFeedFilter::feed(const SentenceInfo &s, bool showQuickTrans)
{
    // Measures the time spent handling this sentence, for the info line.
    QElapsedTimer spent;
    spent.start();

    const int srcLangId = readInt(s.srcLangId);
    const qint64 offset = readInt64(s.offset);
    const qint64 duration = readInt64(s.duration);

    // Offsets are only recorded for sentences that pass the clear gate: a stream of dropped updates from
    // unknown ids adds nothing.
    const Offsets known = m_offsets.value(s.userId);
    // An unknown user gets zero offsets, so an offset of 0, including one that failed to parse, is
    // always dropped here. Example: after a clear at 12000, offsets up to 12000 are dropped and
    // 12001 passes.
    if (offset <= known.lastTextClearSegOffset) {
        qWarning().noquote() << prefix() + QString(", offset <= lastTextClearSegOffset discard, userId:%1, offset:%2, "
                                                   "lastTextClearSegOffset:%3, duration:%4, text:%5")
                                               .arg(s.userId)
                                               .arg(offset)
                                               .arg(known.lastTextClearSegOffset)
                                               .arg(duration)
                                               .arg(s.srcContent);
        return;
    }

    if (m_bPauseInput) {
        // A post-edit is the only kind that reaches panes while paused, and it leaves the withheld
        // offset as it was.
        if (s.type == SendGroupMessagePostEdited) {
            qWarning().noquote() << prefix()
                                        + QString(", SendGroupMessagePostEdited update when pause, userId:%1, offset:%2, "
                                                  "duration:%3, text:%4")
                                              .arg(s.userId)
                                              .arg(offset)
                                              .arg(duration)
                                              .arg(s.srcContent);
            deliverPaused(s, offset, duration, srcLangId);
        } else {
            // The latest withheld sentence wins, not the highest.
            m_offsets[s.userId].lastTextPauseInputSegOffset = offset;
        }
    } else {
        // Example: a sentence withheld at 9000 during the pause makes 8500 be dropped after
        // resuming, while 9000 passes. A value of 0 means nothing was withheld, and the gate is
        // off.
        if (known.lastTextPauseInputSegOffset > 0 && offset < known.lastTextPauseInputSegOffset) {
            qWarning().noquote() << prefix()
                                        + QString(", offset < m_lastTextPauseInputSegOffset discard, userId:%1, offset:%2, "
                                                  "m_lastTextPauseInputSegOffset:%3, duration:%4, text:%5")
                                              .arg(s.userId)
                                              .arg(offset)
                                              .arg(known.lastTextPauseInputSegOffset)
                                              .arg(duration)
                                              .arg(s.srcContent);
            return;
        }
        deliver(s, offset, duration, srcLangId, showQuickTrans);
        // The first delivered sentence opens the gate again, so later offsets are no longer
        // checked against the withheld one.
        m_offsets[s.userId].lastTextPauseInputSegOffset = 0;
    }

    // The info line is written for withheld sentences too, not only for delivered ones.
    QStringList ids;
    for (int id : s.updateIds)
        ids << QString::number(id);
    const QString mapPart = m_fullScreen ? QString() : QString("[tarContentMap=%1]").arg(s.tarContentMap.size());
    // Without a creation time, both timing fields log 0 instead of an age measured from the epoch.
    const bool hasTime = s.createTimeMs > 0;
    qInfo().noquote() << prefix() + mapPart
                             + QString("[updateIds=%1], type: %2, userId:%3, offset:%4, duration:%5, elapseMs[%6]:%7, text:%8")
                                   .arg(ids.join(","))
                                   .arg(s.type)
                                   .arg(s.userId)
                                   .arg(offset)
                                   .arg(duration)
                                   .arg(hasTime ? spent.elapsed() : 0)
                                   .arg(hasTime ? m_wallClock() - s.createTimeMs : 0)
                                   .arg(s.srcContent);

    // Also after a withheld sentence, so that a clear while paused covers what was withheld.
    m_offsets[s.userId].lastTextSegOffset = offset;
}

template <typename Visit>
void SubtitleFeedFilter::forEachLanguage(const SentenceInfo &s, Visit visit) const
{
    for (auto it = s.tarContentMap.cbegin(); it != s.tarContentMap.cend(); ++it) {
        // A key that is not a language id would otherwise match a pane without a language, whose idle text
        // widget would keep the text for good.
        const int langId = mapKeyLangId(it.key());
        if (langId == 0) {
            qWarning().noquote() << prefix()
                                        + QString(", tarContentMap key is not a language id, skipped, key:%1, "
                                                  "userId:%2, offset:%3")
                                              .arg(it.key(), s.userId, s.offset);
            continue;
        }
        visit(langId, it.value());
    }
}

void SubtitleFeedFilter::deliverPaused(const SentenceInfo &s, qint64 offset, qint64 duration, int srcLangId)
{
    // A post-edit corrects what is already on screen: every pane of its map, whatever updateIds says.
    forEachLanguage(s, [&](int langId, const QString &text) {
        // Only the first pane showing that language receives the text. The return leaves the
        // lambda for this language only, and the walk goes on with the next map entry.
        for (int i = 0; i < m_panes.paneCount(); ++i) {
            if (m_panes.paneLangId(i) == langId) {
                m_panes.deliverText(i, s.userId, offset, duration, srcLangId, langId, text,
                                    SendGroupMessagePostEdited, s.isAccurateTrans);
                return;
            }
        }
    });
}

void SubtitleFeedFilter::deliver(const SentenceInfo &s, qint64 offset, qint64 duration, int srcLangId,
                                 bool showQuickTrans)
{
    // Two spaces take the place of a quick translation that is hidden: the pane lays out a slot for the
    // sentence, which keeps the following sentences in their order until the refined text arrives.
    static const QString kHiddenQuickText = QStringLiteral("  ");

    forEachLanguage(s, [&](int langId, const QString &text) {
        for (int i = 0; i < m_panes.paneCount(); ++i) {
            if (m_panes.paneLangId(i) != langId)
                continue;
            // Texts of a completion type or later reach only the languages listed in updateIds.
            // These type checks rely on the order of the SendGroupMessage values.
            if (s.type >= SendGroupMessageMTTextCompletion && !s.updateIds.contains(langId))
                continue;
            // Full text goes to the pane when quick translations are shown, when it is the source
            // language's pane, or when the type is a completion or later.
            if (showQuickTrans || langId == srcLangId || s.type >= SendGroupMessageMTTextCompletion) {
                m_panes.deliverText(i, s.userId, offset, duration, srcLangId, langId, text, s.type,
                                    s.isAccurateTrans);
                return;
            }
            if (s.type == SendGroupMessageRecognizing)
                continue; // a partial never reaches a translation pane while quick translations are hidden
            // Example: with quick translations hidden, a Recognized update for a translation pane
            // delivers two spaces, while any other earlier type not caught above gets its full
            // text.
            const bool held = s.type == SendGroupMessageRecognized || s.type == SendGroupMessageMTText;
            m_panes.deliverText(i, s.userId, offset, duration, srcLangId, langId, held ? kHiddenQuickText : text,
                                s.type, s.isAccurateTrans);
            return;
        }
    });
}

void SubtitleFeedFilter::markCleared()
{
    // Speakers who have sent nothing have no entry and so keep no clear point.
    for (auto it = m_offsets.begin(); it != m_offsets.end(); ++it)
        it->lastTextClearSegOffset = it->lastTextSegOffset;
}

void SubtitleFeedFilter::resetClearOffsets()
{
    for (auto it = m_offsets.begin(); it != m_offsets.end(); ++it)
        it->lastTextClearSegOffset = 0;
}

void SubtitleFeedFilter::resetOffsets()
{
    m_offsets.clear();
}
