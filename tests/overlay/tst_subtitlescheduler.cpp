// The subtitle pane's scheduling rules on a fake clock over a plain-text layout: the ticks are called
// directly and, after each step, the layout must hold exactly the shown texts at their positions.
#include "common.h"
#include "subtitlescheduler.h"

#include <QtTest>

namespace {

// The speaker of every sentence added without a user and of every segment makeSeg builds.
const QString kUser = QStringLiteral("host");

struct FakeClock
{
    // Starts well above 0; tests move it forward with advance or set ms directly, backwards too.
    qint64 ms = 1000000;

    void advance(qint64 delta) { ms += delta; }
};

// One pane's scheduler over a string as its layout, with the pane's two ticks: the update tick takes a
// segment unless one is typing, the typing tick writes one more token or ends the typing.
struct Pane : SubtitleTextLayout
{
    // The pane's layout: the whole document as one string, changed only through the four layout
    // overrides.
    QString text;
    FakeClock time;
    // The interval last passed to typingStarted, read by typingIntervalByLanguageAndSource.
    int typingInterval = 0;
    bool typingTimerActive = false;
    // Declared last, so it is built after the other members and its layout is this pane.
    SubtitleScheduler s{*this};

    // The default -1 is a pane with no language yet, as in unknownKeyUpdates and the langId=-1 log
    // prefix.
    explicit Pane(int langId = -1)
    {
        // The scheduler reads only the fake clock, so every wait in these tests is exact.
        s.setClock([this] { return time.ms; });
        s.setLangId(langId);
    }

    int textLength() const override { return text.size(); }
    // Drops everything after pos and appends tail; the third argument is ignored.
    void replaceTail(int pos, const QString &tail, const QString &) override { text = text.left(pos) + tail; }
    void append(const QString &more) override { text += more; }
    // end is exclusive: removeRange(2, 5) removes three characters.
    void removeRange(int start, int end) override { text.remove(start, end - start); }
    void typingStarted(int intervalMs, bool firstTokenNow) override
    {
        // With firstTokenNow the first token is written inside this call, so "Hello" shows on the
        // very tick that starts typing; without it nothing changes until the first typingTick.
        if (firstTokenNow)
            typingTick();
        typingInterval = intervalMs;
        typingTimerActive = true;
    }

    // Duration 10000000 and the pane's own language as target; srcLangId alone decides whether a
    // sentence is this pane's source or a translation.
    void add(const QString &user, quint64 offset, int srcLangId, const QString &text, int type, bool accurate = false)
    {
        s.replaceTextSeg(user, offset, 10000000, srcLangId, s.langId(), text, type, accurate);
    }
    void add(quint64 offset, int srcLangId, const QString &text, int type, bool accurate = false)
    {
        add(kUser, offset, srcLangId, text, type, accurate);
    }
    void tick()
    {
        // As in the pane, the update tick takes nothing while a sentence is typing.
        if (!s.isTyping())
            s.updateText();
    }
    void typingTick()
    {
        // typeNextToken returning false means no token was left; finishTyping then ends the typing
        // and the typing timer stops.
        if (s.typeNextToken())
            return;
        s.finishTyping();
        typingTimerActive = false;
    }
    // Types to the end.
    int finishTyping()
    {
        int ticks = 0;
        // The 5000-tick cap turns typing that never ends into a failed comparison instead of a
        // hung run; the tick count is returned.
        while (s.isTyping() && ticks < 5000) {
            typingTick();
            ++ticks;
        }
        return ticks;
    }
    // Lets the next sentence's time come, takes it and types it whole.
    void showNext(qint64 waitMs = 1001)
    {
        // 1001 is one past the 1000 ms a source sentence waits (pacingReadyAfter), and each call
        // takes at most one segment.
        time.advance(waitMs);
        tick();
        finishTyping();
    }
    QString doc() const { return text; }
};

// Its source and target language are the same, so the segment counts as source text; used for the
// direct textEdit_ calls that skip pacing.
SubtitleScheduler::TextSeg3 makeSeg(quint64 offset, int langId, const QString &text, int type, bool accurate = false)
{
    SubtitleScheduler::TextSeg3 seg;
    seg.userId = kUser;
    seg.offset = offset;
    seg.srcLangId = langId;
    seg.langId = langId;
    seg.text = text;
    seg.type = type;
    seg.accurateTransMode = accurate;
    return seg;
}

// Empty when the layout is exactly the shown texts, in list order, each at its pos.
QString documentMismatch(const Pane &p)
{
    // The checks require every separator the scheduler writes to be part of the stored text of the
    // segment after it: texts "a" and " b" must sit at pos 0 and 1 for the layout "a b".
    const auto &keys = p.s.textEditMapKeys();
    const auto &map = p.s.textEditMap();
    if (keys.size() != map.size())
        return QString("%1 shown keys but %2 entries").arg(keys.size()).arg(map.size());
    QString concat;
    for (const TextSegKey &key : keys) {
        if (!map.contains(key))
            return QString("no entry for offset %1").arg(key.offset);
        const SubtitleScheduler::TextSeg3 &seg = map.value(key);
        if (seg.pos != concat.size())
            return QString("offset %1 at pos %2, expected %3").arg(key.offset).arg(seg.pos).arg(concat.size());
        concat += seg.text;
    }
    if (concat != p.text)
        return QString("layout \"%1\" but shown texts \"%2\"").arg(p.text, concat);
    return QString();
}

// A macro rather than a function so that QVERIFY2 returns from the test itself; do/while(0) makes
// it one statement.
#define CHECK_DOCUMENT(pane)                                                                                 \
    do {                                                                                                     \
        const QString why_ = documentMismatch(pane);                                                         \
        QVERIFY2(why_.isEmpty(), qPrintable(why_));                                                          \
    } while (0)

// A layout that only holds the text, for the tests that need no pane.
struct TextLayout : SubtitleTextLayout
{
    // With typingStarted ignored, nothing here ever types a token, which suits tests that only
    // read the clock or the log prefix.
    QString text;

