/*
 * Walks the client through eight steps in a fixed order, with real pointer and keyboard input on
 * the X server. Each step is checked in three places: the client's widgets through the probe, the
 * cloud double's journals and control state, and the timing. A step fails by throwing StepFailed;
 * step() catches it, prints it and grabs the screen, and run() stops at the first failure. Steps
 * share state through members. signIn starts the client and records the log-in count and time that
 * page needs, and classView sets the group id that every later step uses to find its class and
 * finals. Timings on m_clock end up in the printed figures.
 */
#include "tour.h"

#include "processtree.h"
#include "toursentences.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// The pause between polls in waitUntil; pause() sleeps half of it between rounds of events.
constexpr int kPollMs = 40;

void printLine(const QString &line)
{
    // Flushed at once, so that a reader of a pipe sees each step's line as the step ends.
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The client's console lines that are warnings (the capture layer's, Qt's through QT_MESSAGE_PATTERN, the web
// engine's): counted, not shown, so that the tour's own lines stay one per step.
bool isWarningLine(const QByteArray &line)
{
    // Matches a bracketed level such as "[WARN]" or "[critical]", or a level between colons such
    // as ":ERROR:".
    static const QRegularExpression warning(R"(\[(WARN|ERROR|FATAL|warning|critical|fatal)\]|:(WARNING|ERROR|FATAL):)");
    return warning.match(QString::fromUtf8(line)).hasMatch();
}

// The playing time of a WAV file in milliseconds, from its header; -1 when it is not one.
qint64 wavDurationMs(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Reads the canonical 44-byte header and takes everything after it as sound.
    const QByteArray header = f.read(44);
    if (header.size() < 44 || !header.startsWith("RIFF") || header.mid(8, 4) != "WAVE")
        return -1;
    // Reads a little-endian 32-bit number at the given offset; offset 28 holds the byte rate.
    auto u32 = [&](int at) {
        return quint32(quint8(header[at])) | quint32(quint8(header[at + 1])) << 8 | quint32(quint8(header[at + 2])) << 16
               | quint32(quint8(header[at + 3])) << 24;
    };
    const quint32 bytesPerSecond = u32(28);
    if (bytesPerSecond == 0)
        return -1;
    // For example, a 64044-byte file at 32000 bytes a second gives 64000 * 1000 / 32000 = 2000 ms.
    return qint64(f.size() - 44) * 1000 / bytesPerSecond;
}

QString jsonText(const QJsonValue &v)
{
    // Any value that is not an object is written as an array.
    return v.isObject() ? QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact))
                        : QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
}

} // namespace

Tour::Tour(TourOptions options)
    : m_o(std::move(options))
    , m_double(m_o.doubleHost, m_o.doublePort)
{
    // The clock runs from construction; startClient restarts it, so the figures count from the
    // client's start.
    m_clock.start();
}

Tour::~Tour()
{
    // Players still sounding are killed before being deleted, so none outlives the tour.
    for (QProcess *p : m_players) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(3000);
        }
        delete p;
    }
    if (m_client.state() != QProcess::NotRunning) {
        // Asked first, as a logout asks; ended outright when it does not listen.
        m_client.terminate();
        // The client gets 15 s to end after terminate() before it is killed.
        if (!m_client.waitForFinished(15000)) {
            m_client.kill();
            m_client.waitForFinished(5000);
        }
    }
    // Drains the output written before the exit, so the console file and the warning count take in
    // the last lines.
    readClientOutput();
}

