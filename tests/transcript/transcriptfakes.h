#pragma once

// A class as the sentence model sees it, and recording stand-ins for the transcript list, the live text
// boxes and the subtitle windows. Shared by the model's tests and its benchmark.

#include "../common/logcatcher.h"
#include "groupmessagerecords.h"
#include "groupsendgroupmessagerecognizing.h"
#include "livetextsink.h"
#include "overlayfeedsink.h"
#include "sentenceinfo.h"
#include "sentencestore.h"
#include "transcriptcontext.h"
#include "transcriptmerger.h"
#include "transcriptrowsink.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <map>

// The class: host, languages and switches; the language table is a plain code -> id map.
class FakeContext : public TranscriptContext
{
public:
    QString host = "u1";
    int src = 1;
    int tar = 2;
    int second = 0;
    bool accurate = true;
    int runStat = 1;
    bool started = true;
    QVector<int> deskshowLangIds;
    QHash<QString, int> codes{{"zh-Hans", 1}, {"en", 2}, {"ja", 3}, {"ko", 4}, {"fr", 5}, {"de", 6}, {"es", 7}};

    QString hostUserId() const override { return host; }
    int srcLangId() const override { return src; }
    int tarLangId() const override { return tar; }
    int secondTarLangId() const override { return second; }
    bool isAccurateTransMode() const override { return accurate; }
    int speechRunStat() const override { return runStat; }
    bool isSpeechStarted() const override { return started; }
    int getLangIdByTextCode(const QString &textCode) const override { return codes.value(textCode, 0); }

    bool known(int id) const
    {
        for (auto it = codes.cbegin(); it != codes.cend(); ++it)
            if (it.value() == id)
                return true;
        return false;
    }

    // The class's languages in use: source and target (not exceptId), second target, subtitle languages;
    // each above 0, known to the table and listed once.
    QVector<int> getAllLangIds(int exceptId) const override
    {
        QVector<int> ids;
        auto add = [&](int id, bool excludable) {
            if (id > 0 && (!excludable || id != exceptId) && known(id) && !ids.contains(id))
                ids.append(id);
        };
        add(src, true);
        add(tar, true);
        add(second, false);
        for (int id : deskshowLangIds)
            add(id, false);
        return ids;
    }
};

// The transcript list: rows by their sentence's key, in the order they were added. A deletion names the
// sentence to the store, as the real list does.
class FakeRows : public TranscriptRowSink
{
public:
    SentenceStore *store = nullptr;
    QVector<UserSentenceKey> order;
    QHash<UserSentenceKey, _TransSentenceItemInfo> rows;
    QStringList calls;

    static UserSentenceKey keyOf(const _TransSentenceItemInfo &info) { return {info.offset, info.duration, info.key}; }

    void addRow(const _TransSentenceItemInfo &info) override
    {
        order.append(keyOf(info));
        rows.insert(keyOf(info), info);
        calls << QString("add %1").arg(info.sentenceStat);
    }
    void updateRow(const UserSentenceKey &key, const _TransSentenceItemInfo &info) override
    {
        if (!rows.contains(key))
            return;
        rows[key] = info;
        calls << QString("update %1").arg(info.sentenceStat);
    }
    void removeRow(const UserSentenceKey &key) override
    {
        if (store)
            store->slot_sentenceItemsRemoved({key});
        rows.remove(key);
        order.removeAll(key);
        calls << "delete";
    }
    bool rowInfo(const UserSentenceKey &key, _TransSentenceItemInfo &info) const override
    {
        const auto it = rows.constFind(key);
        if (it == rows.constEnd())
            return false;
        info = it.value();
        return true;
    }
    QVector<UserSentenceKey> rowKeys() const override { return order; }

    // The row of a sentence, or a default record when there is none.
    _TransSentenceItemInfo row(const QString &userId, quint64 offset, quint64 duration) const
    {
        return rows.value(UserSentenceKey{offset, duration, userId});
    }

    // Puts a row in place as if the merge had made it, for starting a case at a given status.
    UserSentenceKey seed(SentenceStore &s, const QString &userId, quint64 offset, quint64 duration, int stat)
    {
        _TransSentenceItemInfo info;
        info.key = userId;
        info.offset = offset;
        info.duration = duration;
        info.sentenceStat = stat;
        order.append(keyOf(info));
        rows.insert(keyOf(info), info);
        s.insertTransSentenceItem(userId, offset, duration);
        return keyOf(info);
    }
};

// The three live boxes: what each shows, and every call in order.
class FakeLiveText : public LiveTextSink
{
public:
    QString box[3];
    QStringList calls;

