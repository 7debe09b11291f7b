// The upgrade and download dialogs on their own (offscreen): the download against the double's package
// service in each of its modes, with a recording hand-over and a fake clock for the watchdog; the checks
// before a request; the progress log; closing, Escape and retry; the upgrade dialog's modes and keys.

#include "../common/interfacelanguage.h"
#include "../common/logcatcher.h"
#include "../meeting/faketimesource.h"
#include "appdownloaddialog.h"
#include "appdownloadrules.h"
#include "appupgradedialog.h"
#include "clouddouble.h"
#include "common.h"
#include "initresources.h"
#include "packagehandover.h"
#include "packageservice.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using Mode = cd::PackageService::Mode;

namespace {

// Thin lookups used by every test: each finds a child of the dialog by object name. Only isRed
// inspects styling; the status text comes from the dialog's own statusText accessor.
QString status(AppDownloadDialog &d) { return d.statusText(); }
QString percent(AppDownloadDialog &d) { return d.findChild<QLabel *>("labelProgress")->text(); }
QPushButton *button(QWidget &d, const char *name) { return d.findChild<QPushButton *>(name); }
// The status label counts as showing an error only when its style sheet contains this colour
// string. Error styling done any other way would read as not red.
bool isRed(AppDownloadDialog &d) { return d.findChild<QLabel *>("label")->styleSheet().contains("#F8232E"); }
// Permission bits of a path as lstat reports them, or -1 when lstat fails. Because lstat does not
// follow a symbolic link, a link reports its own mode. A missing path gives -1, which can never
// equal 0600 or 0700.
int modeOf(const QString &path)
{
    struct stat st;
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits. For example, a regular file with mode 0100600 yields 0600.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Prefix of the failure status shown for transfer errors. Tests match it with startsWith because
// the error message that follows depends on the failure. englishStatusTexts checks the English
// form of the same prefix.
const QString kNetworkFailure = QString::fromUtf8("下载失败，请检查网络连接，错误信息：");

} // namespace

// Every test runs against one double that initTestCase starts once. init puts the package service
// back to default settings and the default size, clears its request record and the hand-over
// record, and deletes the download folder, so each test begins with an empty folder and the Normal
// mode.
class TstAppDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    // Owned for the whole run: started in initTestCase and stopped in cleanupTestCase.
    std::unique_ptr<cd::CloudDouble> m_double;
    // Non-owning pointer to the double's package module. It is only valid while m_double lives.
    cd::PackageService *m_package = nullptr;
    // Rebuilt for each test in init. The watchdog moves only when a test calls advance on it, so
    // real waiting never fires a timeout.
    std::unique_ptr<FakeTimeScope> m_time;
    // Rebuilt in init, so each test's log checks see only lines captured during that test. cleanup
    // releases it before the clock.
    std::unique_ptr<LogCatcher> m_log;
    // Paths the hand-over hook installed in initTestCase received, in call order. An empty list
    // means nothing was installed.
    QStringList m_handedOver;
    // Value the hook returns. It is reset to true in init; installFailures sets it false so the
    // hand-over reports failure.
    bool m_handOverResult = true;

    // cleanPath drops doubled or trailing slashes, so this path and the dialog's own paths compare
    // equal as strings.
    QString downloadDir() const { return QDir::cleanPath(Common::getAppDataPath() + "/download"); }
    // Only regular files are listed, so a leftover .part file counts as something left behind.
    QStringList downloadFiles() const { return QDir(downloadDir()).entryList(QDir::Files); }
    // Address of a file on the double's HTTP server; for example "a.deb" becomes httpBase followed
    // by "/download/a.deb".
    QString url(const QString &name) const { return m_double->httpBase() + "/download/" + name; }

    // Builds an offer whose size equals what the double currently serves. With the default size,
    // packageSize is 1048576.
    UserInfo offer(const QString &version = "2.0.0", const QString &name = "varnolt_2.0.0_amd64.deb",
                   bool force = false)
    {
        UserInfo u;
        u.version = version;
        u.packageUrl = name.startsWith("http") || name.contains(':') || name.isEmpty() ? name : url(name);
        u.packageSize = static_cast<int>(m_package->size());
        u.isForce = force;
        return u;
    }

    // Started, then waited for until it is no longer downloading.
    void runDownload(AppDownloadDialog &d, int timeoutMs = 20000)
    {
        // Waiting is on real time through polling, since the fake clock never advances here. A
        // transfer that stalls is therefore only caught by the timeout of this wait.
        d.start();
        QTRY_VERIFY_WITH_TIMEOUT(!d.isDownloading(), timeoutMs);
    }

    // The state every refused or failed download must end in. The status is red, no transfer is
    // running, the folder holds neither a .part file nor a package, and the single button has
    // turned into the enabled retry button.
    void verifyFailedWithNothingLeft(AppDownloadDialog &d)
    {
        QVERIFY2(isRed(d), qPrintable(status(d)));
        QVERIFY(!d.isDownloading());
        QVERIFY2(downloadFiles().isEmpty(), qPrintable(downloadFiles().join(",")));
        // Nothing to install; the one button now offers another try (a forced upgrade has no other).
        QCOMPARE(button(d, "pushButton1")->text(), QString::fromUtf8("重新下载"));
        QVERIFY(button(d, "pushButton1")->isEnabled());
    }

private slots:
    // The order matters here. XDG_DATA_HOME is pointed at a fresh temporary folder before the
    // double starts or any dialog exists, so downloads land inside it. The hand-over hook then
    // replaces the system installer with a recorder that returns m_handOverResult.
    void initTestCase()
    {
        varnoltInitResources();
        m_data = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
        m_double = std::make_unique<cd::CloudDouble>();
        m_double->addDefaultModules();
        QVERIFY(m_double->start());
        m_package = m_double->module<cd::PackageService>();
        QVERIFY(m_package);
        // The lambda captures this, which is why cleanupTestCase clears the hook before the test
        // object goes away.
        platform::setPackageHandOver([this](const QString &path) {
            m_handedOver << path;
            return m_handOverResult;
        });
    }
    void cleanupTestCase()
    {
        // The hook is cleared first: it refers to this object's members.
        platform::setPackageHandOver(nullptr);
        m_double->stop();
    }
    void init()
    {
        // The fake clock and log catcher are made before the settings are reset, so anything
        // logged by that reset is captured for this test.
        m_time = std::make_unique<FakeTimeScope>();
        m_log = std::make_unique<LogCatcher>(QByteArray("clouddouble"));
        m_package->setSettings(cd::PackageService::Settings());
        m_package->setSize(cd::PackageService::kDefaultSize);
        m_package->clearRequests();
        m_handedOver.clear();
        m_handOverResult = true;
        // Each test starts with no download folder at all, which also removes any package left by
        // the previous test.
        QDir(downloadDir()).removeRecursively();
    }
    void cleanup()
    {
        // Released in reverse order of creation in init.
        m_log.reset();
        m_time.reset();
    }