int Tour::run()
{
    QString why;
    // Nothing else can run without the X connection, so this is checked before the desktop and the
    // double.
    if (!m_x.open(&why)) {
        printLine("tour: start FAILED: " + why);
        return 1;
    }
    QDir().mkpath(m_o.shots);
    // The desktop the client meets: a window manager (full screen, top-most windows) and, as on most
    // desktops, a compositing manager (translucent subtitle windows, drop shadows).
    QElapsedTimer desktop;
    desktop.start();
    // Waits up to 10 s for both managers, then goes on either way; the line below only reports
    // what was found.
    while ((!m_x.hasWindowManager() || !m_x.hasCompositor()) && desktop.elapsed() < 10000)
        QThread::msleep(50);
    printLine(QString("tour: the desktop: %1, %2")
                  .arg(m_x.hasWindowManager() ? "a window manager" : "no window manager",
                       m_x.hasCompositor() ? "a compositing manager" : "no compositing manager"));
    // An empty answer is taken to mean the double is not reachable.
    const QJsonObject recognizer = m_double.recognizer();
    if (recognizer.isEmpty()) {
        printLine("tour: start FAILED: the cloud double does not answer on http://" + m_o.doubleHost + ":"
            + QString::number(m_o.doublePort));
        return 1;
    }
    printLine("tour: the double's recogniser: " + recognizer.value("recognizer").toString() + " ("
        + recognizer.value("description").toString() + ")");

    // The scratch folder holds the probe socket and the spoken WAV files. It lives until run()
    // returns.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        printLine("tour: start FAILED: no scratch folder");
        return 1;
    }
    m_probeSocket = scratch.filePath("probe");
    m_soundDir = scratch.path();

    struct Step
    {
        const char *name;
        void (Tour::*body)();
    };
    // The order matters: each step starts from the screen the one before left, and page and the
    // later steps read the members that signIn and classView set.
    const Step steps[] = {{"sign-in", &Tour::signIn},
                          {"page", &Tour::page},
                          {"class view", &Tour::classView},
                          {"speaking", &Tour::speaking},
                          {"compact overlay", &Tour::compactOverlay},
                          {"full-screen overlay", &Tour::fullScreenOverlay},
                          {"class ended", &Tour::classEnded},
                          {"close", &Tour::closeWindow}};
    // A failed step ends the road at once: the steps after it do not run.
    for (const Step &s : steps) {
        step(s.name, [&] { (this->*s.body)(); });
        if (m_failed)
            return 1;
    }

    // A figure that was never measured (negative) prints as "-".
    auto ms = [](qint64 v) { return v < 0 ? QString("-") : QString::number(v) + " ms"; };
    QStringList overlay;
    for (qint64 v : m_sentenceToOverlay)
        overlay << ms(v);
    // Resident sizes are in KiB and shown in MiB with one decimal; for example, 153600 KiB prints
    // as "150.0 MiB".
    printLine("tour: figures: start to log-in tab " + ms(m_startToLogin) + ", sign-in to page loaded " + ms(m_signInToPage)
        + ", sentence end to its final on the overlay " + overlay.join(" / ") + ", resident memory at the end "
        + QString::number(m_rssKiB / 1024.0, 'f', 1) + " MiB (with the web engine's processes "
        + QString::number(m_rssTreeKiB / 1024.0, 'f', 1) + " MiB)");
    if (m_clientWarnings > 0)
        printLine(QString("tour: the client wrote %1 warning lines to its console, in %2").arg(m_clientWarnings).arg(m_o.console));
    if (!m_o.figures.isEmpty()) {
        QJsonArray overlayArray;
        for (qint64 v : m_sentenceToOverlay)
            overlayArray.append(double(v));
        const QJsonObject figures{{"startToLoginMs", double(m_startToLogin)},
                                  {"signInToPageMs", double(m_signInToPage)},
                                  {"sentenceEndToOverlayMs", overlayArray},
                                  {"rssKiB", double(m_rssKiB)},
                                  {"rssWithWebEngineKiB", double(m_rssTreeKiB)},
                                  {"recognizer", recognizer.value("recognizer")}};
        QFile f(m_o.figures);
        // The figures file is written only when it can be opened; a failure to open it does not
        // change the exit code.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QJsonDocument(figures).toJson());
    }
    return 0;
}

void Tour::step(const QString &name, const std::function<void()> &body)
{
    // Only StepFailed is caught; any other exception leaves run() unhandled.
    try {
        body();
        printLine("tour: " + name + " ok");
    } catch (const StepFailed &f) {
        m_failed = true;
        printLine("tour: " + name + " FAILED: " + f.why);
        // What the screen showed when it failed, for whoever looks into it.
        const QImage screen = m_x.grabScreen();
        if (!screen.isNull())
            screen.save(QDir(m_o.shots).filePath("failed-" + QString(name).replace(' ', '-') + ".png"));
    }
}

// ------------------------------------------------------------------------------------------ the client

