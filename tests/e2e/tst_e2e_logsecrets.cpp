// A whole class at log level 0, end to end, and what it leaves behind: the real window against the double,
// signed in by the form with a long password of its own, a class started from the page, "会议码" opened,
// a scripted sentence heard and shown, the class ended through "结 束" and its dialogs, the window closed
// (log-out). The program's own message handler writes the log file at the lowest level, as start-up
// installs it with debug/log on, into a data folder of the case's own. Afterwards every file the client
// wrote there (the log, the messaging log...), every message of the run at any level and everything printed
// on standard output and error are searched: no password, no spokesman password (plain or encoded, nor a
// part of either) and no token or user signature the double issued may be found in any of them.

#include "../common/environmentskip.h"
#include "accuratetransinfodialog.h"
#include "classfinishdialog.h"
#include "classfinishsavedialog.h"
#include "classwindowfixture.h"
#include "common.h"
#include "initresources.h"
#include "logfile.h"
#include "meetingcodedialog.h"
#include "speechservice.h"
#include "transsentencelist.h"

#include <QAction>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// Long, and made so that any four characters of it in a row hold a "~": no other text of a run has them.
// Nothing in them needs percent-encoding, so they read the same in every form a request or link takes.
const QString kPassword = "Kq8~Zr2~Wm5~Xv7~Jt4~Hb";
// The program makes four digits, which a search cannot tell from the digits of a time stamp: a longer
// value of the same sort stands in for them.
const QString kSpokesmanPwd = "6~3~9~1~8~5";

const char kSentence[] = "大家早上好，今天我们讲天气";

// Standard output and error of the process go to a file while it lives: the recorder's lines, the web
// engine's, anything printed past Qt's message handler. What was caught is put back on the console when
// the case fails, so that its own messages are not lost.
class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        if (!m_file.open())
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        m_out = dup(STDOUT_FILENO);
        m_err = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDOUT_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~ConsoleCapture()
    {
        const QByteArray text = finish();
        if (QTest::currentTestFailed())
            std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    }
    bool active() const { return m_out >= 0; }
    // Back to the console; what was caught.
    QByteArray finish()
    {
        if (m_out >= 0) {
            std::fflush(stdout);
            std::fflush(stderr);
            dup2(m_out, STDOUT_FILENO);
            dup2(m_err, STDERR_FILENO);
            close(m_out);
            close(m_err);
            m_out = m_err = -1;
        }
        QFile caught(m_file.fileName());
        return caught.open(QIODevice::ReadOnly) ? caught.readAll() : QByteArray();
    }

private:
    QTemporaryFile m_file;
    int m_out = -1;
    int m_err = -1;
};

// Every run of four characters of a secret that holds a "~".
QStringList pieces(const QString &secret)
{
    QStringList out;
    for (int i = 0; i + 4 <= secret.size(); ++i)
        if (secret.mid(i, 4).contains('~'))
            out << secret.mid(i, 4);
    return out;
}

QStringList encodedForms(const QString &secret)
{
    const QString once = QString::fromStdString(Common::urlEncode(secret.toStdString()));
    return {secret, once, QString::fromUtf8(QUrl::toPercentEncoding(secret)),
            QString::fromUtf8(QUrl::toPercentEncoding(once))};
}

} // namespace

