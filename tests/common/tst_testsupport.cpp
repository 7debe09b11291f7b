// The tests' own helpers: the image comparison (a small rounding passes, a changed pixel fails and is
// named), the environment skip (a skip by hand, a failure under a runner that provides the thing, root
// always a skip and listed) and the log catcher (catchers that overlap, end in any order and hand the
// handler back; the one way tests and benchmarks take the log). The skip cases run this program again as a child with a probe object, so that
// the outcome a test run would see (skip, failure, exit code) is what is checked.

#include "environmentskip.h"
#include "imagecompare.h"
#include "logcatcher.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// 40 x 30, a gradient with some translucency, so every channel carries something.
QImage picture()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 6, y * 8, 120, 200 + (x % 3) * 20));
    return image;
}

// The picture with one channel of one pixel moved by `delta` (premultiplied, as the comparison sees it).
QImage nudged(int x, int y, int channel, int delta)
{
    QImage image = picture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb p = image.pixel(x, y);
    int c[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
    c[channel] = qBound(0, c[channel] + delta, c[3]);
    image.setPixel(x, y, qRgba(c[0], c[1], c[2], c[3]));
    return image;
}

const char *const kProbeFlag = "--environment-skip-probe";

} // namespace

// Run as a child: the skips as tests would make them.
class SkipProbe : public QObject
{
    Q_OBJECT

private slots:
    void pulse()
    {
        SKIP_UNLESS(testenv::Need::PulseAudio, testenv::privatePulseAnswers(), "needs the private PulseAudio");
        QVERIFY(true);
    }
    void root()
    {
        SKIP_UNLESS(testenv::Need::Root, false, "needs root to mount a small tmpfs");
        QVERIFY(true);
    }
    void espeak()
    {
        SKIP_UNLESS(testenv::Need::EspeakNg, testenv::hasPrograms({"no-such-speech-program"}), "needs espeak-ng");
        QVERIFY(true);
    }
};

