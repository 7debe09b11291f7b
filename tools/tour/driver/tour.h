#pragma once

// The newcomer's road walked by itself against the cloud double: the client started with the tour's probe,
// every action a real input event on the X server, speech played into the sound server's "micfeed", each
// step checked on the double's journals and on the client's widgets. One line per step ("tour: <step> ok"
// or "tour: <step> FAILED: <why>"), one screenshot per step but the last; the first failed step ends the
// tour (the client is ended by its process id) with a non-zero exit.

#include "doublecontrol.h"
#include "probeclient.h"
#include "xsession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

struct TourOptions
{
    QString client;       // the varnolt program
    QString shots;        // folder of the screenshots
    QString console;      // file of the client's console output
    QString figures;      // JSON file of the figures (optional)
    QString pluginDir;    // where plugins/generic/libtourprobe.so is
    // A client already running with the probe (as scripts/run starts it for a person): the tour walks the
    // road in it instead of starting one; the script that started it reads its exit code.
    QString attachProbe;
    qint64 attachPid = 0;
    QString doubleHost = "127.0.0.1";
    int doublePort = 0;
    int stepTimeoutMs = 60000;
};

class Tour
{
public:
    explicit Tour(TourOptions options);
    ~Tour();

    // 0 when every step passed.
    int run();

    // The steps, in order; each throws StepFailed.
    struct StepFailed
    {
        QString why;
    };

private:
    void step(const QString &name, const std::function<void()> &body);

    void startClient();
    void signIn();
    void page();
    void classView();
    void speaking();
    void compactOverlay();
    void fullScreenOverlay();
    void classEnded();
    void closeWindow();

    // Helpers.
    void waitUntil(const QString &what, int timeoutMs, const std::function<bool()> &done);
    void pause(int ms);
    void ensureClientRuns();
    QJsonObject shownOrFail(const ProbeQuery &q, int timeoutMs = 20000);
    void clickWidget(const ProbeQuery &q, QPoint offset = QPoint(-1, -1));
    void screenshot(const QString &name);
    QString currentTab();
    QString liveText();
    QVector<QJsonObject> rows();
    QString sayFile(int n);
    qint64 speak(int n); // returns when the sentence ends, on the tour's clock
    void waitForAudioFlowing();
    // The finals the client posted to the class, oldest first.
    QVector<QJsonObject> finalsPosted();
    bool rowShows(const QString &source);
    // Waits for the next final after `finalsBefore` posted finals, and for its row; returns its text. With an
    // overlay class, also for the text on that overlay, and records how long after sentenceEnd it showed,
    // and then for its target line there.
    QString waitForFinal(int finalsBefore, const QString &overlayClass, qint64 sentenceEnd);
    static const QString kTargetMark;
    int journalCount(const QString &path);
    QJsonObject currentClass();
    void readClientOutput();
    qint64 clientPid() const;
    bool attached() const { return m_o.attachPid > 0; }

    TourOptions m_o;
    DoubleControl m_double;
    std::unique_ptr<ProbeClient> m_probe;
    XSession m_x;
    QProcess m_client;
    QFile m_console;
    QString m_probeSocket;
    QString m_soundDir;
    QVector<QProcess *> m_players;
    QElapsedTimer m_clock;
    int m_shot = 0;
    bool m_failed = false;
    QString m_groupId;
    int m_loginsBefore = 0;
    qint64 m_signInAt = 0;
    QByteArray m_pendingOutput;
    int m_clientWarnings = 0;

    // Figures, in milliseconds (memory in KiB); -1 until measured.
    qint64 m_startToLogin = -1;
    qint64 m_signInToPage = -1;
    QVector<qint64> m_sentenceToOverlay;
    qint64 m_rssKiB = -1;
    qint64 m_rssTreeKiB = -1;
};
