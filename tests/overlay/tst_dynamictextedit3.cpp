// DynamicTextEdit3 on a fake clock: its ticks are called directly and, after each step, the layout editor
// must hold exactly the shown texts at their positions.
#include "common.h"
#include "dynamictextedit3.h"
#include "fontsubstitution.h"
#include "textedittestkit.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const QString kUser = QStringLiteral("host");

// One pane's text widget, shown (so that it paints and lays out at its size) on a black background.
struct Pane
{
    QWidget window;
    DynamicTextEdit3 *edit = nullptr;
    FakeTime time;
    FakeSingleShots shots;

    // margins: the window's border around the text widget, as a subtitle window leaves it.
    explicit Pane(int langId, QSize size = QSize(600, 200), QColor backdrop = Qt::black, QMargins margins = {})
    {
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, backdrop);
        window.setPalette(pal);
        window.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(margins);
        edit = new DynamicTextEdit3(&window);
        edit->setAttribute(Qt::WA_TranslucentBackground); // as the pane sets it
        layout->addWidget(edit);
        time.attach(*edit);
        shots.attach(*edit);
        window.resize(size);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning() << "test window not exposed";
        edit->setLangId(langId);
        shots.runAll(); // the pause of the first resize
    }

    void add(const QString &user, quint64 offset, int srcLangId, const QString &text, int type, bool accurate = false)
    {
        edit->replaceTextSeg(user, offset, 10000000, srcLangId, edit->langId(), text, type, accurate);
    }
    void add(quint64 offset, int srcLangId, const QString &text, int type, bool accurate = false)
    {
        add(kUser, offset, srcLangId, text, type, accurate);
    }
    // Two lines of the font's spacing and a few pixels: room for two laid-out lines.
    int resizeToTwoLines(int width)
    {
        const int lineHeight = QFontMetrics(font()).lineSpacing();
        window.resize(width, 2 * lineHeight + 4);
        shots.runAll();
        return lineHeight;
    }
    void tick() { edit->slot_updateText(); }
    // Types to the end, running any scroll that starts on the way to its end.
    int finishTyping()
    {
        int ticks = 0;
        while (edit->isTyping() && ticks < 5000) {
            finishScroll(*edit);
            edit->slot_typingText();
            ++ticks;
        }
        return ticks;
    }
    // Lets the next sentence's time come, takes it and types it whole.
    void showNext(qint64 waitMs = 1001)
    {
        time.advance(waitMs);
        tick();
        finishTyping();
    }
    QString doc() const { return edit->documentText(); }
    QImage grab() { return edit->grab().toImage(); }
    QFont font() const { return edit->textEdit()->document()->defaultFont(); }
};

DynamicTextEdit3::TextSeg3 makeSeg(quint64 offset, int langId, const QString &text, int type, bool accurate = false)
{
    DynamicTextEdit3::TextSeg3 seg;
    seg.userId = kUser;
    seg.offset = offset;
    seg.srcLangId = langId;
    seg.langId = langId;
    seg.text = text;
    seg.type = type;
    seg.accurateTransMode = accurate;
    return seg;
}

// The brightest channel of any pixel in the rectangle (0 when it holds no ink on black).
int maxChannel(const QImage &img, const QRect &rect)
{
    int best = 0;
    const QRect r = rect.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            best = std::max({best, qRed(p), qGreen(p), qBlue(p)});
        }
    }
    return best;
}

QString words(const QString &word, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << word;
    return list.join(' ');
}

// The image over black, as the subtitle window's backdrop would show it.
QImage onBlack(const QImage &img)
{
    QImage out(img.size(), QImage::Format_ARGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.drawImage(0, 0, img);
    return out;
}

// One line of text as Qt sets it by itself with the font, flush with the edge the text's direction starts
// from, its baseline on the whole pixel below the font's ascent, white, drawn as the pane is drawn (on a
// transparent surface) and then put over black.
QImage referenceLine(const QString &text, const QFont &font, QSize size, bool rightToLeft)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(size.width());
    layout.endLayout();

    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setPen(Qt::white);
    const int baseline = static_cast<int>(QFontMetricsF(font).ascent());
    layout.draw(&painter, QPointF(0, baseline - line.ascent()));
    painter.end();
    return onBlack(out);
}

// Pixels of the two images that differ by more than a trace of anti-aliasing in some channel.
int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 48 || qAbs(qGreen(p) - qGreen(q)) > 48 || qAbs(qBlue(p) - qBlue(q)) > 48)
                ++count;
        }
    }
    return count;
}

// The width of the text set on one line with the font.
qreal lineWidth(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.naturalTextWidth();
}

