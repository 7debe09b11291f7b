/*
 * Leads a person through seven steps of the client by printing a prompt and then polling the
 * double's journals and the probe's window list every 250 ms until that step's evidence shows up.
 * Each wait goes through waitFor, which gives up once the watched client process is gone; run then
 * prints a farewell and returns 1. The class found in step 2 is captured by the later checks, so
 * the steps must run in order. Counts and lists taken before a prompt keep earlier activity from
 * counting toward the current step.
 */
#include "guide.h"

#include "processtree.h"

#include <QDateTime>
#include <QStringList>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <cstdio>

namespace {

void printLine(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    // Flushing after each line makes prompts appear at once, even when stdout is a pipe.
    std::fflush(stdout);
}

int replyCode(const QJsonObject &journalEntry)
{
    // The reply field holds JSON as a string, so it is parsed a second time; a missing or
    // unparsable reply yields code 0.
    return QJsonDocument::fromJson(journalEntry.value("reply").toString().toUtf8()).object().value("code").toInt();
}

} // namespace

Guide::Guide(GuideOptions options)
    : m_o(std::move(options))
    , m_double(m_o.doubleHost, m_o.doublePort)
    , m_probe(m_o.probeSocket)
{
}

bool Guide::clientRuns() const
{
    // A pid of zero or less means there is no process to watch, and the client is then treated as
    // running.
    return m_o.clientPid <= 0 || processtree::alive(m_o.clientPid);
}

bool Guide::waitFor(const std::function<bool()> &done)
{
    // The condition is checked before any sleep, so one that is already met returns at once; false
    // comes only from the client ending, never from a timeout.
    while (!done()) {
        if (!clientRuns())
            return false;
        QThread::msleep(250);
    }
    return true;
}

