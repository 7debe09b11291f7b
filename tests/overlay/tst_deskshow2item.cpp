/*
 * Tests of DeskShow2Item, a subtitle pane made of a header label ("labelLangName" inside
 * "widget_2") and a DynamicTextEdit3 ("textEdit_3" inside "widget_3") that stores text segments.
 * Each test builds a pane, applies a OneLangSettingInfo through setSetting, may feed segments
 * through updateText, and reads the children back by object name. The header text joins the
 * setting's name with the language's entry in the global g_langList, so every test depends on the
 * three entries put there in initTestCase. The temporary directory holds the image written by the
 * markup test.
 */
#include "../common/environmentskip.h"
#include "deskshow2item.h"
#include "dynamictextedit3.h"
#include "fontsubstitution.h"
#include "languageitemdata.h"

#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// QMargins has to be declared as a metatype before it can be a QFETCH column in construction_data.
Q_DECLARE_METATYPE(QMargins)

class TstDeskShow2Item : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;

    // The pane's children are found by object name, so renaming them in the pane's form breaks
    // these helpers; findChild returns null when there is no such child, and the tests check for
    // that before using it.
    static DynamicTextEdit3 *textOf(DeskShow2Item &pane) { return pane.findChild<DynamicTextEdit3 *>("textEdit_3"); }
    static QLabel *labelOf(DeskShow2Item &pane) { return pane.findChild<QLabel *>("labelLangName"); }
    static QWidget *child(DeskShow2Item &pane, const char *name) { return pane.findChild<QWidget *>(name); }

    // Only the fields given here are set; every other field of the setting keeps its
    // default-constructed value.
    static OneLangSettingInfo lang(int id, const QString &name, int size = 20, const QColor &color = Qt::white,
                                   bool header = true)
    {
        OneLangSettingInfo l;
        l.langId = id;
        l.langName = name;
        l.fontSize = size;
        l.fontColor = color;
        l.isShowLangName = header;
        return l;
    }

    // langHome is the text the pane puts after " - " in its header when a setting's langId matches
    // languageId.
    static LanguageItemData listed(int id, const QString &home)
    {
        LanguageItemData d;
        d.languageId = id;
        d.langHome = home;
        return d;
    }

    // Reads back the text of each stored segment in the order textMapKeys returns the keys, so a
    // test can check both what is kept and in what order.
    static QStringList storedTexts(DeskShow2Item &pane)
    {
        QStringList texts;
        for (const TextSegKey &key : textOf(pane)->textMapKeys())
            texts << textOf(pane)->textMap().value(key).text;
        return texts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Ids 1, 2 and 3 are listed; the header test uses 77 to get a language that is not in this
        // list.
        g_langList = {listed(1, QString::fromUtf8("中文")), listed(2, "English"), listed(3, QString::fromUtf8("日本語"))};
    }

    void construction_data()
    {
        QTest::addColumn<bool>("isFull");
        QTest::addColumn<QSize>("labelSize");
        QTest::addColumn<int>("headerHeight");
        QTest::addColumn<QMargins>("margins");
        // The two forms differ in label height (20 against 28), header row height (24 against 32)
        // and bottom margin (16 against 32); the side margins are 32 in both.
        QTest::newRow("compact") << false << QSize(300, 20) << 24 << QMargins(32, 0, 32, 16);
        QTest::newRow("full screen") << true << QSize(300, 28) << 32 << QMargins(32, 0, 32, 32);
    }
    void construction()
    {
        QFETCH(bool, isFull);
        QFETCH(QSize, labelSize);
        QFETCH(int, headerHeight);
        QFETCH(QMargins, margins);
        DeskShow2Item pane(nullptr, isFull);
        QCOMPARE(pane.objectName(), QString("DeskShow2Item"));
        QCOMPARE(pane.getIsFull(), isFull);

        QLabel *label = labelOf(pane);
        QVERIFY(label);
        // Taller only where a line of the header font needs it.
        const QSize fitted(labelSize.width(),
                           qBound(labelSize.height(), QFontMetrics(label->font()).height(), headerHeight));
        QCOMPARE(label->minimumSize(), fitted);
        QCOMPARE(label->maximumSize(), fitted);
        QVERIFY(label->text().isEmpty());
        // On Qt's 0 to 99 weight scale 75 is bold.
        QCOMPARE(label->font().weight(), 75);
        QCOMPARE(label->font().pixelSize(), 16);
        QCOMPARE(label->styleSheet(), QString("color: rgba(255,255,255,0.4);border:none;"));
        QCOMPARE(label->parentWidget(), child(pane, "widget_2"));

        QWidget *header = child(pane, "widget_2");
        QCOMPARE(header->minimumHeight(), headerHeight);
        QCOMPARE(header->maximumHeight(), headerHeight);
        QCOMPARE(header->maximumWidth(), QWIDGETSIZE_MAX);
        QCOMPARE(header->parentWidget(), child(pane, "widget"));
        QCOMPARE(child(pane, "widget")->layout()->objectName(), QString("horizontalLayout_20"));
        QCOMPARE(child(pane, "widget")->layout()->contentsMargins(), margins);
        QCOMPARE(child(pane, "widget_3")->layout()->objectName(), QString("horizontalLayout_4"));

        DynamicTextEdit3 *text = textOf(pane);
        QVERIFY(text);
        QCOMPARE(text->parentWidget(), child(pane, "widget_3"));
        QCOMPARE(text->styleSheet(), QString("font: 57 16px;\nborder:none;"));
        QVERIFY(text->testAttribute(Qt::WA_TranslucentBackground));

        // The mouse passes through every part of the pane.
        for (QWidget *w : {static_cast<QWidget *>(&pane), child(pane, "widget"), child(pane, "widget_2"),
                           child(pane, "widget_3"), static_cast<QWidget *>(text)})
            QVERIFY2(w->testAttribute(Qt::WA_TransparentForMouseEvents), qPrintable(w->objectName()));
        // A pane that has not been given a setting holds a default one; languageZeroFreesThePane
        // shows that the default's langId is 0.
        QCOMPARE(pane.getSetting(), OneLangSettingInfo());
    }

    // With the CJK face the program maps the interface font onto, a header line is more than 20 pixels
    // high: the label grows to it (within the header row), so descenders are not cut off.
    void headerFitsCjkFace()
    {
        // The test is skipped when installFontSubstitutions reports no substitution, since then no
        // CJK face is mapped onto the interface font.
        SKIP_UNLESS(testenv::Need::Fonts, !platform::installFontSubstitutions().isEmpty(), "no CJK font installed");
        for (bool isFull : {false, true}) {
            DeskShow2Item pane(nullptr, isFull);
            QLabel *label = labelOf(pane);
            const int line = QFontMetrics(label->font()).height();
            const int header = child(pane, "widget_2")->maximumHeight();
            // The label must reach a full line of the font unless the header row is lower than
            // that line, in which case it must fill the row.
            QVERIFY2(label->height() >= qMin(line, header), qPrintable(QString("%1 < %2").arg(label->height()).arg(line)));
            QVERIFY(label->height() <= header);
        }
    }

    void textSize_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("shown");
        // The shown size is one of a set of steps that includes 16, 44 and 96; a value that is not
        // a step, in range or not, falls back to 16 rather than moving to the nearest step, so 94
        // shows 16, not 96.
        QTest::newRow("18 between steps") << 18 << 16;
        QTest::newRow("100 above range") << 100 << 16;
        QTest::newRow("96 top step") << 96 << 96;
        QTest::newRow("16 bottom step") << 16 << 16;
        QTest::newRow("44") << 44 << 44;
        QTest::newRow("94 not moved to 96") << 94 << 16;
        QTest::newRow("12 below range") << 12 << 16;
        QTest::newRow("0") << 0 << 16;
    }
    void textSize()
    {
        QFETCH(int, given);
        QFETCH(int, shown);
        DeskShow2Item pane;
        pane.setSetting(lang(2, "English", given, Qt::yellow), Desk2ShowLayoutLeftRight);
        QCOMPARE(textOf(pane)->fontSize(), shown);
        QCOMPARE(pane.getSetting().fontSize, given); // the setting is kept as given
    }

    void applyStyle()
    {
        DeskShow2Item pane;
        OneLangSettingInfo info = lang(1, QString::fromUtf8("中文"), 28, QColor(250, 200, 10));
        info.isEnableHighLightFont = true;
        pane.setSetting(info, Desk2ShowLayoutVertical);
        DynamicTextEdit3 *text = textOf(pane);
        QCOMPARE(text->langId(), 1);
        QCOMPARE(text->fontSize(), 28);
        QCOMPARE(text->textColor(), QColor(250, 200, 10));
        QCOMPARE(text->layoutType(), Desk2ShowLayoutVertical);
        QCOMPARE(text->isHighLightFontEnabled(), true);
        // Setting a language starts the text edit's update timer; languageZeroFreesThePane checks
        // that it stops again.
        QVERIFY(text->updateTimer()->isActive());
        // Header text is the setting's name, " - ", then the langHome listed for langId 1; here
        // both halves happen to be the same string.
        QCOMPARE(labelOf(pane)->text(), QString::fromUtf8("中文 - 中文"));
        QCOMPARE(pane.getSetting(), info);
    }

    void header_data()
    {
        QTest::addColumn<int>("langId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("listed") << 3 << "Japanese" << QString::fromUtf8("Japanese - 日本語");
        // With id 77 missing from g_langList the part after the separator is empty.
        QTest::newRow("missing from the list") << 77 << "Klingon" << "Klingon - ";
        QTest::newRow("empty name") << 2 << "" << " - English";
    }
    void header()
    {
        QFETCH(int, langId);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        DeskShow2Item pane;
        pane.setSetting(lang(langId, name), Desk2ShowLayoutHorizontal);
        QCOMPARE(labelOf(pane)->text(), expected);
    }

    void headerShownByItsFlag()
    {
        // The host is shown so that isVisibleTo reflects what setSetting did to the header row
        // rather than an unshown parent.
        QWidget host;
        auto *pane = new DeskShow2Item(&host);
        host.show();
        pane->setSetting(lang(2, "English", 20, Qt::white, true), Desk2ShowLayoutHorizontal);
        QVERIFY(child(*pane, "widget_2")->isVisibleTo(pane));
        // The same language with isShowLangName false hides the header row; the earlier call with
        // true showed it.
        pane->setSetting(lang(2, "English", 20, Qt::white, false), Desk2ShowLayoutHorizontal);
        QVERIFY(!child(*pane, "widget_2")->isVisibleTo(pane));
    }

    // The service's names are text: markup is shown as written and never loads anything.
    void markupInANameIsShownAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bold") << "<b>English</b>";
        // The image row points at a file this test writes, so rendering the name as rich text
        // would load a real 400 by 300 picture and make the label tall.
        QTest::newRow("image") << QString("<img src=\"file:%1\">").arg(m_tmp.filePath("big.png"));
        QTest::newRow("entity") << "&lt;en&gt; &amp;";
    }
    void markupInANameIsShownAsWritten()
    {
        QFETCH(QString, name);
        // The picture is written again for each row; rows that do not refer to it leave it unused.
        QImage big(400, 300, QImage::Format_RGB32);
        big.fill(Qt::red);
        QVERIFY(big.save(m_tmp.filePath("big.png")));

        DeskShow2Item pane;
        pane.setSetting(lang(77, name), Desk2ShowLayoutHorizontal);
        QLabel *label = labelOf(pane);
        QCOMPARE(label->text(), name + " - ");
        // Rendered as markup the image would make the label 300 pixels high; as text it is one line.
        QVERIFY2(label->sizeHint().height() < 60, qPrintable(QString::number(label->sizeHint().height())));
        // The width follows every character written, the tags included.
        QVERIFY2(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(name + " - ") - 2,
                 qPrintable(QString::number(label->sizeHint().width())));
        // The label's format is set to plain text, which is why tags and entities in the name
        // appear literally.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void sameLanguageKeepsTextNewLanguageEmptiesIt()
    {
        DeskShow2Item pane;
        pane.setSetting(lang(2, "English", 24, Qt::white), Desk2ShowLayoutHorizontal);
        // Arguments are user id, offset, duration, source language, target language, text, type
        // and accurate-translation flag; offsets 100 and 200 give two keys, so both sentences are
        // kept.
        pane.updateText("u1", 100, 20, 2, 2, "Good morning", 2, false);
        pane.updateText("u1", 200, 20, 2, 2, "everyone", 1, false);
        QCOMPARE(storedTexts(pane), (QStringList{"Good morning", "everyone"}));

        // Same langId 2 with a new size and colour: the stored segments survive and only the style
        // changes.
        pane.setSetting(lang(2, "English", 32, Qt::cyan), Desk2ShowLayoutHorizontal);
        QCOMPARE(storedTexts(pane), (QStringList{"Good morning", "everyone"}));
        QCOMPARE(textOf(pane)->textColor(), QColor(Qt::cyan));
        QCOMPARE(textOf(pane)->fontSize(), 32);

        // A different langId empties the store and switches the text edit to language 1.
        pane.setSetting(lang(1, QString::fromUtf8("中文"), 32, Qt::cyan), Desk2ShowLayoutHorizontal);
        QVERIFY(storedTexts(pane).isEmpty());
        QCOMPARE(textOf(pane)->langId(), 1);
    }

    void languageZeroFreesThePane()
    {
        QWidget host;
        auto *pane = new DeskShow2Item(&host);
        host.show();
        pane->setSetting(lang(2, "English"), Desk2ShowLayoutHorizontal);
        pane->show(); // as a layout would
        pane->updateText("u1", 100, 20, 2, 2, "Hello", 1, false);
        QVERIFY(!storedTexts(*pane).isEmpty());

        // A default setting carries langId 0, which hides the pane, empties the header, the text
        // and the language, and stops the timer.
        pane->setSetting(OneLangSettingInfo(), Desk2ShowLayoutHorizontal);
        QVERIFY(pane->isHidden());
        QVERIFY(labelOf(*pane)->text().isEmpty());
        QVERIFY(!child(*pane, "widget_2")->isVisibleTo(pane));
        QVERIFY(storedTexts(*pane).isEmpty());
        QCOMPARE(textOf(*pane)->langId(), 0);
        QVERIFY(!textOf(*pane)->updateTimer()->isActive());
        QCOMPARE(pane->getLangId(), 0);
    }

    // Only a layout shows a pane: a hidden pane stays hidden through every setting.
    void neverShowsItself()
    {
        QWidget host;
        auto *pane = new DeskShow2Item(&host);
        // The pane is hidden before the host is shown; otherwise it would appear with its parent
        // and the test could not tell whether setSetting showed it.
        pane->hide();
        host.show();
        pane->setSetting(lang(2, "English"), Desk2ShowLayoutHorizontal);
        pane->setSetting(lang(1, "zh", 40, Qt::red, false), Desk2ShowLayoutLeftRightShare);
        pane->clearText();
        pane->refreshTextEdit();
        QVERIFY(pane->isHidden());
    }

    void onlyTextUpdatesReachTheText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reaches");
        // Types 1, 2, 3, 4 and 6 replace the stored segment; 5, 99, 100, 101 and 200 do not, and
        // neither does an empty text of an otherwise accepted type.
        QTest::newRow("recognizing") << 1 << "b" << true;
        QTest::newRow("recognized") << 2 << "b" << true;
        QTest::newRow("machine translation") << 3 << "b" << true;
        QTest::newRow("completion") << 4 << "b" << true;
        QTest::newRow("post-edit") << 6 << "b" << true;
        QTest::newRow("speaker change") << 5 << "b" << false;
        QTest::newRow("time-out 100") << 100 << "b" << false;
        QTest::newRow("part 101") << 101 << "b" << false;
        QTest::newRow("time-out 200") << 200 << "b" << false;
        QTest::newRow("99") << 99 << "b" << false;
        QTest::newRow("empty text") << 2 << "" << false;
    }
    void onlyTextUpdatesReachTheText()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(bool, reaches);
        DeskShow2Item pane;
        pane.setSetting(lang(2, "English"), Desk2ShowLayoutHorizontal);
        // The second call reuses the key u1/100, so an update that gets through replaces the first
        // segment instead of adding one; the key count stays 1 either way, and updateText returns
        // 0 in both cases.
        QCOMPARE(pane.updateText("u1", 100, 30, 1, 2, "a", 1, false), 0);
        QCOMPARE(pane.updateText("u1", 100, 45, 1, 2, text, type, true), 0);

        const DynamicTextEdit3::TextSeg3 seg = textOf(pane)->textMap().value(TextSegKey{"u1", 100});
        QCOMPARE(textOf(pane)->textMapKeys().size(), 1);
        if (reaches) {
            QCOMPARE(seg.text, text);
            QCOMPARE(seg.type, type);
            QCOMPARE(seg.duration, quint64(45));
            QCOMPARE(seg.accurateTransMode, true);
        } else {
            QCOMPARE(seg.text, QString("a"));
            QCOMPARE(seg.type, 1);
            QCOMPARE(seg.duration, quint64(30));
        }
    }

    // All eight values arrive as given.
    void updateTextForwardsItsArguments()
    {
        DeskShow2Item pane;
        pane.setSetting(lang(2, "English"), Desk2ShowLayoutHorizontal);
        pane.updateText("speaker-7", 123456789012ULL, 4200, 1, 2, "Hello there", 2, true);
        // 123456789012 is larger than 2^32, so this also checks that the offset is not cut down to
        // 32 bits anywhere between updateText and the map key.
        QCOMPARE(textOf(pane)->textMapKeys(), (QList<TextSegKey>{TextSegKey{"speaker-7", 123456789012ULL}}));
        const auto seg = textOf(pane)->textMap().value(TextSegKey{"speaker-7", 123456789012ULL});
        QCOMPARE(seg.userId, QString("speaker-7"));
        QCOMPARE(seg.offset, 123456789012ULL);
        QCOMPARE(seg.duration, quint64(4200));
        QCOMPARE(seg.srcLangId, 1);
        QCOMPARE(seg.langId, 2);
        QCOMPARE(seg.text, QString("Hello there"));
        QCOMPARE(seg.type, 2);
        QCOMPARE(seg.accurateTransMode, true);
    }

    void clearTextEmpties()
    {
        DeskShow2Item pane;
        pane.setSetting(lang(2, "English"), Desk2ShowLayoutHorizontal);
        pane.updateText("u1", 100, 20, 2, 2, "Hello", 2, false);
        pane.clearText();
        QVERIFY(storedTexts(pane).isEmpty());
        QCOMPARE(textOf(pane)->langId(), 2); // still this language, ready for more
        QVERIFY(textOf(pane)->updateTimer()->isActive());
    }

    void itemMinHeight_data()
    {
        QTest::addColumn<bool>("isFull");
        QTest::addColumn<bool>("header");
        // The margins and header heights are those checked in construction: bottom margin 16 or
        // 32, header row 24 or 32.
        QTest::addColumn<int>("fixed"); // bottom margin + header
        QTest::newRow("compact, no header") << false << false << 16;
        QTest::newRow("compact, header") << false << true << 16 + 24;
        QTest::newRow("full, no header") << true << false << 32;
        QTest::newRow("full, header") << true << true << 32 + 32;
    }
    void itemMinHeight()
    {
        QFETCH(bool, isFull);
        QFETCH(bool, header);
        QFETCH(int, fixed);
        DeskShow2Item pane(nullptr, isFull);
        pane.setSetting(lang(2, "English", 40, Qt::white, header), Desk2ShowLayoutHorizontal);
        const int line = textOf(pane)->getOneLineHeight();
        QVERIFY(line > 0);
        // Starts at -1 so that a getItemMinHeight that never writes its out-parameter fails the
        // comparison.
        int height = -1;
        pane.getItemMinHeight(height);
        // The minimum is the fixed part plus one text line plus 2; full form with header and a
        // 50-pixel line gives 32 + 32 + 50 + 2 = 116.
        QCOMPARE(height, fixed + line + 2);
    }
};

// Builds the application object the widgets need and runs every private slot in declaration order.
QTEST_MAIN(TstDeskShow2Item)
#include "tst_deskshow2item.moc"