QString screenshotDir()
{
    const QString dir = QStringLiteral(VARNOLT_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TstDynamicTextEdit3 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { platform::installFontSubstitutions(); }

    // ---------------------------------------------------------------------------------------------------
    // Tokens and typing intervals

    void splitTextTokens_data()
    {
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
        const QStringList got = DynamicTextEdit3::splitTextTokens(text);
        QCOMPARE(got, tokens);
        QCOMPARE(got.join(QString()), text);
    }

    void typingInterval_data()
    {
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
    // Set-up

    void construction()
    {
        DynamicTextEdit3 edit;
        QCOMPARE(edit.objectName(), QString("DynamicTextEdit3"));
        QCOMPARE(edit.langId(), -1);
        QCOMPARE(edit.fontSize(), 20);
        QCOMPARE(edit.textColor(), QColor(Qt::white));
        QVERIFY(!edit.isHighLightFontEnabled());
        QCOMPARE(edit.layoutType(), Desk2ShowLayoutHorizontal);
        QCOMPARE(edit.prevTotalLineCount(), -1);
        QCOMPARE(edit.paintedTotalLineCount(), -1);
        QVERIFY(!edit.updateTimer()->isActive());
        QVERIFY(!edit.typingTimer()->isActive());
        QCOMPARE(edit.property("topLineOpacity").toDouble(), 1.0);
        QCOMPARE(edit.property("offsetY").toInt(), 0);
        QCOMPARE(edit.textEdit()->styleSheet(),
                 QString("QTextEdit {font: 57 20px; color: transparent; background: transparent; border:none;} "
                         "QScrollBar:vertical {width: 0px; background: transparent;}"));
        QVERIFY(edit.textEdit()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!edit.textEdit()->document()->isUndoRedoEnabled());
    }

    void setLangIdStartsAndStops()
    {
        Pane p(1);
        QVERIFY(p.edit->updateTimer()->isActive());
        QCOMPARE(p.edit->updateTimer()->interval(), 50);
        QCOMPARE(p.edit->textEdit()->font().family(), Common::getLangFont(1).family());
        // The layout editor lays the whole text out at every token: Latin and CJK skip the shaper, also
        // after a size change through the style sheet.
        p.edit->changeTextSize(32);
        QCOMPARE(p.font().pixelSize(), 32);
        QCOMPARE(p.font().family(), Common::getLangFont(1).family());
        QVERIFY(p.font().styleStrategy() & QFont::PreferNoShaping);
        p.add(1, 1, QString::fromUtf8("你好"), 2);
        p.showNext();
        QCOMPARE(p.doc(), QString::fromUtf8("你好"));

        // Language 0 stops the tick and empties the pane.
        p.edit->setLangId(0);
        QVERIFY(!p.edit->updateTimer()->isActive());
        QCOMPARE(p.doc(), QString());
        QVERIFY(p.edit->textMap().isEmpty());
        QVERIFY(p.edit->textEditMapKeys().isEmpty());

        // On a pane already at 0 it stops the tick and clears nothing: texts are stored, never shown.
        p.add(2, 1, QString::fromUtf8("再见"), 2);
        p.edit->setLangId(0);
        QCOMPARE(p.edit->textMap().size(), 1);
    }

    void clearEmptiesEverything()
    {
        Pane p(1);
        p.add(1, 1, QString::fromUtf8("一二三四五六"), 2);
        p.time.advance(1001);
        p.tick();
        QVERIFY(p.edit->isTyping());
        p.add(2, 1, QString::fromUtf8("七"), 1);
        p.edit->clear();
        QVERIFY(!p.edit->isTyping());
        QVERIFY(!p.edit->typingTimer()->isActive());
        QVERIFY(p.edit->textMap().isEmpty());
        QVERIFY(p.edit->textMapKeys().isEmpty());
        QVERIFY(p.edit->textEditMap().isEmpty());
        QVERIFY(p.edit->textDeletedMapKeys().isEmpty());
        QCOMPARE(p.doc(), QString());
        QCOMPARE(p.edit->prevTotalLineCount(), -1);
        QCOMPARE(p.edit->paintedTotalLineCount(), -1);
        QVERIFY(p.edit->updateTimer()->isActive());
        // The tick goes on with new sentences.
        p.add(3, 1, QString::fromUtf8("八"), 2);
        p.showNext();
        QCOMPARE(p.doc(), QString::fromUtf8("八"));
        CHECK_DOCUMENT(*p.edit);
    }

    // ---------------------------------------------------------------------------------------------------
    // Pacing

    void pacingReadyAfter_data()
    {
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
        QVERIFY(!p.edit->isTyping());
        QVERIFY(p.edit->textEditMapKeys().isEmpty());
        QCOMPARE(p.doc(), QString());
        p.time.advance(1);
        p.tick();
        QVERIFY(p.edit->isTyping());
        QCOMPARE(p.doc(), QString("Hello")); // the first token at once
        CHECK_DOCUMENT(*p.edit);
        QCOMPARE(p.edit->textMap().value(TextSegKey{kUser, 1}).lastProcessedTimeMs, p.time.ms);
        QCOMPARE(p.edit->textEditMap().value(TextSegKey{kUser, 1}).lastProcessedTimeMs, p.time.ms);
    }

    // Arrival order is the order of the walk. The fake clock makes the earlier arrival the younger one: a
    // young source sentence lets a later ready one pass, a young translation holds everything after it.
    void youngSentenceInTheWalk_data()
    {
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
        p.edit->replaceTextSeg(kUser, 1, 1, firstSrcLang, 44, QString::fromUtf8("年轻"), firstType, false);
        p.time.ms = start;
        p.add(2, 1, QString::fromUtf8("就绪"), 2);
        p.time.advance(1001);
        p.tick();
        QCOMPARE(p.edit->textEditMap().contains(TextSegKey{kUser, 2}), laterShown);
        QVERIFY(!p.edit->textEditMap().contains(TextSegKey{kUser, 1}));
        CHECK_DOCUMENT(*p.edit);
    }

    void reShowInterval_data()
    {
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
        p.time.advance(3001);
        p.tick();
        const qint64 shownAt = p.time.ms;
        p.finishTyping();
        QCOMPARE(p.doc(), QString("one two"));

        p.add(1, srcLang, "one two three", 2);
        p.time.ms = shownAt + interval;
        p.tick();
        QVERIFY(!p.edit->isTyping());
        QCOMPARE(p.doc(), QString("one two"));
        p.time.advance(1);
        p.tick();
        QVERIFY(p.edit->isTyping());
        p.finishTyping();
        QCOMPARE(p.doc(), QString("one two three"));
        CHECK_DOCUMENT(*p.edit);

        // Nothing newer: no re-show however long it waits.
        p.time.advance(10000);
        p.tick();
        QVERIFY(!p.edit->isTyping());
        QCOMPARE(p.edit->textEditMap().value(TextSegKey{kUser, 1}).lastProcessedTimeMs, shownAt + interval + 1);
    }

    void placeholderHoldsTheNextFiveSeconds()
    {
        Pane p(44);
        const qint64 t0 = p.time.ms;
        p.add(1, 1, DynamicTextEdit3::kPlaceholder, 2);
        p.add(2, 1, "second", 3);
        p.time.ms = t0 + 3001;
        p.tick();
        p.finishTyping();
        QCOMPARE(p.doc(), QString("  "));
        CHECK_DOCUMENT(*p.edit);
        QCOMPARE(p.edit->textMap().value(TextSegKey{kUser, 2}).delayUntilMs, qint64(0));

        p.time.ms = t0 + 4999;
        p.tick();
        QCOMPARE(p.edit->textMap().value(TextSegKey{kUser, 2}).delayUntilMs, t0 + 5000);
        QVERIFY(!p.edit->isTyping());
        QCOMPARE(p.doc(), QString("  "));
        p.time.ms = t0 + 5000;
        p.tick();
        QVERIFY(p.edit->isTyping());
        p.finishTyping();
        QCOMPARE(p.doc(), QString("   second"));
        CHECK_DOCUMENT(*p.edit);
    }

    void delayCancelledOncePreviousShowsText()
    {
        Pane p(44);
        const qint64 t0 = p.time.ms;
        p.add(1, 1, DynamicTextEdit3::kPlaceholder, 2);
        p.add(2, 1, "second", 3);
        p.time.ms = t0 + 3001;
        p.tick();
        p.finishTyping();
        p.tick(); // sets the placeholder delay of the second
        QCOMPARE(p.edit->textMap().value(TextSegKey{kUser, 2}).delayUntilMs, t0 + 5000);

        // The held-back sentence's refined text arrives and is shown in its place.
        p.add(1, 1, "first", 4);
        p.time.ms = t0 + 4002;
        p.tick();
        p.finishTyping();
        QCOMPARE(p.doc(), QString("first"));
        CHECK_DOCUMENT(*p.edit);

        p.time.ms = t0 + 4100;
        p.tick();
        QVERIFY(p.edit->isTyping());
        QCOMPARE(p.edit->textMap().value(TextSegKey{kUser, 2}).delayUntilMs, qint64(0));
        p.finishTyping();
        QCOMPARE(p.doc(), QString("first second"));
        CHECK_DOCUMENT(*p.edit);
    }

    void fiveHiddenPredecessors_data()
    {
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
            p.add(quint64(10 + i), 1, text ? QString("visible") : DynamicTextEdit3::kPlaceholder, 3);
            p.showNext(5001);
        }
        QCOMPARE(p.edit->textEditMapKeys().size(), 5);
        const qint64 t0 = p.time.ms;
        p.add(20, 1, "after", 3);
        p.time.ms = t0 + shownAfter - 1;
        p.tick();
        QVERIFY(!p.edit->isTyping());
        p.time.ms = t0 + shownAfter;
        p.tick();
        QVERIFY(p.edit->isTyping());
        p.finishTyping();
        QVERIFY(p.doc().endsWith(" after"));
        CHECK_DOCUMENT(*p.edit);
    }

    // ---------------------------------------------------------------------------------------------------
    // Model

    void unknownKeyUpdates_data()
    {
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
        DynamicTextEdit3 edit;
        QCOMPARE(edit.replaceTextSeg(kUser, 7, 1, 1, langId, "text", type, false), 0);
        QCOMPARE(edit.textMap().contains(TextSegKey{kUser, 7}), kept);
        QCOMPARE(edit.textMapKeys().size(), kept ? 1 : 0);
    }

    // A sentence that never ends: the pane takes and lays out its last 4,096 characters.
    void longSentenceShowsItsLastPart()
    {
        QString words;
        while (words.size() < 100000)
            words += QStringLiteral("今天我们讲语音识别，");
        Pane p(1);
        p.add(1, 1, words, 1);
        QCOMPARE(p.edit->textMap().value(TextSegKey{kUser, 1}).text, words.right(4096));
        p.showNext();
        QCOMPARE(p.doc(), words.right(4096));
        // Its final, a little longer: the last part again.
        p.add(1, 1, words + QStringLiteral("。"), 2);
        p.showNext();
        QCOMPARE(p.doc(), (words + QStringLiteral("。")).right(4096));
    }

    void oneSpaceIsEmptyPlaceholderIsTwoSpaces()
    {
        Pane p(1);
        p.add(1, 1, " ", 2);
        p.add(2, 1, DynamicTextEdit3::kPlaceholder, 2);
        QCOMPARE(p.edit->textMap().value(TextSegKey{kUser, 1}).text, QString(""));
        QCOMPARE(p.edit->textMap().value(TextSegKey{kUser, 2}).text, QString("  "));
        p.showNext();
        CHECK_DOCUMENT(*p.edit);
        p.showNext(0);
        CHECK_DOCUMENT(*p.edit);
        QCOMPARE(p.edit->textEditMapKeys().size(), 2);
        QCOMPARE(p.doc(), QString("  "));
    }

    void versionPrecedence_data()
    {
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
        p.edit->replaceTextSeg(kUser, 5, 100, 1, 44, "first", firstType, true);
        p.showNext(3001);
        const DynamicTextEdit3::TextSeg3 before = p.edit->textMap().value(TextSegKey{kUser, 5});
        p.time.advance(500);
        // A later version with other ids keeps the first version's ids, place and times.
        p.edit->replaceTextSeg(kUser, 5, 200, 2, 57, "second", secondType, false);
        const DynamicTextEdit3::TextSeg3 after = p.edit->textMap().value(TextSegKey{kUser, 5});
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
        QCOMPARE(p.edit->textMapKeys().size(), 1);
    }

    void partialGivesWayToItsSuccessor_data()
    {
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
        QVERIFY(!p.edit->textMap().contains(TextSegKey{kUser, 100}));
        QVERIFY(!p.edit->textMapKeys().contains(TextSegKey{kUser, 100}));
        QCOMPARE(p.edit->textDeletedMapKeys().size(), partialShown ? 1 : 0);
        CHECK_DOCUMENT(*p.edit);

        p.showNext();
        QCOMPARE(p.doc(), QString("Earlier sentence. This is it."));
        CHECK_DOCUMENT(*p.edit);
        QCOMPARE(p.edit->textEditMapKeys(), (QList<TextSegKey>{{kUser, 1}, {kUser, 150}}));
        QVERIFY(p.edit->textDeletedMapKeys().isEmpty());
        QCOMPARE(p.edit->textMap().value(TextSegKey{kUser, 150}).pos, 17);
    }

    void finalsAreNotReplaced()
    {
        Pane p(2);
        p.add(100, 2, "First.", 2);
        p.showNext();
        p.add(200, 2, "Second.", 2);
        QVERIFY(p.edit->textMap().contains(TextSegKey{kUser, 100}));
        QVERIFY(p.edit->textDeletedMapKeys().isEmpty());
    }

    // One member's new sentence leaves another member's partial alone, and takes over only its own
    // speaker's screen place.
    void speakersKeepTheirOwnTexts()
    {
        Pane p(2);
        p.add("B", 100, 2, "bee talks", 1);
        p.showNext();
        p.add("A", 200, 2, "ay talks", 1);
        p.showNext();
        QCOMPARE(p.doc(), QString("bee talks ay talks"));
        p.add("A", 250, 2, "Ay talks now.", 2);
        QVERIFY(p.edit->textMap().contains(TextSegKey{"B", 100}));
        QVERIFY(!p.edit->textMap().contains(TextSegKey{"A", 200}));
        QCOMPARE(p.edit->textDeletedMapKeys(), (QList<TextSegKey>{{"A", 200}}));
        p.showNext();
        QCOMPARE(p.doc(), QString("bee talks Ay talks now."));
        CHECK_DOCUMENT(*p.edit);

        // B's partial gives way to B's final elsewhere, while A's next sentence is ready first: A's does not
        // take B's place, B's does.
        p.add("A", 300, 2, "Ay again.", 2);
        p.add("B", 120, 2, "Bee talked.", 2);
        QCOMPARE(p.edit->textDeletedMapKeys(), (QList<TextSegKey>{{"B", 100}}));
        p.showNext();
        QCOMPARE(p.doc(), QString("bee talks Ay talks now. Ay again."));
        CHECK_DOCUMENT(*p.edit);
        p.showNext(0);
        QCOMPARE(p.doc(), QString("Bee talked. Ay talks now. Ay again."));
        QVERIFY(p.edit->textDeletedMapKeys().isEmpty());
        CHECK_DOCUMENT(*p.edit);
    }

    // A sentence that takes over a partial's place further up keeps every later sentence on screen.
    void resumedPlaceKeepsLaterSentences()
    {
        Pane p(2);
        p.add("A", 100, 2, "ay says", 1);
        p.showNext();
        p.add("B", 200, 2, "Bee said this.", 2);
        p.showNext();
        p.add("A", 150, 2, "Ay says more than that.", 2);
        p.showNext();
        QCOMPARE(p.doc(), QString("Ay says more than that. Bee said this."));
        QCOMPARE(p.edit->textEditMapKeys(), (QList<TextSegKey>{{"A", 150}, {"B", 200}}));
        CHECK_DOCUMENT(*p.edit);
    }

    // ---------------------------------------------------------------------------------------------------
    // Typing

    void typingTakesOneTickPerTokenPlusOne()
    {
        Pane p(1);
        p.add(1, 1, QString::fromUtf8("今天天气"), 2);
        p.time.advance(1001);
        p.tick();
        QVERIFY(p.edit->isTyping());
        QVERIFY(p.edit->typingTimer()->isActive());
        QCOMPARE(p.edit->typingTimer()->interval(), 120);
        QCOMPARE(p.doc(), QString::fromUtf8("今"));
        CHECK_DOCUMENT(*p.edit);
        const QStringList expected{QString::fromUtf8("今天"), QString::fromUtf8("今天天"),
                                   QString::fromUtf8("今天天气")};
        for (const QString &text : expected) {
            // The update tick stays idle while a sentence types.
            p.add(2, 1, QString::fromUtf8("下"), 2);
            p.time.advance(2000);
            p.tick();
            p.edit->slot_typingText();
            QCOMPARE(p.doc(), text);
            CHECK_DOCUMENT(*p.edit);
            QVERIFY(p.edit->isTyping());
        }
        p.edit->slot_typingText();
        QVERIFY(!p.edit->isTyping());
        QVERIFY(!p.edit->typingTimer()->isActive());
        QCOMPARE(p.doc(), QString::fromUtf8("今天天气"));
    }

    void typingIntervalByLanguageAndSource_data()
    {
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
        QCOMPARE(p.edit->typingTimer()->interval(), interval);
    }

    void longerPartialTypesOnFromItsPrefix()
    {
        Pane p(2);
        p.add(1, 2, "hello world", 1);
        p.showNext();
        p.add(1, 2, "hello world again more", 1);
        p.time.advance(401);
        p.tick();
        QVERIFY(p.edit->isTyping());
        QCOMPARE(p.doc(), QString("hello world")); // no tick at once
        CHECK_DOCUMENT(*p.edit);
        const QStringList steps{"hello world", "hello world ", "hello world again", "hello world again ",
                                "hello world again more"};
        for (const QString &text : steps) {
            p.edit->slot_typingText();
            QCOMPARE(p.doc(), text);
            CHECK_DOCUMENT(*p.edit);
        }
        p.edit->slot_typingText();
        QVERIFY(!p.edit->isTyping());
    }

    void shorterOrEarlierVersionsReplaceAtOnce()
    {
        Pane p(2);
        p.add(1, 2, "First one.", 2);
        p.showNext();
        p.add(2, 2, "second partial long", 1);
        p.showNext();
        // Shorter newest: written at once.
        p.add(2, 2, "second", 1);
        p.time.advance(401);
        p.tick();
        QVERIFY(!p.edit->isTyping());
        QCOMPARE(p.doc(), QString("First one. second"));
        CHECK_DOCUMENT(*p.edit);
        // A change further up: written at once, later sentences move.
        p.add(1, 2, "The very first one.", 6);
        p.time.advance(401);
        p.tick();
        QVERIFY(!p.edit->isTyping());
        QCOMPARE(p.doc(), QString("The very first one. second"));
        CHECK_DOCUMENT(*p.edit);
    }

    // ---------------------------------------------------------------------------------------------------
    // Editor writes

    void separators_data()
    {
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
            p.edit->textEdit_addTextSeg(makeSeg(quint64(i + 1), 2, texts.at(i), types.at(i)));
            CHECK_DOCUMENT(*p.edit);
        }
        QCOMPARE(p.doc(), document);
    }

    void rewriteSpacesAllButTheFirst()
    {
        Pane p(2);
        p.edit->textEdit_addTextSeg(makeSeg(1, 2, "a", 1));
        p.edit->textEdit_addTextSeg(makeSeg(2, 2, "b", 1));
        QCOMPARE(p.doc(), QString("ab"));
        p.edit->textEdit_replaceTextSeg(makeSeg(2, 2, "bc", 1));
        QCOMPARE(p.doc(), QString("a bc"));
        p.edit->textEdit_replaceTextSeg(makeSeg(1, 2, "x", 1));
        QCOMPARE(p.doc(), QString("x bc"));
        p.edit->textEdit_replaceTextSeg(makeSeg(2, 2, " ", 1));
        QCOMPARE(p.doc(), QString("x"));
        CHECK_DOCUMENT(*p.edit);
    }

    // Line breaks in a received text would become paragraph marks that shift every position after them.
    void lineBreaksFlowOnOneLine()
    {
        Pane p(2);
        p.add(1, 2, "one\r\ntwo\nthree\rfour", 2);
        p.add(2, 2, QString::fromUtf8("five\u2029six"), 2);
        p.showNext();
        p.showNext(0);
        QCOMPARE(p.doc(), QString("one two three four five six"));
        CHECK_DOCUMENT(*p.edit);
        p.add(1, 2, "one\ntwo", 6);
        p.showNext(401);
        QCOMPARE(p.doc(), QString("one two five six"));
        CHECK_DOCUMENT(*p.edit);
    }

    // A sentence emptied before it was shown takes its place at the end, not at the start of the document.
    void emptiedSentenceShownInPlace()
    {
        Pane p(44);
        p.add(1, 1, "First.", 3);
        p.showNext();
        p.add(2, 1, "Deleted.", 3);
        p.add(2, 1, " ", 6);
        p.add(3, 1, "Third.", 3);
        p.showNext();
        QCOMPARE(p.edit->textEditMap().value(TextSegKey{kUser, 2}).pos, 6);
        CHECK_DOCUMENT(*p.edit);
        p.showNext();
        QCOMPARE(p.doc(), QString("First. Third."));
        CHECK_DOCUMENT(*p.edit);
        // The emptied sentence comes back and the later one moves after it.
        p.add(2, 1, "Restored.", 6);
        p.showNext();
        QCOMPARE(p.doc(), QString("First. Restored. Third."));
        CHECK_DOCUMENT(*p.edit);
    }

    // ---------------------------------------------------------------------------------------------------
    // Trim

    void trimDropsTheOldestSeventy()
    {
        Pane p(2, QSize(120, 3000));
        for (int i = 1; i <= 140; ++i) {
            p.add(quint64(i), 2, QString("w%1").arg(i, 3, 10, QChar('0')), 2);
            p.showNext();
            QCOMPARE(p.edit->textEditMapKeys().size(), i);
        }
        QVERIFY2(p.edit->getTotalLineCount() >= 41, qPrintable(QString::number(p.edit->getTotalLineCount())));
        CHECK_DOCUMENT(*p.edit);
        const int firstKeptPos = p.edit->textEditMap().value(TextSegKey{kUser, 71}).pos;

        p.add(141, 2, "w141", 2);
        p.time.advance(1001);
        p.tick();
        QVERIFY(!p.edit->isTyping()); // nothing taken in the trimming tick
        QCOMPARE(p.edit->textEditMapKeys().size(), 70);
        QCOMPARE(p.edit->textEditMapKeys().first(), (TextSegKey{kUser, 71}));
        QCOMPARE(p.edit->textMapKeys().size(), 71);
        QVERIFY(!p.edit->textMap().contains(TextSegKey{kUser, 70}));
        QCOMPARE(p.edit->textEditMap().value(TextSegKey{kUser, 71}).pos, 0);
        QCOMPARE(p.edit->textEditMap().value(TextSegKey{kUser, 140}).pos,
                 p.edit->textMap().value(TextSegKey{kUser, 140}).pos);
        QVERIFY(firstKeptPos > 0);
        QVERIFY(p.doc().startsWith(" w071 w072"));
        CHECK_DOCUMENT(*p.edit);
        QCOMPARE(p.edit->prevTotalLineCount(), p.edit->getTotalLineCount());
        p.tick();
        QVERIFY(p.edit->isTyping());
        p.finishTyping();
        QVERIFY(p.doc().endsWith(" w140 w141"));
        CHECK_DOCUMENT(*p.edit);
    }

    void trimNeedsBothBounds_data()
    {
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
            p.edit->textEdit_addTextSeg(makeSeg(quint64(i), 2, i % 2 ? QString("x") : QString(), 2));
        QCOMPARE(p.edit->textEdit_trimTextMapIfNeeded(lines), trimmed);
        QCOMPARE(p.edit->textEditMapKeys().size(), trimmed ? segments - 70 : segments);
        CHECK_DOCUMENT(*p.edit);
    }

    // ---------------------------------------------------------------------------------------------------
    // Painting

    void emptyPanePaintsNothing()
    {
        Pane p(1);
        const QImage img = p.grab();
        QCOMPARE(maxChannel(img, img.rect()), 0);
        QCOMPARE(p.edit->paintedTotalLineCount(), 0);
        QCOMPARE(p.edit->getTotalLineCount(), 0);
    }

    void liveSentenceColour_data()
    {
        QTest::addColumn<bool>("highlight");
        QTest::addColumn<bool>("accurate");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<bool>("live");
        QTest::newRow("highlight off, partial") << false << false << 1 << false << false;
        QTest::newRow("quick: partial live") << true << false << 1 << false << true;
        QTest::newRow("quick: final done") << true << false << 2 << false << false;
        QTest::newRow("quick: machine done") << true << false << 3 << false << false;
        QTest::newRow("refined mode: final live") << true << true << 2 << false << true;
        QTest::newRow("refined mode: machine live") << true << true << 3 << false << true;
        QTest::newRow("refined mode: refined done") << true << true << 4 << false << false;
        QTest::newRow("refined mode: post-edit done") << true << true << 6 << false << false;
        QTest::newRow("quick: final live while typing") << true << false << 2 << true << true;
    }
    void liveSentenceColour()
    {
        QFETCH(bool, highlight);
        QFETCH(bool, accurate);
        QFETCH(int, type);
        QFETCH(bool, typing);
        QFETCH(bool, live);
        Pane p(1, QSize(600, 60));
        p.edit->enableHighLightFont(highlight);
        p.edit->textEdit_addTextSeg(makeSeg(1, 1, QString::fromUtf8("第一句话完"), 2));
        const QString second = QString::fromUtf8("第二句话在");
        if (typing) {
            p.edit->processTextSegs(makeSeg(2, 1, second + second, type, accurate));
            p.edit->slot_typingText();
            p.edit->slot_typingText();
            p.edit->slot_typingText();
            p.edit->slot_typingText();
            QVERIFY(p.edit->isTyping());
        } else {
            p.edit->textEdit_addTextSeg(makeSeg(2, 1, second, type, accurate));
        }
        CHECK_DOCUMENT(*p.edit);
        const QImage img = p.grab();
        const int split = QFontMetrics(p.font()).horizontalAdvance(p.doc().left(6));
        QCOMPARE(maxChannel(img, QRect(0, 0, split - 1, img.height())), 255);
        const int liveMax = maxChannel(img, QRect(split + 1, 0, img.width(), img.height()));
        QVERIFY2(qAbs(liveMax - (live ? DynamicTextEdit3::kLiveAlpha : 255)) <= 2, qPrintable(QString::number(liveMax)));
    }

    void textColourApplies()
    {
        Pane p(2, QSize(300, 60));
        p.edit->setTextColor(QColor(255, 0, 0));
        p.edit->textEdit_addTextSeg(makeSeg(1, 2, "Red text", 2));
        const QImage img = p.grab();
        int green = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                green = std::max(green, qGreen(img.pixel(x, y)));
        QCOMPARE(green, 0);
        QCOMPARE(maxChannel(img, img.rect()), 255);
    }

    // A line cut by the live range: the earlier sentence in full colour, the live one dimmed, in reading
    // order from the language's edge.
    void alignment_data()
    {
        QTest::addColumn<int>("langId");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("liveText");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("English, left edge") << 2 << "Good morning" << "everyone" << false;
        QTest::newRow("Arabic, right edge") << 13 << QString::fromUtf8("صباح الخير") << QString::fromUtf8("للجميع") << true;
    }
    void alignment()
    {
        QFETCH(int, langId);
        QFETCH(QString, before);
        QFETCH(QString, liveText);
        QFETCH(bool, rightToLeft);
        Pane p(langId, QSize(600, 60));
        p.edit->enableHighLightFont(true);
        p.edit->textEdit_addTextSeg(makeSeg(1, langId, before, 2));
        p.edit->textEdit_addTextSeg(makeSeg(2, langId, liveText, 1));
        QCOMPARE(p.doc(), before + " " + liveText);
        const QImage cut = p.grab();
        const QFontMetrics fm(p.font());
        const int w = cut.width();
        const int h = cut.height();
        const int beforeWidth = fm.horizontalAdvance(before);
        const int liveWidth = fm.horizontalAdvance(" " + liveText);
        const QRect beforeRect = rightToLeft ? QRect(w - beforeWidth + 1, 0, beforeWidth - 1, h)
                                             : QRect(0, 0, beforeWidth - 1, h);
        const QRect liveRect = rightToLeft ? QRect(w - beforeWidth - liveWidth, 0, liveWidth - 1, h)
                                           : QRect(beforeWidth + 1, 0, liveWidth, h);
        QCOMPARE(maxChannel(cut, beforeRect), 255);
        // Joined Arabic letters overlap a little, and overlapping dimmed ink adds up where they join.
        const int liveMax = maxChannel(cut, liveRect);
        QVERIFY2(liveMax >= DynamicTextEdit3::kLiveAlpha - 2 && liveMax < 230, qPrintable(QString::number(liveMax)));
        // Nothing beyond the text, and ink up to the language's edge.
        const QRect outside = rightToLeft ? QRect(0, 0, w - beforeWidth - liveWidth - 1, h)
                                          : QRect(beforeWidth + liveWidth + 1, 0, w, h);
        QCOMPARE(maxChannel(cut, outside), 0);
        QVERIFY(maxChannel(cut, rightToLeft ? QRect(w - 6, 0, 6, h) : QRect(0, 0, 6, h)) > 100);

        // Cut or whole, the line's ink stays where it is.
        p.edit->enableHighLightFont(false);
        const QImage cutPlain = p.grab();
        p.edit->textEdit_replaceTextSeg(makeSeg(2, langId, liveText, 2));
        const QImage whole = p.grab();
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differing += qAbs(qRed(whole.pixel(x, y)) - qRed(cutPlain.pixel(x, y))) > 60 ? 1 : 0;
        QVERIFY2(differing < 30, qPrintable(QString::number(differing)));
    }

    // A finished sentence is drawn as Qt sets the same text by itself with the pane's font, shaped: joined
    // Arabic letters from the right edge, Hebrew points, Thai and Lao vowels and tone marks in place,
    // Malayalam and Khmer clusters, combining accents. Latin and CJK need no shaping and skip it.
    void scriptsDrawAsWritten_data()
    {
        QTest::addColumn<int>("langId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<bool>("shaped");
        QTest::newRow("Arabic") << 13 << QString::fromUtf8("صباح الخير جميعا") << true << true;
        QTest::newRow("Arabic, pane 16") << 16 << QString::fromUtf8("مرحبا بكم في الدرس") << true << true;
        QTest::newRow("Hebrew with points") << 39 << QString::fromUtf8("עִברִית שָׁלוֹם") << true << true;
        QTest::newRow("Thai") << 20 << QString::fromUtf8("สวัสดีครับ ที่นี่ น้ำ") << false << true;
        QTest::newRow("Lao") << 22 << QString::fromUtf8("ສະບາຍດີ ນ້ຳ") << false << true;
        QTest::newRow("Malayalam") << 19 << QString::fromUtf8("നമസ്കാരം എല്ലാവർക്കും") << false << true;
        QTest::newRow("Khmer") << 51 << QString::fromUtf8("សួស្តី អ្នកទាំងអស់គ្នា") << false << true;
        QTest::newRow("English, combining accent") << 2 << QString::fromUtf8("cafe\u0301 au lait") << false << true;
        QTest::newRow("English") << 2 << QString("Good morning, office staff") << false << false;
        QTest::newRow("Chinese") << 1 << QString::fromUtf8("大家好，欢迎来到今天的课程。") << false << false;
    }
    void scriptsDrawAsWritten()
    {
        QFETCH(int, langId);
        QFETCH(QString, text);
        QFETCH(bool, rightToLeft);
        QFETCH(bool, shaped);
        Pane p(langId, QSize(900, 80));
        p.edit->changeTextSize(28);
        p.shots.runAll();
        p.add(1, langId, text, 2);
        p.showNext();
        QCOMPARE(p.doc(), text);
        QVERIFY(!p.edit->isTyping());
        QCOMPARE(p.edit->getTotalLineCount(), 1);
        QCOMPARE(p.edit->isShaping(), shaped);
        QCOMPARE(bool(p.font().styleStrategy() & QFont::PreferNoShaping), !shaped);

        // The editor breaks lines on the glyphs the paint draws.
        // What the text should look like: shaped where its script needs it, else from the plain character map.
        QFont font = p.font();
        font.setStyleStrategy(shaped ? QFont::PreferDefault : QFont::PreferNoShaping);
        // The editor breaks lines on the widths the paint draws.
        const QTextLine line = p.edit->textEdit()->document()->begin().layout()->lineAt(0);
        QVERIFY2(qAbs(line.naturalTextWidth() - lineWidth(text, font)) < 0.5,
                 qPrintable(QString("%1 %2").arg(line.naturalTextWidth()).arg(lineWidth(text, font))));
        const QImage painted = onBlack(p.grab());
        const QImage reference = referenceLine(text, font, painted.size(), rightToLeft);
        QVERIFY(maxChannel(painted, painted.rect()) == 255);
        const int differing = differingPixels(painted, reference);
        if (differing > 2) {
            painted.save(screenshotDir() + "/scripts-painted-" + QTest::currentDataTag() + ".png");
            reference.save(screenshotDir() + "/scripts-reference-" + QTest::currentDataTag() + ".png");
        }
        QVERIFY2(differing <= 2, qPrintable(QString::number(differing)));
    }

    // Which text the font's plain character map draws as written, and which only the shaper does.
    void shapingNeededFor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shaped");
        QTest::newRow("English") << QString("Hello, world! 42") << false;
        QTest::newRow("precomposed accents") << QString::fromUtf8("Café déjà vu, Ærø, naïve") << false;
        QTest::newRow("Russian") << QString::fromUtf8("Привет всем") << false;
        QTest::newRow("Greek") << QString::fromUtf8("Καλημέρα") << false;
        QTest::newRow("Chinese") << QString::fromUtf8("大家好，欢迎！") << false;
        QTest::newRow("Japanese") << QString::fromUtf8("こんにちは、カタカナ") << false;
        QTest::newRow("Korean syllables") << QString::fromUtf8("안녕하세요") << false;
        QTest::newRow("emoji") << QString::fromUtf8("\U0001F600") << false;
        QTest::newRow("Arabic") << QString::fromUtf8("مرحبا") << true;
        QTest::newRow("Hebrew") << QString::fromUtf8("שלום") << true;
        QTest::newRow("Thai") << QString::fromUtf8("สวัสดี") << true;
        QTest::newRow("Devanagari") << QString::fromUtf8("नमस्ते") << true;
        QTest::newRow("combining accent") << QString::fromUtf8("cafe\u0301") << true;
        QTest::newRow("conjoining jamo") << QString::fromUtf8("\u1100\u1161") << true;
        QTest::newRow("flag") << QString::fromUtf8("\U0001F1EB\U0001F1F7") << true;
        QTest::newRow("emoji sequence") << QString::fromUtf8("\U0001F469\u200D\U0001F4BB") << true;
        QTest::newRow("one Arabic word in English") << QString::fromUtf8("Say مرحبا to all") << true;
    }
    void shapingNeededFor()
    {
        QFETCH(QString, text);
        QFETCH(bool, shaped);
        DynamicTextEdit3 edit;
        edit.textEdit_addTextSeg(makeSeg(1, 2, text, 2));
        QCOMPARE(edit.documentText(), text);
        QCOMPARE(edit.isShaping(), shaped);
        QCOMPARE(!(edit.textEdit()->document()->defaultFont().styleStrategy() & QFont::PreferNoShaping), shaped);
    }

    // Shaping follows the text: an English pane shapes from the first sentence that needs it, and goes
    // back to the plain character map when that text has left the pane, emptied or trimmed away.
    void shapingFollowsTheText()
    {
        Pane p(2, QSize(120, 3000));
        p.add(1, 2, "Hello", 2);
        p.showNext();
        QVERIFY(!p.edit->isShaping());
        p.add(2, 2, QString::fromUtf8("السلام"), 2);
        p.showNext();
        QVERIFY(p.edit->isShaping());
        QVERIFY(!(p.font().styleStrategy() & QFont::PreferNoShaping));
        // A size change through the style sheet keeps it.
        p.edit->changeTextSize(30);
        QVERIFY(!(p.font().styleStrategy() & QFont::PreferNoShaping));
        QCOMPARE(p.font().pixelSize(), 30);
        p.shots.runAll();

        p.edit->clear();
        QVERIFY(!p.edit->isShaping());
        QVERIFY(p.font().styleStrategy() & QFont::PreferNoShaping);

        // The Arabic sentence among the seventy oldest: the trim takes it away.
        for (int i = 1; i <= 140; ++i)
            p.edit->textEdit_addTextSeg(makeSeg(quint64(i), 2, i == 3 ? QString::fromUtf8("مرحبا") : QString("w%1").arg(i), 2));
        QVERIFY(p.edit->isShaping());
        QVERIFY(p.edit->textEdit_trimTextMapIfNeeded(41));
        QVERIFY(!p.edit->isShaping());
        QVERIFY(p.font().styleStrategy() & QFont::PreferNoShaping);
        CHECK_DOCUMENT(*p.edit);
    }

    // When the changing sentence loses one line the visible lines stay where they were; when it loses two
    // the text moves down.
    void shrinkByOneKeepsTheTopLineHidden_data()
    {
        QTest::addColumn<int>("linesBefore");
        QTest::addColumn<int>("linesAfter");
        QTest::addColumn<bool>("topKept");
        QTest::newRow("one line fewer") << 2 << 1 << true;
        QTest::newRow("two lines fewer") << 3 << 1 << false;
    }
    void shrinkByOneKeepsTheTopLineHidden()
    {
        QFETCH(int, linesBefore);
        QFETCH(int, linesAfter);
        QFETCH(bool, topKept);
        Pane p(2, QSize(300, 10));
        const int lineHeight = p.resizeToTwoLines(300);
        // Digits have one width: find how many four-digit words a line holds.
        p.edit->textEdit_addTextSeg(makeSeg(1, 2, words("1111", 40), 2));
        const int perLine = (p.edit->textEdit()->document()->begin().layout()->lineAt(0).textLength() + 1) / 5;
        QVERIFY(perLine >= 2);
        p.edit->textEdit_replaceTextSeg(makeSeg(1, 2, words("1111", perLine) + " " + words("2222", perLine) + " "
                                                         + words("3333", perLine), 2));
        QCOMPARE(p.edit->getTotalLineCount(), 3);
        const QStringList later{"4444", "5555", "6666"};
        QString live;
        for (int i = 0; i < linesBefore; ++i)
            live += (i ? " " : "") + words(later.at(i), perLine);
        p.edit->textEdit_addTextSeg(makeSeg(2, 2, live, 1));
        QCOMPARE(p.edit->getTotalLineCount(), 3 + linesBefore);
        const QImage before = p.grab();
        QCOMPARE(p.edit->paintedTotalLineCount(), 3 + linesBefore);

        p.edit->textEdit_replaceTextSeg(makeSeg(2, 2, words("4444", perLine), 1));
        QCOMPARE(p.edit->getTotalLineCount(), 3 + linesAfter);
        const QImage after = p.grab();
        // Kept hidden, the old top line is still the top line; otherwise an older line comes down into it.
        const QRect topBand(0, 0, 300, lineHeight);
        const bool same = before.copy(topBand) == after.copy(topBand);
        QCOMPARE(same, topKept);
        QCOMPARE(p.edit->paintedTotalLineCount(), topKept ? 3 + linesBefore : 3 + linesAfter);
    }

    // ---------------------------------------------------------------------------------------------------
    // Scrolling

    void scrollOnlyWhenATypedLineOverflows()
    {
        Pane p(1, QSize(200, 10));
        const int lineHeight = p.resizeToTwoLines(200);
        QCOMPARE(p.edit->calcVisibleLineCount(), 2);
        const int perLine = 200 / QFontMetrics(p.font()).horizontalAdvance(QString::fromUtf8("字"));

        // Two lines fit: typing into the second line does not scroll.
        p.add(1, 1, QString(perLine + 2, QChar(0x5B57)), 2);
        p.time.advance(1001);
        p.tick();
        while (p.edit->isTyping()) {
            p.edit->slot_typingText();
            QVERIFY(!p.edit->isScrolling());
        }
        QCOMPARE(p.edit->getTotalLineCount(), 2);

        // The token that opens a third line starts one scroll; typing waits for it.
        p.add(2, 1, QString(perLine, QChar(0x6587)), 2);
        p.time.advance(1001);
        p.tick();
        QVERIFY(typeUntilScroll(*p.edit));
        QCOMPARE(p.edit->getTotalLineCount(), 3);
        QParallelAnimationGroup *group = runningScroll(*p.edit);
        QVERIFY(group);
        QCOMPARE(group->duration(), p.edit->calcScrollDuration());
        const QString atScroll = p.doc();
        p.edit->slot_typingText();
        p.tick();
        QCOMPARE(p.doc(), atScroll);

        // Half way the text has moved up by part of a line.
        group->pause();
        group->setCurrentTime(group->duration() / 2);
        QVERIFY(p.edit->offsetY() < 0 && p.edit->offsetY() > -lineHeight);
        group->resume();
        QVERIFY(finishScroll(*p.edit));
        QVERIFY(!p.edit->isScrolling());
        QCOMPARE(p.edit->offsetY(), 0);
        QCOMPARE(p.edit->topLineOpacity(), 1.0);
        p.finishTyping();
        QCOMPARE(p.doc().size(), perLine + 2 + 1 + perLine);
    }

    // The visible lines are counted as the paint fits them: with lines a pixel taller than the font's line
    // spacing, a pane two spacings high shows one line, and the second typed line scrolls.
    void visibleLinesAsThePaintFitsThem()
    {
        Pane p(1, QSize(300, 10));
        p.edit->changeTextSize(32);
        p.shots.runAll();
        p.edit->textEdit_addTextSeg(makeSeg(1, 1, QString::fromUtf8("字"), 2));
        const int oneLine = p.edit->getOneLineHeight();
        const int spacing = QFontMetrics(p.font()).lineSpacing();
        QVERIFY2(spacing < oneLine, qPrintable(QString("%1 %2").arg(spacing).arg(oneLine)));
        p.window.resize(300, 2 * spacing);
        p.shots.runAll();
        QCOMPARE(p.edit->calcVisibleLineCount(), 1);

        p.add(2, 1, QString(20, QChar(0x6587)), 2);
        p.time.advance(1001);
        p.tick();
        QVERIFY(typeUntilScroll(*p.edit));
        QCOMPARE(p.edit->getTotalLineCount(), 2);
        p.finishTyping();
    }

    void scrollDuration_data()
    {
        QTest::addColumn<int>("tokens");
        QTest::addColumn<int>("duration");
        QTest::newRow("empty") << 0 << 40;
        QTest::newRow("4") << 4 << 40;
        QTest::newRow("5") << 5 << 120;
        QTest::newRow("9") << 9 << 120;
        QTest::newRow("10") << 10 << 240;
        QTest::newRow("19") << 19 << 240;
        QTest::newRow("20") << 20 << 300;
        QTest::newRow("29") << 29 << 300;
        QTest::newRow("30") << 30 << 400;
    }
    void scrollDuration()
    {
        QFETCH(int, tokens);
        QFETCH(int, duration);
        Pane p(1, QSize(900, 60));
        if (tokens > 0) {
            // One line of CJK characters, and a second line that must not count.
            p.edit->textEdit_addTextSeg(makeSeg(1, 1, QString(tokens, QChar(0x5B57)), 2));
            QCOMPARE(p.edit->getTotalLineCount(), 1);
        }
        QCOMPARE(p.edit->calcScrollDuration(), duration);
    }

    void fontChangePausesTypingAndScrollsNothing()
    {
        Pane p(1, QSize(200, 10));
        p.resizeToTwoLines(200);
        p.add(1, 1, QString(30, QChar(0x5B57)), 2);
        p.time.advance(1001);
        p.tick();
        while (p.doc().size() < 8)
            p.edit->slot_typingText();
        QCOMPARE(p.edit->getTotalLineCount(), 1);
        const QString typed = p.doc();

        p.edit->changeTextSize(40);
        QCOMPARE(p.edit->fontSize(), 40);
        QVERIFY(p.edit->textEdit()->styleSheet().startsWith("QTextEdit {font: 57 40px;"));
        QCOMPARE(p.font().pixelSize(), 40);
        QVERIFY(p.edit->isTypingPaused());
        QCOMPARE(p.shots.delays(), QList<int>{500});
        QCOMPARE(p.edit->prevTotalLineCount(), p.edit->getTotalLineCount());
        QCOMPARE(p.edit->paintedTotalLineCount(), p.edit->getTotalLineCount());
        p.edit->slot_typingText();
        p.tick();
        QCOMPARE(p.doc(), typed);

        // The larger font wrapped the text past the visible lines; the next token scrolls nothing for it.
        p.shots.runAll();
        QVERIFY(!p.edit->isTypingPaused());
        p.edit->slot_typingText();
        QCOMPARE(p.doc().size(), 9);
        QVERIFY(p.edit->getTotalLineCount() > p.edit->calcVisibleLineCount());
        QVERIFY(!p.edit->isScrolling());
        QVERIFY(!runningScroll(*p.edit));

        // The same size again changes nothing.
        p.edit->changeTextSize(40);
        QVERIFY(p.shots.pending.isEmpty());
        QVERIFY(!p.edit->isTypingPaused());
    }

    void resizePausesTyping()
    {
        Pane p(1);
        p.add(1, 1, QString::fromUtf8("一二三四五"), 2);
        p.time.advance(1001);
        p.tick();
        p.window.resize(500, 150);
        QCOMPARE(p.edit->textEdit()->size(), p.edit->size());
        QVERIFY(p.edit->isTypingPaused());
        QVERIFY(p.shots.delays().contains(400));
        const QString typed = p.doc();
        p.edit->slot_typingText();
        QCOMPARE(p.doc(), typed);
        p.shots.runAll();
        p.edit->slot_typingText();
        QCOMPARE(p.doc(), QString::fromUtf8("一二"));
    }

    void settersAndProperties()
    {
        Pane p(1);
        p.add(1, 1, QString::fromUtf8("你好"), 2);
        p.showNext();
        p.grab();
        QVERIFY(p.edit->paintedTotalLineCount() > 0);
        p.edit->setLayoutType(Desk2ShowLayoutLeftRight);
        QCOMPARE(p.edit->layoutType(), Desk2ShowLayoutLeftRight);
        p.edit->setTextColor(QColor(1, 2, 3)); // repaints: the count is set again
        QCOMPARE(p.edit->paintedTotalLineCount(), 1);
        p.edit->setLayoutType(Desk2ShowLayoutVertical);
        QCOMPARE(p.edit->prevTotalLineCount(), -1);

        QSignalSpy spy(p.edit, &DynamicTextEdit3::s_topLineOpacityChanged);
        QVERIFY(p.edit->setProperty("topLineOpacity", 0.5));
        QCOMPARE(p.edit->topLineOpacity(), 0.5);
        QCOMPARE(spy.count(), 1);
        QVERIFY(p.edit->setProperty("offsetY", -7));
        QCOMPARE(p.edit->offsetY(), -7);
        QCOMPARE(p.edit->getOneLineHeight(), int(p.edit->textEdit()->document()->begin().layout()->lineAt(0).height()));
    }

    void oneLineHeightWithoutText()
    {
        DynamicTextEdit3 edit;
        QCOMPARE(edit.getOneLineHeight(), QFontMetrics(edit.textEdit()->document()->defaultFont()).lineSpacing());
    }

    // ---------------------------------------------------------------------------------------------------
    // Clock

    // A clock that steps back (a replaced one; the steady clock never does) shifts the waits with it: the
    // sentences shown before the step update again, and the ones waiting show on time.
    void clockSteppedBackAnHourStallsNothing()
    {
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
        CHECK_DOCUMENT(*p.edit);
        const auto shown = p.edit->textEditMap();
        for (quint64 offset : {1, 2, 3})
            QVERIFY2(shown.value(TextSegKey{kUser, offset}).lastProcessedTimeMs <= p.time.ms,
                     qPrintable(QString::number(offset)));
    }

    // Pacing reads a steady clock, not the wall clock, so a time sync that steps the wall clock back stalls
    // nothing.
    void pacingClockIsSteady()
    {
        DynamicTextEdit3 edit;
        const qint64 steady = Common::getSteadyMilliseconds();
        const qint64 wall = Common::getCurrentMilliseconds();
        QVERIFY(qAbs(edit.currentTimeMs() - steady) < 60000);
        QVERIFY(qAbs(edit.currentTimeMs() - wall) > 24LL * 3600 * 1000);
        QVERIFY(edit.currentTimeMs() >= steady);
    }

    // ---------------------------------------------------------------------------------------------------
    // Screenshots

    void screenshots()
    {
        // A pane of the given number of lines over a dark backdrop, highlighting on.
        struct Backdrop : Pane
        {
            Backdrop(int langId, int px, int width, int lines)
                : Pane(langId, QSize(width, 100), QColor(24, 26, 32), QMargins(32, 12, 32, 16))
            {
                edit->changeTextSize(px);
                edit->enableHighLightFont(true);
                // As a pane sizes itself: whole lines of the laid-out height.
                window.resize(width, 12 + 16 + lines * edit->getOneLineHeight() + 2);
                shots.runAll();
            }
            // Adds a sentence (none for an empty text), lets 3 s pass and runs one tick.
            void show(quint64 offset, int src, const QString &text, int type, bool finish = true)
            {
                if (!text.isEmpty())
                    add(offset, src, text, type);
                time.advance(3001);
                tick();
                if (finish)
                    finishTyping();
            }
            void save(const QString &name)
            {
                QVERIFY(window.grab().save(screenshotDir() + "/" + name));
            }
        };

        {
            Backdrop b(1, 32, 1000, 2);
            b.show(1, 1, QString::fromUtf8("大家好，欢迎来到今天的课程。"), 2);
            b.show(2, 1, QString::fromUtf8("我们先回顾一下上节课的内容，然后开始新的章节。"), 2, false);
            for (int i = 0; i < 14; ++i)
                b.edit->slot_typingText();
            QVERIFY(b.edit->isTyping());
            b.save("subtitlepane-chinese-typing.png");
        }
        {
            Backdrop b(2, 24, 1000, 3);
            b.show(1, 1, "Good morning, everyone, and welcome to today's lesson.", 2);
            b.show(2, 1, "Let us first review what we covered last time.", 2);
            b.show(3, 1, DynamicTextEdit3::kPlaceholder, 2);
            b.time.advance(5000);
            b.show(4, 1, "Then we will start the new chapter on fractions.", 2); // held 5 s after the placeholder
            b.show(0, 1, QString(), 2);
            QVERIFY(b.edit->textEditMap().contains(TextSegKey{kUser, 4}));
            b.show(5, 1, "Please open your books at page twelve", 1, false);
            for (int i = 0; i < 6; ++i)
                b.edit->slot_typingText();
            QVERIFY(b.edit->isTyping());
            CHECK_DOCUMENT(*b.edit);
            b.save("subtitlepane-english-translation.png");
        }
        {
            Backdrop b(13, 28, 1000, 2);
            b.show(1, 1, QString::fromUtf8("صباح الخير جميعا، ومرحبا بكم في درس اليوم."), 2);
            b.show(2, 1, QString::fromUtf8("لنراجع أولا ما تعلمناه في المرة الماضية، ثم نبدأ الفصل الجديد عن الكسور"), 1);
            QCOMPARE(b.edit->getTotalLineCount(), 2); // the live sentence goes on to a second line
            b.save("subtitlepane-arabic-rtl.png");
        }
        {
            Backdrop b(2, 28, 900, 2);
            b.show(1, 1, "The numerator is the number above the line in a fraction.", 2);
            b.show(2, 1, "The denominator is the number below the line, and it tells us how many equal parts "
                         "the whole is divided into.",
                   2, false);
            QVERIFY(typeUntilScroll(*b.edit));
            QParallelAnimationGroup *group = runningScroll(*b.edit);
            QVERIFY(group);
            group->pause();
            group->setCurrentTime(group->duration() / 3);
            b.save("subtitlepane-scrolling.png");
            group->resume();
        }
    }
};

QTEST_MAIN(TstDynamicTextEdit3)
#include "tst_dynamictextedit3.moc"
