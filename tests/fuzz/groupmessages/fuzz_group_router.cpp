// Random text and report contents through the group-message router, random speaker-attributed results and
// voiceprint replies through speaker attribution, all over one class whose stores are filled with the
// host's sentences (refined and quick), other members' sentences, speaker results and mappings. The first
// byte picks the road; structured roads take a valid envelope around the random part so that the deeper
// paths (replies for known sentences, every report key) are reached.

#include "../../common/logcatcher.h"
#include "groupclasskit.h"

#include <QJsonObject>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

constexpr quint64 kDur = 20000000;
constexpr int kSentences = 60;

quint64 offsetOf(int n)
{
    return 10000000 + quint64(n) * 30000000;
}

const char *const kKeys[] = {"OPTIMIZER_SWITCH", "MEETING_SWITCH", "SRT_SWITCH",   "CLEAN_SRT",       "HOTWORDS_RELOAD",
                             "DETECT_LANG",      "UPDATE_SRT",     "DELETE_SRT",   "SPEAKER_UPDATED", "UNKNOWN"};

std::unique_ptr<GroupClass> g_class;
int g_runs = 0;

// A class with every store holding something.
void fill(GroupClass &c)
{
    c.ctx.second = 3;
    for (int n = 0; n < kSentences; ++n) {
        c.ctx.accurate = n % 3 != 0;
        c.hostSentence(offsetOf(n), kDur, QString("句子%1").arg(n), n % 7 != 6, {{"en", "Quick"}, {"ja", "Q"}});
        c.attribution.slot_speechDiarization(
            "g1", QVariant::fromValue(diarization(offsetOf(n), kDur, QString::number(n % 4 + 1), "句子", true, 64)));
        if (n % 5 == 0)
            c.router.slot_im_recvMessage("u1", "g1", textContent("u2", 2, offsetOf(n), kDur, "2", "Hello", {{"1", "你好"}}));
    }
    c.mappings.insert("1", {"E1", "Ann", "vp-E1", 0.7f});
    c.renames.insert("2", "Bob");
}

QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static LogCatcher quiet(LogCatcher::Silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // A fresh class now and then, so that what one input did does not pile up for ever.
    if (!g_class || ++g_runs % 5000 == 0) {
        g_class.reset();
        g_class = std::make_unique<GroupClass>();
        fill(*g_class);
    }
    GroupClass &c = *g_class;
    c.now += 250;
    const uint8_t pick = data[0];
    const uint8_t arg = data[1];
    const QString rest = text(data + 2, size - 2);
    const quint64 offset = offsetOf(arg % (kSentences + 2)); // some keys the store lacks
    switch (pick % 7) {
    case 0:
        c.router.slot_im_recvMessage(arg & 1 ? "u1" : "", arg & 2 ? "g1" : "g2", rest);
        break;
    case 1:
        c.router.slot_im_recvGroupReportMessage("u1", "g1", rest);
        break;
    case 2: {
        // A known key with a random value, as text or inside a JSON object around a known sentence.
        const QString key = kKeys[arg % (sizeof(kKeys) / sizeof(kKeys[0]))];
        QJsonValue value = rest;
        if (arg & 0x80)
            value = QJsonObject{{"offset", double(pick & 8 ? 0 : offset)}, {"duration", double(kDur)},
                                {"lang", int(arg % 5)}, {"content", rest}, {"speakerId", rest.left(3)},
                                {"speakerName", rest}};
        c.router.slot_im_recvGroupReportMessage("u1", "g1", reportContent(arg & 0x40 ? "u1" : "u9", key, value));
        break;
    }
    case 3: {
        // A sentence message for a known key: the host's replies and other members' sentences.
        const QString user = arg & 0x80 ? "u1" : "u2";
        const int type = arg % 8;
        c.router.slot_im_recvMessage("u1", "g1",
                                     textContent(user, type, offset, kDur, QString::number(pick % 4),
                                                 rest.left(rest.size() / 2), {{QString::number(arg % 5), rest}}));
        break;
    }
    case 4:
        c.attribution.slot_groupCompareSpeakerVoiceprint_finish(QByteArray(reinterpret_cast<const char *>(data + 2),
                                                                           static_cast<int>(size - 2)),
                                                                offset, kDur, arg & 1 ? "g1" : "g0", "t", "zh",
                                                                QString::number(arg % 4 + 1), "S");
        break;
    case 5: {
        GroupSpeechDiarizationData d = diarization(offset - (arg & 3), kDur + quint64(pick) * 100000,
                                                   QString::number(arg % 5), rest, arg & 0x10, (arg & 0x20) * 50);
        c.attribution.slot_speechDiarization(arg & 0x40 ? "g2" : "g1", QVariant::fromValue(d));
        break;
    }
    default:
        c.attribution.speakerUpdated("u9", rest);
        if (arg % 17 == 0)
            c.store.checkSentenceProcessingTimeout();
        break;
    }
    return 0;
}
