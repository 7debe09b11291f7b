// The subtitle feed filter on recording panes: tables of short scripts (feeds, clears, pauses) and the
// deliveries the last step makes.

#include "../common/logcatcher.h"
#include "sentenceinfo.h"
#include "subtitlefeedfilter.h"
#include "subtitlepanes.h"

#include <QtTest>

namespace {

// Panes that only record what reaches them: "pane/lang/text/type/user".
class RecordingPanes : public SubtitlePanes
{
public:
    // One language id per pane, indexed like the panes; paneCount and paneLangId read straight
    // from it, so its size is the number of panes the filter sees.
    QVector<int> langs;
    // Each deliverText call appends one entry; runScript clears it before every step, so after a
    // script it holds only what the last step delivered.
    QStringList delivered;

    int paneCount() const override { return langs.size(); }
    int paneLangId(int index) const override { return langs[index]; }
    // Only pane, language, text, type and user go into the entry, so a row cannot tell two
    // deliveries apart by offset, duration, source language or the accurate flag: pane 1, language
    // 2, text "b", type 3, user "h" records "1/2/b/3/h".
    void deliverText(int index, const QString &userId, qint64 offset, qint64 duration, int srcLangId, int langId,
                     const QString &text, int type, bool isAccurateTrans) override
    {
        Q_UNUSED(offset)
        Q_UNUSED(duration)
        Q_UNUSED(srcLangId)
        Q_UNUSED(isAccurateTrans)
        delivered << QString("%1/%2/%3/%4/%5").arg(index).arg(langId).arg(text).arg(type).arg(userId);
    }
};

// Offset and source language are strings, as in a SentenceInfo, which is why a script can feed a
// non-numeric offset such as "x12"; source text, duration "10" and createTimeMs 0 are the same for
// every sentence.
SentenceInfo sentence(const QString &user, const QString &offset, int type, const QString &map,
                      const QVector<int> &ids = {}, const QString &src = "1")
{
    SentenceInfo s;
    s.createTimeMs = 0;
    s.userId = user;
    s.srcContent = "source";
    s.srcLangId = src;
    s.offset = offset;
    s.duration = "10";
    s.type = type;
    s.updateIds = ids;
    // Each pair splits at its first '=' and every '_' in the text becomes a space, so "2=a_b" maps
    // key "2" to "a b" and "1=" maps key "1" to an empty text; a repeated key keeps the last text.
    for (const QString &pair : map.split(',', Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf('=');
        s.tarContentMap.insert(pair.left(eq), pair.mid(eq + 1).replace('_', ' '));
    }
    return s;
}

// One script: steps separated by ';'.
//   feed USER OFFSET TYPE MAP [ids=A,B] [src=N]    MAP is lang=text,... ("_" is a space)
//   clear | pause | resume | close | end | quick 0|1
// Returns what the last step delivered.
QStringList runScript(SubtitleFeedFilter &filter, RecordingPanes &panes, const QString &script)
{
    // Translations are shown unless a "quick 0" step comes first; the setting lasts for the rest
    // of the script and goes with every later feed.
    bool quick = true;
    for (const QString &raw : script.split(';', Qt::SkipEmptyParts)) {
        // Clearing before each step is what makes the return value the last step's deliveries
        // only: every earlier step is setup whose deliveries are thrown away.
        panes.delivered.clear();
        // Words split on single spaces, so a map text cannot hold a space itself, hence the '_'
        // spelling.
        const QStringList w = raw.trimmed().split(' ', Qt::SkipEmptyParts);
        const QString op = w.value(0);
        if (op == "feed") {
            QVector<int> ids;
            QString src = "1";
            // Options start at the sixth word and may come in either order; ids= fills updateIds,
            // src= replaces the source language "1", and any other word there is ignored.
            for (int i = 5; i < w.size(); ++i) {
                if (w[i].startsWith("ids="))
                    for (const QString &id : w[i].mid(4).split(',', Qt::SkipEmptyParts))
                        ids << id.toInt();
                if (w[i].startsWith("src="))
                    src = w[i].mid(4);
            }
            // A feed needs at least four words for w[1] to w[3]; w.value(4) yields an empty map
            // when the fifth word is missing.
            filter.feed(QVariant::fromValue(sentence(w[1], w[2], w[3].toInt(), w.value(4), ids, src)), quick);
        } else if (op == "clear") {
            // The steps map one to one onto the filter: clear marks the clear, pause and resume
            // set the pause, close resets only the clear offsets, end resets all offsets.
            filter.markCleared();
        } else if (op == "pause") {
            filter.setPaused(true);
        } else if (op == "resume") {
            filter.setPaused(false);
        } else if (op == "close") {
            filter.resetClearOffsets();
        } else if (op == "end") {
            filter.resetOffsets();
        } else if (op == "quick") {
            quick = w.value(1) == "1";
        } else {
            // An unknown word aborts the whole run, so a misspelled step cannot quietly pass as a
            // do-nothing row.
            qFatal("unknown step %s", qPrintable(raw));
        }
    }
    return panes.delivered;
}

} // namespace

class TstSubtitleFeedFilter : public QObject
{
    Q_OBJECT

private:
    // Every script table shares these two columns: the script, and what its last step must
    // deliver, in order.
    void addScriptColumns()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
    }
    void checkScript()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        RecordingPanes panes;
        // Only panes 0 to 2 have languages (1, 2, 3); the nine panes at 0 must get nothing, which
        // the row with map key 9 relies on.
        panes.langs = {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        SubtitleFeedFilter filter(panes);
        // The catcher is held for the whole run; its lines are not checked here.
        LogCatcher quiet;
        QCOMPARE(runScript(filter, panes, script), expected);
    }

private slots:
    // The rows expect a sentence to pass only when its offset is above its speaker's clear offset,
    // 0 before any clear: offsets 0 and -5 drop, "x12" reads as 0 and drops, 1 passes. After "feed
    // 100; clear", offsets up to 100 drop whatever the type (2, 3, 4, 6), and 101 passes.
    void clearGate_data()
    {
        addScriptColumns();
        QTest::newRow("offset 0 before any clear") << "feed h 0 2 1=a" << QStringList();
        QTest::newRow("negative offset") << "feed h -5 2 1=a" << QStringList();
        QTest::newRow("offset not a number reads 0") << "feed h x12 2 1=a" << QStringList();
        QTest::newRow("first positive offset") << "feed h 1 2 1=a" << QStringList{"0/1/a/2/h"};
        QTest::newRow("shown sentence after a clear")
            << "feed h 100 2 1=a; clear; feed h 100 3 1=a,2=b" << QStringList();
        QTest::newRow("refined text after a clear")
            << "feed h 100 2 1=a; clear; feed h 100 4 2=b ids=2" << QStringList();
        QTest::newRow("post-edit after a clear") << "feed h 100 2 1=a; clear; feed h 100 6 1=c ids=1" << QStringList();
        QTest::newRow("older sentence after a clear") << "feed h 100 2 1=a; clear; feed h 60 2 1=z" << QStringList();
        QTest::newRow("newer sentence after a clear")
            << "feed h 100 2 1=a; clear; feed h 101 1 1=n" << QStringList{"0/1/n/1/h"};
        // The pause withholds offset 200, yet the clear still takes 200 as the clear offset, so
        // after resume the update at 200 drops.
        QTest::newRow("clear while paused covers what was withheld")
            << "pause; feed h 200 2 1=w; clear; resume; feed h 200 3 1=w,2=x" << QStringList();
        // Trace: the first clear sets 100; the sentence at 50 drops and does not become the last
        // offset, so the second clear keeps 100 and 80 drops. Had the drop recorded 50, the row
        // would see 80 pass.
        QTest::newRow("dropped updates leave the last offset alone")
            << "feed h 100 2 1=a; clear; feed h 50 2 1=b; clear; feed h 80 2 1=c" << QStringList();
        // 150 passes the first clear (at 100) and becomes the last offset; the second clear moves
        // the clear offset to 150, so the update at 150 drops.
        QTest::newRow("a second clear covers what came after the first")
            << "feed h 100 2 1=a; clear; feed h 150 2 1=b; clear; feed h 150 3 1=b,2=c" << QStringList();
    }
    void clearGate() { checkScript(); }

