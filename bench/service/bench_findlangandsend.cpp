// Recognition posts (operation 21001) against a double that answers after a fixed delay: how far the main
// window's pool queue grows, how far the class's post lane falls behind, and the time from a recognition to
// its post reaching the service. Two rates:
// - burst: 10 recognitions a second for 5 s, sentences of nine partials and a final; "parallel" runs each
//   request whole on the pool, as requests did before the lane, for comparison;
// - speech: what a speaker produces, 3 partials a second and a final every 4 s, for 60 s.

#include "../benchutil.h"
#include "clouddouble.h"
#include "grouppostlane.h"
#include "meetingapi.h"
#include "sendgroupmessagetype.h"
#include "serviced.h"
#include "servicei.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace {

// Counts InPlace requests made but not yet begun by a worker: the constructor adds one and run()
// takes it off before the request starts. Its value is the pool's backlog in the parallel mode,
// and it stays at zero in lane mode, where the ServiceI objects go to the pool directly.
std::atomic<int> s_queued{0};

// Runs a request in place on the pool worker: the query and the post one after the other.
class InPlace : public QRunnable
{
public:
    explicit InPlace(ServiceI *s) : m_s(s) { ++s_queued; }
    // The InPlace itself is deleted by the pool after run() returns, since its autoDelete is left
    // on; it owns m_s and deletes it here.
    void run() override
    {
        --s_queued;
        m_s->Group_FindLangAndSend();
        delete m_s;
    }
    ServiceI *m_s;
};

// atMs is the offset from the start of the run at which the recognition is issued; final marks the
// last one of its sentence.
struct Recognition
{
    int atMs;
    int sentence;
    bool final;
};

// 10 a second for 5 s; each sentence nine partials and then its final.
std::vector<Recognition> burstSchedule()
{
    std::vector<Recognition> out;
    // For example, i = 19 gives atMs 1900, sentence 1 and final true, so 50 recognitions make five
    // sentences of ten.
    for (int i = 0; i < 50; ++i)
        out.push_back({100 * i, i / 10, i % 10 == 9});
    return out;
}

// 3 partials a second and a final every 4 s, for 60 s.
std::vector<Recognition> speechSchedule()
{
    std::vector<Recognition> out;
    for (int k = 0; k < 15; ++k) {
        // Integer division spaces the partials 333 or 334 ms apart: j = 1 gives 333, j = 11 gives
        // 3666. The final at 3990 closes each 4 s sentence, so the schedule holds 15 × 13 = 195
        // recognitions and ends at 59990 ms.
        for (int j = 0; j < 12; ++j)
            out.push_back({4000 * k + 1000 * j / 3, k, false});
        out.push_back({4000 * k + 3990, k, true});
    }
    return out;
}