    // ---- download against the double ----

    // A key in the package's address (a signed download link) stays out of every line the download logs.
    void addressKeysStayOutOfTheLog()
    {
        // An arbitrary literal. The test looks for neither its first 8 nor its last 8 characters,
        // so leaking either half of it fails too.
        const QString key = "k7Q2mZ9xW4pL8vN3";
        UserInfo u = offer();
        u.packageUrl += "?sig=" + key + "&Expires=1999999999";
        AppDownloadDialog d;
        d.setUpgradeInfo(u);
        d.show();
        // An index into the log, so that only lines produced by this download are examined.
        const int before = m_log->lines().size();
        runDownload(d);
        QCOMPARE(status(d), QString::fromUtf8("下载完成"));
        const QStringList lines = m_log->lines().mid(before);
        QVERIFY(!lines.filter("start download, version=2.0.0").isEmpty());
        QVERIFY(!lines.filter("download finished, version=2.0.0").isEmpty());
        // Only lines that print an address are checked for the key. The start and finish lines
        // found above must exist whether or not they print it.
        for (const QString &line : lines)
            if (line.contains("packageUrl="))
                QVERIFY2(!line.contains(key.left(8)) && !line.contains(key.right(8)), qPrintable(line));
    }

    // With umask 022, a file created with default rights would be 0644 and a folder 0755. The
    // asserts on 0600 and 0700 below therefore show that the dialog sets these modes itself.
    void completesAndHandsOver()
    {
        // However lax the umask, the package and its folder are the user's alone.
        const mode_t umaskBefore = ::umask(022);
        // The guard restores the previous umask even when a failing QCOMPARE returns early from
        // the test.
        auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
        AppDownloadDialog d;
        QSignalSpy success(&d, &AppDownloadDialog::s_success);
        d.setUpgradeInfo(offer());
        d.show();
        runDownload(d);
        QCOMPARE(status(d), QString::fromUtf8("下载完成"));
        QCOMPARE(percent(d), QString("100%"));
        QCOMPARE(d.findChild<QProgressBar *>("progressBar")->value(), 100);
        QVERIFY(!isRed(d));
        QVERIFY(button(d, "pushButton1")->isEnabled());
        QCOMPARE(button(d, "pushButton1")->text(), QString::fromUtf8("立即安装"));
        // Renamed once checked: only the package itself is left, named by the version and the address.
        QCOMPARE(downloadFiles(), QStringList{"2.0.0.deb"});
        QFile file(downloadDir() + "/2.0.0.deb");
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte-for-byte equality with what the double served.
        QVERIFY(file.readAll() == m_package->content());
        QCOMPARE(modeOf(file.fileName()), 0600);
        QCOMPARE(modeOf(downloadDir()), 0700);
        // The request as sent.
        const auto requests = m_package->requests();
        // Exactly one request, so a successful download sends no extra or repeated request.
        QCOMPARE(int(requests.size()), 1);
        QStringList headers;
        // Headers are flattened into "name=value" strings so each can be matched with contains.
        for (const auto &h : requests.back().headers)
            headers << h.first + "=" + h.second;
        QVERIFY(headers.contains("timeout=30000"));
        QVERIFY(headers.contains("Connection=Keep-Alive"));
        QVERIFY(headers.contains("Keep-Alive=timeout=30"));
        // Progress must be logged at least once, and completion exactly once.
        QCOMPARE(m_log->matching("download progress, version=2.0.0").size() > 0, true);
        QCOMPARE(m_log->matching("download finished, version=2.0.0").size(), 1);
        // Fetched and checked, nothing installed: only the button hands the package over.
        QVERIFY(m_handedOver.isEmpty());
        QCOMPARE(success.size(), 0);
        QVERIFY(d.isVisible());

        // Only this click reaches the hook. It receives the final path, s_success carries true,
        // and the dialog hides.
        QTest::mouseClick(button(d, "pushButton1"), Qt::LeftButton);
        QCOMPARE(m_handedOver, QStringList{downloadDir() + "/2.0.0.deb"});
        QCOMPARE(success.size(), 1);
        QCOMPARE(success.first().first().toBool(), true);
        QVERIFY(d.isHidden());
    }