    // While paused, only post-edits (type 6) are delivered, to every pane whose language is in the
    // map whatever updateIds says; every other type, 101 and 200 included, delivers nothing. After
    // resume, the rows expect an offset below the withheld one to drop and an equal one to pass.
    void pauseGate_data()
    {
        addScriptColumns();
        QTest::newRow("paused: a post-edit reaches every pane of its map whatever updateIds")
            << "pause; feed h 100 6 1=x,2=y,3=z ids=2" << QStringList{"0/1/x/6/h", "1/2/y/6/h", "2/3/z/6/h"};
        QTest::newRow("paused: a post-edit skips languages without a pane")
            << "pause; feed h 100 6 9=q,2=y" << QStringList{"1/2/y/6/h"};
        for (int type : {1, 2, 3, 4, 5, 101, 200})
            QTest::newRow(qPrintable(QString("paused: type %1 shows nothing").arg(type)))
                << QString("pause; feed h 100 %1 1=a,2=b ids=1,2").arg(type) << QStringList();
        QTest::newRow("resumed: older than the withheld one drops")
            << "pause; feed h 300 2 1=w; resume; feed h 250 3 1=o,2=p" << QStringList();
        QTest::newRow("resumed: the withheld one passes")
            << "pause; feed h 300 2 1=w; resume; feed h 300 3 1=w,2=v" << QStringList{"0/1/w/3/h", "1/2/v/3/h"};
        // Withheld 300; 310 passes after resume and lifts the pause offset, so a post-edit at 250
        // with ids=1 passes again.
        QTest::newRow("resumed: once one passed older ones pass again")
            << "pause; feed h 300 2 1=w; resume; feed h 310 1 1=n; feed h 250 6 1=e ids=1"
            << QStringList{"0/1/e/6/h"};
        // The withheld 300 and then 200 leave 200 as the pause offset, so 250 passes; had the
        // highest been kept, it would drop.
        QTest::newRow("the latest withheld wins, not the highest")
            << "pause; feed h 300 2 1=a; feed h 200 2 1=b; resume; feed h 250 2 1=c" << QStringList{"0/1/c/2/h"};
        // The post-edit at 400 is delivered while paused but leaves the pause offset at 300, so
        // 350 passes after resume.
        QTest::newRow("a post-edit while paused leaves the pause offset alone")
            << "pause; feed h 300 2 1=a; feed h 400 6 1=e; resume; feed h 350 2 1=c" << QStringList{"0/1/c/2/h"};
        // Nothing was withheld, so no pause offset exists and, with no clear either, 100 passes
        // again.
        QTest::newRow("pause and resume alone change nothing")
            << "feed h 100 2 1=a; pause; resume; feed h 100 3 1=a,2=b" << QStringList{"0/1/a/3/h", "1/2/b/3/h"};
    }
    void pauseGate() { checkScript(); }

