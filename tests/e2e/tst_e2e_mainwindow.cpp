// The real program against the cloud double: it opens on its log-in card, asks the double for the log
// configuration first thing, and settles the interface language in config.ini.
#include "clouddouble.h"
#include "meetingapi.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "x11probe.h"

class TstE2eMainWindow : public QObject
{
    Q_OBJECT

private:
    // The X server started in initTestCase and the display name it reported; every data row's
    // probe and client use this one server.
    QProcess m_xvfb;
    QByteArray m_display;
    QTemporaryDir m_tmp;
    std::unique_ptr<cd::CloudDouble> m_double;
    // The running client for the current row, or null between rows; stopClient deletes it, so each
    // row gets a fresh process rather than relying on the QObject parent.
    QProcess *m_client = nullptr;

    QString configPath() const { return m_tmp.filePath("config.ini"); }

    // Truncate rewrites config.ini from scratch for each row. A null language writes no
    // defaultLanguage key, which is the "absent" row; an empty but non-null string would still
    // write the key with an empty value.
    void writeConfig(const QString &defaultLanguage)
    {
        QFile f(configPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString text = QString("[api]\nhost=%1\n[app]\nversion=9.8.7\n").arg(m_double->httpBase());
        if (!defaultLanguage.isNull())
            text += "defaultLanguage=" + defaultLanguage + "\n";
        text += "[debug]\nlog=false\nwebEngineDisableGpu=true\nweburlpreload=false\n";
        f.write(text.toUtf8());
    }

    // Every folder the client could write to points inside the temporary directory, so rows share
    // nothing with the desktop's own settings. QT_QPA_PLATFORM is removed so the client opens on
    // DISPLAY's X server rather than any platform the test inherited. The client's standard error
    // goes to the test's console.
    void startClient()
    {
        m_client = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(m_display));
        env.remove("QT_QPA_PLATFORM");
        env.insert("XDG_DATA_HOME", m_tmp.filePath("data"));
        env.insert("XDG_CONFIG_HOME", m_tmp.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", m_tmp.filePath("runtime"));
        env.insert("TMPDIR", m_tmp.filePath("tmp"));
        env.insert("VARNOLT_CONFIG", configPath());
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        m_client->setProcessEnvironment(env);
        m_client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_client->start(QString::fromUtf8(VARNOLT_BIN), QStringList());
        QVERIFY(m_client->waitForStarted(5000));
        registerChild(m_client->processId());
    }

    void stopClient()
    {
        if (!m_client)
            return;
        // The client may already have exited after requestClose, so it is killed only while still
        // running.
        if (m_client->state() != QProcess::NotRunning) {
            m_client->kill();
            m_client->waitForFinished(5000);
        }
        delete m_client;
        m_client = nullptr;
    }

private slots:
    void initTestCase()
    {
        startWatchdog(150);
        QVERIFY(makeClientFolders(m_tmp));
        m_display = startOwnXvfb(m_xvfb, "1920x1080x24");
        QVERIFY2(m_display.size() > 1, "Xvfb did not start or did not report its display");
        m_double.reset(new cd::CloudDouble());
        m_double->addDefaultModules();
        QVERIFY(m_double->start());
    }

    // Runs after every row, a failed one included, so a client left behind by an early QVERIFY
    // return does not outlive its row.
    void cleanup() { stopClient(); }

    void cleanupTestCase()
    {
        stopClient();
        if (m_double)
            m_double->stop();
        stopOwnXvfb(m_xvfb);
        s_finished.store(true);
    }

    // Each row pairs the stored defaultLanguage with the value expected in config.ini afterwards:
    // absent and "3" both end as "1", while "2" is kept.
    void opensOnLogInCard_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::newRow("absent") << QString() << "1";
        QTest::newRow("3") << "3" << "1";
        QTest::newRow("2") << "2" << "2";
    }
    void opensOnLogInCard()
    {
        QFETCH(QString, stored);
        QFETCH(QString, written);
        auto *api = m_double->module<cd::MeetingApi>();
        QVERIFY(api);
        api->clearJournal();
        writeConfig(stored);
        XProbe x(m_display);
        QVERIFY(x.ok());
        startClient();
        const qint64 pid = m_client->processId();
        // Waits up to 20 s for a viewable window owned by the client's pid; the first such window
        // must then reach 460 x 485 within 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(!x.viewableWindowsOf(pid).isEmpty(), 20000);
        const Window window = x.viewableWindowsOf(pid).first();
        QTRY_COMPARE_WITH_TIMEOUT(x.size(window), QSize(460, 485), 5000);
        // The interface language is in force when the window first appears: its texts, the title among
        // them, are translated before it is shown.
        QCOMPARE(x.title(window), written == "2" ? QString("Varnolt") : QString::fromUtf8("Quessant会议同传"));

        // The first request of the run, signed, reaches the double.
        // Journalled as it arrives, its signature check filled in with the answer after.
        QTRY_VERIFY_WITH_TIMEOUT(!api->journal("/v1/log/info").empty()
                                     && api->journal("/v1/log/info").front().status != 0,
                                 10000);
        // After clearJournal, exactly one request has reached /v1/log/info, a signed GET, and the
        // check on journal().front() shows it came before any other path.
        const std::vector<cd::MeetingRequest> requests = api->journal("/v1/log/info");
        QCOMPARE(int(requests.size()), 1);
        QCOMPARE(requests.front().method, QString("GET"));
        QVERIFY(requests.front().signatureOk);
        QCOMPARE(api->journal().front().path, QString("/v1/log/info"));

        // The language is settled, and written back, before the window is up.
        QCOMPARE(QSettings(configPath(), QSettings::IniFormat).value("app/defaultLanguage").toString(), written);

        // The close goes through the window rather than a kill, so exit code 0 shows the program
        // shut down by itself.
        x.requestClose(window);
        QVERIFY(m_client->waitForFinished(15000));
        QCOMPARE(m_client->exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TstE2eMainWindow)
#include "tst_e2e_mainwindow.moc"
