/*
 * Tests the Config reader and the IniFileEdit writer against INI files on disk, with QtTest
 * running each slot in the order it is declared. initTestCase points Config at a config.ini inside
 * a temporary folder and points the per-user config store into the same folder. init deletes that
 * file before every row, so each row starts with no file, and writeIni is how rows put content
 * there. The getters() table maps each key name to a lambda that calls its Config getter, so the
 * defaults rows, the value rows and the template check all use one list. main also serves as a
 * child process entry point for reads that must happen before any QCoreApplication exists.
 */
#include "config.h"
#include "inifileedit.h"

#include "../common/environmentskip.h"
#include "../common/tmpfsmount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

#include <functional>

#include <unistd.h>

namespace {
using Getter = std::function<QVariant()>;

// Built once, on first call, as a function-local static that all tests share. Keys are INI
// "section/name" paths, and each lambda wraps the getter's result in a QVariant so its userType
// can be checked. GetHighDpiScalingEnable gets a null folder here, while the child branch in main
// passes a real one.
const QMap<QString, Getter> &getters()
{
    static const QMap<QString, Getter> map = {
        {"api/host", [] { return QVariant(Config::GetAPIHost()); }},
        {"api/timeout", [] { return QVariant(Config::GetAPITimeout()); }},
        {"api/websocketurl", [] { return QVariant(Config::GetAPIWebsocketURL()); }},
        {"app/defaultLanguage", [] { return QVariant(Config::GetDefaultLanguage()); }},
        {"app/highDpiScalingEnable", [] { return QVariant(Config::GetHighDpiScalingEnable(QString())); }},
        {"app/keysource", [] { return QVariant(Config::GetKeySource()); }},
        {"app/recognizingEnable", [] { return QVariant(Config::GetRecognizingEnable()); }},
        {"app/reservationurl", [] { return QVariant(Config::GetReservationWebURL()); }},
        {"app/segmentationStrategy", [] { return QVariant(Config::GetSegmentationStrategy()); }},
        {"app/speechmaxreconnectnum", [] { return QVariant(Config::GetSpeechMaxReConnectNum()); }},
        {"app/speechMediaSource", [] { return QVariant(Config::GetSpeechMediaSource()); }},
        {"app/speechPhraseWeight", [] { return QVariant(Config::GetSpeechPhraseWeight()); }},
        {"app/speechProfanityOption", [] { return QVariant(Config::GetSpeechProfanityOption()); }},
        {"app/speechTarLangsIncrementEnable", [] { return QVariant(Config::GetSpeechTarLangsIncrementEnable()); }},
        {"app/speechWasMediaEnable", [] { return QVariant(Config::GetSpeechWasMediaEnable()); }},
        {"app/stuwebcodeurl", [] { return QVariant(Config::GetStuWebCodeURL()); }},
        {"app/unsupportDetectLangs", [] { return QVariant(Config::GetUnSupportDetectLangs()); }},
        {"app/version", [] { return QVariant(Config::GetVersion()); }},
        {"app/weburl", [] { return QVariant(Config::GetWebURL()); }},
        {"debug/clearHttpCache", [] { return QVariant(Config::GetClearHttpCache()); }},
        {"debug/log", [] { return QVariant(Config::GetLogEnable()); }},
        {"debug/logLevel", [] { return QVariant(Config::GetLogLevel()); }},
        {"debug/test", [] { return QVariant(Config::GetTestEnable()); }},
        {"debug/webEngineDisableGpu", [] { return QVariant(Config::GetWebEngineDisableGpu()); }},
        {"debug/weburlpreload", [] { return QVariant(Config::GetWebURLPreLoad()); }},
    };
    return map;
}
} // namespace

// Slots run in the order they are declared. m_path stays the override target between tests, and
// the tests that switch the override away set it back before they finish.
class TstConfig : public QObject
{
    Q_OBJECT

private:
    // Holds the per-user store and config.ini for the whole run; the folder is removed when the
    // test object is destroyed at the end of main.
    QTemporaryDir m_dir;
    // The file Config reads through the override; init deletes it before each row.
    QString m_path;

