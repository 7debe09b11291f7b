// The live text box: offset-keyed segments, the rewrite of partials, the separator, refusals, colour.
#include "dynamictextedit2.h"
#include "transcriptfakes.h"

#include <QTextBlock>
#include <QtTest>

namespace {
// One scripted addTextSeg call. Every call in the test uses duration 5, so a row varies only the
// offset, the text, whether the segment is final, and the return expected: 0 when the segment is
// taken, -1 when it is refused.
struct Op
{
    quint64 offset;
    QString text;
    bool recognized;
    int expected; // addTextSeg's return
};
using Ops = QVector<Op>;

// Every character's foreground colour in the document.
QSet<QRgb> colours(const QTextDocument *doc)
{
    // A set, so a result of one element means every non-empty fragment shares one colour; empty
    // fragments carry no visible text and are skipped so they cannot add a stray colour.
    QSet<QRgb> result;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && !f.text().isEmpty())
                result.insert(f.charFormat().foreground().color().rgba());
        }
    }
    return result;
}
} // namespace
// Registers Ops with the meta-type system so that addColumn<Ops> and QFETCH can carry the vector
// through QVariant.
Q_DECLARE_METATYPE(Ops)

class TstDynamicTextEdit2 : public QObject
{
    Q_OBJECT

private slots:
    void addTextSeg_data()
    {
        // Each row gives the calls, the plain text expected afterwards, and the keys textSegs must
        // hold in ascending order. In "partial A then partial B after a final" the partial at 30
        // replaces the one at 20, so only keys 10 and 30 remain and the text reads "Hello. World".
        QTest::addColumn<Ops>("ops");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<quint64>>("keys");

        QTest::newRow("first segment, no leading space") << Ops{{10, "Hello", true, 0}} << "Hello" << QList<quint64>{10};
        QTest::newRow("first partial, no leading space") << Ops{{10, "Hel", false, 0}} << "Hel" << QList<quint64>{10};
        QTest::newRow("after a final, one space")
            << Ops{{10, "Hello.", true, 0}, {20, "World", false, 0}} << "Hello. World" << QList<quint64>{10, 20};
        QTest::newRow("after a final, text already starting with a space")
            << Ops{{10, "Hello.", true, 0}, {20, " World", false, 0}} << "Hello. World" << QList<quint64>{10, 20};
        QTest::newRow("final after final") << Ops{{10, "One.", true, 0}, {20, "Two.", true, 0}} << "One. Two."
                                           << QList<quint64>{10, 20};
        // No separator is written for empty text, yet key 20 is still recorded.
        QTest::newRow("empty text after a final gets no space")
            << Ops{{10, "One.", true, 0}, {20, "", false, 0}} << "One." << QList<quint64>{10, 20};
        // With no final between them, the later partial takes the earlier one's place, so key 10
        // is gone.
        QTest::newRow("only partials: no space, B rewrites A in place")
            << Ops{{10, "今天", false, 0}, {20, "今天天气", false, 0}} << "今天天气" << QList<quint64>{20};
        QTest::newRow("partial A then partial B after a final")
            << Ops{{10, "Hello.", true, 0}, {20, "Wor", false, 0}, {30, "World", false, 0}} << "Hello. World"
            << QList<quint64>{10, 30};
        QTest::newRow("same offset rewrites")
            << Ops{{10, "Hel", false, 0}, {10, "Hello", false, 0}} << "Hello" << QList<quint64>{10};
        QTest::newRow("same offset rewrites after a final, partial to final")
            << Ops{{10, "A.", true, 0}, {20, "b", false, 0}, {20, "bc.", true, 0}} << "A. bc." << QList<quint64>{10, 20};
        // The rewrite removes all 17 characters of the old partial before writing "x", so no tail
        // of it is left.
        QTest::newRow("a shorter rewrite leaves nothing behind")
            << Ops{{10, "A.", true, 0}, {20, "long partial text", false, 0}, {20, "x", false, 0}} << "A. x"
            << QList<quint64>{10, 20};
        // An offset below the last key is refused, and so is one that falls between two held keys,
        // as in the next row.
        QTest::newRow("lower offset is refused, document unchanged")
            << Ops{{20, "Hello.", true, 0}, {10, "Early", true, -1}} << "Hello." << QList<quint64>{20};
        QTest::newRow("lower offset after two finals is refused")
            << Ops{{10, "A.", true, 0}, {30, "C.", true, 0}, {20, "B.", true, -1}} << "A. C." << QList<quint64>{10, 30};
    }
    void addTextSeg()
    {
        QFETCH(Ops, ops);
        QFETCH(QString, shown);
        QFETCH(QList<quint64>, keys);

        LogCatcher log;
        DynamicTextEdit2 edit;
        for (const Op &op : ops) {
            // A snapshot of the text, so a refused call can be checked to have left the document
            // exactly as it was; each refusing row has a single refusal, hence one logged error.
            const QString before = edit.toPlainText();
            QCOMPARE(edit.addTextSeg(op.offset, 5, op.text, op.recognized), op.expected);
            if (op.expected == -1) {
                QCOMPARE(edit.toPlainText(), before);
                QCOMPARE(log.matching("] error: offset(").size(), 1);
            }
        }
        QCOMPARE(edit.toPlainText(), shown);
        QCOMPARE(edit.textSegs().keys(), keys);

        // The document is the segments' texts in offset order, each at its position.
        QString joined;
        // Positions must be contiguous: each segment starts where the texts before it end, so the
        // separator lives inside the later segment's text. For "Hello. World", key 10 holds
        // "Hello." at 0 and key 20 holds " World" at 6.
        for (const TextSeg2 &seg : edit.textSegs()) {
            QCOMPARE(seg.pos, joined.size());
            joined += seg.text;
        }
        QCOMPARE(joined, shown);
        // The view follows the end of the text.
        QCOMPARE(edit.textCursor().position(), shown.size());
    }