void Tour::startClient()
{
    // An attached client has no process or console here, so readClientOutput writes nothing. The
    // clock restarts at attaching.
    if (attached()) {
        m_probe = std::make_unique<ProbeClient>(m_o.attachProbe);
        m_clock.restart();
        return;
    }
    m_console.setFileName(m_o.console);
    QDir().mkpath(QFileInfo(m_o.console).absolutePath());
    // The console must be open before the start: readClientOutput does nothing while it is closed.
    if (!m_console.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw StepFailed{"cannot write " + m_o.console};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString plugins = env.value("QT_PLUGIN_PATH");
    // The plugin folder comes before any existing path, so the probe plugin is found from there.
    env.insert("QT_PLUGIN_PATH", m_o.pluginDir + (plugins.isEmpty() ? QString() : ":" + plugins));
    // Qt loads the generic plugin "tourprobe" and hands it the socket path as its parameter; the
    // ProbeClient below connects to that same path.
    env.insert("QT_QPA_GENERIC_PLUGINS", "tourprobe:" + m_probeSocket);
    m_client.setProcessEnvironment(env);
    // Standard error is merged into standard output, so that warnings from either stream are
    // counted.
    m_client.setProcessChannelMode(QProcess::MergedChannels);
    m_client.setProgram(m_o.client);
    // This slot runs only while events are processed, which happens in waitUntil, pause and
    // closeWindow.
    QObject::connect(&m_client, &QProcess::readyReadStandardOutput, [this] { readClientOutput(); });
    m_probe = std::make_unique<ProbeClient>(m_probeSocket);
    // The restart comes just before start(), so m_startToLogin counts from the launch.
    m_clock.restart();
    m_client.start();
    if (!m_client.waitForStarted(10000))
        throw StepFailed{"cannot start " + m_o.client + ": " + m_client.errorString()};
}

void Tour::readClientOutput()
{
    if (!m_console.isOpen())
        return;
    const QByteArray data = m_client.readAllStandardOutput();
    m_console.write(data);
    m_console.flush();
    // An incomplete last line waits in m_pendingOutput. For example, the chunk "a\nb" counts "a"
    // and keeps "b" until its newline comes.
    m_pendingOutput += data;
    int end;
    while ((end = m_pendingOutput.indexOf('\n')) >= 0) {
        const QByteArray line = m_pendingOutput.left(end);
        m_pendingOutput.remove(0, end + 1);
        if (isWarningLine(line))
            ++m_clientWarnings;
    }
}

qint64 Tour::clientPid() const
{
    return attached() ? m_o.attachPid : m_client.processId();
}

// Called in every round of waitUntil, so a crash ends the step at once instead of after its
// timeout.
void Tour::ensureClientRuns()
{
    if (attached()) {
        if (!processtree::alive(m_o.attachPid))
            throw StepFailed{"the client ended"};
        return;
    }
    if (m_client.state() == QProcess::NotRunning)
        throw StepFailed{QString("the client ended (exit code %1%2)")
                             .arg(m_client.exitCode())
                             .arg(m_client.exitStatus() == QProcess::CrashExit ? ", crashed" : "")};
}

void Tour::pause(int ms)
{
    QElapsedTimer t;
    t.start();
    // Events keep being processed while waiting, so the client's output is still read during
    // pauses.
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMs);
        QThread::msleep(kPollMs / 2);
    }
}

void Tour::waitUntil(const QString &what, int timeoutMs, const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // done() is asked before the liveness and time checks. A condition met in the same round
        // the client ended still passes, and done() runs at least once even with a zero timeout.
        if (done())
            return;
        ensureClientRuns();
        // The timeout is reported in whole seconds; for example, 2500 ms reads "2 s".
        if (t.elapsed() > timeoutMs)
            throw StepFailed{QString("no %1 within %2 s").arg(what).arg(timeoutMs / 1000)};
        QThread::msleep(kPollMs);
    }
}

QJsonObject Tour::shownOrFail(const ProbeQuery &q, int timeoutMs)
{
    QJsonObject found;
    // For example, name "lineEditT1User" and window "MainWindow" give "lineEditT1User of
    // MainWindow".
    const QString what = (q.name.isEmpty() ? q.className : q.name) + (q.window.isEmpty() ? "" : " of " + q.window);
    waitUntil(what + " on the screen", timeoutMs, [&] {
        const auto w = m_probe->shown(q);
        if (w)
            found = *w;
        return bool(w);
    });
    return found;
}

// A click at a widget's centre (or at an offset into it), as a hand does: the pointer moves there first.
void Tour::clickWidget(const ProbeQuery &q, QPoint offset)
{
    const QJsonObject w = shownOrFail(q);
    if (!w.value("enabled").toBool())
        throw StepFailed{q.name + " is disabled"};
    QRect r = ProbeClient::rectOf(w);
    // An offset with a negative x means the centre. Otherwise the offset counts from the top-left,
    // so QPoint(40, 12) lands 40 px right of and 12 px below the corner.
    QPoint at = offset.x() < 0 ? r.center() : r.topLeft() + offset;
    // A subtitle window stays on top of everything: a person does not click through it.
    for (const QJsonValue &v : m_probe->windows()) {
        const QJsonObject win = v.toObject();
        const QString cls = win.value("class").toString();
        // A widget inside that same subtitle window may be clicked; only other subtitle windows
        // over the point refuse the click.
        if ((cls == "DeskShow2" || cls == "DeskShow2Full") && cls != w.value("window").toString()
            && ProbeClient::rectOf(win).contains(at))
            throw StepFailed{q.name + " is under the " + cls + " subtitle window"};
    }
    // A window that has just appeared may still be moving into place or be under another: the click waits
    // until the widget is where it was found and on top there, as a person waits to see the button.
    const QString target = q.name.isEmpty() ? q.className : q.name;
    waitUntil(target + " on top under the pointer", 10000, [&] {
        const auto now = m_probe->shown(q);
        if (!now)
            return false;
        // When the widget has moved, the click point follows it and one more round is waited, so
        // the click only happens on a rectangle seen twice in a row.
        if (ProbeClient::rectOf(*now) != r) {
            r = ProbeClient::rectOf(*now);
            at = offset.x() < 0 ? r.center() : r.topLeft() + offset;
            return false;
        }
        // Asks the probe which widgets are at the point. The first one must belong to the expected
        // window and have the named widget in its path.
        const QJsonArray top = m_probe->ask(QJsonObject{{"op", "at"}, {"x", at.x()}, {"y", at.y()}}).value("widgets").toArray();
        if (top.isEmpty())
            return false;
        const QJsonObject hit = top.first().toObject();
        return (q.window.isEmpty() || hit.value("window").toString() == q.window)
               && (q.name.isEmpty() || hit.value("path").toArray().contains(q.name));
    });
    m_x.click(at);
}

