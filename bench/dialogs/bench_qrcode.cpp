// The QR code of the share dialog: building the symbol image at the thumbnail's 140 and the popup's 282
// pixels, for an audience link and for a 300-byte link; and what a share of a new class costs on screen,
// setMeetingCodeInfo (thumbnail, fields) followed by a press on the thumbnail (the popup drawn with the
// current link and shown). Reports the median and the 99th percentile in microseconds; one frame at 60 Hz
// is 16.7 ms.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "../benchutil.h"
#include "../widgetbenchmain.h"
#include "meetingcodedialog.h"
#include "meetingcodeqrcodedialog.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// An audience link as the main window builds it (a 40-character token), 140 bytes: version 7 at level L.
QString audienceLink(int groupNumber)
{
    return QString("http://127.0.0.1:18080/web/student.html?userId=u1001&groupId=g%1&srcLang=1&tarLang=2"
                   "&access_token=EZvrtzpNxkVM2H04W91p4vJ1vHTXSxfCsyHGBxnV")
        .arg(groupNumber);
}

QString linkOf(int kind)
{
    if (kind == 0)
        return audienceLink(1001);
    QString link = audienceLink(1001) + "&note=";
    while (link.toUtf8().size() < 300)
        link += QChar('a' + link.size() % 26);
    return link;
}

void BM_CreateQRCodeImage(benchmark::State &state)
{
    const int size = int(state.range(0));
    const QString text = linkOf(int(state.range(1)));
    state.SetLabel(QString("%1 px, %2 bytes").arg(size).arg(text.toUtf8().size()).toStdString());
    std::vector<double> samples;
    int side = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const QImage image = MeetingCodeDialog::createQRCodeImage(text, size);
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        side = image.width();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["image_px"] = side;
    benchutil::reportMedianP99(state, samples, "us");
}
BENCHMARK(BM_CreateQRCodeImage)->Args({140, 0})->Args({282, 0})->Args({140, 1})->Args({282, 1})->Unit(benchmark::kMicrosecond);

// A new class's share: the dialog filled with the class's links, then the thumbnail pressed, which draws
// the popup's code with that link and shows it. Every round is another class, so nothing is reused.
void BM_SetMeetingCodeInfoAndPress(benchmark::State &state)
{
    QWidget owner;
    owner.resize(1200, 750);
    owner.show();
    auto *dialog = new MeetingCodeDialog(&owner);
    dialog->show();
    QApplication::processEvents();
    QLabel *thumbnail = dialog->findChild<QLabel *>("label_QRCode");
    std::vector<double> samples;
    int group = 1000;
    for (auto _ : state) {
        const QString link = audienceLink(++group);
        const QString spokesman = link + "%26spokesman";
        const auto start = Clock::now();
        dialog->setMeetingCodeInfo(QString("g%1").arg(group), link, spokesman, "demo " + spokesman + "\n4821", "4821");
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(70, 70), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(thumbnail, &press);
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        dialog->qrCodeDialog()->hide();
    }
    benchutil::reportMedianP99(state, samples, "us");
    delete dialog;
}
BENCHMARK(BM_SetMeetingCodeInfoAndPress)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchutil::runWidgetBenchmarks(argc, argv);
}