    // With quick off, a partial reaches only the pane of srcLangId; a final (2) or machine
    // translation (3) puts the source text there and the two-space placeholder on every other pane
    // in the map; types 4 and 6 reach only panes whose language is in updateIds, with their real
    // text. With quick on, all texts pass, but type 4 still needs its language listed.
    void quickTranslations_data()
    {
        addScriptColumns();
        QTest::newRow("hidden: partial on the source pane only")
            << "quick 0; feed h 10 1 1=s,2=t,3=u" << QStringList{"0/1/s/1/h"};
        QTest::newRow("hidden: final as placeholders")
            << "quick 0; feed h 10 2 1=s,2=t,3=u" << QStringList{"0/1/s/2/h", "1/2/  /2/h", "2/3/  /2/h"};
        QTest::newRow("hidden: machine translation as placeholders")
            << "quick 0; feed h 10 3 1=s,2=t" << QStringList{"0/1/s/3/h", "1/2/  /3/h"};
        QTest::newRow("hidden: refined text where listed")
            << "quick 0; feed h 10 4 1=s,2=t,3=u ids=2" << QStringList{"1/2/t/4/h"};
        QTest::newRow("hidden: refined text listed nowhere") << "quick 0; feed h 10 4 1=s,2=t" << QStringList();
        QTest::newRow("hidden: post-edit as text where listed")
            << "quick 0; feed h 10 6 1=s,2=t ids=1,2" << QStringList{"0/1/s/6/h", "1/2/t/6/h"};
        // src=2 makes language 2 the source, so pane 1 gets the real text and language 1 on pane 0
        // gets the placeholder.
        QTest::newRow("hidden: a spoken second language is its own source")
            << "quick 0; feed h 10 2 1=s,2=t src=2" << QStringList{"0/1/  /2/h", "1/2/t/2/h"};
        QTest::newRow("shown: final with every text")
            << "feed h 10 2 1=s,2=t,3=u" << QStringList{"0/1/s/2/h", "1/2/t/2/h", "2/3/u/2/h"};
        QTest::newRow("shown: type 4 still needs its language listed")
            << "feed h 10 4 1=s,2=t ids=1" << QStringList{"0/1/s/4/h"};
        QTest::newRow("a language without a pane") << "feed h 10 2 9=x" << QStringList();
        // An empty text is delivered as is, giving an empty middle field: "0/1//2/h".
        QTest::newRow("an empty text is passed on") << "feed h 10 2 1=" << QStringList{"0/1//2/h"};
    }
    void quickTranslations() { checkScript(); }