void Tour::screenshot(const QString &name)
{
    // The screen a moment after the last change, once the client has painted it.
    pause(400);
    const QImage screen = m_x.grabScreen();
    // Screenshots are numbered in the order taken; the third one, "class view", is saved as
    // "3-class-view.png".
    const QString file = QDir(m_o.shots).filePath(QString("%1-%2.png").arg(++m_shot).arg(QString(name).replace(' ', '-')));
    if (screen.isNull() || !screen.save(file))
        throw StepFailed{"cannot save the screenshot " + file};
}

QString Tour::currentTab()
{
    // Gives an empty string while the MainWindow's tab widget is not shown, so tab comparisons
    // simply fail until it is.
    const auto tabs = m_probe->shown({"tabWidget", QString(), QString(), "MainWindow"});
    return tabs ? tabs->value("current").toString() : QString();
}

QString Tour::liveText()
{
    // The first shown widget of that name and class wins; its text is trimmed.
    for (const QJsonValue &v : m_probe->find({"textEdit_1", "DynamicTextEdit2", QString(), "MainWindow"}))
        if (v.toObject().value("shown").toBool())
            return v.toObject().value("text").toString().trimmed();
    return QString();
}

QVector<QJsonObject> Tour::rows()
{
    QVector<QJsonObject> out;
    // The query is deep, so each row carries the texts of its parts, which partText reads.
    for (const QJsonValue &v : m_probe->find({QString(), "TransSentenceItem", QString(), "MainWindow", true}))
        out << v.toObject();
    return out;
}

namespace {
QString partText(const QJsonObject &row, const QString &name)
{
    // rowShows reads a row's "textEdit_3" as its source, and speaking reads "textEdit_4" as its
    // translation.
    for (const QJsonValue &v : row.value("texts").toArray())
        if (v.toObject().value("name").toString() == name)
            return v.toObject().value("text").toString().trimmed();
    return QString();
}
} // namespace

int Tour::journalCount(const QString &path)
{
    return m_double.meetingJournal(path).size();
}

QJsonObject Tour::currentClass()
{
    // Finds nothing until classView has set m_groupId.
    for (const QJsonValue &v : m_double.classes())
        if (v.toObject().value("groupId").toString() == m_groupId)
            return v.toObject();
    return {};
}

// ------------------------------------------------------------------------------------------ speech

QString Tour::sayFile(int n)
{
    // Each sentence is spoken once per tour; later calls reuse its file in the scratch folder.
    const QString path = QDir(m_soundDir).filePath(QString("sentence%1.wav").arg(n));
    if (QFileInfo::exists(path))
        return path;
    QProcess espeak;
    // Uses the en-us voice at 140 words a minute and writes the sound to the file instead of
    // playing it.
    espeak.start("espeak-ng", {"-v", "en-us", "-s", "140", "-w", path, tour::kSentences[n]});
    if (!espeak.waitForFinished(30000) || espeak.exitCode() != 0)
        throw StepFailed{"espeak-ng could not speak: " + QString::fromUtf8(espeak.readAllStandardError()).trimmed()};
    return path;
}

qint64 Tour::speak(int n)
{
    const QString wav = sayFile(n);
    const qint64 duration = wavDurationMs(wav);
    if (duration <= 0)
        throw StepFailed{"espeak-ng wrote no speech to " + wav};
    // The players are kept in m_players and deleted in the destructor; each plays on while the
    // tour goes on.
    auto *player = new QProcess;
    m_players << player;
    player->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player->setStandardOutputFile(QProcess::nullDevice());
    // Plays the file to the sound server's device named "micfeed".
    player->start("paplay", {"-d", "micfeed", wav});
    if (!player->waitForStarted(5000))
        throw StepFailed{"cannot start paplay: " + player->errorString()};
    // The sound server starts playing a moment after the player connects; the sentence ends its duration
    // after that (so the figures below count that moment as delay, never less).
    return m_clock.elapsed() + duration;
}

void Tour::waitForAudioFlowing()
{
    auto bytes = [this] { return qint64(m_double.get("/_control/speech/state").toObject().value("audioBytes").toDouble()); };
    const qint64 before = bytes();
    // A second of the microphone reached the speech service: what is said from now on is heard whole.
    waitUntil("microphone audio at the speech service", 20000, [&] { return bytes() >= before + 32000; });
}