    // Each mode of the package service: what the user sees at the end, and what is left on disk.
    void packageModes_data()
    {
        // afterBytes is the byte count at which the Reset and Short modes act. offeredSizeDelta is
        // added to the offered size. reason is a regular expression that some captured log line
        // must match.
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("afterBytes");
        QTest::addColumn<int>("offeredSizeDelta");
        QTest::addColumn<bool>("completes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("normal") << int(Mode::Normal) << qint64(0) << 0 << true << "";
        QTest::newRow("slow") << int(Mode::Slow) << qint64(0) << 0 << true << "";
        QTest::newRow("no length, size as offered") << int(Mode::NoLength) << qint64(0) << 0 << true << "";
        // With no length sent, the offered size of 1048576 + 1 = 1048577 cannot be met by the
        // 1048576 bytes served.
        QTest::newRow("no length, offer larger") << int(Mode::NoLength) << qint64(0) << 1 << false
                                                 << "received 1048576 bytes, the package has 1048577";
        // With a delta of 4096, the offer is 1048576 + 4096 = 1052672 bytes against a 1048576-byte
        // body.
        QTest::newRow("no length, short body") << int(Mode::NoLength) << qint64(0) << 4096 << false
                                               << "the package has 1052672";
        QTest::newRow("404") << int(Mode::NotFound) << qint64(0) << 0 << false << "ContentNotFoundError";
        QTest::newRow("302 with a small body") << int(Mode::Redirect) << qint64(0) << 0 << false
                                               << "HTTP status 302, not 200";
        // Qt reports a connection cut mid-body as an error, or at times as a finish short of the length.
        QTest::newRow("reset mid-body") << int(Mode::Reset) << qint64(300000) << 0 << false
                                        << "download error|received 300000 of 1048576 bytes";
        // A short body of 1048576 − 1000 = 1047576 bytes against the offered 1048576.
        QTest::newRow("short") << int(Mode::Short) << qint64(1000) << 0 << false
                               << "received 1047576 bytes, the package has 1048576";
    }
    void packageModes()
    {
        QFETCH(int, mode);
        QFETCH(qint64, afterBytes);
        QFETCH(int, offeredSizeDelta);
        QFETCH(bool, completes);
        QFETCH(QString, reason);
        cd::PackageService::Settings s;
        s.mode = Mode(mode);
        s.afterBytes = afterBytes;
        // With 128 KiB chunks, the default 1048576 bytes arrive as 8 chunks, 5 ms apart.
        s.chunkBytes = 128 * 1024;
        s.delayMs = 5;
        m_package->setSettings(s);
        AppDownloadDialog d;
        QSignalSpy success(&d, &AppDownloadDialog::s_success);
        UserInfo u = offer();
        // The offer is changed after offer() has read the served size, so only the rows with a
        // delta disagree with the server.
        u.packageSize += offeredSizeDelta;
        d.setUpgradeInfo(u);
        runDownload(d);
        if (completes) {
            QCOMPARE(status(d), QString::fromUtf8("下载完成"));
            QCOMPARE(percent(d), QString("100%"));
            QCOMPARE(downloadFiles(), QStringList{"2.0.0.deb"});
            QVERIFY(button(d, "pushButton1")->isEnabled());
        } else {
            QVERIFY2(status(d).startsWith(kNetworkFailure), qPrintable(status(d)));
            verifyFailedWithNothingLeft(d);
            // The whole log is printed on failure, so a mismatched reason shows every line
            // captured.
            QVERIFY2(!m_log->lines().filter(QRegularExpression(reason)).isEmpty(), qPrintable(m_log->lines().join("\n")));
            // Nothing to hand over: the button retries, it does not install.
            QCOMPARE(success.size(), 0);
        }
        // Holds in every mode: a finished download alone never installs anything.
        QVERIFY(m_handedOver.isEmpty());
    }

    // Wrong bytes of the offered length cannot be told from the package (the offer carries no digest):
    // what was received is what is kept and handed over, never an older file.
    void wrongBytesAreWhatIsKept()
    {
        AppDownloadDialog d;
        d.setUpgradeInfo(offer());
        runDownload(d);
        QCOMPARE(status(d), QString::fromUtf8("下载完成"));
        cd::PackageService::Settings s;
        s.mode = Mode::Wrong;
        m_package->setSettings(s);
        runDownload(d);
        QCOMPARE(status(d), QString::fromUtf8("下载完成"));
        QFile file(downloadDir() + "/2.0.0.deb");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray got = file.readAll();
        // Equal size, so the size checks pass and the download is reported complete.
        QCOMPARE(got.size(), m_package->content().size());
        QVERIFY(got != m_package->content());
        // The byte at index 1 must be the bitwise complement of the served byte. This shows the
        // file is the second download, not the first one kept.
        QCOMPARE(static_cast<unsigned char>(got.at(1)), static_cast<unsigned char>(~m_package->content().at(1)));
    }

    // A stalled transfer fails when the watchdog fires, 15 s (of the fake clock) after the last progress.
    void stallTimesOut()
    {
        // The double sends 200000 bytes and then holds the connection for 5000 ms of real time,
        // long enough for the fake-clock steps below.
        cd::PackageService::Settings s;
        s.mode = Mode::Stall;
        s.afterBytes = 200000;
        s.holdMs = 5000;
        m_package->setSettings(s);
        AppDownloadDialog d;
        QCOMPARE(d.watchdogInterval(), 15000);
        d.setUpgradeInfo(offer());
        d.start();
        // Waits up to 10 s of real time until the double has sent the first 200000 bytes.
        QVERIFY(m_package->waitForSent(200000, 10000));
        // Received and written (Qt reports progress at most every 100 ms, so a burst may show none).
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(downloadDir() + "/2.0.0.deb.part").size(), qint64(200000), 10000);
        QVERIFY(QFile::exists(downloadDir() + "/2.0.0.deb.part"));
        // 14999 ms of fake time is one short of the 15000 ms interval, so the transfer must still
        // be running.
        m_time->time.advance(14999);
        QVERIFY(d.isDownloading());
        QCOMPARE(status(d), QString::fromUtf8("正在下载，请稍后..."));
        // The final 1 ms reaches exactly 15000 and fires the watchdog synchronously, so the
        // timeout status is checked with no waiting.
        m_time->time.advance(1);
        QCOMPARE(status(d), QString::fromUtf8("下载超时，请检查网络连接"));
        // The timeout also removes the partial .part file.
        verifyFailedWithNothingLeft(d);
        QCOMPARE(m_log->matching("download timeout, version=2.0.0").size(), 1);
    }