    int textLength() const override { return text.size(); }
    void replaceTail(int pos, const QString &tail, const QString &) override { text = text.left(pos) + tail; }
    void append(const QString &more) override { text += more; }
    void removeRange(int start, int end) override { text.remove(start, end - start); }
    void typingStarted(int, bool) override {}
};

} // namespace

class TstSubtitleScheduler : public QObject
{
    Q_OBJECT

private slots:
    // ---------------------------------------------------------------------------------------------------
    // Tokens and typing intervals

    void splitTextTokens_data()
    {
        // CJK, kana and Hangul give one token per character; letters of one script and digit runs
        // stay together; each listed punctuation mark and space is a token; a non-BMP emoji stands
        // alone, while non-BMP ideographs run like letters; combining marks and vowel signs stay
        // on their letter.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("CJK one per character")
            << QString::fromUtf8("你好世界") << QStringList{"你", "好", "世", "界"};
        QTest::newRow("extension A") << QString::fromUtf8("㐀㐁") << QStringList{"㐀", "㐁"};
        QTest::newRow("kana") << QString::fromUtf8("ひらカナ")
                              << QStringList{"ひ", "ら", "カ", "ナ"};
        QTest::newRow("Hangul syllables and a space")
            << QString::fromUtf8("안녕 세계") << QStringList{"안", "녕", " ", "세", "계"};
        QTest::newRow("digit run") << QString("abc 12345 x") << QStringList{"abc", " ", "12345", " ", "x"};
        QTest::newRow("digits then a CJK unit") << QString::fromUtf8("2024年") << QStringList{"2024", "年"};
        QTest::newRow("script change in a word")
            << QString::fromUtf8("abcПривет") << QStringList{"abc", QString::fromUtf8("Привет")};
        QTest::newRow("listed punctuation") << QString::fromUtf8("你好，世界。“对”‘是’！？；：、…")
                                           << QStringList{"你", "好", "，", "世", "界", "。", "“", "对", "”", "‘",
                                                          "是", "’", "！", "？", "；", "：", "、", "…"};
        QTest::newRow("general punctuation block") << QString::fromUtf8("a—b‰") << QStringList{"a", "—", "b", "‰"};
        QTest::newRow("ASCII punctuation one each")
            << QString("Hi, there!") << QStringList{"Hi", ",", " ", "there", "!"};
        QTest::newRow("ideographic and thin spaces")
            << QString::fromUtf8("a\u3000b\u2009c") << QStringList{"a", QString::fromUtf8("\u3000"), "b",
                                                                   QString::fromUtf8("\u2009"), "c"};
        QTest::newRow("non-BMP emoji alone") << QString::fromUtf8("a😀b") << QStringList{"a", "😀", "b"};
        QTest::newRow("non-BMP ideographs run as letters")
            << QString::fromUtf8("𠀀𠀁 x") << QStringList{QString::fromUtf8("𠀀𠀁"), " ", "x"};
        QTest::newRow("combining accent stays on its letter")
            << QString::fromUtf8("cafe\u0301 x") << QStringList{QString::fromUtf8("cafe\u0301"), " ", "x"};
        QTest::newRow("Arabic words") << QString::fromUtf8("مرحبا بكم")
                                      << QStringList{QString::fromUtf8("مرحبا"), " ", QString::fromUtf8("بكم")};
        QTest::newRow("Devanagari vowel signs") << QString::fromUtf8("नमस्ते") << QStringList{QString::fromUtf8("नमस्ते")};
    }
    void splitTextTokens()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        const QStringList got = SubtitleScheduler::splitTextTokens(text);
        QCOMPARE(got, tokens);
        // The tokens must join back to the input, so no character is lost or added.
        QCOMPARE(got.join(QString()), text);
    }

    void typingInterval_data()
    {
        // In every row the source interval is the translation interval plus 20 ms; ids not listed
        // separately, such as 13 and 0, get 60 and 80.
        QTest::addColumn<int>("langId");
        QTest::addColumn<int>("translation");
        QTest::addColumn<int>("source");
        QTest::newRow("Chinese") << 1 << 100 << 120;
        QTest::newRow("45") << 45 << 100 << 120;
        QTest::newRow("46") << 46 << 100 << 120;
        QTest::newRow("Japanese") << 3 << 70 << 90;
        QTest::newRow("Korean") << 7 << 70 << 90;
        QTest::newRow("82") << 82 << 50 << 70;
        QTest::newRow("English") << 2 << 60 << 80;
        QTest::newRow("Arabic") << 13 << 60 << 80;
        QTest::newRow("none") << 0 << 60 << 80;
    }
    void typingInterval()
    {
        QFETCH(int, langId);
        QFETCH(int, translation);
        QFETCH(int, source);
        QCOMPARE(Common::getTypingInterval(langId, false), translation);
        QCOMPARE(Common::getTypingInterval(langId, true), source);
    }

    // ---------------------------------------------------------------------------------------------------
    // Pacing

    void pacingReadyAfter_data()
    {
        // A sentence shows only strictly after its wait: at exactly readyAfter nothing is taken,
        // one ms later typing starts. A pane language other than srcLang makes partials and finals
        // translations, which wait 3000; all other rows wait 1000.
        QTest::addColumn<int>("paneLang");
        QTest::addColumn<int>("srcLang");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("readyAfter");
        QTest::newRow("source partial") << 1 << 1 << 1 << 1000;
        QTest::newRow("source final") << 1 << 1 << 2 << 1000;
        QTest::newRow("translation of a partial") << 44 << 1 << 1 << 3000;
        QTest::newRow("translation of a final") << 44 << 1 << 2 << 3000;
        QTest::newRow("machine translation") << 44 << 1 << 3 << 1000;
        QTest::newRow("refined translation") << 44 << 1 << 4 << 1000;
        QTest::newRow("post-edit") << 44 << 1 << 6 << 1000;
    }
    void pacingReadyAfter()
    {
        QFETCH(int, paneLang);
        QFETCH(int, srcLang);
        QFETCH(int, type);
        QFETCH(int, readyAfter);
        Pane p(paneLang);
        p.add(1, srcLang, "Hello world", type);
        p.time.advance(readyAfter);
        p.tick();
        QVERIFY(!p.s.isTyping());
        QVERIFY(p.s.textEditMapKeys().isEmpty());
        QCOMPARE(p.doc(), QString());
        p.time.advance(1);
        p.tick();
        QVERIFY(p.s.isTyping());
        QCOMPARE(p.doc(), QString("Hello")); // the first token at once
        CHECK_DOCUMENT(p);
        // Showing stamps lastProcessedTimeMs with the current time in both the pending and the
        // shown map.
        QCOMPARE(p.s.textMap().value(TextSegKey{kUser, 1}).lastProcessedTimeMs, p.time.ms);
        QCOMPARE(p.s.textEditMap().value(TextSegKey{kUser, 1}).lastProcessedTimeMs, p.time.ms);
    }

    // Arrival order is the order of the walk. The fake clock makes the earlier arrival the younger one: a
    // young source sentence lets a later ready one pass, a young translation holds everything after it.
    void youngSentenceInTheWalk_data()
    {
        // The first sentence is added with the clock 2000 ms ahead, so at start + 1001 it is still
        // young; the second, added at start, is ready. A young source sentence is passed over,
        // while a young translation holds back the ready one behind it.
        QTest::addColumn<int>("firstSrcLang");
        QTest::addColumn<int>("firstType");
        QTest::addColumn<bool>("laterShown");
        QTest::newRow("young source skipped") << 1 << 2 << true;
        QTest::newRow("young quick translation stops") << 2 << 2 << false;
        QTest::newRow("young machine translation stops") << 2 << 3 << false;
    }
    void youngSentenceInTheWalk()
    {
        QFETCH(int, firstSrcLang);
        QFETCH(int, firstType);
        QFETCH(bool, laterShown);
        Pane p(1);
        const qint64 start = p.time.ms;
        p.time.ms = start + 2000; // a step back the pane takes as it comes (under its longest wait)
        p.s.replaceTextSeg(kUser, 1, 1, firstSrcLang, 44, QString::fromUtf8("年轻"), firstType, false);
        p.time.ms = start;
        p.add(2, 1, QString::fromUtf8("就绪"), 2);
        p.time.advance(1001);
        p.tick();
        QCOMPARE(p.s.textEditMap().contains(TextSegKey{kUser, 2}), laterShown);
        QVERIFY(!p.s.textEditMap().contains(TextSegKey{kUser, 1}));
        CHECK_DOCUMENT(p);
    }

    void reShowInterval_data()
    {
        // Once shown, a newer version of the same sentence shows only strictly after this interval
        // from the last showing: 400 ms for source text, 1000 for a translation.
        QTest::addColumn<int>("paneLang");
        QTest::addColumn<int>("srcLang");
        QTest::addColumn<int>("interval");
        QTest::newRow("source") << 1 << 1 << 400;
        QTest::newRow("translation") << 44 << 1 << 1000;
    }
    void reShowInterval()
    {
        QFETCH(int, paneLang);
        QFETCH(int, srcLang);
        QFETCH(int, interval);
        Pane p(paneLang);
        p.add(1, srcLang, "one two", 2);
        // 3001 is past the longest first wait (3000), so both rows show at once.
        p.time.advance(3001);
        p.tick();
        const qint64 shownAt = p.time.ms;
        p.finishTyping();
        QCOMPARE(p.doc(), QString("one two"));

        p.add(1, srcLang, "one two three", 2);
        p.time.ms = shownAt + interval;
        p.tick();
        QVERIFY(!p.s.isTyping());
        QCOMPARE(p.doc(), QString("one two"));
        p.time.advance(1);
        p.tick();
        QVERIFY(p.s.isTyping());
        p.finishTyping();
        QCOMPARE(p.doc(), QString("one two three"));
        CHECK_DOCUMENT(p);

        // Nothing newer: no re-show however long it waits.
        p.time.advance(10000);
        p.tick();
        QVERIFY(!p.s.isTyping());
        // With no newer version, lastProcessedTimeMs stays at the re-show time however much later
        // the tick comes.
        QCOMPARE(p.s.textEditMap().value(TextSegKey{kUser, 1}).lastProcessedTimeMs, shownAt + interval + 1);
    }

    void placeholderHoldsTheNextFiveSeconds()
    {
        // Both sentences are added at t0; the placeholder shows at t0 + 3001 as "  ", and the next
        // sentence's delay is set by a later tick, so it is still 0 here.
        Pane p(44);
        const qint64 t0 = p.time.ms;
        p.add(1, 1, SubtitleScheduler::kPlaceholder, 2);
        p.add(2, 1, "second", 3);
        p.time.ms = t0 + 3001;
        p.tick();
        p.finishTyping();
        QCOMPARE(p.doc(), QString("  "));
        CHECK_DOCUMENT(p);
        QCOMPARE(p.s.textMap().value(TextSegKey{kUser, 2}).delayUntilMs, qint64(0));

        p.time.ms = t0 + 4999;
        p.tick();
        // The tick at t0 + 4999 sets the hold to t0 + 5000 and shows nothing; at exactly t0 + 5000
        // the sentence shows, so this bound is not strict, unlike the pacing waits.
        QCOMPARE(p.s.textMap().value(TextSegKey{kUser, 2}).delayUntilMs, t0 + 5000);
        QVERIFY(!p.s.isTyping());
        QCOMPARE(p.doc(), QString("  "));
        p.time.ms = t0 + 5000;
        p.tick();
        QVERIFY(p.s.isTyping());
        p.finishTyping();
        // Placeholder "  " plus a one-space separator before "second" gives three spaces.
        QCOMPARE(p.doc(), QString("   second"));
        CHECK_DOCUMENT(p);
    }

    void delayCancelledOncePreviousShowsText()
    {
        Pane p(44);
        const qint64 t0 = p.time.ms;
        p.add(1, 1, SubtitleScheduler::kPlaceholder, 2);
        p.add(2, 1, "second", 3);
        p.time.ms = t0 + 3001;
        p.tick();
        p.finishTyping();
        p.tick(); // sets the placeholder delay of the second
        QCOMPARE(p.s.textMap().value(TextSegKey{kUser, 2}).delayUntilMs, t0 + 5000);

        // The held-back sentence's refined text arrives and is shown in its place.
        p.add(1, 1, "first", 4);
        // The refined text replaces the placeholder on screen; on the next tick the hold on the
        // second sentence is dropped, so it shows at t0 + 4100 instead of waiting for t0 + 5000.
        p.time.ms = t0 + 4002;
        p.tick();
        p.finishTyping();
        QCOMPARE(p.doc(), QString("first"));
        CHECK_DOCUMENT(p);

        p.time.ms = t0 + 4100;
        p.tick();
        QVERIFY(p.s.isTyping());
        QCOMPARE(p.s.textMap().value(TextSegKey{kUser, 2}).delayUntilMs, qint64(0));
        p.finishTyping();
        QCOMPARE(p.doc(), QString("first second"));
        CHECK_DOCUMENT(p);
    }

    void fiveHiddenPredecessors_data()
    {
        // Five shown placeholders in a row hold the next sentence for 5000 ms from the last
        // showing; if the fifth has text, the usual 1000 ms wait applies and it shows at 1001.
        QTest::addColumn<bool>("oneVisible");
        QTest::addColumn<int>("shownAfter");
        QTest::newRow("five placeholders") << false << 5000;
        QTest::newRow("one of five with text") << true << 1001;
    }
    void fiveHiddenPredecessors()
    {
        QFETCH(bool, oneVisible);
        QFETCH(int, shownAfter);
        Pane p(44);
        for (int i = 0; i < 5; ++i) {
            const bool text = oneVisible && i == 4;
            p.add(quint64(10 + i), 1, text ? QString("visible") : SubtitleScheduler::kPlaceholder, 3);
            // 5001 lets each placeholder's own hold pass before the next one is taken.
            p.showNext(5001);
        }
        QCOMPARE(p.s.textEditMapKeys().size(), 5);
        const qint64 t0 = p.time.ms;
        p.add(20, 1, "after", 3);
        p.time.ms = t0 + shownAfter - 1;
        p.tick();
        QVERIFY(!p.s.isTyping());
        p.time.ms = t0 + shownAfter;
        p.tick();
        QVERIFY(p.s.isTyping());
        p.finishTyping();
        QVERIFY(p.doc().endsWith(" after"));
        CHECK_DOCUMENT(p);
    }

    // ---------------------------------------------------------------------------------------------------
    // The segment map and version precedence

    void unknownKeyUpdates_data()
    {
        // On a pane with no language, replaceTextSeg returns 0 either way; by the rows, a partial
        // or final for an unknown key is kept, while types 3, 4, 6 and 101 are kept for target
        // languages 44, 57, 92 and 98 only, not for 1 or 2.
        QTest::addColumn<int>("langId");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("kept");
        QTest::newRow("machine translation, language 1") << 1 << 3 << false;
        QTest::newRow("refined, language 1") << 1 << 4 << false;
        QTest::newRow("post-edit, language 2") << 2 << 6 << false;
        QTest::newRow("refined part, language 2") << 2 << 101 << false;
        QTest::newRow("machine translation, language 44") << 44 << 3 << true;
        QTest::newRow("refined, language 57") << 57 << 4 << true;
        QTest::newRow("post-edit, language 92") << 92 << 6 << true;
        QTest::newRow("refined part, language 98") << 98 << 101 << true;
        QTest::newRow("partial, language 1") << 1 << 1 << true;
        QTest::newRow("final, language 1") << 1 << 2 << true;
    }
    void unknownKeyUpdates()
    {
        QFETCH(int, langId);
        QFETCH(int, type);
        QFETCH(bool, kept);
        Pane p; // no language yet, as a pane starts
        QCOMPARE(p.s.replaceTextSeg(kUser, 7, 1, 1, langId, "text", type, false), 0);
        QCOMPARE(p.s.textMap().contains(TextSegKey{kUser, 7}), kept);
        QCOMPARE(p.s.textMapKeys().size(), kept ? 1 : 0);
    }

    // A single space is stored as empty text, an emptied sentence, while the two-space placeholder
    // is kept as is; once both are shown, the placeholder gets no separator after the empty one,
    // so the layout is just "  ".
    void oneSpaceIsEmptyPlaceholderIsTwoSpaces()
    {
        Pane p(1);
        p.add(1, 1, " ", 2);
        p.add(2, 1, SubtitleScheduler::kPlaceholder, 2);
        QCOMPARE(p.s.textMap().value(TextSegKey{kUser, 1}).text, QString(""));
        QCOMPARE(p.s.textMap().value(TextSegKey{kUser, 2}).text, QString("  "));
        p.showNext();
        CHECK_DOCUMENT(p);
        // The second sentence was ready by the first showNext, so no wait is needed.
        p.showNext(0);
        CHECK_DOCUMENT(p);
        QCOMPARE(p.s.textEditMapKeys().size(), 2);
        QCOMPARE(p.doc(), QString("  "));
    }

    void versionPrecedence_data()
    {
        // By the rows, refined (4) outranks machine translation (3), post-edit (6) outranks
        // refined and partial, the same type replaces itself, and a partial replaces a final or a
        // machine translation.
        QTest::addColumn<int>("firstType");
        QTest::addColumn<int>("secondType");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("refined, then machine: discarded") << 4 << 3 << false;
        QTest::newRow("refined, then post-edit: replaces") << 4 << 6 << true;
        QTest::newRow("refined, then refined: replaces") << 4 << 4 << true;
        QTest::newRow("post-edit, then refined: discarded") << 6 << 4 << false;
        QTest::newRow("post-edit, then partial: discarded") << 6 << 1 << false;
        QTest::newRow("final, then partial: replaces") << 2 << 1 << true;
        QTest::newRow("machine, then partial: replaces") << 3 << 1 << true;
    }
    void versionPrecedence()
    {
        QFETCH(int, firstType);
        QFETCH(int, secondType);
        QFETCH(bool, replaced);
        Pane p(44);
        // The first version is accurate and the second is not, so accurateTransMode equals
        // !replaced; a replacement takes the text, type, duration, accurate flag and update time,
        // but the first version's languages, add time, pos and last processing time stay.
        p.s.replaceTextSeg(kUser, 5, 100, 1, 44, "first", firstType, true);
        p.showNext(3001);
        const SubtitleScheduler::TextSeg3 before = p.s.textMap().value(TextSegKey{kUser, 5});
        p.time.advance(500);
        // A later version with other ids keeps the first version's ids, place and times.
        p.s.replaceTextSeg(kUser, 5, 200, 2, 57, "second", secondType, false);
        const SubtitleScheduler::TextSeg3 after = p.s.textMap().value(TextSegKey{kUser, 5});
        QCOMPARE(after.text, replaced ? QString("second") : QString("first"));
        QCOMPARE(after.type, replaced ? secondType : firstType);
        QCOMPARE(after.duration, replaced ? quint64(200) : quint64(100));
        QCOMPARE(after.accurateTransMode, !replaced);
        QCOMPARE(after.updateTimeMs, replaced ? p.time.ms : before.updateTimeMs);
        QCOMPARE(after.srcLangId, 1);
        QCOMPARE(after.langId, 44);
        QCOMPARE(after.addTimeMs, before.addTimeMs);
        QCOMPARE(after.pos, before.pos);
        QCOMPARE(after.lastProcessedTimeMs, before.lastProcessedTimeMs);
        QCOMPARE(p.s.textMapKeys().size(), 1);
    }

    void partialGivesWayToItsSuccessor_data()
    {
        // A final of the same speaker removes the earlier partial from the pending map and its
        // keys; a partial already on screen is also listed as deleted, and the final takes its
        // place.
        QTest::addColumn<bool>("partialShown");
        QTest::newRow("partial on screen: replaced in place") << true;
        QTest::newRow("partial not shown yet: dropped") << false;
    }
    void partialGivesWayToItsSuccessor()
    {
        QFETCH(bool, partialShown);
        Pane p(2);
        p.add(1, 2, "Earlier sentence.", 2);
        p.showNext();
        p.add(100, 2, "this is", 1);
        if (partialShown)
            p.showNext();
        p.add(150, 2, "This is it.", 2);
        QVERIFY(!p.s.textMap().contains(TextSegKey{kUser, 100}));
        QVERIFY(!p.s.textMapKeys().contains(TextSegKey{kUser, 100}));
        QCOMPARE(p.s.textDeletedMapKeys().size(), partialShown ? 1 : 0);
        CHECK_DOCUMENT(p);

        p.showNext();
        QCOMPARE(p.doc(), QString("Earlier sentence. This is it."));
        CHECK_DOCUMENT(p);
        QCOMPARE(p.s.textEditMapKeys(), (QList<TextSegKey>{{kUser, 1}, {kUser, 150}}));
        QVERIFY(p.s.textDeletedMapKeys().isEmpty());
        // 17 is the length of "Earlier sentence.", so the final starts right after it and carries
        // its own separator.
        QCOMPARE(p.s.textMap().value(TextSegKey{kUser, 150}).pos, 17);
    }

    void finalsAreNotReplaced()
    {
        // A later final from the same speaker leaves the earlier final where it is, and nothing is
        // marked deleted.
        Pane p(2);
        p.add(100, 2, "First.", 2);
        p.showNext();
        p.add(200, 2, "Second.", 2);
        QVERIFY(p.s.textMap().contains(TextSegKey{kUser, 100}));
        QVERIFY(p.s.textDeletedMapKeys().isEmpty());
    }

    // One member's new sentence leaves another member's partial alone, and takes over only its own
    // speaker's screen place.
    void speakersKeepTheirOwnTexts()
    {
        // Partials of B and then A, each shown; A's final removes only A's partial, and only A's
        // key is marked deleted.
        Pane p(2);
        p.add("B", 100, 2, "bee talks", 1);
        p.showNext();
        p.add("A", 200, 2, "ay talks", 1);
        p.showNext();
        QCOMPARE(p.doc(), QString("bee talks ay talks"));
        p.add("A", 250, 2, "Ay talks now.", 2);
        QVERIFY(p.s.textMap().contains(TextSegKey{"B", 100}));
        QVERIFY(!p.s.textMap().contains(TextSegKey{"A", 200}));
        QCOMPARE(p.s.textDeletedMapKeys(), (QList<TextSegKey>{{"A", 200}}));
        p.showNext();
        QCOMPARE(p.doc(), QString("bee talks Ay talks now."));
        CHECK_DOCUMENT(p);

        // B's partial gives way to B's final elsewhere, while A's next sentence is ready first: A's does not
        // take B's place, B's does.
        p.add("A", 300, 2, "Ay again.", 2);
        p.add("B", 120, 2, "Bee talked.", 2);
        QCOMPARE(p.s.textDeletedMapKeys(), (QList<TextSegKey>{{"B", 100}}));
        p.showNext();
        QCOMPARE(p.doc(), QString("bee talks Ay talks now. Ay again."));
        CHECK_DOCUMENT(p);
        p.showNext(0);
        QCOMPARE(p.doc(), QString("Bee talked. Ay talks now. Ay again."));
        QVERIFY(p.s.textDeletedMapKeys().isEmpty());
        CHECK_DOCUMENT(p);
    }

    // A sentence that takes over a partial's place further up keeps every later sentence on screen.
    void resumedPlaceKeepsLaterSentences()
    {
        // A's final at 150 is shown in place of A's partial at the start, and B's later final
        // moves after it rather than being dropped.
        Pane p(2);
        p.add("A", 100, 2, "ay says", 1);
        p.showNext();
        p.add("B", 200, 2, "Bee said this.", 2);
        p.showNext();
        p.add("A", 150, 2, "Ay says more than that.", 2);
        p.showNext();
        QCOMPARE(p.doc(), QString("Ay says more than that. Bee said this."));
        QCOMPARE(p.s.textEditMapKeys(), (QList<TextSegKey>{{"A", 150}, {"B", 200}}));
        CHECK_DOCUMENT(p);
    }

    // ---------------------------------------------------------------------------------------------------
    // Typing

    void typingIntervalByLanguageAndSource_data()
    {
        // The interval passed to typingStarted follows Common::getTypingInterval: the pane's
        // language, with the source interval when srcLang equals it.
        QTest::addColumn<int>("paneLang");
        QTest::addColumn<int>("srcLang");
        QTest::addColumn<int>("interval");
        QTest::newRow("Chinese source") << 1 << 1 << 120;
        QTest::newRow("Chinese translation") << 1 << 2 << 100;
        QTest::newRow("English source") << 2 << 2 << 80;
        QTest::newRow("English translation") << 2 << 1 << 60;
    }
    void typingIntervalByLanguageAndSource()
    {
        QFETCH(int, paneLang);
        QFETCH(int, srcLang);
        QFETCH(int, interval);
        Pane p(paneLang);
        p.add(1, srcLang, "a b c", 2);
        p.time.advance(3001);
        p.tick();
        QCOMPARE(p.typingInterval, interval);
    }

    // The longer partial starts with the shown text; 401 ms is past the 400 ms source re-show
    // interval.
    void longerPartialTypesOnFromItsPrefix()
    {
        Pane p(2);
        p.add(1, 2, "hello world", 1);
        p.showNext();
        p.add(1, 2, "hello world again more", 1);
        p.time.advance(401);
        p.tick();
        QVERIFY(p.s.isTyping());
        QCOMPARE(p.doc(), QString("hello world")); // no tick at once
        CHECK_DOCUMENT(p);
        // The first tick writes the shared prefix back unchanged, then one token per tick; the
        // tick after the last token ends the typing.
        const QStringList steps{"hello world", "hello world ", "hello world again", "hello world again ",
                                "hello world again more"};
        for (const QString &text : steps) {
            p.typingTick();
            QCOMPARE(p.doc(), text);
            CHECK_DOCUMENT(p);
        }
        p.typingTick();
        QVERIFY(!p.s.isTyping());
    }

    void shorterOrEarlierVersionsReplaceAtOnce()
    {
        // A version shorter than the shown one, or a change to a sentence above the last, is
        // written whole at once without typing, and the sentences after it move.
        Pane p(2);
        p.add(1, 2, "First one.", 2);
        p.showNext();
        p.add(2, 2, "second partial long", 1);
        p.showNext();
        // Shorter newest: written at once.
        p.add(2, 2, "second", 1);
        p.time.advance(401);
        p.tick();
        QVERIFY(!p.s.isTyping());
        QCOMPARE(p.doc(), QString("First one. second"));
        CHECK_DOCUMENT(p);
        // A change further up: written at once, later sentences move.
        p.add(1, 2, "The very first one.", 6);
        p.time.advance(401);
        p.tick();
        QVERIFY(!p.s.isTyping());
        QCOMPARE(p.doc(), QString("The very first one. second"));
        CHECK_DOCUMENT(p);
    }

    // ---------------------------------------------------------------------------------------------------
    // Layout writes

    void separators_data()
    {
        // The first segment gets no separator; after a final one space is added unless the text
        // already starts with one; partials follow each other without one, but a partial after a
        // translation gets one; nothing follows an emptied final.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QString>("document");
        QTest::newRow("first gets none") << QStringList{"hello"} << QList<int>{2} << "hello";
        QTest::newRow("after a final") << QStringList{"a", "b"} << QList<int>{2, 2} << "a b";
        QTest::newRow("after a final, space given") << QStringList{"a", " b"} << QList<int>{2, 2} << "a b";
        QTest::newRow("between partials none") << QStringList{"a", "b"} << QList<int>{1, 1} << "ab";
        QTest::newRow("partial after a translation") << QStringList{"a", "b"} << QList<int>{3, 1} << "a b";
        QTest::newRow("after an emptied final none") << QStringList{"", "b"} << QList<int>{2, 2} << "b";
    }
    void separators()
    {
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, types);
        QFETCH(QString, document);
        Pane p(2);
        for (int i = 0; i < texts.size(); ++i) {
            p.s.textEdit_addTextSeg(makeSeg(quint64(i + 1), 2, texts.at(i), types.at(i)));
            CHECK_DOCUMENT(p);
        }
        QCOMPARE(p.doc(), document);
    }

    // Rewriting adds a separator to every segment except the first, even between partials, so "ab"
    // becomes "a bc"; a one-space text empties the segment and its separator goes with it.
    void rewriteSpacesAllButTheFirst()
    {
        Pane p(2);
        p.s.textEdit_addTextSeg(makeSeg(1, 2, "a", 1));
        p.s.textEdit_addTextSeg(makeSeg(2, 2, "b", 1));
        QCOMPARE(p.doc(), QString("ab"));
        p.s.textEdit_replaceTextSeg(makeSeg(2, 2, "bc", 1));
        QCOMPARE(p.doc(), QString("a bc"));
        p.s.textEdit_replaceTextSeg(makeSeg(1, 2, "x", 1));
        QCOMPARE(p.doc(), QString("x bc"));
        p.s.textEdit_replaceTextSeg(makeSeg(2, 2, " ", 1));
        QCOMPARE(p.doc(), QString("x"));
        CHECK_DOCUMENT(p);
    }

    // A sentence emptied before it was shown takes its place at the end, not at the start of the document.
    void emptiedSentenceShownInPlace()
    {
        // The sentence emptied before it was shown takes pos 6, the end of "First.", not 0;
        // restoring it writes it there and "Third." moves after it.
        Pane p(44);
        p.add(1, 1, "First.", 3);
        p.showNext();
        p.add(2, 1, "Deleted.", 3);
        p.add(2, 1, " ", 6);
        p.add(3, 1, "Third.", 3);
        p.showNext();
        QCOMPARE(p.s.textEditMap().value(TextSegKey{kUser, 2}).pos, 6);
        CHECK_DOCUMENT(p);
        p.showNext();
        QCOMPARE(p.doc(), QString("First. Third."));
        CHECK_DOCUMENT(p);
        // The emptied sentence comes back and the later one moves after it.
        p.add(2, 1, "Restored.", 6);
        p.showNext();
        QCOMPARE(p.doc(), QString("First. Restored. Third."));
        CHECK_DOCUMENT(p);
    }

    // ---------------------------------------------------------------------------------------------------
    // Trim

    void trimNeedsBothBounds_data()
    {
        // By the rows, a trim needs at least 140 segments and more than 40 lines, or at least 280
        // segments whatever the lines; it removes 70 segments. Odd offsets hold "x" and even ones
        // are empty.
        QTest::addColumn<int>("segments");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("trimmed");
        QTest::newRow("139 segments, 41 lines") << 139 << 41 << false;
        QTest::newRow("140 segments, 40 lines") << 140 << 40 << false;
        QTest::newRow("140 segments, 41 lines") << 140 << 41 << true;
        // Emptied sentences have no lines: past twice the count they go whatever the lines.
        QTest::newRow("279 segments, no lines") << 279 << 0 << false;
        QTest::newRow("280 segments, no lines") << 280 << 0 << true;
    }
    void trimNeedsBothBounds()
    {
        QFETCH(int, segments);
        QFETCH(int, lines);
        QFETCH(bool, trimmed);
        Pane p(2);
        for (int i = 1; i <= segments; ++i)
            p.s.textEdit_addTextSeg(makeSeg(quint64(i), 2, i % 2 ? QString("x") : QString(), 2));
        QCOMPARE(p.s.textEdit_trimTextMapIfNeeded(lines), trimmed);
        QCOMPARE(p.s.textEditMapKeys().size(), trimmed ? segments - 70 : segments);
        CHECK_DOCUMENT(p);
    }

    // ---------------------------------------------------------------------------------------------------
    // Clock and log

    // A clock that steps back (a replaced one; the steady clock never does) shifts the waits with it: the
    // sentences shown before the step update again, and the ones waiting show on time.
    void clockSteppedBackAnHourStallsNothing()
    {
        // The clock steps back an hour between sentences; four more showings must show the newer
        // version of 1 and sentences 2 and 3, and leave no shown sentence with a processing time
        // after the current time.
        Pane p(1);
        p.add(1, 1, "one two", 2);
        p.showNext();
        QCOMPARE(p.doc(), QString("one two"));
        p.add(2, 1, "three", 2); // waiting when the clock steps

        p.time.ms -= 3600 * 1000;
        p.add(1, 1, "one two more", 2);
        p.add(3, 1, "four", 2);
        for (int i = 0; i < 4; ++i)
            p.showNext();
        QCOMPARE(p.doc(), QString("one two more three four"));
        CHECK_DOCUMENT(p);
        const auto shown = p.s.textEditMap();
        for (quint64 offset : {1, 2, 3})
            QVERIFY2(shown.value(TextSegKey{kUser, offset}).lastProcessedTimeMs <= p.time.ms,
                     qPrintable(QString::number(offset)));
    }

    // Pacing reads a steady clock, not the wall clock, so a time sync that steps the wall clock back stalls
    // nothing.
    void pacingClockIsSteady()
    {
        // The default clock must be within a minute of the steady clock and more than a day from
        // the wall clock, and not below the steady reading taken just before.
        TextLayout layout;
        SubtitleScheduler scheduler(layout);
        const qint64 steady = Common::getSteadyMilliseconds();
        const qint64 wall = Common::getCurrentMilliseconds();
        QVERIFY(qAbs(scheduler.currentTimeMs() - steady) < 60000);
        QVERIFY(qAbs(scheduler.currentTimeMs() - wall) > 24LL * 3600 * 1000);
        QVERIFY(scheduler.currentTimeMs() >= steady);
    }

    // Log lines name the owner given (the pane), or the scheduler itself.
    void logPrefixNamesTheOwner()
    {
        // Prefix "obj=<address in hex> <what> langId=<id>:", using the owner's address when one is
        // given and the scheduler's own otherwise; the language reads -1 until setLangId.
        TextLayout layout;
        int owner = 0;
        SubtitleScheduler named(layout, &owner);
        named.setLangId(2);
        QCOMPARE(named.logPrefix("clear"),
                 QString("obj=%1 clear langId=2:").arg(QString::number(reinterpret_cast<quintptr>(&owner), 16)));
        SubtitleScheduler own(layout);
        QCOMPARE(own.logPrefix("clear"),
                 QString("obj=%1 clear langId=-1:").arg(QString::number(reinterpret_cast<quintptr>(&own), 16)));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TstSubtitleScheduler)
#include "tst_subtitlescheduler.moc"