QVector<QJsonObject> Tour::finalsPosted()
{
    QVector<QJsonObject> out;
    // Only type 2 messages for this tour's group count, in journal order, so a count taken before
    // speaking indexes the next final.
    for (const QJsonValue &v : m_double.meetingJournal("/v1/group/sendMsg")) {
        const QJsonObject msg = v.toObject().value("json").toObject();
        if (msg.value("group_id").toString() == m_groupId && msg.value("type").toInt() == 2)
            out << msg;
    }
    return out;
}

bool Tour::rowShows(const QString &source)
{
    for (const QJsonObject &row : rows())
        if (row.value("shown").toBool() && partText(row, "textEdit_3") == source)
            return true;
    return false;
}

QString Tour::waitForFinal(int finalsBefore, const QString &overlayClass, qint64 sentenceEnd)
{
    struct Seen
    {
        qint64 at;
        QString text;
    };
    // The overlay text is sampled with a timestamp in every poll of both waits, so the first
    // moment it held the final is known even when that came before the post.
    QVector<Seen> overlayTexts;
    auto overlayText = [&] {
        for (const QJsonValue &v : m_probe->find({QString(), overlayClass, QString(), overlayClass, true}))
            if (v.toObject().value("shown").toBool() && v.toObject().value("class").toString() == overlayClass)
                return ProbeClient::textsOf(v.toObject());
        return QString();
    };
    // The client posts the final to the class; its row shows it.
    QString final;
    waitUntil("final of the sentence posted to the class", m_o.stepTimeoutMs, [&] {
        if (!overlayClass.isEmpty())
            overlayTexts.append({m_clock.elapsed(), overlayText()});
        const QVector<QJsonObject> finals = finalsPosted();
        if (finals.size() <= finalsBefore)
            return false;
        // finalsBefore is the count before speaking, so this index is the first new final; with
        // one final before, it reads the second.
        final = finals.at(finalsBefore).value("src_content").toString().trimmed();
        return true;
    });
    if (final.isEmpty())
        throw StepFailed{"the final posted to the class is empty"};
    waitUntil("row of the final \"" + final + "\"", 20000, [&] {
        if (!overlayClass.isEmpty())
            overlayTexts.append({m_clock.elapsed(), overlayText()});
        return rowShows(final);
    });
    if (overlayClass.isEmpty())
        return final;
    // The moment the overlay first held the whole final text (its partials may have got there first).
    const auto holds = [&](const QString &text) {
        return QString(text).simplified().contains(final.simplified(), Qt::CaseInsensitive);
    };
    qint64 shownAt = -1;
    for (const Seen &s : overlayTexts)
        if (holds(s.text)) {
            shownAt = s.at;
            break;
        }
    // The final never showed while the two waits polled, so the moment it does show now is taken
    // instead.
    if (shownAt < 0) {
        waitUntil("final text on the " + overlayClass, 20000, [&] { return holds(overlayText()); });
        shownAt = m_clock.elapsed();
    }
    // Clamped at zero. For example, shown at 12400 ms for a sentence ending at 11800 ms records
    // 600; shown at 11500 records 0.
    m_sentenceToOverlay << qMax<qint64>(0, shownAt - sentenceEnd);
    // Its target line: the double's translation into Chinese, a copy marked with the language's code.
    const QString targetLine = (kTargetMark + final).simplified();
    waitUntil("target line \"" + targetLine + "\" on the " + overlayClass, 20000,
              [&] { return overlayText().simplified().contains(targetLine, Qt::CaseInsensitive); });
    return final;
}

// ------------------------------------------------------------------------------------------ the steps

// The class is spoken in English into Chinese; the double's translations are copies of the text marked
// with the target's language code.
const QString Tour::kTargetMark = QStringLiteral("[zh-Hans] ");

void Tour::signIn()
{
    startClient();
    // Allows 60 s for the first window, since this includes the client's start-up.
    shownOrFail({"lineEditT1User", QString(), QString(), "MainWindow"}, 60000);
    waitUntil("log-in tab", 20000, [&] { return currentTab() == "tab1"; });
    m_startToLogin = m_clock.elapsed();
    clickWidget({"lineEditT1User", QString(), QString(), "MainWindow"});
    m_x.type("demo");
    clickWidget({"lineEditT1Passwd", QString(), QString(), "MainWindow"});
    m_x.type("demo");
    // The typed text is checked in the widgets before the screenshot, because key events may still
    // be on their way.
    waitUntil("demo/demo typed into the log-in form", 10000, [&] {
        const auto user = m_probe->shown({"lineEditT1User", QString(), QString(), "MainWindow"});
        const auto password = m_probe->shown({"lineEditT1Passwd", QString(), QString(), "MainWindow"});
        return user && password && user->value("text").toString() == "demo" && password->value("text").toString() == "demo";
    });
    screenshot("sign-in");
    // The log-in count and the wall-clock time are taken before the click; page() looks only at
    // later log-ins, page loads and bridge events.
    m_loginsBefore = journalCount("/v1/user/login");
    m_signInAt = QDateTime::currentMSecsSinceEpoch();
    clickWidget({"pushButtonT1Enter", QString(), QString(), "MainWindow"});
}