void run(benchmark::State &state, bool lane, const std::vector<Recognition> &schedule)
{
    // The double's reply delay in ms, used for both the query and the post (300 or 2000).
    const int delayMs = static_cast<int>(state.range(0));
    cd::CloudDouble d;
    auto api = std::make_unique<cd::MeetingApi>();
    cd::MeetingApi *m = api.get();
    d.addModule(std::move(api));
    if (!d.start()) {
        state.SkipWithError("double did not start");
        return;
    }
    ServiceI::setTimeoutOverrideMs(10000);
    const QString token = m->signIn("demo");
    // The class name carries the delay and the mode, so each configuration gets a class of its
    // own.
    const QString group = m->startClass("demo", QString("bench-%1-%2").arg(delayMs).arg(lane), "1");
    m->setAudience(group, "viewer", {"3"});
    m->setDelay("/v1/group/findStudentTranToLang", delayMs, delayMs);
    m->setDelay("/v1/group/sendMsg", delayMs, delayMs);
    QByteArray params;
    // Marshalled once from the token and group, then shared by every request.
    ServiceD::GroupStudentTranLangRequestMarshal({token, group}, params);

    for (auto _ : state) {
        // A fresh pool of at most 10 workers per iteration, so the backlog is measured from empty.
        QThreadPool pool;
        pool.setMaxThreadCount(10);
        std::map<QString, qint64> createdAt;
        int maxQueue = 0;
        int maxLane = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < int(schedule.size()); ++i) {
            // Sleeping until a fixed offset from start keeps the schedule absolute: a slow enqueue
            // does not push the later recognitions back.
            std::this_thread::sleep_until(start + std::chrono::milliseconds(schedule[size_t(i)].atMs));
            const int sentence = schedule[size_t(i)].sentence;
            const bool final = schedule[size_t(i)].final;
            // Position within the sentence, as the distance from the sentence's first recognition:
            // in the burst, i = 23 falls in sentence 2, which starts at index 20, so inSentence is
            // 3 and the duration is 4000000.
            const int inSentence = i - int(std::find_if(schedule.begin(), schedule.end(),
                                                        [sentence](const Recognition &r) { return r.sentence == sentence; })
                                           - schedule.begin());
            GroupSendGroupMessageRequest r;
            r.groupId = group;
            r.userId = "u1001";
            r.sessionId = "s";
            r.srcLang = "1";
            r.srcContent = QString("r%1").arg(i);
            r.type = sendGroupMessageTypeText(final ? SendGroupMessageRecognized : SendGroupMessageRecognizing);
            // Every recognition of a sentence shares one offset, and offsets rise with the
            // sentence, which is what the out-of-order count below checks.
            r.offset = QString::number(sentence * 10000000LL);
            r.srcOffset = r.offset;
            r.duration = QString::number((inSentence + 1) * 1000000LL);
            r.transLanguages = {{"2", "x"}, {"3", "y"}};
            // In lane mode the request gets the operation code and goes to the pool as it is; in
            // parallel mode it gets 0 and InPlace calls Group_FindLangAndSend itself.
            auto *s = new ServiceI(d.httpBase(), lane ? API_Group_FindLangAndSend : 0, params, QByteArray());
            s->setArg1(QVariant::fromValue(r));
            s->setArg2(QString("1"));
            s->setArg3(QString("2"));
            // srcContent "r<i>" is unique per recognition and comes back as the post's
            // src_content, which pairs each post with its creation time.
            createdAt[r.srcContent] = QDateTime::currentMSecsSinceEpoch();
            if (lane)
                pool.start(s);
            else
                pool.start(new InPlace(s));
            maxQueue = std::max(maxQueue, s_queued.load());
            maxLane = std::max(maxLane, GroupPostLane::pendingCount());
        }
        // Other work waits for a free worker behind whatever is queued.
        const qint64 probeStart = QDateTime::currentMSecsSinceEpoch();
        std::atomic<qint64> probeRan{0};
        struct Probe : QRunnable
        {
            std::atomic<qint64> *ran;
            void run() override { *ran = QDateTime::currentMSecsSinceEpoch(); }
        };
        auto *probe = new Probe;
        probe->ran = &probeRan;
        pool.start(probe);
        // Waits until the lane reports idle within 50 ms and no worker is busy, sampling both
        // backlog maxima every 5 ms meanwhile.
        while (!GroupPostLane::waitForAllIdle(50) || pool.activeThreadCount() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            maxQueue = std::max(maxQueue, s_queued.load());
            maxLane = std::max(maxLane, GroupPostLane::pendingCount());
        }
        // Also makes sure the probe has run before probeRan is read.
        pool.waitForDone();

        std::vector<double> latency;
        std::vector<double> finalLatency;
        int finals = 0;
        int inversions = 0;
        qint64 lastOffsetPosted = -1;
        for (const auto &post : m->journal("/v1/group/sendMsg")) {
            const QString id = post.json.value("src_content").toString();
            latency.push_back(static_cast<double>(post.receivedAtMs - createdAt[id]));
            if (post.json.value("type").toInt() == SendGroupMessageRecognized) {
                ++finals;
                finalLatency.push_back(latency.back());
            }
            const qint64 off = static_cast<qint64>(post.json.value("offset").toDouble());
            // lastOffsetPosted is a running maximum, so this counts each post whose sentence comes
            // before one already posted.
            if (off < lastOffsetPosted)
                ++inversions;
            lastOffsetPosted = std::max(lastOffsetPosted, off);
        }
        state.counters["recognitions"] = double(schedule.size());
        state.counters["posted"] = static_cast<double>(latency.size());
        state.counters["finals_posted"] = finals;
        state.counters["out_of_order"] = inversions;
        state.counters["pool_queue_max"] = maxQueue;
        state.counters["lane_backlog_max"] = maxLane;
        state.counters["other_op_wait_ms"] = static_cast<double>(probeRan.load() - probeStart);
        state.counters["post_ms_p50"] = benchutil::percentile(latency, 0.5);
        state.counters["post_ms_p99"] = benchutil::percentile(latency, 0.99);
        state.counters["post_ms_max"] = benchutil::percentile(latency, 1.0);
        state.counters["final_ms_p50"] = benchutil::percentile(finalLatency, 0.5);
        state.counters["final_ms_p99"] = benchutil::percentile(finalLatency, 0.99);
        state.counters["final_ms_max"] = benchutil::percentile(finalLatency, 1.0);
        // The worst final latency in units of the reply delay: 2400 ms at a 300 ms delay gives 8.
        state.counters["final_max_in_replies"] = benchutil::percentile(finalLatency, 1.0) / delayMs;
        state.counters["queries"] = double(m->journal("/v1/group/findStudentTranToLang").size());
        // Empties the journals so the next iteration counts only its own posts and queries.
        m->clearJournal();
    }
    d.stop();
}

void BM_FindLangAndSend_Lane(benchmark::State &state) { run(state, true, burstSchedule()); }
void BM_FindLangAndSend_Parallel(benchmark::State &state) { run(state, false, burstSchedule()); }
void BM_FindLangAndSend_Lane_Speech(benchmark::State &state) { run(state, true, speechSchedule()); }

} // namespace

// Each configuration plays its schedule once in wall time; the arguments are the reply delays in
// ms.
BENCHMARK(BM_FindLangAndSend_Lane)->Arg(300)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindLangAndSend_Parallel)->Arg(300)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindLangAndSend_Lane_Speech)->Arg(300)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qRegisterMetaType<GroupSendGroupMessageRequest>();
    // Held for the whole of main, so log lines stay off the benchmark's output.
    LogCatcher quiet(LogCatcher::Silent);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
