// Latency of a group message: from the double sending it to IMProcessor's signal arriving on the GUI
// thread (queued, as the main window receives it), at 50 messages a second. Reports the median and the
// 99th percentile in microseconds.

#include "../benchutil.h"
#include "clouddouble.h"
#include "groupservice.h"
#include "improcessor.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Records when each message arrives, indexed by the number carried in its content; a repeated
// index, or one outside the round's range, changes nothing, so allReceived fires once, when every
// slot is filled.
class Sink : public QObject
{
    Q_OBJECT
public:
    // One slot per message of the round; a default time_point means it has not arrived yet, so the
    // vector must be resized before any message is sent.
    std::vector<Clock::time_point> received;
    int got = 0;
signals:
    void allReceived();
public slots:
    void slot_im_recvMessage(QString, QString, QString content)
    {
        const auto now = Clock::now();
        const int i = content.toInt();
        if (i >= 0 && i < int(received.size()) && received[i] == Clock::time_point()) {
            received[i] = now;
            if (++got == int(received.size()))
                emit allReceived();
        }
    }
};

// Sends count messages 1000 / rate = 20 ms apart from a separate thread, so 250 messages take
// about 5 s, and measures each one from its send to the queued slot on the GUI thread.
void BM_GroupMessageToGuiSignal(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const int rate = 50;
    cd::CloudDouble dbl;
    auto module = std::make_unique<cd::GroupService>();
    cd::GroupService *group = module.get();
    dbl.addModule(std::move(module));
    if (!dbl.start()) {
        state.SkipWithError("the double did not start");
        return;
    }
    qputenv("IMSDK_ENDPOINT", (dbl.wsBase() + "/v1/im").toUtf8());
    QTemporaryDir data;

    const QString sig = dbl.credentials().issue(cd::Credentials::UserSig, "bench");
    IMProcessor im(nullptr, "1400000001", sig);
    im.setDataPath(data.path());
    Sink sink;
    // Queued, so each message waits for the GUI thread's event loop, and that wait is part of the
    // measured latency.
    QObject::connect(&im, &IMProcessor::s_im_recvMessage, &sink, &Sink::slot_im_recvMessage, Qt::QueuedConnection);
    im.init();
    im.joinGroup("bench", "bench-group");
    QElapsedTimer wait;
    wait.start();
    // Events are pumped in 10 ms slices so that the join can finish; the wait gives up after 5 s.
    while (!im.isJoinedGroup() && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!im.isJoinedGroup()) {
        state.SkipWithError("could not join");
        im.uninit();
        return;
    }

    std::vector<double> latencies;
    for (auto _ : state) {
        std::vector<Clock::time_point> sent(count);
        sink.received.assign(count, Clock::time_point());
        sink.got = 0;
        std::atomic<int> done{0};
        // Sleeping until an absolute schedule keeps the pace: a slow send delays only its own
        // message, not the ones after it.
        std::thread sender([&] {
            auto next = Clock::now();
            for (int i = 0; i < count; ++i) {
                std::this_thread::sleep_until(next);
                sent[i] = Clock::now();
                group->sendText("bench-group", QString::number(i));
                done = i + 1;
                next += std::chrono::milliseconds(1000 / rate);
            }
        });
        // The GUI thread sleeps in its event loop, as the main window's does, until the last one arrives.
        QEventLoop loop;
        QObject::connect(&sink, &Sink::allReceived, &loop, &QEventLoop::quit);
        // Upper bound for the round: the sending time plus 5 s, e.g. 250 * 1000 / 50 + 5000 =
        // 10000 ms.
        QTimer::singleShot(count * 1000 / rate + 5000, &loop, &QEventLoop::quit);
        loop.exec();
        // The sender thread writes sent, so it is read only after the thread is joined.
        sender.join();
        const int received = sink.got;
        // Only messages that arrived add a latency; the rest are counted in lost.
        for (int i = 0; i < count; ++i)
            if (sink.received[i] != Clock::time_point())
                latencies.push_back(std::chrono::duration<double, std::micro>(sink.received[i] - sent[i]).count());
        state.counters["lost"] = double(count - received);
    }
    im.uninit();
    if (latencies.empty()) {
        state.SkipWithError("nothing arrived");
        return;
    }
    state.counters["median_us"] = benchutil::percentile(latencies, 0.5);
    state.counters["p99_us"] = benchutil::percentile(latencies, 0.99);
    // Rank 1.0 selects the last sorted sample, which is the maximum.
    state.counters["max_us"] = benchutil::percentile(latencies, 1.0);
    state.counters["messages"] = double(latencies.size());
}

} // namespace

BENCHMARK(BM_GroupMessageToGuiSignal)->Arg(250)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // The client writes debug lines nowhere; keep the terminal out of the measurement.
    LogCatcher quiet(LogCatcher::Silent);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_imlatency.moc"