void Tour::page()
{
    // Only a new log-in entry whose reply parses as JSON with code 200 counts.
    waitUntil("successful log-in at the double", 20000, [&] {
        const QJsonArray logins = m_double.meetingJournal("/v1/user/login");
        return logins.size() > m_loginsBefore
               && QJsonDocument::fromJson(logins.last().toObject().value("reply").toString().toUtf8())
                          .object()
                          .value("code")
                          .toInt()
                      == 200;
    });
    waitUntil("page tab", 20000, [&] { return currentTab() == "tab2"; });
    // The personalised page loaded after the sign-in and its bridge to the client came up; the view reloads
    // a changed address once, so it has settled when no load followed for a while.
    qint64 lastLoad = -1;
    QElapsedTimer quiet;
    quiet.start();
    // Tracks the newest userId= page load after the sign-in and restarts the quiet timer whenever
    // it changes. The wait ends once a bridge event follows that load and no new load has come for
    // 700 ms.
    waitUntil("personalised page with its bridge", 30000, [&] {
        qint64 load = -1;
        for (const QJsonValue &v : m_double.pageLoads()) {
            const QJsonObject l = v.toObject();
            if (l.value("rawQuery").toString().startsWith("userId=") && l.value("receivedAtMs").toDouble() >= m_signInAt)
                load = qMax(load, qint64(l.value("seq").toDouble()));
        }
        if (load != lastLoad) {
            lastLoad = load;
            quiet.restart();
        }
        qint64 bridgeAt = -1;
        for (const QJsonValue &v : m_double.pageEvents()) {
            const QJsonObject e = v.toObject();
            if (e.value("type").toString() == "bridge" && e.value("pageUrl").toString().contains("userId=")
                && qint64(e.value("seq").toDouble()) > load && load >= 0) {
                bridgeAt = qint64(e.value("receivedAtMs").toDouble());
                break;
            }
        }
        // The figure is set at the first bridge seen and kept, even when a later reload gives
        // another bridge.
        if (bridgeAt > 0 && m_signInToPage < 0)
            m_signInToPage = bridgeAt - m_signInAt;
        return bridgeAt > 0 && quiet.elapsed() > 700;
    });
    shownOrFail({QString(), "WebBrowser", QString(), "MainWindow"});
    screenshot("page");
}

void Tour::classView()
{
    // Events are matched only by a seq greater than the one noted before each action, so earlier
    // events of the same type are ignored.
    auto eventsAfter = [this](const QString &type, qint64 seq) {
        for (const QJsonValue &v : m_double.pageEvents())
            if (v.toObject().value("type").toString() == type && qint64(v.toObject().value("seq").toDouble()) > seq)
                return v.toObject();
        return QJsonObject();
    };
    auto lastSeq = [this] {
        qint64 seq = 0;
        for (const QJsonValue &v : m_double.pageEvents())
            seq = qMax(seq, qint64(v.toObject().value("seq").toDouble()));
        return seq;
    };
    // English spoken (the offline recogniser hears English only), Chinese shown beside it, the default
    // microphone: the choices a person makes in the form, then a click on "创建并开始".
    qint64 seq = lastSeq();
    // The values are posted as they are; the srcLang of "2" is checked again on the class created
    // below.
    if (!m_double.post("/_control/page/action", {{"action", "choose"}, {"page", "userId="}, {"srcLang", "2"},
                                                 {"tarLang", "1"}, {"audioType", "microphone"}, {"micName", ""}}))
        throw StepFailed{"the double refused the page's choices"};
    waitUntil("choices in the page's form", 20000, [&] { return !eventsAfter("chosen", seq).isEmpty(); });
    seq = lastSeq();
    m_double.post("/_control/page/action", {{"action", "locate"}, {"page", "userId="}, {"id", "createAndStart"}});
    QJsonObject button;
    waitUntil("place of the page's button", 20000, [&] {
        button = eventsAfter("located", seq);
        return !button.isEmpty();
    });
    if (button.value("missing").toBool())
        throw StepFailed{"the page has no \"创建并开始\" button"};
    const QJsonObject view = shownOrFail({QString(), "WebBrowser", QString(), "MainWindow"});
    // The button's page coordinates are scaled by the page's pixel ratio and added to the view's
    // position. With the view at (0, 80), x 100, width 120, y 200, height 40 and ratio 1, the
    // click lands at (160, 300).
    const double ratio = button.value("devicePixelRatio").toDouble(1.0);
    const QPoint at(view.value("x").toInt() + int((button.value("x").toDouble() + button.value("width").toDouble() / 2) * ratio),
                    view.value("y").toInt() + int((button.value("y").toDouble() + button.value("height").toDouble() / 2) * ratio));
    seq = lastSeq();
    m_x.click(at);
    QJsonObject created;
    waitUntil("class created by the page", 20000, [&] {
        created = eventsAfter("classCreated", seq);
        return !created.isEmpty();
    });
    // Every later step finds its class, finals and translations through this group id.
    m_groupId = created.value("groupId").toString();
    waitUntil("class view", 30000, [&] { return currentTab() == "tab3"; });
    const QJsonObject c = currentClass();
    if (c.value("srcLang").toString() != "2")
        throw StepFailed{"the class is not spoken in English: " + jsonText(c)};
    waitUntil("host in the class's messaging group", 20000, [&] {
        const QJsonObject state = m_double.get("/_control/im/state").toObject();
        for (const QJsonValue &m : state.value("groups").toObject().value(m_groupId).toArray())
            if (m.toString() == "u1001")
                return true;
        return false;
    });
    // A newcomer's first class opens with the refined-translation explanation: read, and put away.
    if (m_probe->shown({QString(), "AccurateTransInfoDialog", QString(), "AccurateTransInfoDialog"})) {
        clickWidget({"pushButton1", QString(), QString(), "AccurateTransInfoDialog"});
        waitUntil("refined-translation explanation put away", 10000, [&] {
            return !m_probe->shown({QString(), "AccurateTransInfoDialog", QString(), "AccurateTransInfoDialog"});
        });
    }
    screenshot("class view");
}