class TestSupport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    struct Run
    {
        int exitCode = -1;
        QString output;
    };
    Run probe(const QString &function, const QMap<QString, QString> &env)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"VARNOLT_TEST_PROVIDES", "VARNOLT_TEST_SKIP_LOG", "PULSE_SERVER"})
            e.remove(name);
        for (auto it = env.begin(); it != env.end(); ++it)
            e.insert(it.key(), it.value());
        QProcess p;
        p.setProcessEnvironment(e);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {kProbeFlag, function});
        Run r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.output = QString::fromUtf8(p.readAll());
        return r;
    }
    // file:line of each source line under the roots that fits, but in the files whose path ends as exempt.
    static QStringList sourceLinesWhere(const QStringList &roots, const QStringList &exempt,
                                        const std::function<bool(const QByteArray &)> &fits)
    {
        QStringList places;
        for (const QString &root : roots) {
            QDirIterator it(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (std::any_of(exempt.cbegin(), exempt.cend(), [&](const QString &e) { return path.endsWith(e); }))
                    continue;
                QFile f(path);
                if (!f.open(QIODevice::ReadOnly)) {
                    places << path + ": unreadable";
                    continue;
                }
                int line = 0;
                for (const QByteArray &text : f.readAll().split('\n')) {
                    ++line;
                    if (fits(text))
                        places << QString("%1:%2").arg(path).arg(line);
                }
            }
        }
        return places;
    }
    QString skipLog() const { return m_dir.filePath("skips.txt"); }
    QString readSkipLog() const
    {
        QFile f(skipLog());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void imagesCompared_data()
    {
        QTest::addColumn<QImage>("actual");
        QTest::addColumn<bool>("same");
        QTest::addColumn<QPoint>("first");
        QTest::addColumn<int>("largest");
        QTest::newRow("identical") << picture() << true << QPoint(-1, -1) << 0;
        QTest::newRow("another format, same pixels")
            << picture().convertToFormat(QImage::Format_ARGB32_Premultiplied) << true << QPoint(-1, -1) << 0;
        QTest::newRow("one channel off by 1") << nudged(7, 3, 1, -1) << true << QPoint(-1, -1) << 1;
        QTest::newRow("one channel off by 2") << nudged(7, 3, 2, 2) << true << QPoint(-1, -1) << 2;
        QTest::newRow("one channel off by 3") << nudged(7, 3, 0, 3) << false << QPoint(7, 3) << 3;
        QTest::newRow("one channel off by 10") << nudged(12, 20, 1, -10) << false << QPoint(12, 20) << 10;
        QTest::newRow("alpha off by 10") << nudged(0, 29, 3, -10) << false << QPoint(0, 29) << 10;
        QTest::newRow("a pixel gone") << [] {
            QImage image = picture();
            image.setPixel(39, 0, qRgba(0, 0, 0, 0));
            return image;
        }() << false << QPoint(39, 0) << 200; // its alpha
    }
    void imagesCompared()
    {
        QFETCH(QImage, actual);
        QFETCH(bool, same);
        QFETCH(QPoint, first);
        QFETCH(int, largest);
        const imagecompare::Result r = imagecompare::compare(actual, picture());
        QCOMPARE(r.same, same);
        QCOMPARE(r.first, first);
        QCOMPARE(r.largest, largest);
        QCOMPARE(r.differing, same ? 0 : 1);
        QCOMPARE(r.message.isEmpty(), same);
        if (!same) {
            QVERIFY2(r.message.contains(QString("first difference at (%1, %2)").arg(first.x()).arg(first.y())),
                     qPrintable(r.message));
            QVERIFY2(r.message.contains(QString("largest difference %1 ").arg(largest)), qPrintable(r.message));
        }
    }

    void imageSizesCompared()
    {
        const imagecompare::Result r = imagecompare::compare(picture().copy(0, 0, 40, 29), picture());
        QVERIFY(!r.same);
        QCOMPARE(r.message, QString("sizes differ: actual 40 x 29, expected 40 x 30"));
        QVERIFY(!imagecompare::compare(QImage(), picture()).same);
        QVERIFY(imagecompare::compare(QImage(), QImage()).same);
    }

    // The macro passes a rounding step and fails the test function on a real change.
    void macroPassesARoundingStep()
    {
        COMPARE_IMAGES(nudged(5, 5, 0, 2), picture());
        COMPARE_IMAGES(nudged(5, 5, 3, -1), picture());
    }
    void macroFailsOnAChangedPixel()
    {
        QEXPECT_FAIL("", "one channel of one pixel is off by 10", Abort);
        COMPARE_IMAGES(nudged(20, 10, 2, 10), picture());
    }

    void skipsByHand()
    {
        QFile::remove(skipLog());
        const Run r = probe("pulse", {{"VARNOLT_TEST_SKIP_LOG", skipLog()}});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.output.contains("SKIP   : SkipProbe::pulse() needs the private PulseAudio"), qPrintable(r.output));
        QVERIFY2(r.output.contains("Totals: 2 passed, 0 failed, 1 skipped"), qPrintable(r.output));
        QVERIFY(readSkipLog().contains("pulse: needs the private PulseAudio"));
    }

    // Under a runner that provides the sound server, its absence fails the test: PULSE_SERVER unset (the
    // runner forgot to start it) or pointing nowhere (the server died).
    void failsWhenTheRunnerProvidesIt_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("no server named") << QString();
        QTest::newRow("nothing listens") << QString("unix:%1/nowhere/native").arg(m_dir.path());
    }
    void failsWhenTheRunnerProvidesIt()
    {
        QFETCH(QString, server);
        QMap<QString, QString> env{{"VARNOLT_TEST_PROVIDES", "espeak-ng pulseaudio fonts"},
                                   {"VARNOLT_TEST_SKIP_LOG", skipLog()}};
        if (!server.isEmpty())
            env.insert("PULSE_SERVER", server);
        QFile::remove(skipLog());
        const Run r = probe("pulse", env);
        QVERIFY2(r.exitCode > 0, qPrintable(r.output));
        QVERIFY2(r.output.contains("FAIL!  : SkipProbe::pulse() needs the private PulseAudio - but the test runner "
                                   "provides pulseaudio"),
                 qPrintable(r.output));
        QVERIFY(!r.output.contains("SKIP"));
        QVERIFY(readSkipLog().isEmpty());
    }

    // Only the named things are provided: another need still skips.
    void otherNeedsStillSkip()
    {
        const Run r = probe("espeak", {{"VARNOLT_TEST_PROVIDES", "pulseaudio fonts"}});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.output.contains("SKIP   : SkipProbe::espeak() needs espeak-ng"), qPrintable(r.output));
        const Run provided = probe("espeak", {{"VARNOLT_TEST_PROVIDES", "pulseaudio,espeak-ng"}});
        QVERIFY2(provided.exitCode > 0 && provided.output.contains("FAIL!  : SkipProbe::espeak()"),
                 qPrintable(provided.output));
    }

    // Root is never provided: a skip, listed for the runner's summary.
    void rootStaysASkip()
    {
        QFile::remove(skipLog());
        const Run r = probe("root", {{"VARNOLT_TEST_PROVIDES", "pulseaudio espeak-ng pocketsphinx fonts root"},
                                     {"VARNOLT_TEST_SKIP_LOG", skipLog()}});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.output.contains("SKIP   : SkipProbe::root() needs root to mount a small tmpfs"), qPrintable(r.output));
        QCOMPARE(readSkipLog(), QCoreApplication::applicationName() + " root: needs root to mount a small tmpfs\n");
    }

    // No test skips around the helper.
    void everySkipGoesThroughTheHelper()
    {
        const QByteArray bareSkip = QByteArray("QSKIP") + '(';
        const QStringList bare = sourceLinesWhere({VARNOLT_TESTS_DIR}, {"/common/environmentskip.h"},
                                                  [&](const QByteArray &text) { return text.contains(bareSkip); });
        QVERIFY2(bare.isEmpty(), qPrintable("QSKIP outside SKIP_UNLESS at " + bare.join(", ")));
    }

    // Each live catcher gets every line, whichever ended first; a silent one keeps nothing; a watcher sees
    // each line as it comes; the handler from before the first is back after the last.
    void logCatchersOverlap()
    {
        static QStringList outside;
        const QtMessageHandler before =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { outside << m; });
        QStringList watched;
        {
            auto first = std::make_unique<LogCatcher>();
            qInfo("one");
            auto second = std::make_unique<LogCatcher>();
            LogCatcher watcher([&watched](QtMsgType type, const QMessageLogContext &, const QString &m) {
                if (type == QtWarningMsg)
                    watched << m;
            }, false);
            qWarning("two");
            QCOMPARE(first->lines(), (QStringList{"one", "two"}));
            first.reset();
            qInfo("three");
            LogCatcher silent(LogCatcher::Silent);
            qWarning("four");
            QCOMPARE(second->lines(), (QStringList{"two", "three", "four"}));
            QCOMPARE(second->linesOf(QtWarningMsg), (QStringList{"two", "four"}));
            QCOMPARE(second->indexOf("fo"), 2);
            QCOMPARE(silent.lines(), QStringList());
            QCOMPARE(watcher.lines(), QStringList());
            second.reset();
            qInfo("five");
            QCOMPARE(outside, QStringList());
        }
        qInfo("six");
        qInstallMessageHandler(before);
        QCOMPARE(watched, (QStringList{"two", "four"}));
        QCOMPARE(outside, QStringList{"six"});
    }

    // No test or benchmark takes the log with a handler of its own: the catcher is the one way. Putting the
    // program's own handler in place (and the default back after it) stays allowed.
    void everyLogCatchGoesThroughTheCatcher()
    {
        const QByteArray install = QByteArray("qInstallMessageHandler") + '(';
        const QStringList own = sourceLinesWhere(
            {VARNOLT_TESTS_DIR, VARNOLT_BENCH_DIR}, {"/common/logcatcher.h", "/common/tst_testsupport.cpp"},
            [&](const QByteArray &text) {
                const int at = text.indexOf(install);
                if (at < 0)
                    return false;
                const QByteArray argument = text.mid(at + install.size()).trimmed();
                return !argument.startsWith("nullptr)") && !argument.startsWith("outputMessage)");
            });
        QVERIFY2(own.isEmpty(), qPrintable("a log handler of its own at " + own.join(", ")));
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], kProbeFlag) == 0) {
        SkipProbe probe;
        QStringList args{QCoreApplication::applicationFilePath()};
        for (int i = 2; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return QTest::qExec(&probe, args);
    }
    TestSupport support;
    return QTest::qExec(&support, argc, argv);
}

#include "tst_testsupport.moc"
