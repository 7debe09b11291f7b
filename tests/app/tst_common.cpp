/*
 * Tests the Common helpers and Config's language reading, with data-driven rows for most
 * functions. A temporary folder serves as the XDG data home, and its config.ini is the path Config
 * reads. Tests that depend on the time zone set TZ per row, and cleanup puts it back to UTC after
 * each test. Some tests change process-wide values, such as g_languageType, the scale factors and
 * XDG_DATA_HOME, and restore them before returning.
 */
#include "../common/environmentskip.h"
#include "common.h"
#include "config.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <QFontDatabase>
#include <QtTest>

#include <ctime>

class TstCommon : public QObject
{
    Q_OBJECT

private:
    // Holds the data home and config.ini for the whole test case; it is removed when the test
    // object is destroyed.
    QTemporaryDir m_tmp;

    // tzset makes the C library re-read TZ, so local-time conversions follow the new zone. In the
    // POSIX form "CST-8", the minus sign means eight hours ahead of UTC.
    static void setTimeZone(const char *tz)
    {
        qputenv("TZ", tz);
        tzset();
    }

private slots:
    // Runs once before every test, so the environment and config path are in place before any
    // helper looks for the data folder.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        qputenv("XDG_DATA_HOME", m_tmp.filePath("data").toLocal8Bit());
        QVERIFY(QDir().mkpath(m_tmp.filePath("data")));
        Config::setPathOverride(m_tmp.filePath("config.ini"));
    }

    // Runs after each test function, so a row that sets CST-8 does not leak into the next test.
    void cleanup() { setTimeZone("UTC"); }

    // Unreserved characters are kept as they are. Any other byte becomes % followed by two
    // lower-case hex digits, zero-padded. Multi-byte UTF-8 characters are encoded one byte at a
    // time.
    void urlEncode_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("unreserved kept") << QByteArray("aZ09-._~") << QByteArray("aZ09-._~");
        QTest::newRow("space") << QByteArray("a b") << QByteArray("a%20b");
        QTest::newRow("slash lower case") << QByteArray("/") << QByteArray("%2f");
        QTest::newRow("plus") << QByteArray("+") << QByteArray("%2b");
        QTest::newRow("e acute, byte by byte") << QByteArray("\xc3\xa9") << QByteArray("%c3%a9");
        QTest::newRow("control zero-padded") << QByteArray("\x01") << QByteArray("%01");
        QTest::newRow("equals and ampersand") << QByteArray("a=1&b") << QByteArray("a%3d1%26b");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void urlEncode()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QCOMPARE(QByteArray::fromStdString(Common::urlEncode(in.toStdString())), out);
    }

    // Accepted addresses have exactly one @, a non-empty local part, and a domain with at least
    // one dot and no empty label. A blank in the local part is accepted.
    void isValidEmail_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "a@b.c" << true;
        QTest::newRow("blank in local part") << "a b@x.org" << true;
        QTest::newRow("no dot after @") << "a@bc" << false;
        QTest::newRow("nothing before @") << "@b.c" << false;
        QTest::newRow("nothing after @") << "a@" << false;
        QTest::newRow("two @") << "a@b@c.d" << false;
        QTest::newRow("empty between dots") << "a@b..c" << false;
        QTest::newRow("leading dot") << "a@.b.c" << false;
        QTest::newRow("trailing dot") << "a@b.c." << false;
        QTest::newRow("no @") << "ab.c" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isValidEmail()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(Common::isValidEmail(address), valid);
    }

    // Type 1 uses Chinese unit words, type 2 uses h and m, and type 3 gives digits only. 5400 s is
    // 90 minutes, which gives 1h30m or "130". 3719 s is 1 h 1 min 59 s, and the seconds are
    // dropped. In the type-2 rows, a zero hour count is dropped for -120 but kept for 59, and zero
    // minutes are dropped for 3600.
    void formatDuration_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("1h30m zh") << qint64(5400) << 1 << QString::fromUtf8("1小时30分钟");
        QTest::newRow("hours only") << qint64(3600) << 2 << "1h";
        QTest::newRow("under a minute") << qint64(59) << 2 << "0h0m";
        QTest::newRow("negative") << qint64(-120) << 2 << "-2m";
        QTest::newRow("digits only") << qint64(5400) << 3 << "130";
        QTest::newRow("zero zh") << qint64(0) << 1 << QString::fromUtf8("0小时0分钟");
        QTest::newRow("seconds dropped") << qint64(3719) << 2 << "1h1m";
    }
    void formatDuration()
    {
        QFETCH(qint64, seconds);
        QFETCH(int, type);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(Common::formatDuration(seconds, type)), text);
    }

    void formatDate_data()
    {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // 1796774400 is the UTC midnight that starts the expected day. One hour earlier is 23:00
        // UTC on the day before, which is 07:00 on the expected day at UTC+8.
        QTest::newRow("utc") << QByteArray("UTC") << qint64(1796774400) << "2026-12-09";
        QTest::newRow("utc+8 crosses the day") << QByteArray("CST-8") << qint64(1796774400 - 3600) << "2026-12-09";
        QTest::newRow("epoch") << QByteArray("UTC") << qint64(0) << "1970-01-01";
        // Beyond what the C library can convert: an empty text, never a read through a null result.
        QTest::newRow("unconvertible") << QByteArray("UTC") << qint64(0x7fffffffffffffffLL) << "";
    }
    void formatDate()
    {
        QFETCH(QByteArray, tz);
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        setTimeZone(tz.constData());
        QCOMPARE(QString::fromStdString(Common::formatDate(seconds)), text);
    }

    // An offset or Z fixes the instant whatever the local zone is. For example, 08:00+08:00 and
    // 19:00-05:00 on the day before both give 00:00 UTC. The space-separated form is read in the
    // local zone, so 08:00 under CST-8 is the same instant. Empty text gives 0.
    void stringToSeconds_data()
    {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        const qint64 dec9 = QDateTime(QDate(2026, 12, 9), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        QTest::newRow("offset with ms") << QByteArray("UTC") << "2026-12-09T08:00:00.000+08:00" << dec9;
        QTest::newRow("offset") << QByteArray("UTC") << "2026-12-09T08:00:00+08:00" << dec9;
        QTest::newRow("negative offset") << QByteArray("UTC") << "2026-12-08T19:00:00-05:00" << dec9;
        QTest::newRow("Z") << QByteArray("UTC") << "2026-12-09T00:00:00Z" << dec9;
        QTest::newRow("offset ignores local zone") << QByteArray("CST-8") << "2026-12-09T08:00:00+08:00" << dec9;
        QTest::newRow("plain is local, utc") << QByteArray("UTC") << "2026-12-09 00:00:00" << dec9;
        QTest::newRow("plain is local, utc+8") << QByteArray("CST-8") << "2026-12-09 08:00:00" << dec9;
        QTest::newRow("empty") << QByteArray("UTC") << "" << qint64(0);
    }
    void stringToSeconds()
    {
        QFETCH(QByteArray, tz);
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        setTimeZone(tz.constData());
        QCOMPARE(Common::stringToSeconds(text.toStdString()), seconds);
    }

    // The rejected forms are: no date and time, a date alone, month 13, a T form without an
    // offset, and an offset without a colon.
    void stringToSecondsRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << "yesterday";
        QTest::newRow("date only") << "2026-12-09";
        QTest::newRow("bad month") << "2026-13-09 08:00:00";
        QTest::newRow("T without offset") << "2026-12-09T08:00:00";
        QTest::newRow("offset without colon") << "2026-12-09T08:00:00+0800";
    }
    void stringToSecondsRejects()
    {
        QFETCH(QString, text);
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("^Failed to parse the time string: .*" + QRegularExpression::escape(text)));
        QCOMPARE(Common::stringToSeconds(text.toStdString()), qint64(0));
    }

    // Joining an empty list gives an empty string, but splitting an empty string gives one empty
    // element. The separator match is case-sensitive. splitToIntVector drops empty and non-numeric
    // pieces, and " 2" with a leading blank is dropped too. containsString is case-sensitive.
    void lists()
    {
        QCOMPARE(Common::joinIntVector({-1, 2}, ","), QString("-1,2"));
        QCOMPARE(Common::joinIntVector({}, ","), QString());
        QCOMPARE(Common::joinStringVector({"a", "", "b"}, ";"), QString("a;;b"));
        QCOMPARE(Common::splitToStringVector("", ","), QVector<QString>({""}));
        QCOMPARE(Common::splitToStringVector("a,,b", ","), QVector<QString>({"a", "", "b"}));
        QCOMPARE(Common::splitToStringVector("aXbxc", "X"), QVector<QString>({"a", "bxc"}));
        QCOMPARE(Common::splitToIntVector("3,x,,5", ","), QVector<int>({3, 5}));
        QCOMPARE(Common::splitToIntVector("1, 2,-3", ","), QVector<int>({1, -3}));
        QVERIFY(Common::containsInt({1, 2}, 2));
        QVERIFY(!Common::containsInt({}, 2));
        QVERIFY(Common::containsString({"a", "B"}, "B"));
        QVERIFY(!Common::containsString({"a", "B"}, "b"));
    }

    // Order is ignored and the element count must match. How often each value repeats is not
    // compared: {1,1,2} and {1,2,2} count as the same. The same rows are converted to strings to
    // check the string version.
    void sameLists_data()
    {
        QTest::addColumn<QVector<int>>("a");
        QTest::addColumn<QVector<int>>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("both empty") << QVector<int>{} << QVector<int>{} << true;
        QTest::newRow("order ignored") << QVector<int>{1, 2} << QVector<int>{2, 1} << true;
        QTest::newRow("different count") << QVector<int>{1, 2} << QVector<int>{1} << false;
        QTest::newRow("repetitions beyond equal count") << QVector<int>{1, 1, 2} << QVector<int>{1, 2, 2} << true;
        QTest::newRow("different members") << QVector<int>{1, 3} << QVector<int>{1, 2} << false;
    }
    void sameLists()
    {
        QFETCH(QVector<int>, a);
        QFETCH(QVector<int>, b);
        QFETCH(bool, same);
        QCOMPARE(Common::isSameIntList(a, b), same);
        QVector<QString> sa, sb;
        for (int v : a)
            sa << QString::number(v);
        for (int v : b)
            sb << QString::number(v);
        QCOMPARE(Common::isSameStringList(sa, sb), same);
    }

    // Zero and negative lengths give an empty string.
    void randomDigits()
    {
        QCOMPARE(Common::getRandomDigits(0), QString());
        QCOMPARE(Common::getRandomDigits(-3), QString());
        const QString d = Common::getRandomDigits(64);
        QCOMPARE(d.size(), 64);
        QVERIFY(QRegularExpression("^[0-9]+$").match(d).hasMatch());
    }

    // The data path ends in a slash, and the logo paths append "/logo/..." to it as it is.
    void dataFolder()
    {
        const QString expected = m_tmp.filePath("data") + "/Varnolt/";
        QCOMPARE(Common::getAppDataPath(), expected);
        QVERIFY(QFileInfo(expected).isDir()); // made on first use
        QCOMPARE(Common::getCurrentLogoPath(true), expected + "/logo/current_full.png");
        QCOMPARE(Common::getTmpLogoPath(false), expected + "/logo/tmp_overlay.png");

        // A data home that is missing is made.
        qputenv("XDG_DATA_HOME", m_tmp.filePath("missing/share").toLocal8Bit());
        QCOMPARE(Common::getAppDataPath(), m_tmp.filePath("missing/share") + "/Varnolt/");
        QVERIFY(QFileInfo(m_tmp.filePath("missing/share/Varnolt")).isDir());

        // One that cannot be made: the application's folder, with a critical message each time.
        qputenv("XDG_DATA_HOME", "/proc/no-such-place");
        QTest::ignoreMessage(QtCriticalMsg,
                             "getAppDataPath failed, not found ProgramData dir, use appDirPath instead");
        // XDG_DATA_HOME is put back afterwards so that later tests find the temporary data home.
        QCOMPARE(Common::getAppDataPath(), QCoreApplication::applicationDirPath());
        qputenv("XDG_DATA_HOME", m_tmp.filePath("data").toLocal8Bit());
    }

    void files()
    {
        const QString path = m_tmp.filePath("lines.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file mixes CRLF and LF endings, has an empty third line and ends without a newline,
        // and every line is expected back with its ending stripped.
        f.write("first\r\nsecond\n\nfourth");
        f.close();
        QCOMPARE(Common::readAllLines(path), QVector<QString>({"first", "second", "", "fourth"}));
        QCOMPARE(Common::readFirstLine(path), QString("first"));
        QCOMPARE(Common::readAllLines(m_tmp.filePath("nope")), QVector<QString>());
        QCOMPARE(Common::readFirstLine(m_tmp.filePath("nope")), QString());

        const QString dir = m_tmp.filePath("one");
        // A second call on an existing folder still returns true.
        QVERIFY(Common::ensureDirExists(dir));
        QVERIFY(Common::ensureDirExists(dir));
        QVERIFY(!Common::ensureDirExists(m_tmp.filePath("two/levels"))); // one level only
    }

    // Only language type 2 selects the _en files; 0, 1 and the stray 5 select the Chinese ones.
    void defaultLogo_data()
    {
        QTest::addColumn<int>("languageType");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("en full") << 2 << true << "/logo/default_full_en2.png";
        QTest::newRow("zh full") << 1 << true << "/logo/default_full2.png";
        QTest::newRow("absent key, 0, counts as zh") << 0 << false << "/logo/default_overlay2.png";
        QTest::newRow("stray 5 counts as zh") << 5 << true << "/logo/default_full2.png";
        QTest::newRow("en overlay") << 2 << false << "/logo/default_overlay_en2.png";
    }
    void defaultLogo()
    {
        QFETCH(int, languageType);
        QFETCH(bool, full);
        QFETCH(QString, suffix);
        // g_languageType is process-wide, so it is saved and restored around the check.
        const int saved = g_languageType;
        g_languageType = languageType;
        QCOMPARE(Common::getDefaultLogoPath(full), QCoreApplication::applicationDirPath() + suffix);
        g_languageType = saved;
    }

    void languageType_data()
    {
        // A null string writes a config.ini with no defaultLanguage key. Only "2" reads as 2;
        // every other value reads as 1.
        QTest::addColumn<QString>("raw"); // null: key absent
        QTest::addColumn<int>("type");
        QTest::newRow("absent") << QString() << 1;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("2") << "2" << 2;
        QTest::newRow("0") << "0" << 1;
        QTest::newRow("3") << "3" << 1;
        QTest::newRow("garbage") << "en" << 1;
    }
    void languageType()
    {
        QFETCH(QString, raw);
        QFETCH(int, type);
        QFile f(m_tmp.filePath("config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (!raw.isNull())
            f.write(QString("[app]\ndefaultLanguage=%1\n").arg(raw).toUtf8());
        else
            f.write("[app]\nversion=x\n");
        QVERIFY(f.flush());
        // Static, so it moves forward one second per row from a day in the past, and consecutive
        // rewrites of the file never share a modification time.
        static QDateTime stamp = QDateTime::currentDateTime().addDays(-1);
        stamp = stamp.addSecs(1);
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        f.close();
        QCOMPARE(Common::readLanguageType(), type);
        QCOMPARE(Common::normalizeLanguageType(type), type);
        // However a window stores the raw reading, the process-wide value reads back normalised.
        const int saved = g_languageType;
        g_languageType = Config::GetDefaultLanguage().toInt();
        QCOMPARE(int(g_languageType), type);
        QCOMPARE(g_languageType == 2, type == 2);
        g_languageType = saved;
    }

    // Some language ids map to a per-script family whatever the language type is. Other ids give
    // the interface family: its English name with U+200C appended for type 2, and the Chinese name
    // for types 1 and 0.
    void langFontName_data()
    {
        QTest::addColumn<int>("langId");
        QTest::addColumn<int>("languageType");
        QTest::addColumn<QString>("name");
        QTest::newRow("2 en") << 2 << 2 << "Noto Sans";
        QTest::newRow("67 zh") << 67 << 1 << QString::fromUtf8("思源黑体");
        QTest::newRow("3 zh") << 3 << 1 << QString::fromUtf8("思源宋体-日语");
        QTest::newRow("7 en") << 7 << 2 << "Noto Serif Korean";
        QTest::newRow("16 zh") << 16 << 1 << "Noto Naskh Arabic";
        QTest::newRow("17 en") << 17 << 2 << "Mongolian Baiti";
        QTest::newRow("19 zh") << 19 << 1 << QString::fromUtf8("思源黑体-马来语");
        QTest::newRow("20 en") << 20 << 2 << "Noto Sans Thai";
        QTest::newRow("22 zh") << 22 << 1 << QString::fromUtf8("思源黑体-老挝语");
        QTest::newRow("51 en") << 51 << 2 << "Noto Sans Khmer";
        QTest::newRow("other en") << 1 << 2 << QString("Microsoft YaHei") + QChar(0x200C);
        QTest::newRow("other zh") << 1 << 1 << QString::fromUtf8("微软雅黑");
        QTest::newRow("other, type 0") << 99 << 0 << QString::fromUtf8("微软雅黑");
    }
    void langFontName()
    {
        QFETCH(int, langId);
        QFETCH(int, languageType);
        QFETCH(QString, name);
        QCOMPARE(Common::getLangFontName(langId, languageType), name);
    }

    // A font file that is missing or holds no font yields no family: the interface's family instead of an
    // empty one.
    void langFontFallsBack()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^getLangFont: no font family in"));
        QCOMPARE(Common::fontFamilyFromFile(dir.filePath("missing.ttf")), Common::getDefaultFontFamily());
        QFile junk(dir.filePath("junk.ttf"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^getLangFont: no font family in"));
        QCOMPARE(Common::fontFamilyFromFile(junk.fileName()), Common::getDefaultFontFamily());
        // Id 17 gives its family by name, and an unmapped id such as 1 gives the default family.
        QCOMPARE(Common::getLangFont(17).family(), QString("Mongolian Baiti"));
        QCOMPARE(Common::getLangFont(1).family(), Common::getDefaultFontFamily());
    }

    // Asking again for a file's family does not register the file again.
    void langFontFileRegisteredOnce()
    {
        const QString path = QCoreApplication::applicationDirPath() + "/resources/ttf/NotoSans.ttf";
        // The test is skipped when the shipped font file is not beside the test binary.
        SKIP_UNLESS(testenv::Need::Fonts, QFile::exists(path), "the shipped fonts are not beside the test");
        // Registering the file here takes id "before". The first fontFamilyFromFile call registers
        // it once more, and the final call below expects the id after that.
        const int before = QFontDatabase::addApplicationFont(path);
        QVERIFY(before >= 0);
        const QString family = Common::fontFamilyFromFile(path);
        QVERIFY(!family.isEmpty());
        for (int i = 0; i < 5; ++i)
            QCOMPARE(Common::fontFamilyFromFile(path), family);
        QCOMPARE(Common::getLangFont(2).family(), family);
        // Font ids count registrations: only the first request above added one.
        QCOMPARE(QFontDatabase::addApplicationFont(path), before + 2);
    }

    void setWidgetFont()
    {
        // A null widget is accepted.
        Common::setWidgetFont(nullptr, QFont()); // no crash
        QWidget parent;
        auto *child = new QWidget(&parent);
        auto *grandChild = new QWidget(child);
        QFont font("Sans", 21);
        Common::setWidgetFont(&parent, font);
        // The font reaches the grandchild, so it is applied through the whole subtree.
        QCOMPARE(grandChild->font().pointSize(), 21);
        QCOMPARE(child->font().family(), QString("Sans"));
    }

    void clockAndWait()
    {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const qint64 ms = Common::getCurrentMilliseconds();
        // The millisecond clock must fall within a second after the reference reading, and the
        // second clock within one second of it.
        QVERIFY(ms >= before && ms - before < 1000);
        QVERIFY(qAbs(Common::getCurrentSeconds() - ms / 1000) <= 1);
        // waitWithEvents must return at least the 20 ms it was asked to wait.
        QVERIFY(Common::waitWithEvents(20) >= 20);
    }

    void scaleFactors()
    {
        Common::setCurScaleFactor(1.25);
        Common::setCurCeilScaleFactor(2.0);
        QCOMPARE(Common::getCurScaleFactor(), 1.25);
        QCOMPARE(Common::getCurCeilScaleFactor(), 2.0);
        // Both factors are put back to 1.0 so that later tests see the default scale.
        Common::setCurScaleFactor(1.0);
        Common::setCurCeilScaleFactor(1.0);
    }

    void macAndIp()
    {
        QString mac = "stale";
        QString ip = "stale";
        // Both strings are expected to be overwritten, and the address must not be loopback.
        Common::getLocalMacAndIp(mac, ip);
        QVERIFY(mac != "stale" && ip != "stale");
        QVERIFY(ip != "127.0.0.1");
    }

    void processRunning()
    {
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QVERIFY(Common::isProcessRunning(self));
        // The test's own name matches in upper case and with ".exe" appended.
        QVERIFY(Common::isProcessRunning(self.toUpper() + ".exe"));
        QVERIFY(!Common::isProcessRunning("QtWebEngineProcess-not-here.exe"));
        QVERIFY(!Common::isProcessRunning(""));
    }
};

// QTEST_MAIN creates the application object, which the QWidget-based tests need before any widget
// exists.
QTEST_MAIN(TstCommon)
#include "tst_common.moc"