    // The same stall with a 300 ms watchdog. Fake-clock steps of 299 ms and then 1 ms show the
    // timeout is set by the injected interval rather than the 15000 ms default.
    void watchdogIntervalIsInjectable()
    {
        cd::PackageService::Settings s;
        s.mode = Mode::Stall;
        s.afterBytes = 1000;
        s.holdMs = 5000;
        m_package->setSettings(s);
        AppDownloadDialog d;
        d.setWatchdogInterval(300);
        d.setUpgradeInfo(offer());
        d.start();
        // The reply only exists once start has run. findChild picks up the one start created as
        // the dialog's child.
        QSignalSpy received(d.findChild<QNetworkReply *>(), &QNetworkReply::readyRead);
        QVERIFY(m_package->waitForSent(1000, 10000));
        // Taken in before the clock moves: the progress report that comes with the bytes restarts the watchdog.
        QTRY_VERIFY_WITH_TIMEOUT(received.count() > 0, 10000);
        m_time->time.advance(299);
        QVERIFY(d.isDownloading());
        m_time->time.advance(1);
        QCOMPARE(status(d), QString::fromUtf8("下载超时，请检查网络连接"));
    }

    // Refused before any request: what the offer names must be a plain version and a package address.
    void checksBeforeRequest_data()
    {
        QTest::addColumn<QString>("version");
        // An entry without "http" or a colon is resolved on the double by offer().
        QTest::addColumn<QString>("address"); // a file name on the double, or a whole address
        QTest::addColumn<QString>("expected");
        const QString noVersion = QString::fromUtf8("下载失败，无法获取版本号");
        const QString noAddress = QString::fromUtf8("下载失败，无法获取下载地址");
        QTest::newRow("empty version and address") << "" << "" << noVersion;
        QTest::newRow("../x") << "../x" << "a.deb" << noVersion;
        QTest::newRow("dots only") << ".." << "a.deb" << noVersion;
        QTest::newRow("dots inside") << "1..2" << "a.deb" << noVersion;
        QTest::newRow("slash") << "2.0/0" << "a.deb" << noVersion;
        // A version 65 characters long is refused.
        QTest::newRow("65 characters") << QString(65, 'a') << "a.deb" << noVersion;
        QTest::newRow("space") << "2.0 beta" << "a.deb" << noVersion;
        // The version names a file: no control character anywhere, a final line feed included.
        QTest::newRow("final line feed") << "9.9.9\n" << "a.deb" << noVersion;
        QTest::newRow("leading line feed") << "\n9.9.9" << "a.deb" << noVersion;
        QTest::newRow("carriage return") << "9.9.9\r" << "a.deb" << noVersion;
        QTest::newRow("tab") << "9.9\t9" << "a.deb" << noVersion;
        // The explicit size of 6 keeps the trailing NUL inside the QString; a plain literal would
        // end before it.
        QTest::newRow("NUL") << QString::fromUtf8("9.9.9\0", 6) << "a.deb" << noVersion;
        QTest::newRow("escape") << "9.9.9\x1b" << "a.deb" << noVersion;
        // The empty address reaches the dialog unchanged, because offer() passes an empty name
        // through.
        QTest::newRow("empty address") << "2.0.0" << "" << noAddress;
        QTest::newRow(".exe address") << "2.0.0" << "setup.exe" << noAddress;
        QTest::newRow("no suffix") << "2.0.0" << "varnolt" << noAddress;
        // ".deb" alone becomes a double address whose last path part is only the suffix, and it is
        // refused even though it ends in .deb.
        QTest::newRow("bare suffix") << "2.0.0" << ".deb" << noAddress;
        QTest::newRow("ftp") << "2.0.0" << "ftp://127.0.0.1/varnolt.deb" << noAddress;
        // Refused although it ends in .deb, because the scheme is not http or https.
        QTest::newRow("local file") << "2.0.0" << "file:///etc/passwd.deb" << noAddress;
    }
    void checksBeforeRequest()
    {
        QFETCH(QString, version);
        QFETCH(QString, address);
        QFETCH(QString, expected);
        AppDownloadDialog d;
        d.setUpgradeInfo(offer(version, address));
        // Every refusal here is synchronous: the status is final as soon as start returns.
        d.start();
        QCOMPARE(status(d), expected);
        verifyFailedWithNothingLeft(d);
        // A short real wait lets any request that was queued anyway reach the double before the
        // count is taken.
        QTest::qWait(50);
        QCOMPARE(int(m_package->requests().size()), 0);
        // Not even a file directly in the data folder was created.
        QVERIFY(QDir(m_data->path()).entryList(QDir::Files).isEmpty());
    }

