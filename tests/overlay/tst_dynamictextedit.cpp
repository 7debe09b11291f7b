#include "dynamictextedit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

// The view is a child of a shown container, so that every setGeometry delivers its resize event at once.
class TstDynamicTextEdit : public QObject
{
    Q_OBJECT

private:
    QWidget *m_host = nullptr;
    DynamicTextEdit *m_edit = nullptr;

    QTextDocument *doc() const { return m_edit->document(); }

    // The foreground of the character at pos (a cursor reports the format of the character before it).
    QColor colorAt(int pos) const
    {
        QTextCursor c(doc());
        c.setPosition(pos + 1);
        return c.charFormat().foreground().color();
    }

    static bool isShown(const QColor &c) { return c == QColor(Qt::white); }
    static bool isHidden(const QColor &c) { return c.alpha() == 0; }

    qreal firstLineHeight() const
    {
        doc()->documentLayout()->blockBoundingRect(doc()->begin());
        return doc()->begin().layout()->lineAt(0).height();
    }

    void resizeTo(int width, int height) { m_edit->setGeometry(0, 0, width, height); }

    // Document positions of every laid-out line's first character, top to bottom.
    QVector<QPair<int, int>> lineRanges() const
    {
        QVector<QPair<int, int>> ranges;
        for (QTextBlock b = doc()->begin(); b.isValid(); b = b.next()) {
            doc()->documentLayout()->blockBoundingRect(b);
            for (int i = 0; i < b.layout()->lineCount(); ++i) {
                const QTextLine line = b.layout()->lineAt(i);
                ranges.append({b.position() + line.textStart(), line.textLength()});
            }
        }
        return ranges;
    }

