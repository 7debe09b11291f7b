// The double's speech recognisers and script, without a connection.

#include "scriptrecognizer.h"
#include "speechscript.h"
#include "vadrecognizer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <cmath>

using namespace cd;

namespace {
// Makes 16 kHz mono 16-bit little-endian PCM: 16 samples of 2 bytes per millisecond, so tone(1000)
// is 32000 bytes; the tests use byte offsets as stream positions, so 3200 bytes is 100 ms.
QByteArray tone(int ms)
{
    QByteArray out(ms * 32, '\0');
    for (int i = 0; i < ms * 16; ++i) {
        const auto s = qint16(8000 * std::sin(2 * M_PI * 440.0 * i / 16000.0));
        // Low byte first, then high byte.
        out[2 * i] = char(s & 0xff);
        out[2 * i + 1] = char((s >> 8) & 0xff);
    }
    return out;
}
QByteArray silence(int ms)
{
    // Zero samples at the same rate: silence(500) is 16000 bytes.
    return QByteArray(ms * 32, '\0');
}

// The returned source hands out the same shared script on every call.
ScriptSource fixed(QVector<SpeechLine> lines)
{
    auto script = std::make_shared<SpeechScript>();
    script->lines = std::move(lines);
    return [script] { return script; };
}

// A line with begin and end as byte offsets in the stream, and an optional mode.
SpeechLine ranged(qint64 b, qint64 e, const QString &text, const QString &mode = {})
{
    SpeechLine l;
    l.begin = b;
    l.end = e;
    l.text = text;
    l.mode = mode;
    return l;
}

// Feeds pcm in slices of chunk bytes, each at its stream position start + at; the last slice may
// be shorter; all hypotheses collect in one vector.
std::vector<Hypothesis> feedAll(SpeechRecognizer &r, const QByteArray &pcm, qint64 start, int chunk)
{
    std::vector<Hypothesis> out;
    for (int at = 0; at < pcm.size(); at += chunk)
        r.feed(pcm.mid(at, chunk), start + at, out);
    return out;
}
} // namespace

