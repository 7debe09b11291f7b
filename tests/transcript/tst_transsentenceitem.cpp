// A transcript row: status display and spinner, size-hint arithmetic, speaker elision, stripes, column
// switches, and texts shown exactly as given.
#include "../common/imagecompare.h"
#include "dynamictextedit2.h"
#include "initresources.h"
#include "loadingwidget.h"
#include "transcriptfakes.h"
#include "transsentenceitem.h"

#include <QLabel>
#include <QLayout>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

namespace {
// Builds a sentence record with a fixed key, offset, duration and source and target language ids.
// Only the status and the first two texts vary, so langId3, text3 and speaker_name keep their
// defaults unless a test sets them.
_TransSentenceItemInfo rowInfo(int stat, const QString &text1 = "今天天气很好。", const QString &text2 = "Nice day.")
{
    _TransSentenceItemInfo info;
    info.key = "u1";
    info.offset = 10000000;
    info.duration = 21000000;
    info.langId1 = 1;
    info.langId2 = 2;
    info.text1 = text1;
    info.text2 = text2;
    info.sentenceStat = stat;
    return info;
}

// findChild searches the whole widget tree under the row by object name and returns nullptr when
// no child has that name.
QWidget *cell(TransSentenceItem &row, const char *name)
{
    return row.findChild<QWidget *>(QString::fromLatin1(name));
}

// A row as the list dresses it for a sentence.
struct RowSetup
{
    _TransSentenceItemInfo info;
    int index = 0;
    // By default the speaker cell and third column are switched on, the stripe index is 0 and the
    // text size is 16 px.
    bool speaker = true;
    bool third = true;
    int px = 16;
};

// Applies the stripe, the column switches, the record and then the text size. The reuse test
// dresses the reused row and the fresh row through this same sequence, so any difference it finds
// comes from what the reused row carried over, not from call order.
void dress(TransSentenceItem &row, const RowSetup &setup)
{
    row.setRowIndex(setup.index);
    row.showLangCh2(setup.third);
    row.showSpeaker(setup.speaker);
    row.setItemInfo(setup.info);
    row.changeTextSize(setup.px);
}

// Records both the requested font attributes and the family QFontInfo resolves, so two widgets
// asking for the same font but rendering a different one still compare unequal.
QString fontText(const QFont &font)
{
    return QString("%1 %2px %3pt w%4 | %5").arg(font.family()).arg(font.pixelSize()).arg(font.pointSizeF())
        .arg(font.weight()).arg(QFontInfo(font).family());
}

// What a user could tell apart between two rows, and the sizes the list reads.
QStringList look(TransSentenceItem &row)
{
    QStringList out;
    // The hint is read before the resize, because it is the value the list gives its entry.
    out << QString("hint %1x%2").arg(row.sizeHint().width()).arg(row.sizeHint().height());
    // Resizing to the hint and activating the layout gives every child the geometry it has when
    // the list lays the row out.
    row.resize(row.sizeHint());
    row.layout()->activate();
    // The two lists are compared entry by entry, so both rows must yield the same descendants in
    // the same order.
    for (QWidget *w : row.findChildren<QWidget *>()) {
        // Skips Qt's internal children and each text box's viewport and scroll bars, which every
        // edit creates the same way.
        if (w->objectName().startsWith("qt_") || w->parentWidget()->inherits("QAbstractScrollArea"))
            continue; // a text box's own parts
        // Where a hidden widget sits is never seen.
        const QRect g = w->isVisibleTo(&row) ? w->geometry() : QRect();
        // For each cell: hidden flag, style sheet, visible geometry, size limits and font.
        out << QString("%1 hidden=%2 style=%3 geometry=%4,%5 %6x%7 min=%8x%9 max=%10x%11 font=%12")
                   .arg(w->objectName()).arg(w->isHidden()).arg(w->styleSheet()).arg(g.x()).arg(g.y())
                   .arg(g.width()).arg(g.height()).arg(w->minimumWidth()).arg(w->minimumHeight())
                   .arg(w->maximumWidth()).arg(w->maximumHeight()).arg(fontText(w->font()));
    }
    // Both plain text and HTML are recorded, so formatting left in a document shows up even when
    // the plain text matches. The colour and the layout width of each column are recorded as well.
    for (int c = 1; c <= 3; ++c)
        out << QString("column %1: %2 | %3 | colour %4 | text width %5").arg(c).arg(row.column(c)->toPlainText())
                   .arg(row.column(c)->document()->toHtml()).arg(row.column(c)->textColor().name())
                   .arg(row.column(c)->document()->textWidth());
    out << "speaker: " + row.speakerLabel()->text() + " | " + row.speakerLabel()->toolTip();
    // The reuse test turns the spinner one step before reuse, so a spinner angle that survives
    // reuse shows up here.
    out << QString("spinner angle %1").arg(row.loadingWidget()->angle());
    const _TransSentenceItemInfo info = row.getItemInfo();
    // Record fields that prepareForReuse and dress could leave stale, plus the stripe index.
    out << QString("record %1 %2 %3 %4 %5 %6 %7 %8").arg(info.key).arg(info.offset).arg(info.langId1).arg(info.langId2)
               .arg(info.langId3).arg(info.speaker_name).arg(info.sentenceStat).arg(row.rowIndex());
    return out;
}

// Walks every fragment of every block and returns true at the first one with an image character
// format. That is what an img tag becomes when text is parsed as rich text.
bool hasImage(const QTextDocument *doc)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return true;
    return false;
}
} // namespace