    // The package goes to the system's installer: plain http is taken only from this machine itself. Any
    // other host is refused before a file is opened or a request sent, even when it would answer (here the
    // double serves wrong bytes of the right length, which nothing after the transfer could tell).
    void plainHttpElsewhereRefused_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("name") << "updates.example.com";
        QTest::newRow("private address") << "10.0.0.5";
        QTest::newRow("documentation address") << "192.0.2.10";
        QTest::newRow("any address") << "0.0.0.0";
        QTest::newRow("ipv6") << "[2001:db8::1]";
        QTest::newRow("name under localhost") << "updates.localhost";
        QTest::newRow("name starting like loopback") << "127.0.0.1.example.com";
    }
    void plainHttpElsewhereRefused()
    {
        QFETCH(QString, host);
        cd::PackageService::Settings s;
        s.mode = Mode::Wrong;
        m_package->setSettings(s);
        // The double's port is used, so only the host differs from an address the double would
        // serve.
        const QUrl onDouble(url("varnolt_2.0.0_amd64.deb"));
        // The query carries a key that must not appear in the log line.
        const QString address = QString("http://%1:%2/download/varnolt_2.0.0_amd64.deb?key=s3cr3t")
                                    .arg(host)
                                    .arg(onDouble.port());
        AppDownloadDialog d;
        QSignalSpy success(&d, &AppDownloadDialog::s_success);
        UserInfo u = offer();
        u.packageUrl = address;
        d.setUpgradeInfo(u);
        d.show();
        d.start();
        // Refused at once: nothing open, nothing asked, nothing on disk.
        QCOMPARE(status(d), QString::fromUtf8("下载失败，无法获取下载地址"));
        verifyFailedWithNothingLeft(d);
        QCOMPARE(percent(d), QString("0%"));
        QCOMPARE(d.findChild<QProgressBar *>("progressBar")->value(), 0);
        const QStringList refused = m_log->matching("packageUrl refused, version=2.0.0");
        QCOMPARE(refused.size(), 1);
        const QString shown =
            QString("packageUrl=http://%1:%2/download/varnolt_2.0.0_amd64.deb,").arg(host).arg(onDouble.port());
        QVERIFY2(refused.first().contains(shown), qPrintable(refused.first()));
        QVERIFY2(refused.first().contains("https is required"), qPrintable(refused.first()));
        QVERIFY2(!refused.first().contains("s3cr3t"), qPrintable(refused.first()));
        // No transfer was begun, so no start line was ever written.
        QVERIFY(m_log->matching("start download").isEmpty());
        // Another try is refused the same way; nothing is ever installed.
        QTest::mouseClick(button(d, "pushButton1"), Qt::LeftButton);
        verifyFailedWithNothingLeft(d);
        QCOMPARE(m_log->matching("packageUrl refused, version=2.0.0").size(), 2);
        QTest::qWait(50);
        QCOMPARE(int(m_package->requests().size()), 0);
        QCOMPARE(success.size(), 0);
        QVERIFY(m_handedOver.isEmpty());
        // The screenshot is saved for one data row only, so one image is written per run.
        if (QByteArray(QTest::currentDataTag()) == "name") {
            QDir().mkpath(VARNOLT_SCREENSHOT_DIR);
            QVERIFY(d.grab().save(QString(VARNOLT_SCREENSHOT_DIR) + "/appdownload_refused.png"));
        }
    }

    // Progress reports of 9, 10, 10 and 20 % log two lines; 100 % is logged once reached.
    void progressLogRule()
    {
        AppDownloadDialog d;
        d.setUpgradeInfo(offer());
        // The slot is called through the meta-object system, so it must keep this name and its
        // qlonglong signature. A total of 100 makes each received value equal its percentage.
        // Tracing the sequence 9, 10, 10, 20, 100, 100 yields logged values 10, 20 and 100: 9 is
        // not logged, and the repeated 10 and 100 are not logged twice.
        for (qlonglong received : {9, 10, 10, 20, 100, 100})
            QVERIFY(QMetaObject::invokeMethod(&d, "onDownloadProgress", Q_ARG(qlonglong, received), Q_ARG(qlonglong, 100)));
        const QStringList lines = m_log->matching("download progress, version=2.0.0");
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).endsWith("progress=10"));
        QVERIFY(lines.at(1).endsWith("progress=20"));
        QVERIFY(lines.at(2).endsWith("progress=100"));
        QCOMPARE(percent(d), QString("100%"));
        // No length: nothing shown, nothing logged.
        m_log->clear();
        // A total of −1 means the length is unknown. No percentage is computed and nothing is
        // logged.
        QVERIFY(QMetaObject::invokeMethod(&d, "onDownloadProgress", Q_ARG(qlonglong, 500), Q_ARG(qlonglong, -1)));
        QVERIFY(m_log->matching("download progress").isEmpty());
    }

    void closeDuringDownload()
    {
        cd::PackageService::Settings s;
        s.mode = Mode::Slow;
        // At 16 KiB every 20 ms, 1048576 bytes take 64 chunks, about 1.3 s, which leaves time to
        // click close mid-transfer.
        s.chunkBytes = 16384;
        s.delayMs = 20;
        m_package->setSettings(s);
        AppDownloadDialog d;
        QSignalSpy cancel(&d, &AppDownloadDialog::s_cancel);
        d.setUpgradeInfo(offer());
        d.show();
        d.start();
        QVERIFY(m_package->waitForSent(50000, 10000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(downloadDir() + "/2.0.0.deb.part").size() > 0, 10000);
        // Close cancels synchronously: s_cancel fires with true, progress falls back to 0% and the
        // .part file is deleted before the click returns.
        QTest::mouseClick(button(d, "pushButtonClose"), Qt::LeftButton);
        QCOMPARE(cancel.size(), 1);
        QCOMPARE(cancel.first().first().toBool(), true);
        QVERIFY(!d.isDownloading());
        QVERIFY(d.isHidden());
        QCOMPARE(status(d), QString::fromUtf8("下载已停止"));
        QCOMPARE(percent(d), QString("0%"));
        QCOMPARE(d.findChild<QProgressBar *>("progressBar")->value(), 0);
        QVERIFY(downloadFiles().isEmpty());
        QCOMPARE(m_log->matching("download stopped").size(), 1);
    }

    // Escape (and reject) run the close path and keep the instance; during a forced upgrade nothing.
    void downloadEscape_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("viaReject");
        QTest::newRow("escape") << false << false;
        QTest::newRow("reject") << false << true;
        QTest::newRow("escape, forced") << true << false;
        QTest::newRow("reject, forced") << true << true;
    }
    void downloadEscape()
    {
        QFETCH(bool, forced);
        QFETCH(bool, viaReject);
        cd::PackageService::Settings s;
        s.mode = Mode::Stall;
        s.afterBytes = 4096;
        s.holdMs = 5000;
        m_package->setSettings(s);
        QWidget owner;
        // Made with a parent and held in a QPointer, so if Escape or reject scheduled deletion, d
        // would become null after the flush below.
        QPointer<AppDownloadDialog> d = new AppDownloadDialog(&owner);
        QSignalSpy cancel(d.data(), &AppDownloadDialog::s_cancel);
        d->setUpgradeInfo(offer("2.0.0", "varnolt_2.0.0_amd64.deb", forced));
        // The close button is hidden exactly when the offer is forced.
        QCOMPARE(button(*d, "pushButtonClose")->isHidden(), forced);
        d->show();
        d->start();
        // The stalled transfer is still open when Escape or reject arrives.
        QVERIFY(m_package->waitForSent(4096, 10000));
        if (viaReject)
            d->reject();
        else
            QTest::keyClick(d.data(), Qt::Key_Escape);
        // Runs any pending deleteLater now, so the QVERIFY(d) that follows really tests that the
        // dialog survived.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(d); // kept for reuse either way
        if (forced) {
            QCOMPARE(cancel.size(), 0);
            QVERIFY(d->isVisible());
            QVERIFY(d->isDownloading());
            // The still-running transfer is stopped before the dialog is destroyed with its owner.
            d->stop();
        } else {
            QCOMPARE(cancel.size(), 1);
            QVERIFY(d->isHidden());
            QVERIFY(!d->isDownloading());
            QVERIFY(downloadFiles().isEmpty());
        }
    }

    void retryAfterForcedFailure()
    {
        cd::PackageService::Settings s;
        s.mode = Mode::NotFound;
        m_package->setSettings(s);
        AppDownloadDialog d;
        d.setUpgradeInfo(offer("2.0.0", "varnolt_2.0.0_amd64.deb", true));
        d.show();
        runDownload(d);
        verifyFailedWithNothingLeft(d);
        QVERIFY(button(d, "pushButtonClose")->isHidden());

        // The double is back in Normal mode before the retry, so the second attempt can succeed.
        m_package->setSettings(cd::PackageService::Settings());
        QTest::mouseClick(button(d, "pushButton1"), Qt::LeftButton);
        // The retry click starts the transfer synchronously.
        QVERIFY(d.isDownloading());
        // While downloading, the button shows the install label again but stays disabled until the
        // package is complete.
        QCOMPARE(button(d, "pushButton1")->text(), QString::fromUtf8("立即安装"));
        QVERIFY(!button(d, "pushButton1")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!d.isDownloading(), 20000);
        QCOMPARE(status(d), QString::fromUtf8("下载完成"));
        QCOMPARE(downloadFiles(), QStringList{"2.0.0.deb"});
        // A completed retry still installs nothing until the button is clicked.
        QVERIFY(m_handedOver.isEmpty());
    }

    void secondStartStopsTheFirst()
    {
        cd::PackageService::Settings s;
        s.mode = Mode::Slow;
        s.chunkBytes = 32768;
        s.delayMs = 10;
        m_package->setSettings(s);
        AppDownloadDialog d;
        d.setUpgradeInfo(offer());
        d.start();
        // The first transfer is partway through when the settings change, so the second start gets
        // a normal, fast response.
        QVERIFY(m_package->waitForSent(32768, 10000));
        m_package->setSettings(cd::PackageService::Settings());
        // runDownload calls start again on a dialog that is already downloading.
        runDownload(d);
        QCOMPARE(status(d), QString::fromUtf8("下载完成"));
        const auto requests = m_package->requests();
        QCOMPARE(int(requests.size()), 2);
        // The first request never completed: the second start stopped it, as the single stop line
        // confirms.
        QVERIFY(!requests.front().completed);
        QCOMPARE(m_log->matching("download stopped").size(), 1);
        QCOMPARE(downloadFiles(), QStringList{"2.0.0.deb"});
    }

    void earlierPackageDeletedAtStart()
    {
        QVERIFY(QDir().mkpath(downloadDir()));
        QFile old(downloadDir() + "/2.0.0.deb");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier download");
        old.close();
        cd::PackageService::Settings s;
        s.mode = Mode::Stall;
        // The stall keeps the new transfer open, so only the deletion made by start is observed.
        s.afterBytes = 100;
        m_package->setSettings(s);
        AppDownloadDialog d;
        d.setUpgradeInfo(offer());
        d.start();
        // Checked right after start returns, before any byte arrives: the earlier package with the
        // same name is already gone.
        QVERIFY(!QFile::exists(downloadDir() + "/2.0.0.deb"));
        // Ends the stalled transfer so nothing runs on into the next test.
        d.stop();
    }

    void installFailures()
    {
        AppDownloadDialog d;
        QSignalSpy success(&d, &AppDownloadDialog::s_success);
        d.setUpgradeInfo(offer());
        d.show();
        runDownload(d);
        // The system refuses the package: said so, the button stays for another try.
        m_handOverResult = false;
        // The hook returns false. The click still calls it, so m_handedOver gets one entry.
        QTest::mouseClick(button(d, "pushButton1"), Qt::LeftButton);
        QCOMPARE(status(d), QString::fromUtf8("安装失败，启动安装程序失败"));
        QVERIFY(isRed(d));
        QVERIFY(d.isVisible());
        QCOMPARE(success.size(), 0);
        // The file went away meanwhile.
        QVERIFY(QFile::remove(downloadDir() + "/2.0.0.deb"));
        // With the file gone, the failure is reported before the hook is reached; that is why the
        // hand-over count below stays at 1.
        QTest::mouseClick(button(d, "pushButton1"), Qt::LeftButton);
        QCOMPARE(status(d), QString::fromUtf8("安装失败：安装文件不存在"));
        QVERIFY(d.isVisible());
        QCOMPARE(m_handedOver.size(), 1);
    }

    void englishStatusTexts()
    {
        // Scope object: the interface language is English until the end of this test.
        InterfaceLanguage english(LanguageTypeEn);
        cd::PackageService::Settings s;
        s.mode = Mode::NotFound;
        m_package->setSettings(s);
        AppDownloadDialog d;
        d.setUpgradeInfo(offer());
        runDownload(d);
        QVERIFY2(status(d).startsWith("Download failed, please check network connection, error message:"),
                 qPrintable(status(d)));
        QCOMPARE(button(d, "pushButton1")->text(), QString("Retry"));
        m_package->setSettings(cd::PackageService::Settings());
        // The same dialog, rerun after a failure, completes with the English completion text.
        runDownload(d);
        QCOMPARE(status(d), QString("Download completed"));
    }

    // ---- the rules on their own ----

    void finishedChecks_data()
    {
        // Returns empty when the finished transfer is accepted. status is the HTTP status and
        // written the bytes stored. A total of −1 means no length was sent, and a packageSize of 0
        // means no size was offered.
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("written");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("packageSize");
        QTest::addColumn<bool>("passes");
        QTest::newRow("all as offered") << 200 << qint64(10) << qint64(10) << qint64(10) << true;
        QTest::newRow("no length, no size offered") << 200 << qint64(10) << qint64(-1) << qint64(0) << true;
        QTest::newRow("no length, size as offered") << 200 << qint64(10) << qint64(-1) << qint64(10) << true;
        QTest::newRow("no length, short") << 200 << qint64(9) << qint64(-1) << qint64(10) << false;
        // 9 of 10 bytes fails even with no size offered.
        QTest::newRow("length not reached") << 200 << qint64(9) << qint64(10) << qint64(0) << false;
        // A length that matches the bytes received still fails when it differs from the offered
        // 10.
        QTest::newRow("length differs from the offer") << 200 << qint64(9) << qint64(9) << qint64(10) << false;
        QTest::newRow("more than offered") << 200 << qint64(11) << qint64(11) << qint64(10) << false;
        QTest::newRow("302") << 302 << qint64(22) << qint64(22) << qint64(0) << false;
        // 206 fails even when every size agrees: only status 200 passes.
        QTest::newRow("206") << 206 << qint64(10) << qint64(10) << qint64(10) << false;
        QTest::newRow("no status") << 0 << qint64(10) << qint64(10) << qint64(10) << false;
    }
    void finishedChecks()
    {
        QFETCH(int, status);
        QFETCH(qint64, written);
        QFETCH(qint64, total);
        QFETCH(qint64, packageSize);
        QFETCH(bool, passes);
        QCOMPARE(AppDownloadRules::finishedProblem(status, written, total, packageSize).isEmpty(), passes);
    }

    void addresses_data()
    {
        // suffix is the expected packageSuffix result ("" when none is recognised). accepted means
        // addressProblem is empty. plainElsewhere is isPlainHttpOutsideLoopback.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("plainElsewhere");
        QTest::newRow("deb on loopback") << "http://127.0.0.1:8/a/varnolt_2.0.0_amd64.deb" << ".deb" << true << false;
        QTest::newRow("rpm, https") << "https://example.com/v.rpm" << ".rpm" << true << false;
        QTest::newRow("tar.gz, upper case") << "https://example.com/V.TAR.GZ" << ".tar.gz" << true << false;
        // The ".exe" in the query is ignored; the suffix is taken from the path.
        QTest::newRow("tar.xz with a query") << "http://localhost/v.tar.xz?x=1.exe" << ".tar.xz" << true << false;
        QTest::newRow("plain http elsewhere") << "http://example.com/v.deb" << ".deb" << false << true;
        // A non-loopback address is accepted over https.
        QTest::newRow("https elsewhere by address") << "https://10.0.0.1/v.deb" << ".deb" << true << false;
        QTest::newRow("ipv6 loopback") << "http://[::1]:80/v.deb" << ".deb" << true << false;
        QTest::newRow("anywhere in 127/8") << "http://127.200.1.2/v.deb" << ".deb" << true << false;
        QTest::newRow("localhost in capitals") << "http://LOCALHOST:8/v.deb" << ".deb" << true << false;
        QTest::newRow("name under localhost") << "http://a.localhost/v.deb" << ".deb" << false << true;
        QTest::newRow("any address") << "http://0.0.0.0/v.deb" << ".deb" << false << true;
        QTest::newRow("ipv6 elsewhere") << "http://[2001:db8::1]/v.deb" << ".deb" << false << true;
        QTest::newRow("loopback-looking name") << "http://127.0.0.1.example.com/v.deb" << ".deb" << false << true;
        QTest::newRow("exe") << "https://example.com/setup.exe" << "" << false << false;
        QTest::newRow("plain tar") << "https://example.com/v.tar" << "" << false << false;
        // The suffix is looked for in the path only, so a .deb in the query gives no suffix.
        QTest::newRow("suffix only in the query") << "https://example.com/get?f=v.deb" << "" << false << false;
        // The suffix is found, yet the address is refused. Since it is not http, it is not counted
        // as plain http elsewhere either.
        QTest::newRow("file") << "file:///tmp/v.deb" << ".deb" << false << false;
        // No host: refused, and not counted as plain http elsewhere.
        QTest::newRow("no host") << "http:///v.deb" << ".deb" << false << false;
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, suffix);
        QFETCH(bool, accepted);
        QFETCH(bool, plainElsewhere);
        const QUrl url(address);
        QCOMPARE(AppDownloadRules::packageSuffix(url), suffix);
        QCOMPARE(AppDownloadRules::addressProblem(url).isEmpty(), accepted);
        QCOMPARE(AppDownloadRules::isPlainHttpOutsideLoopback(url), plainElsewhere);
    }

    // ---- the upgrade dialog ----

    void upgradeModes()
    {
        QWidget owner;
        // The second argument selects upgrade mode (true) or notice mode (false), as the
        // upgradeMode column below also uses it.
        AppUpgradeDialog upgrade(&owner, true);
        QCOMPARE(button(upgrade, "pushButton3")->text(), QString::fromUtf8("下载更新"));
        UserInfo u;
        u.changeLog = QString::fromUtf8("修复问题");
        u.changeLogEn = "Fixes";
        u.isForce = true;
        // A forced offer hides both the close button and the check box.
        upgrade.setUpgradeInfo(u);
        QCOMPARE(upgrade.findChild<QTextEdit *>("textEdit")->toPlainText(), QString::fromUtf8("修复问题"));
        QCOMPARE(upgrade.findChild<QLabel *>("labelInfo")->text(), QString::fromUtf8("您当前使用的软件版本过低，请更新后使用"));
        QVERIFY(button(upgrade, "pushButtonClose")->isHidden());
        QVERIFY(upgrade.findChild<QCheckBox *>("checkBox")->isHidden());
        // A plain offer after a forced one shows both again.
        u.isForce = false;
        u.changeLog.clear();
        // The same dialog given a plain offer after a forced one must show them again, so
        // setUpgradeInfo resets visibility instead of only hiding.
        upgrade.setUpgradeInfo(u);
        QVERIFY(!button(upgrade, "pushButtonClose")->isHidden());
        QVERIFY(!upgrade.findChild<QCheckBox *>("checkBox")->isHidden());
        QCOMPARE(upgrade.findChild<QLabel *>("labelInfo")->text(), QString::fromUtf8("发现新版本，是否更新？"));
        QVERIFY(upgrade.findChild<QTextEdit *>("textEdit")->toPlainText().isEmpty());
        // The width and size are fixed for this language. upgradeEnglish expects 263 for the same
        // button in English.
        QCOMPARE(upgrade.findChild<QPushButton *>("pushButton_2")->width(), 143);
        QCOMPARE(upgrade.size(), QSize(548, 400));

        // Notice mode shows noticeTextZh in the text area and hides the check box and widget_23.
        AppUpgradeDialog notice(&owner, false);
        u.noticeTextZh = QString::fromUtf8("周六维护");
        notice.setUpgradeInfo(u);
        QCOMPARE(notice.findChild<QLabel *>("label_2")->text(), QString::fromUtf8("应用更新提醒"));
        QCOMPARE(button(notice, "pushButton3")->text(), QString::fromUtf8("我知道了"));
        QVERIFY(notice.findChild<QCheckBox *>("checkBox")->isHidden());
        QVERIFY(notice.findChild<QWidget *>("widget_23")->isHidden());
        QCOMPARE(notice.findChild<QTextEdit *>("textEdit")->toPlainText(), QString::fromUtf8("周六维护"));
    }

    void upgradeEnglish()
    {
        InterfaceLanguage english(LanguageTypeEn);
        AppUpgradeDialog upgrade(nullptr, true);
        UserInfo u;
        u.changeLog = QString::fromUtf8("修复问题");
        u.changeLogEn = "Fixes";
        upgrade.setUpgradeInfo(u);
        // In English the text area shows changeLogEn instead of changeLog.
        QCOMPARE(upgrade.findChild<QTextEdit *>("textEdit")->toPlainText(), QString("Fixes"));
        QCOMPARE(upgrade.findChild<QPushButton *>("pushButton_2")->width(), 263);
        QCOMPARE(button(upgrade, "pushButton3")->text(), QString("Update"));
    }

    void upgradeButtons_data()
    {
        QTest::addColumn<bool>("upgradeMode");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("emitted");
        QTest::newRow("download") << true << false << "pushButton3" << "download:false";
        QTest::newRow("download, ticked") << true << true << "pushButton3" << "download:true";
        QTest::newRow("close, ticked") << true << true << "pushButtonClose" << "cancel:true";
        QTest::newRow("notice acknowledged") << false << false << "pushButton3" << "onlycancel";
        QTest::newRow("notice closed") << false << false << "pushButtonClose" << "onlycancel";
    }
    void upgradeButtons()
    {
        QFETCH(bool, upgradeMode);
        QFETCH(bool, ticked);
        QFETCH(QString, button);
        QFETCH(QString, emitted);
        AppUpgradeDialog d(nullptr, upgradeMode);
        QStringList seen;
        // Each signal appends one tag. Comparing with a one-element list proves exactly one signal
        // was emitted, and which.
        connect(&d, &AppUpgradeDialog::s_download, [&](bool t) { seen << QString("download:") + (t ? "true" : "false"); });
        connect(&d, &AppUpgradeDialog::s_cancel, [&](bool t) { seen << QString("cancel:") + (t ? "true" : "false"); });
        connect(&d, &AppUpgradeDialog::s_onlycancel, [&] { seen << "onlycancel"; });
        d.setUpgradeInfo(UserInfo());
        // The check box state travels as the signal's bool argument.
        d.setNotRemindAgain(ticked);
        d.show();
        QTest::mouseClick(d.findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(seen, QStringList{emitted});
        QVERIFY(d.isHidden());
    }

    // Escape answers as the close button would, so that the owner's dimming goes; a forced upgrade stays.
    void upgradeEscape_data()
    {
        QTest::addColumn<bool>("upgradeMode");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("emitted");
        QTest::newRow("upgrade") << true << false << false << "cancel:false";
        QTest::newRow("upgrade, ticked") << true << false << true << "cancel:true";
        QTest::newRow("forced upgrade") << true << true << false << "";
        QTest::newRow("notice") << false << false << false << "onlycancel";
        QTest::newRow("notice of a forced record") << false << true << false << "onlycancel";
    }
    void upgradeEscape()
    {
        QFETCH(bool, upgradeMode);
        QFETCH(bool, forced);
        QFETCH(bool, ticked);
        QFETCH(QString, emitted);
        QWidget owner;
        // Held in a QPointer with an owner so that deletion after Escape would show up as null
        // once deferred deletes are flushed.
        QPointer<AppUpgradeDialog> d = new AppUpgradeDialog(&owner, upgradeMode);
        QStringList seen;
        connect(d.data(), &AppUpgradeDialog::s_download, [&](bool t) { seen << QString("download:") + (t ? "true" : "false"); });
        connect(d.data(), &AppUpgradeDialog::s_cancel, [&](bool t) { seen << QString("cancel:") + (t ? "true" : "false"); });
        connect(d.data(), &AppUpgradeDialog::s_onlycancel, [&] { seen << "onlycancel"; });
        UserInfo u;
        u.isForce = forced;
        d->setUpgradeInfo(u);
        d->setNotRemindAgain(ticked);
        d->show();
        QTest::keyClick(d.data(), Qt::Key_Escape);
        // Pending deleteLater calls run here, so QVERIFY(d) proves the dialog was kept.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(d);
        QCOMPARE(seen, emitted.isEmpty() ? QStringList() : QStringList{emitted});
        // The dialog stays visible exactly when nothing was emitted, which is the forced-upgrade
        // row.
        QCOMPARE(d->isVisible(), emitted.isEmpty());
        // The window's own close (a window manager's) takes the same road.
        if (emitted.isEmpty()) {
            // close returns false because the close was refused, so the window stays shown.
            QVERIFY(!d->close());
            QVERIFY(d->isVisible());
        }
    }
};

QTEST_MAIN(TstAppDialogs)
#include "tst_appdialogs.moc"