    QString lineText(int n) const
    {
        QStringList lines;
        for (int i = 1; i <= n; ++i)
            lines << QString("line %1").arg(i);
        return lines.join('\n');
    }

private slots:
    void init()
    {
        m_host = new QWidget;
        m_host->resize(900, 700);
        m_edit = new DynamicTextEdit(m_host);
        m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_edit->setGeometry(0, 0, 400, 300);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host));
    }

    void cleanup()
    {
        delete m_host;
        m_host = nullptr;
        m_edit = nullptr;
    }

    void construction()
    {
        DynamicTextEdit e;
        QCOMPARE(e.objectName(), QString("DynamicTextEdit"));
        QVERIFY(e.isReadOnly());
        QVERIFY(e.styleSheet().startsWith("QTextEdit {font: 57 16px;border:none;}"));
        QVERIFY(e.styleSheet().contains("QScrollBar:vertical"));
        QCOMPARE(e.contextMenuPolicy(), Qt::NoContextMenu);
        QCOMPARE(e.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(e.document()->documentMargin(), 0.0);
        QCOMPARE(e.visibleTextColor(), QColor(Qt::white));
        QVERIFY(e.lineVisibleInfos().isEmpty());
        QCOMPARE(e.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    }

    // Its single empty line is remembered, never formatted.
    void emptyDocumentFormatsNothing()
    {
        QSignalSpy changes(doc(), &QTextDocument::contentsChange);
        resizeTo(300, 200);
        resizeTo(300, 5);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(m_edit->lineVisibleInfos().size(), 1);
        QCOMPARE(m_edit->lineVisibleInfos().first().blockNumber, 0);
        QCOMPARE(m_edit->lineVisibleInfos().first().lineIndex, 0);
    }

    void visibleLinesAtTheBottom_data()
    {
        QTest::addColumn<double>("viewportLines"); // viewport height in line heights
        QTest::addColumn<int>("shown"); // how many of the five lines are drawn, from the bottom
        QTest::newRow("two fit") << 2.5 << 2;
        QTest::newRow("exactly two") << 2.0 << 2;
        QTest::newRow("all fit") << 8.0 << 5;
        QTest::newRow("one fits") << 1.2 << 1;
        QTest::newRow("none fits") << 0.6 << 0;
    }
    void visibleLinesAtTheBottom()
    {
        QFETCH(double, viewportLines);
        QFETCH(int, shown);
        m_edit->setPlainText(lineText(5));
        const qreal h = firstLineHeight();
        QVERIFY(h > 0);
        resizeTo(400, int(std::ceil(h * viewportLines)));
        const QTextBlock first = doc()->begin();
        int block = 0;
        for (QTextBlock b = first; b.isValid(); b = b.next(), ++block) {
            for (int pos = b.position(); pos < b.position() + b.length() - 1; ++pos) {
                const QColor c = colorAt(pos);
                if (block >= 5 - shown)
                    QVERIFY2(isShown(c), qPrintable(QString("block %1 pos %2: %3").arg(block).arg(pos).arg(c.name(QColor::HexArgb))));
                else
                    QVERIFY2(isHidden(c), qPrintable(QString("block %1 pos %2: %3").arg(block).arg(pos).arg(c.name(QColor::HexArgb))));
            }
        }
    }

    void growingShowsTheLinesAgain()
    {
        m_edit->setPlainText(lineText(5));
        const qreal h = firstLineHeight();
        resizeTo(400, int(h * 2.5));
        QVERIFY(isHidden(colorAt(0)));
        resizeTo(400, int(h * 6));
        for (const auto &line : lineRanges())
            QVERIFY(isShown(colorAt(line.first)));
        resizeTo(400, int(h * 1.5));
        const auto lines = lineRanges();
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(isShown(colorAt(lines[i].first)), i == lines.size() - 1);
    }

    // A line taller than the viewport never counts, even when nothing else is there.
    void lineTallerThanTheViewport()
    {
        m_edit->setPlainText("only line");
        const qreal h = firstLineHeight();
        resizeTo(400, int(h) - 2);
        QVERIFY(isHidden(colorAt(0)));
        QVERIFY(isHidden(colorAt(8)));
        resizeTo(400, int(h) + 2);
        QVERIFY(isShown(colorAt(0)));
    }

    // A wrapped paragraph splits at the line boundary: its lower lines show, its upper lines do not, and
    // the two hidden lines go out in one formatting operation.
    void wrappedParagraphSplitsAtTheBoundary()
    {
        m_edit->setPlainText(QString("word ").repeated(60).trimmed());
        resizeTo(120, 300);
        const auto lines = lineRanges();
        QVERIFY2(lines.size() >= 4, qPrintable(QString::number(lines.size())));
        const qreal h = firstLineHeight();

        QSignalSpy changes(doc(), &QTextDocument::contentsChange);
        resizeTo(120, int(h * 2.5));
        const auto now = lineRanges();
        QCOMPARE(now, lines); // the same wrapping: colour changes nothing of the layout
        for (int i = 0; i < now.size(); ++i) {
            const bool visible = i >= now.size() - 2;
            const int first = now[i].first;
            const int last = now[i].first + now[i].second - 1;
            QCOMPARE(isShown(colorAt(first)), visible);
            QCOMPARE(isShown(colorAt(last)), visible);
            QCOMPARE(isHidden(colorAt(first)), !visible);
        }
        // One merged range for the hidden lines, one for the two shown (already white, but forced).
        QCOMPARE(changes.count(), 2);
    }

    // Lines whose state holds are left alone outside the forced window next to the boundary.
    void rememberedLinesAreNotFormattedAgain()
    {
        const int before = m_edit->lineVisibleInfos().size(); // the empty document's line, from init
        m_edit->setPlainText(lineText(20));
        const qreal h = firstLineHeight();
        resizeTo(400, int(h * 2.2));
        QCOMPARE(m_edit->lineVisibleInfos().size(), before + 20);
        QVERIFY(isHidden(colorAt(0)));

        QSignalSpy changes(doc(), &QTextDocument::contentsChange);
        resizeTo(400, int(h * 2.6));
        QVERIFY(changes.count() > 0);
        // Forced: the two shown lines and the four hidden above them (blocks 14 to 19).
        const int forcedFrom = doc()->findBlockByNumber(14).position();
        for (const auto &args : changes)
            QVERIFY2(args.at(0).toInt() >= forcedFrom, qPrintable(QString::number(args.at(0).toInt())));
        QCOMPARE(m_edit->lineVisibleInfos().size(), before + 20);

        // Growing by three lines changes blocks 15 to 17, which lie inside the forced window, and block 14,
        // which is its edge: still nothing above it.
        changes.clear();
        resizeTo(400, int(h * 5.5));
        const int newForcedFrom = doc()->findBlockByNumber(11).position();
        for (const auto &args : changes)
            QVERIFY(args.at(0).toInt() >= newForcedFrom);
        for (int b = 0; b < 20; ++b)
            QCOMPARE(isShown(colorAt(doc()->findBlockByNumber(b).position())), b >= 15);
    }

    void logsEachPass()
    {
        m_edit->setPlainText(lineText(3));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^batchSetLineVisibleStatus completed\\["));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^updateHeightBasedOnVisibleLines completed\\["));
        resizeTo(400, 40);
        // The pass that logged also did its work: the newest line shows.
        QVERIFY(isShown(colorAt(doc()->findBlockByNumber(2).position())));
    }

    void logLevelByElapsedTime_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<int>("slow");
        QTest::addColumn<int>("expected");
        QTest::newRow("instant") << qint64(0) << int(QtInfoMsg) << int(QtDebugMsg);
        QTest::newRow("50 ms still quick") << qint64(50) << int(QtWarningMsg) << int(QtDebugMsg);
        QTest::newRow("51 ms update") << qint64(51) << int(QtInfoMsg) << int(QtInfoMsg);
        QTest::newRow("51 ms batch") << qint64(51) << int(QtWarningMsg) << int(QtWarningMsg);
    }
    void logLevelByElapsedTime()
    {
        QFETCH(qint64, elapsed);
        QFETCH(int, slow);
        QFETCH(int, expected);
        QCOMPARE(int(DynamicTextEdit::logTypeForElapsed(elapsed, QtMsgType(slow))), expected);
    }
};

QTEST_MAIN(TstDynamicTextEdit)
#include "tst_dynamictextedit.moc"
