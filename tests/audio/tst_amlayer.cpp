#include "am_log.h"
#include "error_code.h"
#include "record_audio.h"

#include <QtTest>

using namespace am;

namespace {
QStringList g_messages;
QtMsgType g_lastType = QtDebugMsg;
void captureHandler(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    g_lastType = type;
    g_messages << msg;
}
} // namespace

class TstAmLayer : public QObject
{
    Q_OBJECT

private slots:
    void errorTexts_data();
    void errorTexts();
    void factory_data();
    void factory();
    void shortNames_data();
    void shortNames();
    void logLevels_data();
    void logLevels();
    void longMessageIsCut();
    void recorderDefaults();
};

void TstAmLayer::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "no error";
    QTest::newRow("2") << 2 << "not support for now";
    QTest::newRow("4") << 4 << "need init first";
    QTest::newRow("9") << 9 << "com get endpoint failed";
    QTest::newRow("25") << 25 << "com get padding size unexpected";
    QTest::newRow("26") << 26 << "audio device removed";
    QTest::newRow("44") << 44 << "ffmpeg find input format failed";
    QTest::newRow("48") << 48 << "avfilter alloc avfilter failed";
    QTest::newRow("53") << 53 << "avfilter add frame failed";
    QTest::newRow("58") << 58 << "gid geet dibbits failed";
    QTest::newRow("86") << 86 << "remux input or output file invalid";
    QTest::newRow("87") << 87 << "unknown";
    QTest::newRow("114") << 114 << "unknown";
    QTest::newRow("-1") << -1 << "unknown";
}

void TstAmLayer::errorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(QString(error_text(code)), text);
}

void TstAmLayer::factory_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("result");
    QTest::newRow("1") << 1 << 2;
    QTest::newRow("2") << 2 << 0;
    QTest::newRow("3") << 3 << 0;
    QTest::newRow("4") << 4 << 2;
}

void TstAmLayer::factory()
{
    QFETCH(int, type);
    QFETCH(int, result);
    // No sound server is needed to build one.
    qputenv("PULSE_SERVER", "unix:/nonexistent/varnolt-test");
    record_audio *sentinel = reinterpret_cast<record_audio *>(quintptr(0x1234));
    record_audio *out = sentinel;
    QCOMPARE(record_audio_new(type, &out), result);
    if (result == 0) {
        QVERIFY(out != sentinel && out != nullptr);
        QCOMPARE(out->start(), 4); // before init
        // Without a server the recorder cannot open anything.
        if (type == 2)
            QCOMPARE(out->init("x", "Default", true), 7);
        QCOMPARE(out->stop(), 0);
        delete out;
    } else {
        QCOMPARE(out, sentinel);
    }
}

void TstAmLayer::shortNames_data()
{
    QTest::addColumn<QString>("pretty");
    QTest::addColumn<QString>("name");
    QTest::newRow("method") << "virtual int am::record_audio_pulse::init(const string&, const string&, bool)"
                            << "am::record_audio_pulse::init";
    QTest::newRow("static") << "static int am::device_audios::get_devices(bool, std::__cxx11::list<am::DEVICE_AUDIOS>&)"
                            << "am::device_audios::get_devices";
    QTest::newRow("pointer return") << "AVFrame* am::x::f()" << "am::x::f";
    QTest::newRow("template return") << "std::vector<std::pair<int, int> > am::x::g(int)" << "am::x::g";
    QTest::newRow("constructor") << "am::record_audio_pulse::record_audio_pulse()" << "am::record_audio_pulse::record_audio_pulse";
}

void TstAmLayer::shortNames()
{
    QFETCH(QString, pretty);
    QFETCH(QString, name);
    char buf[256];
    const QByteArray p = pretty.toUtf8();
    QCOMPARE(QString(am_log_short_name(p.constData(), buf, sizeof(buf))), name);
}

void TstAmLayer::logLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("qtType");
    QTest::newRow("debug") << int(LOG_DEBUG) << int(QtDebugMsg);
    QTest::newRow("info") << int(LOG_INFO) << int(QtInfoMsg);
    QTest::newRow("warn") << int(LOG_WARN) << int(QtWarningMsg);
    QTest::newRow("error") << int(LOG_ERROR) << int(QtCriticalMsg);
    QTest::newRow("fatal is info") << int(LOG_FATAL) << int(QtInfoMsg);
}

void TstAmLayer::logLevels()
{
    QFETCH(int, level);
    QFETCH(int, qtType);
    g_messages.clear();
    QtMessageHandler old = qInstallMessageHandler(captureHandler);
    am_log(level, "obj=%p, value %d", (void *)nullptr, 42);
    qInstallMessageHandler(old);
    QCOMPARE(g_messages.size(), 1);
    QCOMPARE(int(g_lastType), qtType);
    QVERIFY2(g_messages.first().contains("value 42"), qPrintable(g_messages.first()));
}

void TstAmLayer::longMessageIsCut()
{
    g_messages.clear();
    const std::string longText(5000, 'x');
    QtMessageHandler old = qInstallMessageHandler(captureHandler);
    AM_LOG_INFO("%s", longText.c_str());
    qInstallMessageHandler(old);
    QCOMPARE(g_messages.size(), 1);
    // Qt quotes a streamed QString; the text inside is 4095 bytes.
    QString m = g_messages.first();
    m.remove('"');
    QCOMPARE(m.size(), 4095);
}

void TstAmLayer::recorderDefaults()
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/varnolt-test");
    record_audio *r = nullptr;
    QCOMPARE(record_audio_new(2, &r), 0);
    QCOMPARE(r->_sample_rate, 48000);
    QCOMPARE(r->_bit_rate, 3072000);
    QCOMPARE(r->_channel_num, 2);
    QCOMPARE(r->_channel_layout, quint64(0x3));
    QCOMPARE(r->_bit_per_sample, 32);
    QCOMPARE(r->_sample_fmt, int(AV_SAMPLE_FMT_FLT));
    QCOMPARE(r->get_time_base().den, 1000000);
    QCOMPARE(r->get_peak_value(), -1.0f); // nothing opened
    delete r;
}

QTEST_GUILESS_MAIN(TstAmLayer)
#include "tst_amlayer.moc"
