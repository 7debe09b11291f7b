#pragma once

// Skipping a test for what its machine lacks.
//
// Every skip for the environment (no private PulseAudio, no espeak-ng, no CJK font, not root, ...) goes
// through SKIP_UNLESS, never a bare QSKIP:
//
//     SKIP_UNLESS(testenv::Need::PulseAudio, testenv::privatePulseAnswers(),
//                 "needs the private PulseAudio of scripts/test");
//
// Run by hand, a missing thing skips the test function as QSKIP does. scripts/test, which installs and
// starts that environment, names what it provides in VARNOLT_TEST_PROVIDES (words such as "pulseaudio
// espeak-ng pocketsphinx fonts xcompmgr zbar", see token()): there the same skip is a failure, so a broken
// set-up cannot turn the tests that need it green. What scripts/test cannot provide (Need::Root) stays a
// skip; when VARNOLT_TEST_SKIP_LOG names a file, each skip adds a line "<program> <function>[<data tag>]:
// <reason>" to it, which scripts/test prints at the end of its run.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <initializer_list>
#include <unistd.h>

namespace testenv {

enum class Need {
    PulseAudio,   // the private sound server (PULSE_SERVER) and its tools (pactl, paplay)
    EspeakNg,     // espeak-ng and sox, to make speech
    PocketSphinx, // the offline recogniser, built in when its package is installed
    Fonts,        // the CJK font and the fonts shipped beside the programs
    Compositor,   // xcompmgr, a compositing manager for X
    QrReader,     // zbarimg (zbar-tools), to read QR codes back
    Display,      // an X display (Xvfb), where windows take the keyboard focus as on a desktop
    Root,         // root rights (mounting a tmpfs); never provided
};

// The word that names the need in VARNOLT_TEST_PROVIDES.
inline QString token(Need need)
{
    switch (need) {
    case Need::PulseAudio:
        return "pulseaudio";
    case Need::EspeakNg:
        return "espeak-ng";
    case Need::PocketSphinx:
        return "pocketsphinx";
    case Need::Fonts:
        return "fonts";
    case Need::Compositor:
        return "xcompmgr";
    case Need::QrReader:
        return "zbar";
    case Need::Display:
        return "x11";
    case Need::Root:
        break;
    }
    return "root";
}

// Whether the runner said it provides the need; root never counts as provided.
inline bool provided(Need need)
{
    if (need == Need::Root)
        return false;
    const QString list = QString::fromLocal8Bit(qgetenv("VARNOLT_TEST_PROVIDES"));
    return list.split(QRegularExpression("[\\s,]+"), Qt::SkipEmptyParts).contains(token(need));
}

// Every program is on the PATH.
inline bool hasPrograms(std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty())
            return false;
    return true;
}

// Runs pactl with these arguments; its standard output, trimmed, and in ok whether it succeeded.
inline QString pactl(const QStringList &args, bool *ok = nullptr)
{
    // A client refused or dropped while the shared server is busy with many tests at once is worth another
    // try; a command the server itself rejects ("Failure: ...") is not, since trying again cannot help and
    // a load may already have happened.
    QString out;
    bool done = false;
    for (int attempt = 1; attempt <= 3 && !done; ++attempt) {
        QProcess p;
        p.start("pactl", args);
        // Generous: on a loaded machine starting pactl and loading a module can take seconds, and a change
        // given up on here may still happen later, behind the test's back.
        done = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        if (done)
            break;
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        qWarning().noquote() << "pactl" << args.join(' ') << "failed (attempt" << attempt << "):" << err;
        if (!err.contains("Connection") || attempt == 3)
            break;
        QTest::qWait(200 * attempt);
    }
    if (ok)
        *ok = done;
    return done ? out : QString();
}

// The private sound server of scripts/test: PULSE_SERVER names it and it answers `pactl info`. Asked once
// per server address in a process.
inline bool privatePulseAnswers()
{
    static QHash<QByteArray, bool> answers;
    const QByteArray server = qgetenv("PULSE_SERVER");
    if (server.isEmpty())
        return false;
    auto it = answers.constFind(server);
    if (it != answers.constEnd())
        return *it;
    bool ok = false;
    if (hasPrograms({"pactl"}))
        pactl({"info"}, &ok);
    answers.insert(server, ok);
    return ok;
}

inline bool isRoot()
{
    return ::geteuid() == 0;
}

// "<program> <function>[<data tag>]", for the failure and the skip list.
inline QString testName()
{
    QString name = QCoreApplication::applicationName() + " " + QString::fromLatin1(QTest::currentTestFunction());
    if (const char *tag = QTest::currentDataTag())
        name += "[" + QString::fromUtf8(tag) + "]";
    return name;
}

inline QByteArray failureText(Need need, const char *reason)
{
    return (QString::fromUtf8(reason) + " - but the test runner provides " + token(need)
            + " (VARNOLT_TEST_PROVIDES), so it must be there")
        .toUtf8();
}

// Adds the skip to the runner's list, if it keeps one.
inline void noteSkip(const char *reason)
{
    const QString path = QString::fromLocal8Bit(qgetenv("VARNOLT_TEST_SKIP_LOG"));
    if (path.isEmpty())
        return;
    QFile f(path);
    // One write of one line in append mode: programs running side by side do not mix their lines.
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((testName() + ": " + QString::fromUtf8(reason) + "\n").toUtf8());
}

} // namespace testenv

// Skips the test function when `available` is false: it needs something that the machine lacks. Under a
// runner that provides `need`, fails it instead.
#define SKIP_UNLESS(need, available, reason)                                                                    \
    do {                                                                                                        \
        if (!(available)) {                                                                                     \
            if (testenv::provided(need))                                                                        \
                QFAIL(testenv::failureText((need), (reason)).constData());                                      \
            testenv::noteSkip(reason);                                                                          \
            QSKIP(reason);                                                                                      \
        }                                                                                                       \
    } while (false)
