// DynamicTextEdit3 on a fake clock: its ticks are called directly and, after each step, the layout editor
// must hold exactly the shown texts at their positions. The scheduling rules have their own test
// (tst_subtitlescheduler); here the pane's layout, paint, scroll, shaping and timers over them.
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

    // The scheduler's log lines name the pane, as the pane's own do.
    void logLinesNameThePane()
    {
        Pane p(1);
        const QString prefix = QString("obj=%1 ").arg(QString::number(reinterpret_cast<quintptr>(p.edit), 16));
        QTest::ignoreMessage(QtInfoMsg, qPrintable(prefix + "clear langId=1: segments: 0 shown: 0"));
        QTest::ignoreMessage(QtInfoMsg, qPrintable(prefix + "textClear langId=1:"));
        QTest::ignoreMessage(QtInfoMsg, qPrintable(prefix + "replaceTextSeg langId=1: not found segment, userId= host offset= 9 type= 3"));
        p.edit->clear();
        p.edit->textClear();
        p.add(9, 2, "unknown", 3);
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
    // The model through the pane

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

    // ---------------------------------------------------------------------------------------------------
    // Editor writes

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