    // Every member's client has its own timeline: one speaker's offsets never hold back another's.
    void offsetsPerSpeaker_data()
    {
        // Each speaker keeps its own last, clear and pause offsets: the host's clear at 5000000
        // sets no clear offset for m1, so m1's 1000 passes.
        addScriptColumns();
        QTest::newRow("a clear of the host does not hold back a lagging member")
            << "feed host 5000000 2 1=a; clear; feed m1 1000 2 1=b" << QStringList{"0/1/b/2/m1"};
        // The clear takes each speaker's last offset, here 5000000 for the host and 1000 for m1,
        // so m1's update at 1000 drops.
        QTest::newRow("a clear covers what each member had shown")
            << "feed host 5000000 2 1=a; feed m1 1000 2 1=b; clear; feed m1 1000 3 1=b,2=c" << QStringList();
        QTest::newRow("the host's withheld sentence does not hold back a member")
            << "pause; feed host 9000000 2 1=a; resume; feed m1 500 2 1=b" << QStringList{"0/1/b/2/m1"};
        // m1's withheld 900 outlasts the host's sentence in between: m1's 800 still drops after
        // resume.
        QTest::newRow("a member's withheld sentence still holds back its own older ones")
            << "pause; feed m1 900 2 1=a; resume; feed host 50 2 1=h; feed m1 800 3 1=a,2=b" << QStringList();
        QTest::newRow("the host alone keeps the single-timeline rule")
            << "feed host 700 2 1=a; clear; feed host 600 2 1=b" << QStringList();
    }
    void offsetsPerSpeaker() { checkScript(); }