class TestSpeechRecognizers : public QObject
{
    Q_OBJECT
private slots:
    void cut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("share");
        QTest::addColumn<bool>("final");
        QTest::addColumn<QString>("expected");
        // Even a 0.01 share shows the first word.
        QTest::newRow("first word at once") << "one two three four" << 0.01 << false << "one";
        QTest::newRow("half") << "one two three four" << 0.5 << false << "one two";
        // Without final, at most three of the four words show, even at share 1.0.
        QTest::newRow("never all before the end") << "one two three four" << 1.0 << false << "one two three";
        QTest::newRow("final is whole") << "one two three four" << 0.2 << true << "one two three four";
        // Text without spaces is cut by characters: half of four characters is two.
        QTest::newRow("characters without spaces") << QString::fromUtf8("你好世界") << 0.5 << false << QString::fromUtf8("你好");
        // A 0.9 share of "hello" gives four of five characters, never the whole word.
        QTest::newRow("no spaces: by characters") << "hello" << 0.9 << false << "hell";
        QTest::newRow("empty") << "" << 0.5 << false << "";
    }
    void cut()
    {
        QFETCH(QString, text);
        QFETCH(double, share);
        QFETCH(bool, final);
        QFETCH(QString, expected);
        QCOMPARE(ScriptRecognizer::cut(text, share, final), expected);
    }

    void scriptPartialsThenFinal()
    {
        // The line runs from 6400 to 38400 bytes; 3200 is the least distance between partials, as
        // the count below reflects.
        ScriptRecognizer r(fixed({ranged(6400, 38400, "a b c d e f g h"), ranged(0, 3200, "before start")}), "translation", 3200);
        // Recognition starts at byte 4000, after the second line ended at 3200, so that line is
        // never reported.
        r.reset(4000); // the second line ended before recognition started
        // Feeds bytes 4000 to 44800 in 1000-byte slices; the audio is silence, so the output
        // follows positions only.
        const auto out = feedAll(r, silence(1500).mid(0, 44800 - 4000), 4000, 1000);
        std::vector<Hypothesis> partials;
        std::vector<Hypothesis> finals;
        for (const auto &h : out)
            (h.final ? finals : partials).push_back(h);
        QCOMPARE(int(finals.size()), 1);
        QCOMPARE(finals[0].begin, qint64(6400));
        QCOMPARE(finals[0].end, qint64(38400));
        QCOMPARE(finals[0].text, QString("a b c d e f g h"));
        QCOMPARE(int(partials.size()), 8); // heard 3600, 7600, ... 31600: at least 3200 bytes apart
        qint64 last = 6400;
        // Each partial starts at the line's beginning and ends further on than the one before.
        for (const auto &p : partials) {
            QCOMPARE(p.begin, qint64(6400));
            QVERIFY(p.end > last);
            last = p.end;
        }
    }

    void scriptFlushCutsTheLineInProgress()
    {
        // The line spans 0 to 32000 bytes, that is one second.
        ScriptRecognizer r(fixed({ranged(0, 32000, "one two three four")}), "translation", 3200);
        r.reset(0);
        std::vector<Hypothesis> out;
        // 500 ms is 16000 bytes, half of the line.
        r.feed(silence(500), 0, out);
        out.clear();
        // Flush finalises the line where it was heard: end 16000, and a 0.5 share gives "one two",
        // as cut() gives for half.
        r.flush(out);
        QCOMPARE(int(out.size()), 1);
        QVERIFY(out[0].final);
        QCOMPARE(out[0].end, qint64(16000));
        QCOMPARE(out[0].text, QString("one two"));
        out.clear();
        // The line is already final, so further audio brings nothing.
        r.feed(silence(1000), 16000, out); // already finished
        QVERIFY(out.empty());
    }

    void scriptLinesOfTheOtherModeAreIgnored()
    {
        // The only line is for transcription while the recogniser runs translation, so it is
        // skipped.
        ScriptRecognizer r(fixed({ranged(0, 3200, "for the transcriber", "transcription")}), "translation", 3200);
        r.reset(0);
        QVERIFY(feedAll(r, silence(500), 0, 3200).empty());
    }

    void vadSegments_data()
    {
        QTest::addColumn<QByteArray>("pcm");
        QTest::addColumn<QList<qint64>>("bounds"); // begin, end pairs of the finals
        // Tone from 200 ms (6400) to 1200 ms (38400); the 600 ms of silence after it closes the
        // utterance.
        QTest::newRow("one burst") << silence(200) + tone(1000) + silence(600) << QList<qint64>{6400, 38400};
        // First tone 0 to 16000; the second starts at 32000 and lasts 300 ms, ending at 41600.
        QTest::newRow("two bursts") << tone(500) + silence(500) + tone(300) + silence(500)
                                    << QList<qint64>{0, 16000, 32000, 41600};
        // The 200 ms pause does not split: 500 + 200 + 500 ms make one utterance ending at 38400.
        QTest::newRow("short pause joins") << tone(500) + silence(200) + tone(500) + silence(500)
                                           << QList<qint64>{0, 38400};
        // Zero samples never open an utterance, so there are no finals.
        QTest::newRow("quiet is silence") << silence(1000) << QList<qint64>{};
        // With 64000 bytes as the longest utterance, a 2500 ms tone (80000 bytes) gives 0 to 64000
        // and then 64000 to 80000.
        QTest::newRow("longest utterance cut") << tone(2500) + silence(500) << QList<qint64>{0, 64000, 64000, 80000};
    }
    void vadSegments()
    {
        QFETCH(QByteArray, pcm);
        QFETCH(QList<qint64>, bounds);
        // The fourth argument, 64000, is the longest-utterance limit the last row exercises;
        // without a script or decoder only the bounds carry meaning.
        VadRecognizer r(fixed({}), "translation", 3200, 64000, nullptr);
        r.reset(0);
        auto out = feedAll(r, pcm, 0, 1000);
        // Flush closes anything still open at the end of the input.
        r.flush(out);
        QList<qint64> got;
        for (const auto &h : out)
            if (h.final)
                got << h.begin << h.end;
        QCOMPARE(got, bounds);
        for (const auto &h : out)
            QVERIFY(h.text.isEmpty()); // no script, no decoder: nothing recognised
    }

    void vadTakesUnrangedLinesInOrder()
    {
        SpeechLine a;
        a.text = "first one";
        a.speaker = "Guest-3";
        SpeechLine b;
        b.text = "second";
        // The longest utterance is 320000 bytes, ten seconds, so none of these bursts is cut; the
        // ranged line is not used by this recogniser.
        VadRecognizer r(fixed({a, ranged(0, 10, "ranged: not for vad"), b}), "transcription", 3200, 320000, nullptr);
        r.reset(0);
        // Three 400 ms bursts, each followed by 500 ms of silence, give three utterances.
        auto out = feedAll(r, tone(400) + silence(500) + tone(400) + silence(500) + tone(400) + silence(500), 0, 3200);
        std::vector<Hypothesis> finals;
        for (const auto &h : out)
            if (h.final)
                finals.push_back(h);
        QCOMPARE(int(finals.size()), 3);
        QCOMPARE(finals[0].text, QString("first one"));
        QCOMPARE(finals[0].speaker, QString("Guest-3"));
        QCOMPARE(finals[1].text, QString("second"));
        QCOMPARE(finals[2].text, QString()); // the script ran out
    }

    void vadGapInTheStreamEndsTheUtterance()
    {
        VadRecognizer r(fixed({}), "translation", 3200, 320000, nullptr);
        r.reset(0);
        std::vector<Hypothesis> out;
        r.feed(tone(300), 0, out);
        // The second slice starts at 100000 while the first ended at 9600 (300 ms), so the gap
        // ends the first utterance at 9600.
        r.feed(tone(300), 100000, out); // bytes went missing
        int finals = 0;
        for (const auto &h : out)
            finals += h.final;
        QCOMPARE(finals, 1);
        QCOMPARE(out.back().end, qint64(9600));
    }

    void scriptFromJsonSkipsMalformedLines()
    {
        // Kept: the ranged line with a translation and the text-only line; skipped: end before
        // begin, negative begin, end alone, and the non-object, four in all.
        const QJsonArray a{QJsonObject{{"begin", 0}, {"end", 100}, {"text", "ok"}, {"translations", QJsonObject{{"de", "gut"}}}},
                           QJsonObject{{"begin", 100}, {"end", 50}, {"text", "backwards"}},
                           QJsonObject{{"begin", -3}, {"end", 50}},
                           QJsonObject{{"end", 50}},
                           QJsonValue("not an object"),
                           QJsonObject{{"text", "for vad"}}};
        int bad = 0;
        // The count of skipped entries comes back through the pointer.
        const SpeechScript s = SpeechScript::fromJson(a, &bad);
        QCOMPARE(bad, 4);
        QCOMPARE(s.lines.size(), 2);
        QVERIFY(s.lines[0].ranged());
        QCOMPARE(s.lines[0].translations.value("de"), QString("gut"));
        // The second kept line is the text-only one, which has no range.
        QVERIFY(!s.lines[1].ranged());
    }
};

QTEST_GUILESS_MAIN(TestSpeechRecognizers)
#include "tst_speechrecognizers.moc"