class TstE2eLogSecrets : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    cd::SpeechService *m_speech = nullptr;
    QStringList m_clientLines; // every message of the client, any level
    QMutex m_linesMutex;
    std::unique_ptr<LogCatcher> m_fileLog;

    TransSentenceItem *spokenRow()
    {
        auto *list = child<TransSentenceList>("listWidget");
        for (int i = 0; i < list->count(); ++i)
            if (TransSentenceItem *row = list->rowAt(i))
                if (row->getItemInfo().text1 == QString::fromUtf8(kSentence))
                    return row;
        return nullptr;
    }

    // Every message of the client (not the double's, which plays another machine) is kept and handed to
    // the program's own handler, which writes the log file.
    void logLikeTheProgram()
    {
        QVERIFY(m_env->writeConfig([&] {
            QFile ini(m_env->path("config.ini"));
            QByteArray text = ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
            return text.replace("[debug]\nlog=false\n", "[debug]\nlog=true\nlogLevel=0\n");
        }()));
        QVERIFY(Config::GetLogEnable());
        setLogLevel(Config::GetLogLevel());
        QCOMPARE(logLevel(), 0);
        resetLogFile();
        m_fileLog = std::make_unique<LogCatcher>(
            [this](QtMsgType type, const QMessageLogContext &context, const QString &msg) {
                if (context.file && QByteArray(context.file).contains("clouddouble"))
                    return;
                {
                    QMutexLocker l(&m_linesMutex);
                    m_clientLines << msg;
                }
                outputMessage(type, context, msg);
            },
            false);
    }

    // What of the secrets a text holds: the whole of one (in any of its forms), a piece of a password, or a
    // password key whose value is not "***".
    static QStringList leaks(const QString &text, const QStringList &whole)
    {
        QStringList found;
        for (const QString &secret : whole)
            if (text.contains(secret))
                found << secret;
        for (const QString &piece : pieces(kPassword) + pieces(kSpokesmanPwd))
            if (text.contains(piece))
                found << piece;
        static const QRegularExpression keyed(
            "(?:spokesmanPwd|password)(?:=|%(?:25)*3d|\\\\?\"\\s*:\\s*\\\\?\"|:)(?!\\*\\*\\*|[&\"\\\\\\s]|%(?:25)*26|$)"
            ".{0,12}",
            QRegularExpression::CaseInsensitiveOption);
        auto it = keyed.globalMatch(text);
        while (it.hasNext())
            found << it.next().captured(0);
        return found;
    }