    // A sentence that never ends shows its last 4,096 characters; a character of two units is never split.
    void longSentenceShowsItsLastPart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // A repeated Chinese phrase grown past 100,000 characters, far over the 4,096 that are
        // shown.
        QString words;
        while (words.size() < 100000)
            words += QStringLiteral("今天我们讲语音识别，");
        QTest::newRow("100,000 characters") << words << words.right(4096);
        QTest::newRow("exactly 4,096") << words.left(4096) << words.left(4096);
        // 2,049 characters of two units each and one of one: the last 4,096 units would begin inside one.
        QString pairs;
        // Each emoji is two UTF-16 units, so 2,049 of them plus "a" make 4,099 units. The last
        // 4,096 would start on a low surrogate, so the box shows 4,095: the last 2,047 emoji and
        // "a".
        for (int i = 0; i < 2049; ++i)
            pairs += QString::fromUcs4(U"\U0001F600");
        pairs += "a";
        QTest::newRow("no half character") << pairs << pairs.right(4095);
    }
    void longSentenceShowsItsLastPart()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        DynamicTextEdit2 edit;
        QCOMPARE(edit.addTextSeg(10, 5, text, false), 0);
        QCOMPARE(edit.toPlainText(), shown);
        QVERIFY(edit.toPlainText().size() <= 4096);
        QVERIFY(!edit.toPlainText().at(0).isLowSurrogate());
        // After a final, the separator comes before the shown part.
        QCOMPARE(edit.addTextSeg(20, 5, "End.", true), 0);
        // Offset 30 follows the final at 20, so the tail is shown after "End. ": the cap applies
        // to the segment's own text, with the separator added in front of it.
        QCOMPARE(edit.addTextSeg(30, 5, text, false), 0);
        QCOMPARE(edit.toPlainText(), "End. " + shown);
    }

    void movedPartialKeepsItsPlaceAndIsLogged()
    {
        LogCatcher log;
        DynamicTextEdit2 edit;
        edit.addTextSeg(10, 5, "First.", true);
        edit.addTextSeg(20, 5, "par", false);
        edit.addTextSeg(30, 7, "partial", false);
        // The partial at 30 replaces the one at 20 and starts right after "First.", at position 6,
        // carrying the new duration 7.
        QCOMPARE(edit.textSegs().value(30).pos, edit.textSegs().value(10).text.size());
        QCOMPARE(edit.textSegs().value(30).duration, quint64(7));
        QCOMPARE(log.matching(") is before a non-recognized segment, skipping.").size(), 1);
    }

    void clearTextSegsForgetsSegmentsOnly()
    {
        DynamicTextEdit2 edit;
        edit.addTextSeg(10, 5, "Kept", true);
        // Forgets the segment map only; the document still shows "Kept" until clear() empties it.
        edit.clearTextSegs();
        QVERIFY(edit.textSegs().isEmpty());
        QCOMPARE(edit.toPlainText(), QString("Kept"));
        // A cleared box starts again: the next text is written at the end, without separator logic of the old.
        edit.clear();
        // Offset 5 is below the forgotten 10, yet it is accepted because no segments are held to
        // compare against.
        QCOMPARE(edit.addTextSeg(5, 5, "New", false), 0);
        QCOMPARE(edit.toPlainText(), QString("New"));
    }

    void colourChangeRecoloursOldAndNewText()
    {
        DynamicTextEdit2 edit;
        // White by default. Setting a colour recolours the text already shown as well as text
        // written later, so the document keeps a single colour.
        QCOMPARE(edit.textColor(), QColor(Qt::white));
        edit.setTextColor(QColor(255, 0, 0));
        edit.addTextSeg(10, 5, "Red.", true);
        QCOMPARE(colours(edit.document()), QSet<QRgb>{qRgb(255, 0, 0)});

        const QColor live(102, 36, 230);
        edit.setTextColor(live);
        QCOMPARE(colours(edit.document()), QSet<QRgb>{live.rgba()});
        edit.addTextSeg(20, 5, "Then purple", false);
        QCOMPARE(colours(edit.document()), QSet<QRgb>{live.rgba()});
        QCOMPARE(edit.toPlainText(), QString("Red. Then purple"));
    }

    void appearanceAndTextSize()
    {
        DynamicTextEdit2 edit;
        QCOMPARE(edit.objectName(), QString("DynamicTextEdit2"));
        QVERIFY(edit.isReadOnly());
        QCOMPARE(edit.contextMenuPolicy(), Qt::NoContextMenu);
        QCOMPARE(edit.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        const QString bar = DynamicTextEdit2::scrollBarStyle();
        QVERIFY(bar.contains("width:4px") && bar.contains("#D8D8D8") && bar.contains("#A0A0A0"));
        // The stylesheet carries font weight 57 and the pixel size; changeTextSize rebuilds it
        // with the new size, and ensurePolished applies it so that font() reports 22.
        QCOMPARE(edit.styleSheet(), "QTextEdit {font: 57 16px;border:none;}" + bar);
        edit.changeTextSize(22);
        QCOMPARE(edit.styleSheet(), "QTextEdit {font: 57 22px;border:none;}" + bar);
        QCOMPARE(edit.textSize(), 22);
        edit.ensurePolished();
        QCOMPARE(edit.font().pixelSize(), 22);
    }
};

// QTEST_MAIN creates a QApplication, which the widget under test needs.
QTEST_MAIN(TstDynamicTextEdit2)
#include "tst_dynamictextedit2.moc"