    // The close button lifts the clear; class end forgets everything, since the next class starts its
    // timelines near 0 again.
    void closeAndClassEnd_data()
    {
        // Close resets only the clear offsets: after "clear; close" 10 passes, while a withheld
        // 900 still stops 10. End resets both, so 10 passes either way.
        addScriptColumns();
        QTest::newRow("close lifts the clear")
            << "feed h 900 2 1=a; clear; close; feed h 10 2 1=b" << QStringList{"0/1/b/2/h"};
        QTest::newRow("close keeps the pause offset")
            << "pause; feed h 900 2 1=a; resume; close; feed h 10 2 1=b" << QStringList();
        QTest::newRow("class end: the next class starts near 0")
            << "feed h 900 2 1=a; clear; end; feed h 10 2 1=b" << QStringList{"0/1/b/2/h"};
        QTest::newRow("class end also forgets withheld sentences")
            << "pause; feed h 900 2 1=a; resume; end; feed h 10 2 1=b" << QStringList{"0/1/b/2/h"};
    }
    void closeAndClassEnd() { checkScript(); }

    // Checks the stored offsets directly over two panes: speaker h's last offset moves to 150 even
    // though the pause withheld that sentence, and the first sentence of m (at 40) adds a second
    // speaker.
    void offsetsRecorded()
    {
        RecordingPanes panes;
        panes.langs = {1, 2};
        SubtitleFeedFilter filter(panes);
        LogCatcher quiet;
        runScript(filter, panes, "feed h 100 2 1=a; pause; feed h 150 2 1=b; feed m 40 2 1=c");
        QCOMPARE(filter.offsets("h").lastTextSegOffset, 150); // also after a withheld sentence
        QCOMPARE(filter.offsets("h").lastTextPauseInputSegOffset, 150);
        QCOMPARE(filter.offsets("m").lastTextSegOffset, 40);
        QCOMPARE(filter.speakerCount(), 2);
        // The clear copies each speaker's last offset into its clear offset (h 150, m 40); h's 200
        // passing after resume sets h's pause offset back to 0.
        runScript(filter, panes, "clear; resume; feed h 200 2 1=d");
        QCOMPARE(filter.offsets("h").lastTextClearSegOffset, 150);
        QCOMPARE(filter.offsets("m").lastTextClearSegOffset, 40);
        QCOMPARE(filter.offsets("h").lastTextPauseInputSegOffset, 0);
        // Dropped sentences of unknown speakers leave no state behind.
        runScript(filter, panes, "feed x 0 2 1=a; feed y -1 2 1=a");
        QCOMPARE(filter.speakerCount(), 2);
    }