    // Replaces the whole file with text, then stamps it with a modification time one second later
    // than the previous call. A failed check here marks the test failed and returns from this
    // helper, not from its caller.
    void writeIni(const QByteArray &text)
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        // The bytes are flushed before the stamp is set, so no write left pending for close can
        // change the modification time again afterwards.
        QVERIFY(f.flush());
        // QSettings re-reads a file when its size or time stamp changed; rewrites within one tick of
        // the file system's clock would look unchanged, which no human edit does.
        static QDateTime stamp = QDateTime::currentDateTime().addDays(-1);
        // The static is shared by every call. For example, the first write is stamped a day ago
        // plus 1 s and the next plus 2 s, however quickly they follow each other.
        stamp = stamp.addSecs(1);
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase stops the whole run, so no test writes to a folder that does
        // not exist.
        QVERIFY(m_dir.isValid());
        // The per-user store of this test's own.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("userconfig").toLocal8Bit());
        m_path = m_dir.filePath("config.ini");
        // From here on every Config getter reads m_path instead of the config.ini beside the
        // executable.
        Config::setPathOverride(m_path);
    }

    // Runs before every row, so a row that calls no writeIni sees no file and gets the defaults.
    // QFile::remove on a missing file just returns false.
    void init() { QFile::remove(m_path); }

    // A null override falls back to config.ini in the executable's folder. The override is set
    // back to m_path so later tests keep reading the temporary file.
    void configPath()
    {
        Config::setPathOverride(QString());
        QCOMPARE(Config::GetConfigPath(), QCoreApplication::applicationDirPath() + "/config.ini");
        Config::setPathOverride(m_path);
        QCOMPARE(Config::GetConfigPath(), m_path);
    }

    // One row per getters() key, giving the value returned when no file exists. The expected
    // QVariant's type is part of the check: QVariant(0) asks for an int and QVariant(QString())
    // for a string.
    void defaultsWithoutFile_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("api/host") << "api/host" << QVariant(QString());
        QTest::newRow("api/timeout") << "api/timeout" << QVariant(0);
        QTest::newRow("api/websocketurl") << "api/websocketurl" << QVariant(QString());
        QTest::newRow("app/defaultLanguage") << "app/defaultLanguage" << QVariant(QString());
        QTest::newRow("app/highDpiScalingEnable") << "app/highDpiScalingEnable" << QVariant(true);
        QTest::newRow("app/keysource") << "app/keysource" << QVariant(1);
        QTest::newRow("app/recognizingEnable") << "app/recognizingEnable" << QVariant(true);
        QTest::newRow("app/reservationurl") << "app/reservationurl" << QVariant(QString());
        QTest::newRow("app/segmentationStrategy") << "app/segmentationStrategy" << QVariant(QString());
        QTest::newRow("app/speechmaxreconnectnum") << "app/speechmaxreconnectnum" << QVariant(0);
        QTest::newRow("app/speechMediaSource") << "app/speechMediaSource" << QVariant(QString());
        QTest::newRow("app/speechPhraseWeight") << "app/speechPhraseWeight" << QVariant(2);
        QTest::newRow("app/speechProfanityOption") << "app/speechProfanityOption" << QVariant(QString());
        QTest::newRow("app/speechTarLangsIncrementEnable") << "app/speechTarLangsIncrementEnable" << QVariant(false);
        QTest::newRow("app/speechWasMediaEnable") << "app/speechWasMediaEnable" << QVariant(true);
        QTest::newRow("app/stuwebcodeurl") << "app/stuwebcodeurl" << QVariant(QString());
        // The only default that is a non-empty string; the default rows of unsupportedDetectLang
        // check members of this same list.
        QTest::newRow("app/unsupportDetectLangs") << "app/unsupportDetectLangs" << QVariant(QString("57,92,98,104"));
        QTest::newRow("app/version") << "app/version" << QVariant(QString());
        QTest::newRow("app/weburl") << "app/weburl" << QVariant(QString());
        QTest::newRow("debug/clearHttpCache") << "debug/clearHttpCache" << QVariant(true);
        QTest::newRow("debug/log") << "debug/log" << QVariant(false);
        QTest::newRow("debug/logLevel") << "debug/logLevel" << QVariant(0);
        QTest::newRow("debug/test") << "debug/test" << QVariant(false);
        QTest::newRow("debug/webEngineDisableGpu") << "debug/webEngineDisableGpu" << QVariant(false);
        QTest::newRow("debug/weburlpreload") << "debug/weburlpreload" << QVariant(true);
    }

    // The key is looked up first, so a row that names an unmapped key fails with the key in its
    // message. Without that check, operator[] on the const map would hand back an empty
    // std::function, and calling it throws.
    void defaultsWithoutFile()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        QVERIFY2(getters().contains(key), qPrintable(key));
        const QVariant got = getters()[key]();
        // The type is compared on its own, so a getter that returns, say, a string where an int is
        // expected fails even if the two values would compare equal after conversion.
        QCOMPARE(got.userType(), expected.userType());
        QCOMPARE(got, expected);
    }

    // Every key is read from the file; the conversion follows QVariant's rules.
    void presentValues_data()
    {
        // raw is written after "name=" exactly as given, so the rows test how the text is parsed.
        // "abc" and "0x10" read as 0 because the number is read in base 10. An empty keysource
        // gives 0, not its default 1, because the key is present.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("host") << "api/host" << "http://h:1" << QVariant(QString("http://h:1"));
        QTest::newRow("timeout") << "api/timeout" << "30" << QVariant(30);
        QTest::newRow("timeout not a number") << "api/timeout" << "abc" << QVariant(0);
        QTest::newRow("timeout hex is not base 10") << "api/timeout" << "0x10" << QVariant(0);
        QTest::newRow("keysource negative") << "app/keysource" << "-3" << QVariant(-3);
        QTest::newRow("keysource empty") << "app/keysource" << "" << QVariant(0);
        QTest::newRow("phrase weight") << "app/speechPhraseWeight" << "5" << QVariant(5);
        QTest::newRow("reconnects") << "app/speechmaxreconnectnum" << "4" << QVariant(4);
        QTest::newRow("logLevel") << "debug/logLevel" << "3" << QVariant(3);
        // For debug/log, "true", "1" and "yes" read as true, and "0", "FALSE" and an empty value
        // read as false; any other non-empty text counts as true.
        QTest::newRow("log true") << "debug/log" << "true" << QVariant(true);
        QTest::newRow("log 1") << "debug/log" << "1" << QVariant(true);
        QTest::newRow("log yes") << "debug/log" << "yes" << QVariant(true);
        QTest::newRow("log 0") << "debug/log" << "0" << QVariant(false);
        QTest::newRow("log FALSE") << "debug/log" << "FALSE" << QVariant(false);
        QTest::newRow("log empty") << "debug/log" << "" << QVariant(false);
        QTest::newRow("highDpi false") << "app/highDpiScalingEnable" << "false" << QVariant(false);
        QTest::newRow("wasMedia false") << "app/speechWasMediaEnable" << "false" << QVariant(false);
        QTest::newRow("recognizing 0") << "app/recognizingEnable" << "0" << QVariant(false);
        QTest::newRow("clearHttpCache false") << "debug/clearHttpCache" << "false" << QVariant(false);
        QTest::newRow("preload false") << "debug/weburlpreload" << "false" << QVariant(false);
        QTest::newRow("test true") << "debug/test" << "true" << QVariant(true);
        QTest::newRow("gpu true") << "debug/webEngineDisableGpu" << "true" << QVariant(true);
        QTest::newRow("increment true") << "app/speechTarLangsIncrementEnable" << "true" << QVariant(true);
        QTest::newRow("media source") << "app/speechMediaSource" << "stream" << QVariant(QString("stream"));
        QTest::newRow("profanity") << "app/speechProfanityOption" << "masked" << QVariant(QString("masked"));
        QTest::newRow("strategy") << "app/segmentationStrategy" << "Semantic" << QVariant(QString("Semantic"));
        QTest::newRow("version") << "app/version" << "2.3.4" << QVariant(QString("2.3.4"));
        QTest::newRow("weburl") << "app/weburl" << "http://w/x?a=1" << QVariant(QString("http://w/x?a=1"));
        QTest::newRow("reservation") << "app/reservationurl" << "http://r" << QVariant(QString("http://r"));
        QTest::newRow("stuweb") << "app/stuwebcodeurl" << "http://s" << QVariant(QString("http://s"));
        QTest::newRow("websocket") << "api/websocketurl" << "ws://a/v1/ws" << QVariant(QString("ws://a/v1/ws"));
        // defaultLanguage is returned as text, so "2" stays the string "2" and does not become an
        // int.
        QTest::newRow("defaultLanguage") << "app/defaultLanguage" << "2" << QVariant(QString("2"));
        // An unquoted list in an INI file is a string list to QSettings; the getter still gives the text.
        QTest::newRow("unsupported list") << "app/unsupportDetectLangs" << "1,2,3" << QVariant(QString("1,2,3"));
        // An empty value gives an empty string, not the default list, because the key is present.
        QTest::newRow("unsupported empty") << "app/unsupportDetectLangs" << "" << QVariant(QString());
    }

    // Splits the key at its first '/' into a section and a name, and writes a file holding just
    // that key. For example, "api/timeout" with raw "30" becomes "[api]\ntimeout=30\n". The getter
    // is then called once against that file.
    void presentValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, raw);
        QFETCH(QVariant, expected);
        const QString section = key.section('/', 0, 0);
        const QString name = key.section('/', 1);
        writeIni(QString("[%1]\n%2=%3\n").arg(section, name, raw).toUtf8());
        const QVariant got = getters()[key]();
        QCOMPARE(got.userType(), expected.userType());
        QCOMPARE(got, expected);
    }

    // A null raw means no file at all, since init removed it, so the default list applies. An
    // empty string is a different case: it writes the key with an empty value.
    void unsupportedDetectLang_data()
    {
        QTest::addColumn<QString>("raw"); // null: key absent
        QTest::addColumn<int>("langId");
        QTest::addColumn<bool>("expected");
        QTest::newRow("default lists 57") << QString() << 57 << true;
        QTest::newRow("default lists 104") << QString() << 104 << true;
        QTest::newRow("default not 1") << QString() << 1 << false;
        // Items are trimmed and read as integers. " 5 , 6 " lists 5 and 6. "5,,6" skips the empty
        // item, so 0 is not listed. In "5,x" the "x" reads as 0, so 0 is listed.
        QTest::newRow("blanks around ids") << " 5 , 6 " << 6 << true;
        QTest::newRow("empty item skipped") << "5,,6" << 0 << false;
        QTest::newRow("empty value lists nothing") << "" << 57 << false;
        QTest::newRow("non-numeric reads as 0") << "5,x" << 0 << true;
        QTest::newRow("single id") << "9" << 9 << true;
    }

    // Writes the file only for rows that give a value, then calls IsUnSupportDetectLang directly
    // rather than parsing the getter's text here.
    void unsupportedDetectLang()
    {
        QFETCH(QString, raw);
        QFETCH(int, langId);
        QFETCH(bool, expected);
        if (!raw.isNull())
            writeIni(QString("[app]\nunsupportDetectLangs=%1\n").arg(raw).toUtf8());
        QCOMPARE(Config::IsUnSupportDetectLang(langId), expected);
    }

    // The template in the repository names every key, and the build puts a copy beside the executable.
    void templateHasEveryKey()
    {
        // Opened through QSettings, so its keys are counted the way Config's reads see them, as
        // "section/name".
        QSettings tpl(VARNOLT_CONFIG_TEMPLATE, QSettings::IniFormat);
        QCOMPARE(tpl.status(), QSettings::NoError);
        QStringList keys = tpl.allKeys();
        // Each mapped key must appear exactly once. Removing them leaves only the keys the
        // template has that getters() lacks, and those must be none, so the two agree in both
        // directions.
        for (const QString &key : getters().keys())
            QVERIFY2(keys.removeAll(key) == 1, qPrintable(key));
        QVERIFY2(keys.isEmpty(), qPrintable(keys.join(",")));
        // This is the same path configPath expects when no override is set.
        QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + "/config.ini"));
    }

    // Why a config.ini cannot be used, as start-up's one line says it; a file that can be used says nothing.
    void fileProblems_data()
    {
        QTest::addColumn<QString>("kind"); // what stands at the path: file, none, folder, link, locked
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason"); // empty: usable
        // The shipped template is read here so that one row checks it raises no problem.
        QFile tpl(VARNOLT_CONFIG_TEMPLATE);
        QVERIFY(tpl.open(QIODevice::ReadOnly));
        const QString text = "[debug]\r\nlog=true\r\n";
        // The QString's UTF-16 code units are copied as raw bytes, two per character, so the ASCII
        // text gains the zero bytes the reason calls NUL.
        const QByteArray utf16 = QByteArray("\xff\xfe", 2)
                                 + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        const QString noText = "not parsed (not text: it holds NUL bytes, as a UTF-16 file does)";
        QTest::newRow("missing") << "none" << QByteArray() << "missing";
        QTest::newRow("link to nothing") << "link" << QByteArray() << "missing";
        QTest::newRow("a folder") << "folder" << QByteArray() << "unreadable (a folder, not a file)";
        if (::geteuid() != 0) // the owner of every file reads it anyway
            QTest::newRow("no read permission") << "locked" << QByteArray("[debug]\nlog=true\n")
                                                << "unreadable (Permission denied)";
        // The keys before the broken header still parse; the last check in fileProblems relies on
        // that.
        QTest::newRow("open section header") << "file" << QByteArray("[debug]\nlog=true\n[app\nversion=1\n")
                                             << "not parsed (line 3: a section header without its closing \"]\")";
        QTest::newRow("UTF-16") << "file" << utf16 << noText;
        QTest::newRow("binary") << "file" << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 12) << noText;
        QTest::newRow("words, no keys") << "file" << QByteArray("log on please\n") << "not parsed (no \"key=value\" line could be read)";
        QTest::newRow("shipped template") << "file" << tpl.readAll() << "";
        // An empty file, or one with only comments and section headers, is usable. Having no keys
        // is not a problem, but text in which no line at all reads as key=value is.
        QTest::newRow("empty") << "file" << QByteArray() << "";
        QTest::newRow("comments and sections only") << "file" << QByteArray("; note\n# note\n[app]\n\n") << "";
    }
    // Builds the requested kind at m_path. "locked" is written like a file first and then left
    // with only the owner's write bit. Once set up, the scope guard removes a folder or a file on
    // any exit, so the next row starts clean.
    void fileProblems()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        if (kind == "file" || kind == "locked")
            writeIni(content);
        else if (kind == "folder")
            QVERIFY(QDir().mkdir(m_path));
        else if (kind == "link")
            QVERIFY(QFile::link(m_dir.filePath("nowhere.ini"), m_path));
        if (kind == "locked")
            QVERIFY(QFile::setPermissions(m_path, QFileDevice::WriteOwner));
        auto cleanUp = qScopeGuard([this] {
            // removeRecursively clears the folder kind; QFile::remove then clears a plain file or
            // the dangling link itself.
            QDir(m_path).removeRecursively();
            QFile::remove(m_path);
        });

        // Start-up has read keys of the file before it asks.
        Config::GetVersion();
        // fileProblem takes the path as an argument. fileProblemLine takes none and gives the full
        // sentence for the file Config reads, which here is m_path, or an empty string when the
        // file is usable.
        QCOMPARE(Config::fileProblem(m_path), reason);
        if (reason.isEmpty())
            QCOMPARE(Config::fileProblemLine(), QString());
        else
            QCOMPARE(Config::fileProblemLine(), "config.ini cannot be used: " + m_path + " is " + reason
                                                    + "; settings that cannot be read take their defaults");
        // Only said: what the getters read stays as it was (the open header still gives the keys before it).
        QCOMPARE(Config::GetLogEnable(), kind == "file" && content.contains("\nlog=true"));
    }

    // The fuzzer's seeds hold the shipped template as it is, so that they follow it when keys are added.
    void fuzzSeedsHoldTheTemplate()
    {
        // The seeds folder must hold at least four .ini files, and its template.ini must equal the
        // template byte for byte.
        const QDir seeds(VARNOLT_CONFIG_SEEDS);
        QVERIFY(seeds.entryList({"*.ini"}, QDir::Files).size() >= 4);
        QFile tpl(VARNOLT_CONFIG_TEMPLATE);
        QFile seed(seeds.filePath("template.ini"));
        QVERIFY(tpl.open(QIODevice::ReadOnly) && seed.open(QIODevice::ReadOnly));
        QCOMPARE(seed.readAll(), tpl.readAll());
    }

    // Before the application object exists the folder argument names the file (checked in a child
    // process that never makes one).
    void highDpiBeforeApplication_data()
    {
        // expected is the child's single stdout line after trimming: the high-DPI flag as true or
        // false, then gpu-on or gpu-off. Absent keys give the defaults, "true gpu-on".
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("false in that folder") << QByteArray("[app]\nhighDpiScalingEnable=false\n")
                                              << QByteArray("false gpu-on");
        QTest::newRow("absent keys") << QByteArray("[app]\nversion=1\n") << QByteArray("true gpu-on");
        // The web engine's GPU switch is read at the same moment, from the same file.
        QTest::newRow("GPU off in that folder") << QByteArray("[debug]\nwebEngineDisableGpu=true\n")
                                                << QByteArray("true gpu-off");
    }
    // Writes config.ini into a fresh folder and starts this same binary with --highdpi-child and
    // that folder, so main answers before any QCoreApplication is created. The child runs with
    // this process's environment minus VARNOLT_CONFIG, and it must exit with 0 within 10 s.
    void highDpiBeforeApplication()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, expected);
        // A folder local to this row. The override set by initTestCase lives only in this process,
        // so the child reads only what the folder argument names.
        QTemporaryDir dir;
        QFile f(dir.filePath("config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
        // Closed before the child starts, so the bytes are on disk when it reads them.
        f.close();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("VARNOLT_CONFIG");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--highdpi-child", dir.path()});
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput().trimmed(), expected);
    }

    // Only the key's value changes; every other byte stays (comments, order, spacing, list values, line
    // endings); a missing key or section is added.
    void iniEditChangesOnlyTheValue_data()
    {
        // Each row gives a file before and after setting [app] defaultLanguage to 2.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("value replaced")
            << QByteArray("; comment\n[app]\ndefaultLanguage=1\nunsupportDetectLangs=57,92,98,104\n")
            << QByteArray("; comment\n[app]\ndefaultLanguage=2\nunsupportDetectLangs=57,92,98,104\n");
        QTest::newRow("blanks and a comment after the value kept")
            << QByteArray("[app]\n  defaultLanguage =  1   ; 1 Chinese, 2 English\n")
            << QByteArray("[app]\n  defaultLanguage =  2   ; 1 Chinese, 2 English\n");
        // The quotes around the old value are not kept; the new value is written bare.
        QTest::newRow("quoted value") << QByteArray("[app]\ndefaultLanguage=\"1\"\n")
                                      << QByteArray("[app]\ndefaultLanguage=2\n");
        // The last line has no newline and keeps lacking one, because only the [app] line changes.
        QTest::newRow("empty value") << QByteArray("[app]\ndefaultLanguage=\n[debug]\nlog=true")
                                     << QByteArray("[app]\ndefaultLanguage=2\n[debug]\nlog=true");
        QTest::newRow("crlf") << QByteArray("[api]\r\nhost=h\r\n[app]\r\ndefaultLanguage=1\r\nversion=1\r\n")
                              << QByteArray("[api]\r\nhost=h\r\n[app]\r\ndefaultLanguage=2\r\nversion=1\r\n");
        // Only the key inside [app] counts; the key of the same name under [debug] stays 1.
        QTest::newRow("same key in another section untouched")
            << QByteArray("[debug]\ndefaultLanguage=1\n[app]\ndefaultLanguage=1\n")
            << QByteArray("[debug]\ndefaultLanguage=1\n[app]\ndefaultLanguage=2\n");
        QTest::newRow("commented-out line untouched")
            << QByteArray("[app]\n;defaultLanguage=1\n#defaultLanguage=1\ndefaultLanguage=1\n")
            << QByteArray("[app]\n;defaultLanguage=1\n#defaultLanguage=1\ndefaultLanguage=2\n");
        // The new line goes right after version=1.0, so the blank line and the comment stay in
        // front of [debug].
        QTest::newRow("key missing: after the section's last key, before its trailing comment")
            << QByteArray("[app]\nversion=1.0\n\n; the switches\n[debug]\nlog=true\n")
            << QByteArray("[app]\nversion=1.0\ndefaultLanguage=2\n\n; the switches\n[debug]\nlog=true\n");
        QTest::newRow("key missing in an empty section") << QByteArray("[app]\n[debug]\nlog=true\n")
                                                         << QByteArray("[app]\ndefaultLanguage=2\n[debug]\nlog=true\n");
        // Before the new section is appended, a newline ends the unterminated last line, and the
        // added section ends with its own newline.
        QTest::newRow("section missing") << QByteArray("[debug]\nlog=true")
                                         << QByteArray("[debug]\nlog=true\n[app]\ndefaultLanguage=2\n");
        QTest::newRow("empty file") << QByteArray() << QByteArray("[app]\ndefaultLanguage=2\n");
        // Bytes that are not ASCII, in comments and in other values, pass through unchanged.
        QTest::newRow("not ASCII around") << QByteArray("; 界面语言\n[app]\ntitle=课堂\ndefaultLanguage=1\n")
                                          << QByteArray("; 界面语言\n[app]\ntitle=课堂\ndefaultLanguage=2\n");
    }
    // withValue is checked as a function from bytes to bytes. Its output is then written to m_path
    // and read back through Config, which shows the result still parses with the new value.
    void iniEditChangesOnlyTheValue()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QCOMPARE(IniFileEdit::withValue(before, "app", "defaultLanguage", "2"), after);
        // What the edit wrote reads back as the value, the rest as before.
        writeIni(after);
        QCOMPARE(Config::GetDefaultLanguage(), QString("2"));
    }

    // The installation's own file: after a switch of the interface language it differs from the template
    // in that one line, byte for byte, and keeps its permissions.
    void setDefaultLanguageKeepsEveryOtherByte()
    {
        // Starts from the shipped template, which must hold defaultLanguage=1 on a line of its
        // own.
        QFile templ(VARNOLT_CONFIG_TEMPLATE);
        QVERIFY(templ.open(QIODevice::ReadOnly));
        const QByteArray original = templ.readAll();
        QVERIFY(original.contains("\ndefaultLanguage=1\n"));
        QVERIFY(original.contains("unsupportDetectLangs=57,92,98,104\n"));
        writeIni(original);
        // Owner read-write plus group read is not a usual default mode, so a write that reset the
        // permissions would show.
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const QFile::Permissions permissions = QFile::permissions(m_path);
        // SetDefaultLanguage also returns 0 when the file cannot be written (see the next test),
        // so the file's contents, not this value, show that the write happened.
        QCOMPARE(Config::SetDefaultLanguage("2"), 0);
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray expected = original;
        // The newlines on both sides tie the match to the whole line, so no other text containing
        // the key is touched.
        expected.replace("\ndefaultLanguage=1\n", "\ndefaultLanguage=2\n");
        QCOMPARE(f.readAll(), expected);
        QCOMPARE(QFile::permissions(m_path), permissions);
        QCOMPARE(Config::GetDefaultLanguage(), QString("2"));
        // Read back as the same text, so the write did not rewrite or quote the list value.
        QCOMPARE(Config::GetUnSupportDetectLangs(), QString("57,92,98,104"));
        // Setting 1 again must give back the exact original bytes.
        QCOMPARE(Config::SetDefaultLanguage("1"), 0);
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), original);
    }

    // An installed copy's config.ini cannot be written: the choice is kept for the user, with a warning,
    // and stands for app/defaultLanguage while the file stays unwritable; once the file takes a choice
    // again, the file holds it and the kept one is gone.
    void unwritableConfigKeepsTheChoiceForTheUser()
    {
        // A tmpfs mount can be made read-only, which stops writes even for root, whom permission
        // bits would not stop; mounting it needs root.
        const QString dir = m_dir.filePath("installed");
        TmpfsMount fs(dir, "size=64k");
        SKIP_UNLESS(testenv::Need::Root, fs.ok(), "needs root to mount a tmpfs that can be made read-only");
        const QString path = dir + "/config.ini";
        const QByteArray original = "; installed\n[app]\nversion=9.1\ndefaultLanguage=1\n";
        {
            // Scoped so the file closes and flushes before the mount turns read-only.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(original);
        }
        QVERIFY(fs.setReadOnly(true));
        Config::setPathOverride(path);
        // From here on, on any exit, the guard sets the override back to m_path so the later tests
        // read their own file.
        auto restore = qScopeGuard([this] { Config::setPathOverride(m_path); });

        QCOMPARE(Config::GetDefaultLanguage(), QString("1"));
        // If no warning matching this pattern, ending with the value, is issued, QtTest fails the
        // test; a matching warning is also kept off the output.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Config::SetDefaultLanguage, config.ini cannot be written .*value:2$"));
        QCOMPARE(Config::SetDefaultLanguage("2"), 0);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is untouched; the choice is held somewhere other than this file.
        QCOMPARE(f.readAll(), original);
        f.close();
        // The next start reads the kept choice.
        QCOMPARE(Config::GetDefaultLanguage(), QString("2"));

        // The file is writable again (an administrator changed it): it is the installation's word again.
        QVERIFY(fs.setReadOnly(false));
        // Once the file is writable, its own 1 wins over the kept 2, even though nothing was
        // written.
        QCOMPARE(Config::GetDefaultLanguage(), QString("1"));
        // A choice now goes into the file, and the kept one is dropped: read-only again, the file's value
        // stands.
        QCOMPARE(Config::SetDefaultLanguage("2"), 0);
        QVERIFY(fs.setReadOnly(true));
        QCOMPARE(Config::GetDefaultLanguage(), QString("2"));
        // Rewriting the file with 1 and making it read-only again tells the two sources apart: a
        // kept 2 that survived would read 2 here, while the file gives 1.
        QVERIFY(fs.setReadOnly(false));
        {
            QFile w(path);
            QVERIFY(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
            w.write(original);
        }
        QVERIFY(fs.setReadOnly(true));
        QCOMPARE(Config::GetDefaultLanguage(), QString("1"));
    }

    // Pending events are processed before the file is read back. The text check only needs both
    // lines to be present, not exact bytes.
    void setDefaultLanguageRoundTrip()
    {
        writeIni("[app]\nversion=1.0\n");
        QCOMPARE(Config::SetDefaultLanguage("2"), 0);
        QCoreApplication::processEvents();
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY2(text.contains("defaultLanguage=2"), qPrintable(text));
        QVERIFY(text.contains("version=1.0"));
        QCOMPARE(Config::GetDefaultLanguage(), QString("2"));
    }

    // Nothing is cached: an edit of the file shows at the next read.
    void editTakesEffectAtNextRead()
    {
        // Both files have the same size, and writeIni stamps them one second apart, so the second
        // read still sees a changed file.
        writeIni("[api]\ntimeout=5\n");
        QCOMPARE(Config::GetAPITimeout(), 5);
        writeIni("[api]\ntimeout=7\n");
        QCOMPARE(Config::GetAPITimeout(), 7);
    }
};

// With "--highdpi-child <folder>" the binary prints the two flags read from that folder's
// config.ini and exits before any QCoreApplication exists. Otherwise it builds the application and
// runs the TstConfig slots. The check argc > 2 makes sure argv[2] exists.
int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--highdpi-child") == 0) {
        const bool v = Config::GetHighDpiScalingEnable(QString::fromLocal8Bit(argv[2]));
        const bool gpuOff = Config::GetWebEngineDisableGpu(QString::fromLocal8Bit(argv[2]));
        // Both words go on one line, for example "false gpu-on", which the parent trims and
        // compares.
        fputs(v ? "true" : "false", stdout);
        fputs(gpuOff ? " gpu-off\n" : " gpu-on\n", stdout);
        return 0;
    }
    // The application object is made only here, after the child branch, because the child must
    // read its config with no application object in existence.
    QCoreApplication app(argc, argv);
    TstConfig test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_config.moc"