private slots:
    void initTestCase()
    {
        SKIP_UNLESS(testenv::Need::PulseAudio, testenv::privatePulseAnswers(),
                    "needs the private PulseAudio of scripts/test");
        varnoltInitResources();
    }
    void cleanupTestCase()
    {
        m_fileLog.reset();
        if (m_double)
            tearDownCase();
        resetLogFile();
        qunsetenv("SPEECHSDK_ENDPOINT");
    }

    void aWholeClassLeavesNoSecret()
    {
        // Speech as on the road of a class: the client captures the microphone itself (its recorder prints
        // to standard output) and streams it to the double.
        m_streamSpeech = true;
        setUpCaseDouble();
        m_env->useDataFolders();
        const QString data = Common::getAppDataPath();
        QVERIFY(data.startsWith(m_env->path("data")));
        logLikeTheProgram();
        QVERIFY(m_api->setAccountFields("demo", QJsonObject{{"password", kPassword}}));
        m_speech = m_double->module<cd::SpeechService>();
        QVERIFY(m_speech);
        m_speech->setRecognizer("script");
        cd::SpeechLine line;
        line.begin = 32000; // one second into the stream
        line.end = 96000;
        line.text = QString::fromUtf8(kSentence);
        line.translations = {{"en", "Good morning everyone, today we talk about the weather"}};
        m_speech->setScript({line});

        ConsoleCapture console;
        QVERIFY(console.active());
        setUpCaseWindow();

        // Signed in by the form; a class from the page.
        typeAndSignIn(kPassword);
        const QString groupId = startFromPage();
        QVERIFY(!groupId.isEmpty());
        QCOMPARE(m_api->journal("/v1/user/login").back().param("password"), kPassword);
        const QString token = A::userInfo(*m_w).accessToken;
        QVERIFY(token.size() >= 16);
        if (auto *explanation = m_w->findChild<AccurateTransInfoDialog *>(); explanation && explanation->isVisible()) {
            QTest::mouseClick(explanation->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
            QTRY_VERIFY(!explanation->isVisible());
        }
        m_w->classState().spokesmanPwd = kSpokesmanPwd;

        // "会议码": the links and the invitation carry the spokesman's password and the token.
        QTest::mouseClick(child<QToolButton>("toolButtonT3B5"), Qt::LeftButton);
        auto *share = m_w->findChild<MeetingCodeDialog *>();
        QVERIFY(share && share->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(share));
        QCOMPARE(share->findChild<QLineEdit *>("lineEdit_SpokesmanPwd")->text(), kSpokesmanPwd);
        QVERIFY(share->spokesmanUrl().contains("spokesmanPwd%3d" + kSpokesmanPwd + "%26"));
        QVERIFY(share->inviteText().endsWith(kSpokesmanPwd));
        QTest::mouseClick(share->findChild<QPushButton *>("pushButton_DisplayMode"), Qt::LeftButton);
        QTRY_VERIFY(share->findChild<QLineEdit *>("lineEdit_SpokesmanPwd")->isVisible());
        share->copyInviteAction()->trigger();
        screenshot(share, "logsecrets_share_zh");
        share->hide();

        // Speech: the scripted sentence in the silence of the virtual microphone becomes a row.
        QTest::mouseClick(child<QPushButton>("pushButtonT3Y1Start"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_w->speechSession().state().m_speechRunStat, 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(spokenRow(), 30000);
        screenshot(m_w.get(), "logsecrets_class_zh");

        // "结 束", the end choice and both dialogs; then the title bar's close signs out.
        endClassThroughDialogs("host@school.example.org");
        QTRY_VERIFY_WITH_TIMEOUT(m_api->classState(groupId)->ended.has_value(), 20000);
        QTest::mouseClick(child<QPushButton>("pushButtonClose"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_api->journal("/v1/user/logout").empty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_w->isVisible(), 20000);
        m_fileLog.reset();
        flushLogFile();

        // The secrets of the run: both passwords in every form, every credential the double handed out.
        QStringList whole = encodedForms(kPassword) + encodedForms(kSpokesmanPwd);
        const QStringList credentials = m_double->credentials().values();
        QVERIFY(credentials.size() >= 3); // the access token, the user signature, the speech token at least
        QVERIFY(credentials.contains(token));
        whole += credentials;

        // The files the client wrote: the log and the messaging log at least (recordings are sound).
        QStringList files;
        QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!QRegularExpression("\\.(pcm|wav|raw|png|dmp)$").match(path).hasMatch())
                files << QDir::cleanPath(path);
        }
        const QString logFile = QDir::cleanPath(logFilePath());
        QVERIFY2(files.contains(logFile), qPrintable(logFile + " not among:\n" + files.join("\n")));
        QVERIFY2(!files.filter("/imLog/").isEmpty(), qPrintable(files.join("\n")));
        QString logText;
        for (const QString &path : qAsConst(files)) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            if (path.contains("/log/"))
                logText += text;
            const QStringList found = leaks(text, whole);
            QVERIFY2(found.isEmpty(), qPrintable(path + ": " + found.join(" | ")));
        }
        // The lines that carry the secrets were written, with "***" for the passwords.
        QVERIFY(logText.contains("AccountLoginRequest:username=demo&password=***&local_mac="));
        QVERIFY(logText.contains("m_userInfo.password:***\r\n"));
        QVERIFY(logText.contains("%26spokesmanPwd%3d***%26srcLang%3d"));
        QVERIFY(logText.contains("m_userInfo.accessToken:"));
        QVERIFY(logText.contains("slot_Group_GetUserSig_finish result=true, userSig="));

        // Every message of the run, any level, and the console.
        QStringList lines;
        {
            QMutexLocker l(&m_linesMutex);
            lines = m_clientLines;
        }
        QVERIFY(lines.size() > 200);
        for (const QString &l : qAsConst(lines)) {
            const QStringList found = leaks(l, whole);
            QVERIFY2(found.isEmpty(), qPrintable(l.left(400) + " -> " + found.join(" | ")));
        }
        const QString printed = QString::fromUtf8(console.finish());
        QVERIFY(!printed.isEmpty()); // the recorder's lines at least
        const QStringList found = leaks(printed, whole);
        QVERIFY2(found.isEmpty(), qPrintable("console: " + found.join(" | ")));
    }
};

QTEST_MAIN(TstE2eLogSecrets)
#include "tst_e2e_logsecrets.moc"