    // A key that is not a positive number would match a pane without a language, whose idle text widget
    // would keep the text for good.
    void badMapKeys_data()
    {
        // Panes {1, 2, 0, 0}: keys "abc", "0" and "-2" reach no pane, not even the two without a
        // language, and only real language ids are delivered.
        addScriptColumns();
        QTest::newRow("not a number, zero, negative")
            << "feed h 10 2 abc=x,0=y,-2=z,1=a" << QStringList{"0/1/a/2/h"};
        QTest::newRow("while paused, post-edit") << "pause; feed h 10 6 abc=x,0=y,2=b" << QStringList{"1/2/b/6/h"};
        QTest::newRow("refined with id 0 listed") << "feed h 10 4 0=y,2=b ids=0,2" << QStringList{"1/2/b/4/h"};
    }
    void badMapKeys()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        RecordingPanes panes;
        panes.langs = {1, 2, 0, 0};
        SubtitleFeedFilter filter(panes);
        // Kept for the check below: every row holds a key "0" for user h at offset 10, so each
        // must log that skip line.
        LogCatcher log;
        QCOMPARE(runScript(filter, panes, script), expected);
        QVERIFY(!log.matching("tarContentMap key is not a language id, skipped, key:0, userId:h, offset:10").isEmpty());
    }

    // Only a positive decimal yields an id; zero, negative, text, empty and hex keys all yield 0,
    // the value the panes without a language hold.
    void mapKeyLangId_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("id");
        QTest::newRow("decimal") << "17" << 17;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-3" << 0;
        QTest::newRow("text") << "en" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("hex is not decimal") << "0x10" << 0;
    }
    void mapKeyLangId()
    {
        QFETCH(QString, key);
        QFETCH(int, id);
        QCOMPARE(SubtitleFeedFilter::mapKeyLangId(key), id);
    }

    // A QVariant that holds no SentenceInfo delivers nothing, adds no speaker, and logs the
    // clear-gate discard line exactly once.
    void notASentence()
    {
        RecordingPanes panes;
        panes.langs = {1};
        SubtitleFeedFilter filter(panes);
        LogCatcher log;
        filter.feed(QVariant(QString("not a sentence")), true);
        QVERIFY(panes.delivered.isEmpty());
        QCOMPARE(log.matching("offset <= lastTextClearSegOffset discard").size(), 1);
        QCOMPARE(filter.speakerCount(), 0);
    }

    // The full-screen filter logs the same info line without the tarContentMap bracket.
    void logLines_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<QString>("infoLine");
        QTest::newRow("compact") << false
                                 << "slot_multiTarText[pauseInput=false][tarContentMap=2][updateIds=2,3], type: 4, "
                                    "userId:h, offset:100, duration:10, elapseMs[0]:250, text:source";
        QTest::newRow("full screen") << true
                                     << "slot_multiTarText[pauseInput=false][updateIds=2,3], type: 4, userId:h, "
                                        "offset:100, duration:10, elapseMs[0]:250, text:source";
    }
    void logLines()
    {
        QFETCH(bool, fullScreen);
        QFETCH(QString, infoLine);
        RecordingPanes panes;
        panes.langs = {1, 2};
        SubtitleFeedFilter filter(panes, fullScreen);
        // The wall clock is fixed at 10250 and the sentence was created at 10000, so the logged
        // elapsed time is 250; the regex below only turns the bracket index of elapseMs into 0.
        filter.setWallClock([] { return qint64(10250); });
        LogCatcher log;
        SentenceInfo s = sentence("h", "100", 4, "1=a,2=b", {2, 3});
        s.createTimeMs = 10000;
        filter.feed(s, true);
        // Exactly one info line for the accepted sentence.
        QCOMPARE(log.lines().filter("slot_multiTarText[pauseInput=false]").size(), 1);
        QCOMPARE(log.lines().filter("slot_multiTarText").first().replace(QRegularExpression("elapseMs\\[\\d+\\]"), "elapseMs[0]"),
                 infoLine);

        log.clear();
        // The clear takes 100, the last offset of h, so 90 is discarded with one line naming both
        // offsets.
        filter.markCleared();
        filter.feed(sentence("h", "90", 2, "1=a"), true);
        QCOMPARE(log.lines(), QStringList{"slot_multiTarText[pauseInput=false], offset <= lastTextClearSegOffset discard, "
                                          "userId:h, offset:90, lastTextClearSegOffset:100, duration:10, text:source"});

        log.clear();
        filter.setPaused(true);
        filter.feed(sentence("h", "300", 2, "1=a"), true);
        filter.setPaused(false);
        // Cleared after resume, so only the discard of 200 against the withheld 300 is left to
        // compare.
        log.clear();
        filter.feed(sentence("h", "200", 2, "1=a"), true);
        QCOMPARE(log.lines(), QStringList{"slot_multiTarText[pauseInput=false], offset < m_lastTextPauseInputSegOffset "
                                          "discard, userId:h, offset:200, m_lastTextPauseInputSegOffset:300, "
                                          "duration:10, text:source"});

        log.clear();
        filter.setPaused(true);
        // A post-edit while paused logs its pauseInput=true line before anything else it logs.
        filter.feed(sentence("h", "400", 6, "1=e"), true);
        QCOMPARE(log.lines().first(), QString("slot_multiTarText[pauseInput=true], SendGroupMessagePostEdited update "
                                              "when pause, userId:h, offset:400, duration:10, text:source"));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TstSubtitleFeedFilter)
#include "tst_subtitlefeedfilter.moc"