int Guide::run()
{
    const QJsonObject recognizer = m_double.get("/_control/speech/recognizer").toObject();
    printLine("guide: the double's speech recogniser: " + recognizer.value("recognizer").toString() + " ("
              + recognizer.value("description").toString() + ")");
    auto gone = [] {
        printLine("guide: the client has ended; start scripts/run again to walk the rest of the road");
        return 1;
    };

    // 1. Sign in.
    const int loginsBefore = m_double.meetingJournal("/v1/user/login").size();
    printLine("guide: 1/7 sign in: user name \"demo\", password \"demo\", then press \"登 录\" (Sign in)");
    if (!waitFor([&] {
            const QJsonArray logins = m_double.meetingJournal("/v1/user/login");
            for (int i = loginsBefore; i < logins.size(); ++i)
                if (replyCode(logins.at(i).toObject()) == 200)
                    return true;
            return false;
        }))
        return gone();

    // 2. A class from the page.
    printLine("guide: 2/7 signed in. In the meeting page choose English (英语) as the spoken language (the "
              "double's offline recogniser hears English only) and a target language such as Chinese (中文), "
              "then press \"创建并开始\" (Create and start)");
    // Classes the double already knows are recorded first, so only a newly created one counts.
    QStringList known;
    for (const QJsonValue &v : m_double.classes())
        known << v.toObject().value("groupId").toString();
    QString groupId;
    if (!waitFor([&] {
            for (const QJsonValue &v : m_double.classes()) {
                const QJsonObject c = v.toObject();
                // A new class counts only if it has not ended and has members; if several match,
                // the last one listed wins.
                if (!known.contains(c.value("groupId").toString()) && !c.value("ended").isObject()
                    && !c.value("members").toArray().isEmpty())
                    groupId = c.value("groupId").toString();
            }
            return !groupId.isEmpty();
        }))
        return gone();
    // The class record is looked up again by id; its source language is used by the note below and
    // by the translation check.
    QJsonObject theClass;
    for (const QJsonValue &v : m_double.classes())
        if (v.toObject().value("groupId").toString() == groupId)
            theClass = v.toObject();
    // This is only a note; the walk continues whatever the language is.
    if (theClass.value("srcLang").toString() != "2")
        printLine("guide: note: this class is not spoken in English (language " + theClass.value("srcLang").toString()
                  + "); the offline recogniser will hear English words in whatever you say");

    // 3. Speech: partials, finals, the double's translations.
    printLine("guide: 3/7 class " + groupId
              + " is open. Press the round microphone button in the spoken language's column and say a sentence "
                "in English");
    // Scans the whole sendMsg journal, not just new entries, for a message of this class with the
    // given type, and stores the first match's source text.
    auto posted = [&](int type, QString *text) {
        for (const QJsonValue &v : m_double.meetingJournal("/v1/group/sendMsg")) {
            const QJsonObject msg = v.toObject().value("json").toObject();
            if (msg.value("group_id").toString() == groupId && msg.value("type").toInt() == type) {
                if (text)
                    *text = msg.value("src_content").toString();
                return true;
            }
        }
        return false;
    };
    QString heard;
    if (!waitFor([&] { return posted(1, &heard); }))
        return gone();
    printLine("guide:     partials arrive (\"" + heard + "\" ...)");
    if (!waitFor([&] { return posted(2, &heard); }))
        return gone();
    printLine("guide:     a partial turned final: \"" + heard + "\"");
    QString translated;
    if (!waitFor([&] {
            for (const QJsonValue &v : m_double.translations()) {
                const QJsonObject t = v.toObject();
                // Only type-3 entries of this class count.
                if (t.value("groupId").toString() != groupId || t.value("type").toInt() != 3)
                    continue;
                // Into the class's target language, not the spoken one.
                for (const QJsonValue &l : t.value("transLanguages").toArray())
                    if (QString::number(l.toObject().value("tarLang").toInt()) != theClass.value("srcLang").toString())
                        translated = l.toObject().value("tarContent").toString();
                return true;
            }
            return false;
        }))
        return gone();
    printLine("guide:     the double's translation arrived: \"" + translated + "\" (a marked copy: the double does not translate)");

    // 4-5. The subtitle windows, which only the client knows about.
    auto windowShown = [&](const QString &cls) {
        // The windows come from the probe and are matched by class name.
        for (const QJsonValue &v : m_probe.windows())
            if (v.toObject().value("class").toString() == cls)
                return true;
        return false;
    };
    printLine("guide: 4/7 press \"桌面字幕\" (Desktop subtitles), keep the compact subtitle window chosen and press "
              "OK; speak again and watch the subtitles at the bottom of the screen");
    if (!waitFor([&] { return windowShown("DeskShow2"); }))
        return gone();
    printLine("guide: 5/7 now press \"桌面字幕\" again and choose the full-screen subtitles; speak; then bring the "
              "pointer to the top of the screen and close them with the × of their tool bar");
    if (!waitFor([&] { return windowShown("DeskShow2Full"); }))
        return gone();
    // Step 5 waits twice: first for the full-screen window to appear, then for it to close.
    if (!waitFor([&] { return !windowShown("DeskShow2Full"); }))
        return gone();

    // 6. The end of the class.
    printLine("guide: 6/7 press \"结 束\" (End), choose to end the class and answer the two dialogs");
    if (!waitFor([&] {
            for (const QJsonValue &v : m_double.classes())
                if (v.toObject().value("groupId").toString() == groupId && v.toObject().value("ended").isObject())
                    return true;
            return false;
        }))
        return gone();

    // 7. Log-out and exit.
    const int logoutsBefore = m_double.meetingJournal("/v1/user/logout").size();
    printLine("guide: 7/7 the class has ended. Close the window with the × at the right of its title bar: the "
              "client logs out and exits");
    // Here the client ending is the goal, so the loop polls clientRuns directly instead of going
    // through waitFor.
    while (clientRuns())
        QThread::msleep(250);
    // Any new logout entry counts as a logout; its reply code is not checked.
    if (m_double.meetingJournal("/v1/user/logout").size() > logoutsBefore)
        printLine("guide: logged out; that was the whole road");
    else
        printLine("guide: the client ended without logging out");
    return 0;
}