void Tour::speaking()
{
    clickWidget({"pushButtonT3Y1Start", QString(), QString(), "MainWindow"});
    waitForAudioFlowing();
    auto postedOfType = [this](int type) {
        int n = 0;
        for (const QJsonValue &v : m_double.meetingJournal("/v1/group/sendMsg"))
            n += v.toObject().value("json").toObject().value("type").toInt() == type ? 1 : 0;
        return n;
    };
    // The partials are counted before speaking; they are checked after the first final, once there
    // has been time for some to be posted.
    const int partialsBefore = postedOfType(1);
    int finals = finalsPosted().size();
    speak(0);
    waitUntil("partial in the live box", 30000, [&] { return !liveText().isEmpty(); });
    // No overlay class is given and the end is 0, so the sentences in the main window add no
    // overlay figure.
    const QString first = waitForFinal(finals, QString(), 0);
    if (postedOfType(1) <= partialsBefore)
        throw StepFailed{"no partial posted to the class"};
    // The double's translation of the final reaches its row.
    QString translation;
    // Both must hold: the double logged a type 3 translation for this group, and the final's row
    // shows a non-empty translation part.
    waitUntil("double's translation of \"" + first + "\"", 20000, [&] {
        bool sent = false;
        for (const QJsonValue &v : m_double.translations())
            sent = sent || (v.toObject().value("groupId").toString() == m_groupId && v.toObject().value("type").toInt() == 3);
        for (const QJsonObject &row : rows())
            if (row.value("shown").toBool() && partText(row, "textEdit_3") == first)
                translation = partText(row, "textEdit_4");
        return sent && !translation.isEmpty();
    });
    printLine("tour: heard \"" + first + "\", translated \"" + translation + "\"");
    // The next sentence: its partial grows in the live box under the final row of the first.
    finals = finalsPosted().size();
    speak(1);
    waitUntil("partial of the second sentence", 30000, [&] { return !liveText().isEmpty(); });
    screenshot("speaking");
    const QString second = waitForFinal(finals, QString(), 0);
    printLine("tour: heard \"" + second + "\"");
}

void Tour::compactOverlay()
{
    clickWidget({"toolButtonT3B4", QString(), QString(), "MainWindow"});
    shownOrFail({QString(), "DeskSettingDialog", QString(), "DeskSettingDialog"});
    // The compact overlay's tile, then OK.
    clickWidget({"widget_5", QString(), QString(), "DeskSettingDialog"}, QPoint(40, 12));
    clickWidget({"pushButton1", QString(), QString(), "DeskSettingDialog"});
    shownOrFail({QString(), "DeskShow2", QString(), "DeskShow2"});
    const int finals = finalsPosted().size();
    // The predicted end of the spoken sentence is the start of the figure that waitForFinal
    // records.
    const qint64 end = speak(2);
    const QString heard = waitForFinal(finals, "DeskShow2", end);
    printLine("tour: heard \"" + heard + "\" on the compact overlay");
    screenshot("compact overlay");
}