    void clear(int column) override
    {
        box[column - 1].clear();
        calls << QString("clear %1").arg(column);
    }
    void clearTextSegs(int column) override { calls << QString("segs %1").arg(column); }
    void addTextSeg(int column, quint64 offset, quint64 duration, const QString &text, bool isRecognized) override
    {
        box[column - 1] = text;
        calls << QString("add %1 %2 %3 %4 %5").arg(column).arg(offset).arg(duration).arg(text).arg(isRecognized);
    }
};

// The two subtitle windows: what each received.
class FakeFeed : public OverlayFeedSink
{
public:
    bool compactVisible = true;
    bool fullVisible = false;
    QVector<SentenceInfo> compact;
    QVector<SentenceInfo> full;

    bool isDeskShowVisible() const override { return compactVisible; }
    bool isDeskShowFullVisible() const override { return fullVisible; }
    void setDeskMultiTarText(const QVariant &sentence) override { compact << sentence.value<SentenceInfo>(); }
    void setDeskMultiTarTextFull(const QVariant &sentence) override { full << sentence.value<SentenceInfo>(); }
};

// A recognition as the recognition road stores it.
inline GroupSendGroupMessageRecognizing recognition(const QString &srcLang, const QString &text, bool final,
                                                    const QMap<QString, QString> &translations = {},
                                                    qint64 createTime = 0, bool accurate = true)
{
    GroupSendGroupMessageRecognizing r;
    r.createTime = createTime;
    r.sessionId = "session-1";
    r.srcLang = srcLang;
    r.srcContent = text;
    r.isRecognized = final;
    r.accurateTransModeSelected = accurate;
    r.translations = translations;
    return r;
}

// Another member's sentence as a group text message delivers it.
inline GroupSendGroupMessageRequest memberMessage(const QString &userId, int type, quint64 offset, quint64 duration,
                                                  const QString &srcLang, const QString &srcContent,
                                                  const LangTextPairs &pairs = {})
{
    GroupSendGroupMessageRequest m;
    m.userId = userId;
    m.groupId = "g1";
    m.sessionId = "member-session";
    m.type = QString::number(type);
    m.offset = QString::number(offset);
    m.duration = QString::number(duration);
    m.srcLang = srcLang;
    m.srcContent = srcContent;
    m.transLanguages = pairs;
    for (const auto &p : pairs)
        m.updateIds << p.first.toInt();
    if (!srcLang.isEmpty() && !srcContent.isEmpty() && !m.updateIds.contains(srcLang.toInt()))
        m.updateIds << srcLang.toInt();
    return m;
}

// The merge rules, telling the test of every merge before it runs.
class RecordingMerger : public TranscriptMerger
{
public:
    using TranscriptMerger::TranscriptMerger;

    std::function<void(SendGroupMessageType, qulonglong, qulonglong, const QVector<int> &, bool)> onMerge;
    std::function<void(SendGroupMessageType, const QString &, qulonglong, qulonglong)> onMergeFromOther;
    // While above 0 merges are not told: the class's own merges (time-outs, set-up) are not the tested road's.
    int quiet = 0;

    void updateTransSentenceRefView(SendGroupMessageType type, qulonglong offset, qulonglong duration,
                                    QVector<int> updateIds = QVector<int>(), bool bDelete = false) override
    {
        if (onMerge && quiet == 0)
            onMerge(type, offset, duration, updateIds, bDelete);
        TranscriptMerger::updateTransSentenceRefView(type, offset, duration, updateIds, bDelete);
    }
    void updateTransSentenceRefViewFromOther(SendGroupMessageType type, const QString &userId, qulonglong offset,
                                             qulonglong duration) override
    {
        if (onMergeFromOther && quiet == 0)
            onMergeFromOther(type, userId, offset, duration);
        TranscriptMerger::updateTransSentenceRefViewFromOther(type, userId, offset, duration);
    }
};

// One class: the store and the merge over the given sinks, wired as the main window wires them, on a clock
// the test moves. The row sink tells the store of removed rows through its `store` member.
template <typename Rows, typename LiveText, typename Feed>
struct ClassFixture
{
    FakeContext ctx;
    SentenceStore store{ctx};
    Rows rows;
    LiveText live;
    Feed feed;
    RecordingMerger merger{store, ctx, rows, live, feed};
    qint64 now = 1700000000000;

    ClassFixture()
    {
        rows.store = &store;
        store.setClock([this] { return now; });
        store.setViewUpdate([this](SendGroupMessageType type, quint64 o, quint64 d) {
            ++merger.quiet;
            merger.updateTransSentenceRefView(type, o, d);
            --merger.quiet;
        });
    }
    ClassFixture(const ClassFixture &) = delete;
    ClassFixture &operator=(const ClassFixture &) = delete;
};
