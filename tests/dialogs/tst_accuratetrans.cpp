// The refined-translation explanation: its layout by the interface language of its construction (kept
// after a switch), the example panel on the card that starts no drag while the rest of the dialog does,
// the inert description, its own painting with and without the header picture, and hiding.

#include "../common/interfacelanguage.h"
#include "../common/logcatcher.h"
#include "accuratetransexampledialog.h"
#include "accuratetransinfodialog.h"
#include "common.h"
#include "gradientborderbutton.h"
#include "gradientlabel.h"
#include "initresources.h"
#include "ownerwindow.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTextEdit>
#include <QtTest>

namespace {

QWidget *child(QWidget *w, const char *name) { return w->findChild<QWidget *>(name); }

// Whether the picture holds a pixel near the colour.
bool hasColour(const QImage &image, const QColor &colour, int tolerance = 40)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && qAbs(c.red() - colour.red()) < tolerance
                && qAbs(c.green() - colour.green()) < tolerance && qAbs(c.blue() - colour.blue()) < tolerance)
                return true;
        }
    return false;
}

} // namespace

class TstAccurateTrans : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_main;

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        m_main = makeOwnerWindow();
    }
    void cleanupTestCase() { m_main.reset(); }

    void layout_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("badgeWidth");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("firstSource");
        QTest::addColumn<int>("middleGap");
        QTest::newRow("Chinese") << 1 << 400 << 128 << QString::fromUtf8("精译功能上线")
                                 << QString::fromUtf8("啊，我想您可以使用跟踪号来跟踪您的货物。") << 40;
        QTest::newRow("English") << 2 << 430 << 400 << "Refined translation feature is now available"
                                 << "Ah, well I think, you can track your shipment using the tracking number." << 20;
    }
    // Built in one interface language, the dialog keeps its layout and texts after a switch to the other.
    void layout()
    {
        QFETCH(int, language);
        QFETCH(int, height);
        QFETCH(int, badgeWidth);
        QFETCH(QString, badge);
        QFETCH(QString, firstSource);
        QFETCH(int, middleGap);
        std::unique_ptr<AccurateTransInfoDialog> dialog;
        {
            InterfaceLanguage lang(language);
            dialog = std::make_unique<AccurateTransInfoDialog>(m_main.get());
            dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        // Back in Chinese now, and once more in the other language: nothing of the dialog changes.
        for (int other : {1, 2, 1}) {
            InterfaceLanguage lang(other);
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            const bool english = language == 2;
            QCOMPARE(dialog->size(), QSize(585, height));
            QCOMPARE(dialog->minimumSize(), QSize(585, height));
            QCOMPARE(child(dialog.get(), "widget5")->isVisible(), english);
            QCOMPARE(child(dialog.get(), "label_2")->isVisible(), !english);
            QCOMPARE(child(dialog.get(), "label")->minimumWidth(), badgeWidth);
            QCOMPARE(dialog->findChild<QLabel *>("label")->text(), badge);
            QCOMPARE(dialog->examplePanel()->findChild<QLabel *>("label_5")->text(), firstSource);
            // The example's middle row: the gap after the first decoration.
            QCOMPARE(dialog->examplePanel()->findChild<QWidget *>("label_22")->x()
                         - dialog->examplePanel()->findChild<QWidget *>("label_8")->geometry().right() - 1,
                     middleGap);
            dialog->hide();
        }
    }

    // The example lies on the card, 9 pixels in, shown with the dialog; the dialog's frame and flags.
    void panelOnTheCard()
    {
        AccurateTransInfoDialog dialog(m_main.get());
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(dialog.windowFlags() & Qt::Tool);
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        AccurateTransExampleDialog *panel = dialog.examplePanel();
        QVERIFY(panel && panel->parentWidget() == &dialog && !panel->isWindow());
        QVERIFY(!panel->isVisible());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(panel->isVisible());
        QWidget *card = child(&dialog, "label_5");
        QCOMPARE(panel->pos(), card->mapTo(&dialog, QPoint(9, 9)));
        QCOMPARE(panel->size(), QSize(522, 204));
        QVERIFY(qobject_cast<GradientBorderButton *>(child(&dialog, "pushButton1")));
        QVERIFY(qobject_cast<GradientLabel *>(child(panel, "label_21")));
        QCOMPARE(qobject_cast<GradientLabel *>(child(panel, "label_21"))->textAlignment(), Qt::Alignment(Qt::AlignRight));
    }

    // A press on the example starts no drag; a press elsewhere, the description included (clicks pass
    // through it), drags the dialog. Real window events, so the widget under the mouse is found as a
    // user's click finds it.
    void drag_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("moves");
        QTest::newRow("on the example") << "label_5" << false;
        QTest::newRow("on the description") << "textEdit" << true;
        QTest::newRow("on the title") << "label_2" << true;
    }
    void drag()
    {
        QFETCH(QString, where);
        QFETCH(bool, moves);
        AccurateTransInfoDialog dialog(m_main.get());
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QWidget *target = where == "label_5" ? static_cast<QWidget *>(dialog.examplePanel())
                                             : dialog.findChild<QWidget *>(where);
        const QPoint press = target->mapTo(&dialog, QPoint(target->width() / 2, target->height() / 2));
        QWindow *window = dialog.windowHandle();
        const QPoint before = dialog.pos();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(window, press + QPoint(30, 20));
        // Released where the mouse now is: the window moved under it, so in the window's terms that is the
        // press point again.
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, moves ? press : press + QPoint(30, 20));
        if (moves)
            QTRY_COMPARE(dialog.pos(), before + QPoint(30, 20));
        else
            QCOMPARE(dialog.pos(), before);
    }

    // The description can be neither focused, selected, scrolled nor clicked.
    void inertDescription()
    {
        AccurateTransInfoDialog dialog(m_main.get());
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        auto *text = dialog.findChild<QTextEdit *>("textEdit");
        QVERIFY(text->isReadOnly());
        QCOMPARE(text->focusPolicy(), Qt::NoFocus);
        QCOMPARE(text->textInteractionFlags(), Qt::NoTextInteraction);
        QVERIFY(text->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(text->document()->documentMargin(), 2.0);
        QVERIFY(text->toPlainText().startsWith(QString::fromUtf8("精译功能为在实时快译直出的基础上")));
    }

    // Its own background: a soft shadow, the white body, and the header picture when it loads; without the
    // picture the body is still painted.
    void painting_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("headerDrawn");
        QTest::newRow("with the picture") << QString::fromLatin1(AccurateTransInfoDialog::kHeaderImage) << true;
        QTest::newRow("picture missing") << "/nonexistent/header.png" << false;
    }
    void painting()
    {
        QFETCH(QString, header);
        QFETCH(bool, headerDrawn);
        AccurateTransInfoDialog dialog(m_main.get());
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.setHeaderImagePath(header);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage shot = dialog.grab().toImage();
        // Just inside the body, left of the content and below the header: white and opaque.
        const QColor body = shot.pixelColor(4, shot.height() / 2);
        QCOMPARE(body.alpha(), 255);
        QVERIFY(body.red() > 245 && body.green() > 245 && body.blue() > 245);
        // The outermost pixel is the faint shadow, the corner outside the rounding is empty.
        QVERIFY(shot.pixelColor(0, shot.height() / 2).alpha() < 60);
        // The header band at the top right: coloured by the picture, plain white without it.
        const QColor band = shot.pixelColor(shot.width() - 60, 10);
        const bool white = band.red() > 245 && band.green() > 245 && band.blue() > 245;
        QCOMPARE(!white, headerDrawn);
    }

    // The gradient button draws its text and outline in the accent colour.
    void gradientWidgets()
    {
        GradientBorderButton button;
        button.setText("OK");
        button.resize(238, 32);
        QVERIFY(hasColour(button.grab().toImage(), QColor(0x79, 0x51, 0xFF)));
        // Inside a white row, as in the example panel: a style-sheet background of the label is never drawn.
        QWidget row;
        row.setStyleSheet("background: white;");
        row.resize(200, 30);
        auto *label = new GradientLabel(&row);
        label->setText(QString::fromUtf8("原文规整"));
        label->setGeometry(10, 3, 180, 24);
        label->setStyleSheet("background: red;");
        const QImage shot = row.grab().toImage();
        QVERIFY(hasColour(shot, QColor(0x79, 0x51, 0xFF)));
        QVERIFY(!hasColour(shot, QColor(255, 0, 0), 20));
    }

    // The close button, "我知道了" and Escape hide it; it is never closed.
    void hiding_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << "pushButtonClose";
        QTest::newRow("OK") << "pushButton1";
        QTest::newRow("Escape") << "escape";
    }
    void hiding()
    {
        QFETCH(QString, how);
        auto *dialog = new AccurateTransInfoDialog(m_main.get());
        QPointer<AccurateTransInfoDialog> alive(dialog);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        if (how == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>(how), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive);
        delete dialog;
    }
};

QTEST_MAIN(TstAccurateTrans)
#include "tst_accuratetrans.moc"