void Tour::fullScreenOverlay()
{
    // The compact overlay lies over the bottom of the screen, the main window's tool bar under it: its own
    // tool bar (shown while the pointer is at its top edge) sends it to the top of the screen first.
    const QJsonObject compact = shownOrFail({QString(), "DeskShow2", QString(), "DeskShow2"});
    const QRect compactRect = ProbeClient::rectOf(compact);
    // The pointer goes 15 px below the overlay's top edge first, so that its tool bar is shown and
    // clickWidget can find the button.
    m_x.moveTo(QPoint(compactRect.center().x(), compactRect.top() + 15));
    clickWidget({"pushButtonTopup", QString(), QString(), "DeskShow2"});
    waitUntil("compact overlay at the top of the screen", 10000, [&] {
        const auto w = m_probe->shown({QString(), "DeskShow2", QString(), "DeskShow2"});
        return w && ProbeClient::rectOf(*w).top() == 0;
    });
    clickWidget({"toolButtonT3B4", QString(), QString(), "MainWindow"});
    shownOrFail({QString(), "DeskSettingDialog", QString(), "DeskSettingDialog"});
    clickWidget({"widget_15", QString(), QString(), "DeskSettingDialog"}, QPoint(40, 12));
    clickWidget({"pushButton1", QString(), QString(), "DeskSettingDialog"});
    const QJsonObject full = shownOrFail({QString(), "DeskShow2Full", QString(), "DeskShow2Full"});
    waitUntil("full-screen overlay covering the screen", 10000, [&] {
        const auto w = m_probe->shown({QString(), "DeskShow2Full", QString(), "DeskShow2Full"});
        // The overlay must cover exactly the screen, from (0, 0) to the screen's size.
        return w && ProbeClient::rectOf(*w) == QRect(QPoint(0, 0), m_x.screenSize());
    });
    Q_UNUSED(full)
    const int finals = finalsPosted().size();
    const qint64 end = speak(3);
    const QString heard = waitForFinal(finals, "DeskShow2Full", end);
    printLine("tour: heard \"" + heard + "\" on the full-screen overlay");
    screenshot("full-screen overlay");
    // Its tool bar comes with the pointer at the top; its close button puts it away.
    m_x.moveTo(QPoint(m_x.screenSize().width() / 2, 24));
    clickWidget({"pushButtonClose", QString(), QString(), "DeskShow2Full"});
    waitUntil("full-screen overlay put away", 10000,
              [&] { return !m_probe->shown({QString(), "DeskShow2Full", QString(), "DeskShow2Full"}); });
}

void Tour::classEnded()
{
    // Each dialog is reached by its own click: clickWidget waits for each next window's widget to
    // appear before clicking it.
    clickWidget({"pushButtonT3B8", QString(), QString(), "MainWindow"});
    clickWidget({"pushButtonItem0", QString(), QString(), "QuitGroupChoise"});
    clickWidget({"pushButton1", QString(), QString(), "ClassFinishDialog"});
    // The minutes go to the host's address: typed in, then confirmed.
    clickWidget({"lineEdit", QString(), QString(), "ClassFinishSaveDialog"});
    if (!m_x.type("host@school.example.org"))
        throw StepFailed{"cannot type the e-mail address"};
    clickWidget({"pushButton1", QString(), QString(), "ClassFinishSaveDialog"});
    // The double's class record carries an "ended" object once the class has been ended.
    waitUntil("class ended at the double", 30000, [&] { return currentClass().value("ended").isObject(); });
    waitUntil("page tab after the class", 20000, [&] { return currentTab() == "tab2"; });
    screenshot("class ended");
}

void Tour::closeWindow()
{
    // Memory is read before the close; after it, the process and its children are gone.
    m_rssKiB = processtree::residentKiB(clientPid());
    m_rssTreeKiB = processtree::residentTreeKiB(clientPid());
    const int logoutsBefore = journalCount("/v1/user/logout");
    clickWidget({"pushButtonClose", QString(), QString(), "MainWindow"});
    QElapsedTimer t;
    t.start();
    if (attached()) {
        while (processtree::alive(m_o.attachPid) && t.elapsed() < 30000)
            pause(kPollMs);
        // The log-out is checked before the liveness, so a client that neither logs out nor ends
        // is reported for the missing log-out.
        if (journalCount("/v1/user/logout") <= logoutsBefore)
            throw StepFailed{"no log-out at the double"};
        if (processtree::alive(m_o.attachPid))
            throw StepFailed{"the client still runs 30 s after its window was closed"};
        return;
    }
    while (m_client.state() != QProcess::NotRunning && t.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Events are processed between short waits, so the output written while closing is still
        // read.
        m_client.waitForFinished(kPollMs);
    }
    if (journalCount("/v1/user/logout") <= logoutsBefore)
        throw StepFailed{"no log-out at the double"};
    if (m_client.state() != QProcess::NotRunning)
        throw StepFailed{"the client still runs 30 s after its window was closed"};
    // Only a normal exit with code 0 passes.
    if (m_client.exitStatus() != QProcess::NormalExit || m_client.exitCode() != 0)
        throw StepFailed{QString("the client exited with code %1%2")
                             .arg(m_client.exitCode())
                             .arg(m_client.exitStatus() == QProcess::CrashExit ? " (crashed)" : "")};
}