// Lets RowSetup serve as a QTest data column through addColumn and QFETCH.
Q_DECLARE_METATYPE(RowSetup)

class TstTransSentenceItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { varnoltInitResources(); }

    void widgetTree()
    {
        // Built without a parent, so the size hint cannot come from a list width.
        TransSentenceItem row;
        QCOMPARE(row.objectName(), QString("TransSentenceItem"));
        // The form's own size is taller than the 80 px hint the parentless row reports.
        QCOMPARE(row.size(), QSize(700, 92));
        QCOMPARE(row.sizeHint(), QSize(700, 80)); // no parent yet
        QCOMPARE(cell(row, "widget")->styleSheet(), QString("background-color: #EEEEEE;"));
        // The status cell is fixed at 48 px and the speaker cell is capped at 90 px. The column
        // arithmetic in sizeHint_data subtracts that same 90.
        QCOMPARE(cell(row, "widget_2")->minimumWidth(), 48);
        QCOMPARE(cell(row, "widget_2")->maximumWidth(), 48);
        QCOMPARE(cell(row, "widget_6")->maximumWidth(), 90);
        QCOMPARE(row.statusLabel()->size(), QSize(30, 30));
        QCOMPARE(row.statusLabel()->objectName(), QString("label_transStatus"));
        QCOMPARE(row.speakerLabel()->objectName(), QString("label_Speaker"));
        const char *edits[] = {"textEdit_3", "textEdit_4", "textEdit_5"};
        // All three columns share the colour 51,51,51, let mouse events pass through to the widget
        // beneath, accept no text interaction and never show a vertical scroll bar.
        for (int c = 1; c <= 3; ++c) {
            DynamicTextEdit2 *edit = row.column(c);
            QCOMPARE(edit->objectName(), QString::fromLatin1(edits[c - 1]));
            QCOMPARE(edit->textColor(), QColor(51, 51, 51));
            QVERIFY(edit->testAttribute(Qt::WA_TransparentForMouseEvents));
            QCOMPARE(edit->textInteractionFlags(), Qt::NoTextInteraction);
            QCOMPARE(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
        const auto *layout = cell(row, "widget")->layout();
        QCOMPARE(layout->objectName(), QString("horizontalLayout_20"));
        QCOMPARE(layout->spacing(), 1);
        // The outer layout has 1 px of spacing and a 1 px bottom margin. The text cell has 9 px
        // side and 4 px top and bottom margins.
        QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 1));
        QCOMPARE(cell(row, "widget_3")->layout()->contentsMargins(), QMargins(9, 4, 9, 4));
        // Cells in order: status, speaker, three text columns.
        QStringList order;
        // itemAt(i)->widget() is read for each item, so this expects the layout to hold only
        // widgets.
        for (int i = 0; i < layout->count(); ++i)
            order << layout->itemAt(i)->widget()->objectName();
        QCOMPARE(order, QStringList({"widget_2", "widget_6", "widget_3", "widget_4", "widget_5"}));
        // The 8x8 spinner starts hidden and appears only for the refining status.
        QVERIFY(row.loadingWidget()->isHidden());
        QCOMPARE(row.loadingWidget()->size(), QSize(8, 8));
    }

    // Status 0 clears the image. Statuses 3 and 5 show the refined image, and 99 shows the
    // refining image with the spinner. Every other status listed, including 200 and the unlisted
    // 7, falls back to the quick image.
    void statusDisplay_data()
    {
        QTest::addColumn<int>("stat");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("spinner");
        const QString quick = "image: url(:/resources/images/t3normalzembrined.png);";
        const QString refined = "image: url(:/resources/images/t3accuratetransed.png);";
        const QString refining = "image: url(:/resources/images/t3accuratetransing.png);";
        QTest::newRow("0 fill row") << 0 << QString() << false;
        QTest::newRow("1 recognised") << 1 << quick << false;
        QTest::newRow("2 machine translation") << 2 << quick << false;
        QTest::newRow("6 post-edited, quick") << 6 << quick << false;
        QTest::newRow("3 refined") << 3 << refined << false;
        QTest::newRow("5 post-edited, refined") << 5 << refined << false;
        QTest::newRow("99 refining") << 99 << refining << true;
        // A refinement that never came is not shown as refined.
        QTest::newRow("200 refinement timed out") << 200 << quick << false;
        QTest::newRow("7 unknown") << 7 << quick << false;
    }
    void statusDisplay()
    {
        QFETCH(int, stat);
        QFETCH(QString, image);
        QFETCH(bool, spinner);
        // The parent list is never shown, so the spinner is judged by its hidden flag rather than
        // by isVisible.
        QWidget list;
        list.resize(900, 400);
        auto *row = new TransSentenceItem(&list);
        row->setItemInfo(rowInfo(stat));
        QCOMPARE(row->statusLabel()->styleSheet(), image);
        QCOMPARE(!row->loadingWidget()->isHidden(), spinner);
        // The record keeps the status exactly as given, including values that have no image of
        // their own.
        QCOMPARE(row->getItemInfo().sentenceStat, stat);
    }

    void spinnerTurnsAtItsCornerAndStopsAt3()
    {
        QWidget list;
        list.resize(900, 400);
        auto *row = new TransSentenceItem(&list);
        row->resize(900, 80);
        // The list is shown so that layouts run and geometries are real.
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        row->setItemInfo(rowInfo(99));
        LoadingWidget *spinner = row->loadingWidget();
        QVERIFY(spinner->isVisible());
        QVERIFY(spinner->isTurning());
        // The icon's rectangle is mapped into row coordinates, the same frame as the spinner's
        // geometry.
        const QRect icon(row->statusLabel()->mapTo(row, QPoint(0, 0)), row->statusLabel()->size());
        // Adding 1 turns right() and bottom() into exclusive edges. The spinner's edges end 2 px
        // left of and 4 px above the icon's. For example, an icon spanning x 9 to 38 has an
        // exclusive right edge of 39, so the 8 px spinner covers x 29 to 36.
        QCOMPARE(spinner->geometry().right() + 1, icon.right() + 1 - 2);
        QCOMPARE(spinner->geometry().bottom() + 1, icon.bottom() + 1 - 4);
        // The corner follows the row when it is laid out again.
        row->resize(600, 120);
        // Processes the layout request that the resize posts, so the spinner can be placed again
        // before it is measured.
        QCoreApplication::processEvents();
        const QRect moved(row->statusLabel()->mapTo(row, QPoint(0, 0)), row->statusLabel()->size());
        QCOMPARE(spinner->geometry().bottomRight() + QPoint(1, 1), moved.bottomRight() + QPoint(1 - 2, 1 - 4));
        const int angle = spinner->angle();
        // The angle is read once and then polled for up to 10 s, which shows that something
        // outside the test drives the turning.
        QTRY_VERIFY_WITH_TIMEOUT(spinner->angle() != angle, 10000);

        // A refined status both hides the spinner and stops it turning.
        row->setItemInfo(rowInfo(3));
        QVERIFY(spinner->isHidden());
        QVERIFY(!spinner->isTurning());
        QCOMPARE(row->statusLabel()->styleSheet(), QString("image: url(:/resources/images/t3accuratetransed.png);"));
    }

    void spinnerAngleWrapsAfterOneTurn()
    {
        LoadingWidget spinner;
        // Each step adds 30 degrees: 30, 60, up to 330 after eleven steps.
        for (int i = 1; i <= 11; ++i) {
            spinner.updateAnimation();
            QCOMPARE(spinner.angle(), 30 * i);
        }
        // The twelfth step wraps to 0 rather than reaching 360.
        spinner.updateAnimation();
        QCOMPARE(spinner.angle(), 0);
    }

    void sizeHint_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("speaker");
        QTest::addColumn<bool>("third");
        QTest::addColumn<int>("columnWidth");
        // Column width is the list width minus fixed space, divided by the number of columns with
        // integer division. Two columns: (1000-50)/2 = 475. Three columns: (1000-51)/3 = 316.
        QTest::newRow("two columns") << 1000 << false << false << (1000 - 50) / 2;
        QTest::newRow("three columns") << 1000 << false << true << (1000 - 51) / 3;
        QTest::newRow("speaker, two columns") << 1001 << true << false << (1001 - 90 - 50) / 2;
        // With the speaker cell the 90 px cap is also subtracted: (1237-90-51)/3 = 1096/3, which
        // truncates to 365.
        QTest::newRow("speaker, three columns") << 1237 << true << true << (1237 - 90 - 51) / 3;
    }
    void sizeHint()
    {
        QFETCH(int, width);
        QFETCH(bool, speaker);
        QFETCH(bool, third);
        QFETCH(int, columnWidth);
        QWidget list;
        list.resize(width, 500);
        auto *row = new TransSentenceItem(&list);
        row->showSpeaker(speaker);
        row->showLangCh2(third);
        row->setItemInfo(rowInfo(1, "短", "Short"));
        // Short texts: the row keeps its least height.
        QCOMPARE(row->sizeHint(), QSize(width, 40));
        for (int c = 1; c <= 3; ++c) {
            // Each edit's maximum width is the column width less 18. For two columns without a
            // speaker that is 475-18 = 457.
            QCOMPARE(row->column(c)->maximumWidth(), columnWidth - 18);
            QCOMPARE(row->column(c)->height(), 32);
        }

        // A long text wraps at the column width: the row grows to its document's height plus 8.
        QString longText;
        // Forty copies of the word give 200 characters, enough to wrap in any of the column widths
        // above.
        for (int i = 0; i < 40; ++i)
            longText += "word ";
        row->setItemInfo(rowInfo(1, "短", longText));
        const QSize hint = row->sizeHint();
        // The height is the document's, laid out 22 px narrower than the column.
        QScopedPointer<QTextDocument> laidOut(row->column(2)->document()->clone());
        laidOut->setTextWidth(columnWidth - 22);
        // qCeil rounds a fractional document height up, matching the whole pixels the row uses.
        const int docHeight = qCeil(laidOut->size().height());
        // Proves the text really wrapped past the 40 px minimum. Otherwise the next comparison
        // would only repeat the short-text case.
        QVERIFY2(docHeight > 40, qPrintable(QString::number(docHeight)));
        QCOMPARE(hint, QSize(width, docHeight + 8));
        // Every column takes the tallest document's height, even the first column, which holds a
        // single character.
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(row->column(c)->height(), docHeight);

        // The fill row is 80 high whatever it holds.
        row->setItemInfo(rowInfo(0, longText, longText));
        // Status 0 pins the hint to 80 however long the texts are.
        QCOMPARE(row->sizeHint(), QSize(width, 80));
    }

    // A sentence that never ends: each column shows its last 4,096 characters; the row's record keeps all.
    void longSentenceShowsItsLastPart()
    {
        QString words;
        // The ten-character phrase is repeated until the text reaches at least 100,000 characters.
        while (words.size() < 100000)
            words += QStringLiteral("今天我们讲语音识别，");
        // 15,000 repetitions of a 7-character word give 105,000 characters.
        const QString english = QString("speech ").repeated(15000);
        QWidget list;
        list.resize(900, 400);
        auto *row = new TransSentenceItem(&list);
        row->setItemInfo(rowInfo(1, words, english));
        QCOMPARE(row->column(1)->toPlainText(), words.right(4096));
        QCOMPARE(row->column(2)->toPlainText(), english.right(4096));
        QCOMPARE(row->getItemInfo().text1, words);
        QCOMPARE(row->getItemInfo().text2, english);
        // A short text afterwards is shown whole, so the cap applies to each text separately and
        // does not persist.
        row->setItemInfo(rowInfo(1, "短", "Short"));
        QCOMPARE(row->column(1)->toPlainText(), QString("短"));
    }

    void hiddenSpeakerNameDoesNotMakeTheRowTaller()
    {
        QWidget list;
        list.resize(1000, 500);
        auto *row = new TransSentenceItem(&list);
        _TransSentenceItemInfo info = rowInfo(1, "短", "Short");
        // Forty characters of speaker name. showSpeaker is never called here, so the speaker cell
        // stays off.
        info.speaker_name = QString("讲师").repeated(20);
        row->setItemInfo(info);
        QCOMPARE(row->sizeHint().height(), 40);
    }

    void speakerElision()
    {
        QWidget list;
        list.resize(1000, 300);
        auto *row = new TransSentenceItem(&list);
        row->resize(1000, 80);
        row->showSpeaker(true);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        _TransSentenceItemInfo info = rowInfo(3);
        // The name contains markup and an ampersand, to check that the label and tooltip treat it
        // as text.
        info.speaker_name = "A very long speaker <b>name</b> & co, longer than the column";
        row->setItemInfo(info);
        QCoreApplication::processEvents();
        QLabel *label = row->speakerLabel();
        // The label shows a shortened name that ends in an ellipsis and fits inside the label's
        // contents rectangle.
        QVERIFY(label->text() != info.speaker_name);
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        // The tooltip holds the full name, escaped inside a qt wrapper, so the tags appear
        // literally. The label itself is set to plain text.
        QCOMPARE(label->toolTip(), QString("<qt>A very long speaker &lt;b&gt;name&lt;/b&gt; &amp; co, longer than the column</qt>"));
        QCOMPARE(label->textFormat(), Qt::PlainText);

        // A name that fits is shown whole and clears the earlier tooltip.
        info.speaker_name = "讲师A";
        row->setItemInfo(info);
        QCoreApplication::processEvents();
        QCOMPARE(label->text(), QString("讲师A"));
        QVERIFY(label->toolTip().isEmpty());

        // An empty name clears both, without waiting for the event loop.
        info.speaker_name.clear();
        row->setItemInfo(info);
        QVERIFY(label->text().isEmpty());
        QVERIFY(label->toolTip().isEmpty());
    }

    void stripes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("style");
        // Non-negative even indices get the blue tint and odd ones get white. In C++, -1 % 2 is
        // -1, so -1 is white.
        QTest::newRow("0") << 0 << "background-color: #F6F8FF;";
        QTest::newRow("1") << 1 << "background-color: #FFFFFF;";
        QTest::newRow("2") << 2 << "background-color: #F6F8FF;";
        QTest::newRow("5") << 5 << "background-color: #FFFFFF;";
        QTest::newRow("-1") << -1 << "background-color: #FFFFFF;";
    }
    void stripes()
    {
        QFETCH(int, index);
        QFETCH(QString, style);
        TransSentenceItem row;
        // From the other tint first, so that each row checks a change.
        row.setRowIndex(index % 2 == 0 && index >= 0 ? 1 : 0);
        row.setRowIndex(index);
        QCOMPARE(row.rowIndex(), index);
        // The stripe is set on all five cells, not on the row as a whole.
        for (const char *name : {"widget_2", "widget_6", "widget_3", "widget_4", "widget_5"})
            QCOMPARE(cell(row, name)->styleSheet(), style);
    }

    void columnSwitchesAndClearLangCh2()
    {
        TransSentenceItem row;
        QVERIFY(cell(row, "widget_5")->isHidden() == false); // the form shows it until told
        // Both switches work on a row that has no parent list.
        row.showLangCh2(false);
        row.showSpeaker(false);
        QVERIFY(cell(row, "widget_5")->isHidden());
        QVERIFY(cell(row, "widget_6")->isHidden());
        row.showLangCh2(true);
        row.showSpeaker(true);
        QVERIFY(!cell(row, "widget_5")->isHidden());
        QVERIFY(!cell(row, "widget_6")->isHidden());

        _TransSentenceItemInfo info = rowInfo(2);
        info.langId3 = 3;
        info.text3 = "今日はいい天気です。";
        row.setItemInfo(info);
        QCOMPARE(row.column(3)->toPlainText(), info.text3);
        // Clearing the second target empties column 3 and the record's third language id and text,
        // while text2 stays untouched.
        row.clearLangCh2();
        QVERIFY(row.column(3)->toPlainText().isEmpty());
        QCOMPARE(row.getItemInfo().langId3, 0);
        QVERIFY(row.getItemInfo().text3.isEmpty());
        QCOMPARE(row.getItemInfo().text2, info.text2);
    }

    void textSize()
    {
        QWidget list;
        list.resize(1000, 300);
        auto *row = new TransSentenceItem(&list);
        row->setItemInfo(rowInfo(1, "短", "Short"));
        // The exact style sheet is checked: weight 57, the size in pixels, no border, then the
        // edits' shared scroll bar style.
        row->changeTextSize(28);
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(row->column(c)->styleSheet(), "QTextEdit {font: 57 28px;border:none;}" + DynamicTextEdit2::scrollBarStyle());
        QVERIFY(row->speakerLabel()->styleSheet().contains("font-size: 28px;"));
        // Larger text lifts the hint above the 40 px minimum even for one-word texts.
        QVERIFY(row->sizeHint().height() > 40);
        // The speaker keeps at least 16 px.
        row->changeTextSize(12);
        QVERIFY(row->speakerLabel()->styleSheet().contains("font-size: 16px;"));
    }

    // The list dresses a row that left it for the next sentence: it must look and measure exactly as a row
    // built for that sentence.
    void reusedRowLooksLikeANewOne_data()
    {
        QTest::addColumn<RowSetup>("before");
        QTest::addColumn<RowSetup>("after");
        const QString longText = QString("A sentence long enough to wrap in a narrow column. ").repeated(4);
        // Every setup fills all three texts with the same string, gives a third language and names
        // a speaker, so each column and the speaker cell start with content to leave behind.
        const auto setup = [](int stat, const QString &text, int index = 0) {
            RowSetup s;
            s.info = rowInfo(stat, text, text);
            s.info.langId3 = 3;
            s.info.text3 = text;
            s.info.speaker_name = "说话人1";
            s.index = index;
            return s;
        };
        // Covers the spinner stopping and restarting, text shrinking and growing, a dropped third
        // target, a cleared source language, the switch to the fill row and a dropped speaker
        // name.
        QTest::newRow("refining to recognised") << setup(99, longText) << setup(1, "短");
        QTest::newRow("refining to refining") << setup(99, "短") << setup(99, longText);
        QTest::newRow("recognised to refined") << setup(1, "短") << setup(3, longText);
        RowSetup noThird = setup(2, "短");
        noThird.info.langId3 = 0;
        noThird.info.text3.clear();
        QTest::newRow("second target dropped") << setup(1, longText) << noThird;
        RowSetup noSource = setup(1, "短");
        noSource.info.langId1 = 0;
        RowSetup japaneseSource = setup(1, longText);
        japaneseSource.info.langId1 = 3;
        QTest::newRow("no source language") << japaneseSource << noSource;
        QTest::newRow("to the fill row") << setup(99, longText) << setup(0, QString());
        RowSetup longSpeaker = setup(1, "短");
        longSpeaker.info.speaker_name = QString("讲师").repeated(20);
        RowSetup noSpeaker = setup(1, "短");
        noSpeaker.info.speaker_name.clear();
        QTest::newRow("speaker name dropped") << longSpeaker << noSpeaker;
        RowSetup narrow = setup(1, longText, 1);
        narrow.speaker = false;
        narrow.third = false;
        narrow.px = 24;
        // Changes the stripe, both switches and the text size in one step. The next row switches
        // them back.
        QTest::newRow("other stripe, switches and size") << setup(1, "短", 0) << narrow;
        QTest::newRow("switches back") << narrow << setup(1, longText, 2);
    }
    void reusedRowLooksLikeANewOne()
    {
        QFETCH(RowSetup, before);
        QFETCH(RowSetup, after);
        QWidget list;
        list.resize(1100, 600);
        // Both rows inherit this list style, so fonts differ only if a row sets its own.
        list.setStyleSheet("font: 57 16px;\nborder:none;");
        auto *reused = new TransSentenceItem(&list);
        dress(*reused, before);
        // Measures the reused row with its old content before it is shown, so reuse must also undo
        // sizes computed earlier.
        reused->sizeHint();
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Turns the spinner one step, so a row that does not reset its angle differs from a fresh
        // one.
        reused->loadingWidget()->updateAnimation();
        // Hidden the way a row leaving the list is.
        reused->hide();

        // prepareForReuse receives the next record before the usual dressing.
        reused->prepareForReuse(after.info);
        dress(*reused, after);
        // The fresh row is built only after the reused row is prepared, and it is dressed with the
        // same setup.
        auto *fresh = new TransSentenceItem(&list);
        dress(*fresh, after);
        reused->show();
        fresh->show();
        // Runs pending layout and polish events on both rows before they are compared.
        QCoreApplication::processEvents();
        QCOMPARE(look(*reused), look(*fresh));
        // And pixel for pixel.
        COMPARE_IMAGES(reused->grab().toImage(), fresh->grab().toImage());
    }

    // Texts are shown exactly as given: markup is neither rendered nor followed to a file.
    void textsArePlain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("bold") << "<b>今天</b>天气";
        QTest::newRow("line break") << "first<br>second";
        QTest::newRow("html document") << "<html><body><p style=\"color:red\">red</p></body></html>";
        // IMAGE is replaced at run time with the path of a real file, so markup treated as HTML
        // would find an image to load.
        QTest::newRow("local image") << "see <img src=\"file:IMAGE\"> here";
        QTest::newRow("entity") << "a &amp; b &lt;c&gt;";
    }
    void textsArePlain()
    {
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString image = dir.filePath("probe.png");
        // A 4x4 image is saved so the referenced file exists.
        QImage(4, 4, QImage::Format_ARGB32).save(image);
        text.replace("IMAGE", image);

        // Log lines from the row's whole life are collected, so a load attempt during layout or
        // painting is caught.
        LogCatcher log;
        QWidget list;
        list.resize(1000, 300);
        auto *row = new TransSentenceItem(&list);
        _TransSentenceItemInfo info = rowInfo(3, text, text);
        info.text3 = text;
        row->setItemInfo(info);
        // Measuring, showing and grabbing make the documents lay out and paint, which is when an
        // image resource would be requested.
        row->sizeHint();
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.grab();
        for (int c = 1; c <= 3; ++c) {
            // Each column holds the raw input, tags and entities as typed, and no image fragment.
            QCOMPARE(row->column(c)->toPlainText(), text);
            QVERIFY(!hasImage(row->column(c)->document()));
        }
        // The failure message includes every collected log line.
        QVERIFY2(log.matching("refused to load resource").isEmpty(), qPrintable(log.lines().join('\n')));
    }
};

// Generates main() for the test object. The moc include below is needed because Q_OBJECT classes
// are declared in this .cpp file.
QTEST_MAIN(TstTransSentenceItem)
#include "tst_transsentenceitem.moc"
