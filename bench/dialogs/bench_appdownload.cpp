// The installer download of 200 MB from the double's package service on loopback, through the download
// dialog as the client runs it (GUI thread, Qt's network stack, the file written chunk by chunk). Reports
// the throughput and the GUI thread's time per delivered chunk that carries a readyRead (the dialog's
// write of it and its progress update, as Qt hands it to the reply on the GUI thread): median and 99th
// percentile in microseconds, against one frame at 60 Hz (16.7 ms); with the slowest chunk, how many took
// longer than a frame, and the slowest write alone (the file is written on the GUI thread, and the kernel
// may hold a write back while it flushes dirty pages).
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise. BENCH_PACKAGE_MB changes the size.

#include "../benchutil.h"
#include "appdownloaddialog.h"
#include "clouddouble.h"
#include "common.h"
#include "initresources.h"
#include "packageservice.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Times every event the watched object gets on the GUI thread; keeps those during which it emitted
// readyRead.
class TimingApp : public QApplication
{
public:
    using QApplication::QApplication;

    QObject *watched = nullptr;
    bool readyReadSeen = false;
    Clock::time_point eventStart;
    std::vector<double> samplesUs;
    std::vector<double> writeUs; // from the event's start to the end of the dialog's readyRead slot

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!watched || receiver != watched)
            return QApplication::notify(receiver, event);
        readyReadSeen = false;
        const auto start = Clock::now();
        eventStart = start;
        const bool result = QApplication::notify(receiver, event);
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (readyReadSeen)
            samplesUs.push_back(us);
        return result;
    }
};

TimingApp *app() { return static_cast<TimingApp *>(QCoreApplication::instance()); }

qint64 packageBytes()
{
    const int mb = qEnvironmentVariableIntValue("BENCH_PACKAGE_MB");
    return qint64(mb > 0 ? mb : 200) * 1024 * 1024;
}

void BM_Download(benchmark::State &state)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    cd::CloudDouble cloud;
    cloud.addDefaultModules();
    if (!cloud.start()) {
        state.SkipWithError("the double did not start");
        return;
    }
    auto *package = cloud.module<cd::PackageService>();
    package->setSize(packageBytes());
    UserInfo offer;
    offer.version = "2.0.0";
    offer.packageUrl = cloud.httpBase() + "/download/varnolt_2.0.0_amd64.deb";
    offer.packageSize = static_cast<int>(package->size());

    AppDownloadDialog dialog;
    dialog.setUpgradeInfo(offer);
    std::vector<double> seconds;
    int chunks = 0;
    app()->samplesUs.clear();
    app()->writeUs.clear();
    for (auto _ : state) {
        const auto start = Clock::now();
        dialog.start();
        auto *reply = dialog.findChild<QNetworkReply *>();
        if (!reply) {
            state.SkipWithError("no download started");
            break;
        }
        app()->watched = reply;
        // Connected after the dialog's own slot, so it runs when that one has written the chunk.
        QObject::connect(reply, &QNetworkReply::readyRead, [] {
            app()->readyReadSeen = true;
            app()->writeUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - app()->eventStart).count());
        });
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!dialog.isDownloading())
                loop.quit();
        });
        poll.start(5);
        loop.exec();
        app()->watched = nullptr;
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (dialog.statusText() != QString::fromUtf8("下载完成")) {
            state.SkipWithError("the download did not complete");
            break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    chunks = static_cast<int>(app()->samplesUs.size());
    const double mb = double(packageBytes()) / (1024 * 1024);
    std::vector<double> rates;
    for (double s : seconds)
        rates.push_back(mb / s);
    std::sort(rates.begin(), rates.end());
    if (!rates.empty())
        state.counters["MiB_per_s_median"] = rates[rates.size() / 2];
    state.counters["readyReads"] = double(chunks) / std::max<size_t>(1, seconds.size());
    state.counters["max_us"] =
        app()->samplesUs.empty() ? 0 : *std::max_element(app()->samplesUs.begin(), app()->samplesUs.end());
    int overFrame = 0;
    for (double us : app()->samplesUs)
        overFrame += us > 16700 ? 1 : 0;
    state.counters["over_16.7ms"] = overFrame;
    benchutil::reportMedianP99(state, app()->samplesUs, "us", "gui_per_readyRead_");
    if (!app()->writeUs.empty())
        state.counters["write_max_us"] = *std::max_element(app()->writeUs.begin(), app()->writeUs.end());
    cloud.stop();
}

} // namespace

BENCHMARK(BM_Download)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    LogCatcher quiet(LogCatcher::Silent);
    TimingApp application(argc, argv);
    varnoltInitResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
