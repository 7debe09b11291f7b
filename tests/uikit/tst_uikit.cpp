#include "../common/imagecompare.h"
#include "compositingmanager.h"
#include "dragmover.h"
#include "flowlayout.h"
#include "frame.h"
#include "framecomposition.h"
#include "popup.h"
#include "uikitstyle.h"

#include <QApplication>
#include <QDialog>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A pop-up built the way the pickers build theirs, on the toolkit alone: a search field it watches, an
// anchored slide-in and slide-out, the focus-out and Escape rules.
class SamplePopup : public QWidget
{
    Q_OBJECT
public:
    explicit SamplePopup(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName("SamplePopup");
        auto *layout = new QVBoxLayout(this);
        search = new QLineEdit(this);
        other = new QLineEdit(this);
        layout->addWidget(search);
        layout->addWidget(other);
        uikit::setupPopupFrame(this);
        setFixedSize(200, 120);
        search->installEventFilter(this);
        setFocusPolicy(Qt::StrongFocus);
    }

    void setAnchorRect(const QRect &rect) { anchor = rect; }
    void showRun() { uikit::slideIn(this, anchor); }
    void hideRun()
    {
        connect(uikit::slideOut(this, anchor), &QPropertyAnimation::finished, this, &SamplePopup::slot_hide);
    }

    QLineEdit *search;
    QLineEdit *other;
    QRect anchor;

signals:
    void s_hide();

public slots:
    void slot_hide()
    {
        emit s_hide();
        hide();
    }

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        if (uikit::focusLeftPopup(this))
            hideRun();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (uikit::isFocusOutOf(watched, event, search))
            focusOutEvent(static_cast<QFocusEvent *>(event));
        return QWidget::eventFilter(watched, event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!uikit::hideOnEscape(this, event))
            QWidget::keyPressEvent(event);
    }
};

// Answers what the test sets and counts the questions.
class FakeCompositingManager : public platform::CompositingManager
{
public:
    FakeCompositingManager() { platform::CompositingManager::setInstance(this); }
    ~FakeCompositingManager() override { platform::CompositingManager::setInstance(nullptr); }
    bool isRunning(const QWindow *window) override
    {
        asked << window;
        return running;
    }
    bool running = false;
    QList<const QWindow *> asked;
};

// A dialog as the one-use dialogs build theirs: a white card inside a 20-pixel margin for the shadow, a
// title and a button on it.
struct SampleDialog
{
    SampleDialog()
    {
        auto *outer = new QVBoxLayout(dialog);
        outer->setContentsMargins(20, 20, 20, 20);
        card = new QWidget(dialog);
        card->setObjectName("widget1");
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QString(uikit::kCardStyle));
        outer->addWidget(card);
        auto *inner = new QVBoxLayout(card);
        auto *title = new QLabel("Title", card);
        inner->addWidget(title);
        inner->addWidget(new QPushButton("OK", card));
        uikit::setupTitledDialog(dialog, title, card, nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->resize(300, 200);
        dialog->move(50, 50);
    }
    ~SampleDialog() { delete dialog; }
    QDialog *dialog = new QDialog;
    QWidget *card;
};

using imagecompare::channelDistance;
using imagecompare::ring;

QPropertyAnimation *runningAnimation(QWidget *w)
{
    const auto list = w->findChildren<QPropertyAnimation *>();
    return list.isEmpty() ? nullptr : list.last();
}

} // namespace

class TstUikit : public QObject
{
    Q_OBJECT

private slots:
    void shadows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<qreal>("blur");
        QTest::newRow("standard") << int(uikit::ShadowKind::Standard) << QPointF(0, 2.5) << QColor(74, 86, 134, 127) << 25.0;
        QTest::newRow("light") << int(uikit::ShadowKind::Light) << QPointF(0, 0.5) << QColor(0, 0, 0, 30) << 16.0;
        QTest::newRow("chooser") << int(uikit::ShadowKind::Chooser) << QPointF(0, 0.5) << QColor(0, 0, 0, 30) << 8.0;
        QTest::newRow("panel") << int(uikit::ShadowKind::Panel) << QPointF(0, 2) << QColor(74, 86, 134, 127) << 20.0;
    }
    void shadows()
    {
        QFETCH(int, kind);
        QFETCH(QPointF, offset);
        QFETCH(QColor, color);
        QFETCH(qreal, blur);
        QWidget panel;
        auto *effect = uikit::applyShadow(&panel, static_cast<uikit::ShadowKind>(kind));
        QCOMPARE(panel.graphicsEffect(), effect);
        QCOMPARE(effect->offset(), offset);
        QCOMPARE(effect->color(), color);
        QCOMPARE(effect->blurRadius(), blur);
    }

    void frames()
    {
        QWidget owner;
        QWidget popup(&owner);
        popup.setWindowFlags(popup.windowFlags() | Qt::WindowStaysOnTopHint);
        uikit::setupPopupFrame(&popup);
        QVERIFY(popup.isWindow());
        QCOMPARE(popup.windowType(), uikit::popupWindowType());
        QVERIFY(popup.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(popup.windowFlags() & Qt::WindowStaysOnTopHint); // the flags it had are kept
        QVERIFY(popup.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!popup.testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(popup.parentWidget(), &owner);

        auto *dialog = new QDialog(&owner);
        uikit::setupDialogFrame(dialog);
        QCOMPARE(dialog->windowType(), Qt::Tool);
        QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    }

    // Without a compositing manager the frame is opaque: its edge a one-pixel line, the shadow's margin
    // filled, no shadow; where one runs when the frame is shown again, it is translucent with its shadow.
    void opaqueWithoutCompositor()
    {
        FakeCompositingManager manager;
        SampleDialog d;
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(d.card->graphicsEffect());
        QVERIFY(shadow);
        QVERIFY(manager.asked.isEmpty()); // asked when shown, not when built

        d.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.dialog));
        QImage shot = d.dialog->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        for (QRgb p : ring(shot, 0))
            QVERIFY2(channelDistance(p, uikit::FrameComposition::kDefaultBorder.rgba()) <= 2, qPrintable(QString::number(p, 16)));
        for (int inset : {1, 5, 10, 19})
            for (QRgb p : ring(shot, inset))
                QVERIFY2(channelDistance(p, qRgb(255, 255, 255)) <= 2, qPrintable(QString("%1: %2").arg(inset).arg(p, 0, 16)));
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                QVERIFY(qAlpha(shot.pixel(x, y)) == 255);
        QVERIFY(!shadow->isEnabled());
        uikit::FrameComposition *watch = uikit::FrameComposition::of(d.dialog);
        QVERIFY(watch);
        QVERIFY(watch->isOpaque());
        QCOMPARE(manager.asked.size(), 1);
        QCOMPARE(manager.asked.first(), d.dialog->windowHandle());

        d.dialog->hide();
        manager.running = true;
        d.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.dialog));
        QCOMPARE(manager.asked.size(), 2);
        QVERIFY(!watch->isOpaque());
        QVERIFY(shadow->isEnabled());
        shot = d.dialog->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(shot.pixel(0, 0)), 0); // the corner of the margin shows what lies behind
        // Under the card's bottom edge, the soft shadow: neither nothing nor opaque.
        const int below = qAlpha(shot.pixel(shot.width() / 2, d.card->geometry().bottom() + 4));
        QVERIFY2(below > 0 && below < 255, qPrintable(QString::number(below)));

        // And back: the check is made at every show.
        d.dialog->hide();
        manager.running = false;
        d.dialog->show();
        QCOMPARE(manager.asked.size(), 3);
        QVERIFY(watch->isOpaque());
        QVERIFY(!shadow->isEnabled());
    }

    // A frame whose own child covers it whole (the toasts' pill) still shows its edge line, in the colours
    // it was given; a pop-up gets the same look.
    void opaqueLookOfAFullPill()
    {
        FakeCompositingManager manager;
        QWidget owner;
        QWidget popup(&owner);
        auto *layout = new QVBoxLayout(&popup);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *pill = new QWidget(&popup);
        pill->setAttribute(Qt::WA_StyledBackground);
        pill->setStyleSheet("background-color: #FFEEEE; border-radius: 20px;");
        layout->addWidget(pill);
        uikit::setupPopupFrame(&popup);
        uikit::setOpaqueFrameColors(&popup, uikit::kWarningToastFill, uikit::kWarningToastBorder);
        popup.setFixedSize(240, 40);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        const QImage shot = popup.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        for (QRgb p : ring(shot, 0))
            QVERIFY2(channelDistance(p, uikit::kWarningToastBorder.rgba()) <= 2, qPrintable(QString::number(p, 16)));
        // Inside the rounded corner: the fill, not black.
        QVERIFY(channelDistance(shot.pixel(2, 2), uikit::kWarningToastFill.rgba()) <= 2);
        QVERIFY(channelDistance(shot.pixel(120, 20), uikit::kWarningToastFill.rgba()) <= 2);
        // The edge takes no clicks.
        auto *edge = popup.findChild<QWidget *>("frameCompositionEdge");
        QVERIFY(edge && edge->isVisible() && edge->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(popup.childAt(0, 0), pill);
        QVERIFY(uikit::FrameComposition::of(&popup) && uikit::FrameComposition::of(&popup)->isOpaque());
    }

    // Under the button's centre, 10 pixels of rise, never left of the screen; the right edge is free.
    void slides_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<int>("x");
        QTest::newRow("left edge") << QRect(10, 300, 40, 30) << 0;
        QTest::newRow("middle") << QRect(500, 300, 80, 30) << 440;
        QTest::newRow("right edge") << QRect(1900, 300, 60, 30) << 1830;
        QTest::newRow("odd widths") << QRect(501, 300, 81, 30) << 441;
    }
    void slides()
    {
        QFETCH(QRect, anchor);
        QFETCH(int, x);
        QWidget owner;
        SamplePopup popup(&owner);
        popup.setAnchorRect(anchor);
        const int bottom = anchor.y() + anchor.height();

        popup.showRun();
        QVERIFY(popup.isVisible());
        auto *in = runningAnimation(&popup);
        QVERIFY(in);
        QCOMPARE(in->propertyName(), QByteArray("pos"));
        QCOMPARE(in->duration(), 100);
        QCOMPARE(in->easingCurve().type(), QEasingCurve::OutQuad);
        QCOMPARE(in->startValue().toPoint(), QPoint(x, bottom - 20));
        QCOMPARE(in->endValue().toPoint(), QPoint(x, bottom - 10));
        QTRY_COMPARE(popup.pos(), QPoint(x, bottom - 10));
        QTRY_VERIFY(!runningAnimation(&popup)); // deleted when stopped

        QSignalSpy hidden(&popup, &SamplePopup::s_hide);
        popup.hideRun();
        auto *out = runningAnimation(&popup);
        QVERIFY(out);
        QCOMPARE(out->duration(), 50);
        QCOMPARE(out->easingCurve().type(), QEasingCurve::Linear);
        QCOMPARE(out->startValue().toPoint(), QPoint(x, bottom - 10));
        QCOMPARE(out->endValue().toPoint(), QPoint(x, bottom - 20));
        QTRY_VERIFY(!popup.isVisible());
        QCOMPARE(hidden.count(), 1);
        QCOMPARE(popup.pos(), QPoint(x, bottom - 20));
    }

    // Each slide-out is an animation of its own, but Qt stops a running animation of the same property
    // when another starts: the first never finishes, so the pop-up hides and reports it once.
    void secondSlideOutRestartsTheSlide()
    {
        QWidget owner;
        SamplePopup popup(&owner);
        popup.setAnchorRect(QRect(400, 400, 50, 30));
        popup.showRun();
        QTRY_VERIFY(!runningAnimation(&popup));
        QSignalSpy hidden(&popup, &SamplePopup::s_hide);
        popup.hideRun();
        auto *first = runningAnimation(&popup);
        popup.hideRun();
        QCOMPARE(first->state(), QAbstractAnimation::Stopped);
        QTRY_VERIFY(!popup.isVisible());
        QTest::qWait(120);
        QCOMPARE(hidden.count(), 1);
    }

    // Focus inside the pop-up (also between its own fields) keeps it; focus on another widget of the
    // program slides it out; no focus widget at all (another program) keeps it.
    void focusLoss_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("hides");
        QTest::newRow("inside") << "inside" << false;
        QTest::newRow("search field to inside") << "search to inside" << false;
        QTest::newRow("another widget") << "outside" << true;
        QTest::newRow("search field to another widget") << "search to outside" << true;
        QTest::newRow("no widget") << "none" << false;
    }
    void focusLoss()
    {
        QFETCH(QString, target);
        QFETCH(bool, hides);
        QWidget owner;
        auto *ownerField = new QLineEdit(&owner);
        owner.show();
        SamplePopup popup(&owner);
        popup.setAnchorRect(QRect(300, 300, 60, 30));
        popup.showRun();
        QApplication::setActiveWindow(&popup);
        QTRY_VERIFY(popup.isActiveWindow());
        (target.startsWith("search") ? static_cast<QWidget *>(popup.search) : &popup)->setFocus();
        QTRY_VERIFY(popup.hasFocus() || popup.search->hasFocus());
        QSignalSpy hidden(&popup, &SamplePopup::s_hide);

        if (target.endsWith("inside")) {
            popup.other->setFocus();
        } else if (target.endsWith("outside")) {
            QApplication::setActiveWindow(&owner);
            ownerField->setFocus();
        } else {
            QApplication::setActiveWindow(nullptr);
        }
        if (hides) {
            QTRY_COMPARE(hidden.count(), 1);
            QVERIFY(!popup.isVisible());
        } else {
            QTest::qWait(120); // longer than a slide-out would take
            QVERIFY(popup.isVisible());
            QCOMPARE(hidden.count(), 0);
        }
    }

    void focusOutOfHiddenPopupDoesNothing()
    {
        QWidget owner;
        SamplePopup popup(&owner);
        QVERIFY(!uikit::focusLeftPopup(&popup));
        QFocusEvent out(QEvent::FocusOut);
        QVERIFY(uikit::isFocusOutOf(popup.search, &out, popup.search));
        QVERIFY(!uikit::isFocusOutOf(popup.other, &out, popup.search));
        QFocusEvent in(QEvent::FocusIn);
        QVERIFY(!uikit::isFocusOutOf(popup.search, &in, popup.search));
    }

    // Escape hides at once, without a slide or s_hide, and leaves the event unaccepted; other keys go on.
    void escape()
    {
        QWidget owner;
        SamplePopup popup(&owner);
        popup.setAnchorRect(QRect(300, 300, 60, 30));
        popup.showRun();
        QSignalSpy hidden(&popup, &SamplePopup::s_hide);
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QVERIFY(!uikit::hideOnEscape(&popup, &other));
        QVERIFY(popup.isVisible());

        QTest::ignoreMessage(QtInfoMsg, "keyPressEvent, ignore Key_Escape, key: 16777216");
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        escape.accept();
        QVERIFY(uikit::hideOnEscape(&popup, &escape));
        QVERIFY(!escape.isAccepted());
        QVERIFY(!popup.isVisible());
        QTest::qWait(120);
        QCOMPARE(hidden.count(), 0);
    }

    // Left presses on the background or on a label start a drag; a button keeps its presses; any release
    // ends the drag; a maximised dialog first returns to its normal size.
    void drag()
    {
        QDialog dialog;
        dialog.setGeometry(200, 200, 300, 200);
        auto *label = new QLabel("label", &dialog);
        label->setGeometry(10, 10, 100, 20);
        auto *button = new QPushButton("button", &dialog);
        button->setGeometry(10, 100, 100, 30);
        auto *drag = new DragMover(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QTest::mousePress(&dialog, Qt::RightButton, Qt::NoModifier, QPoint(150, 50));
        QVERIFY(!drag->isPressed());
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(!drag->isPressed());
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));

        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(drag->isPressed());
        QCOMPARE(drag->pressPosition(), QPoint(15, 15)); // in the dialog's coordinates
        const QPoint before = dialog.pos();
        QMouseEvent move(QEvent::MouseMove, QPointF(45, 35), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        drag->move(&move);
        QCOMPARE(dialog.pos(), before + QPoint(30, 20));
        QMouseEvent right(QEvent::MouseButtonRelease, QPointF(45, 35), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &right);
        QVERIFY(!drag->isPressed());
        drag->move(&move);
        QCOMPARE(dialog.pos(), before + QPoint(30, 20)); // no longer follows

        dialog.showMaximized();
        QTRY_VERIFY(dialog.isMaximized());
        QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(100, 60));
        QVERIFY(drag->isPressed());
        drag->move(&move);
        QVERIFY(!dialog.isMaximized());
    }

    void placement()
    {
        QWidget parent;
        parent.setGeometry(100, 50, 801, 601);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QWidget window(&parent, Qt::Tool);
        window.resize(201, 41);
        uikit::moveToParentCenter(&window, &parent);
        QCOMPARE(window.pos(), parent.mapToGlobal(QPoint(400 - 100, 300 - 20)));
        uikit::moveToParentTop(&window, &parent, 111);
        QCOMPARE(window.pos(), parent.mapToGlobal(QPoint(300, 111)));
        const QPoint kept = window.pos();
        uikit::moveToParentCenter(&window, nullptr);
        QCOMPARE(window.pos(), kept);
    }

    void fonts()
    {
        QWidget w;
        const QFont font = uikit::applyWindowFont(&w);
        QCOMPARE(w.font().family(), font.family());
        QCOMPARE(font.family(), QString::fromUtf8("微软雅黑"));
        const QFont title = uikit::defaultFont(16, true);
        QCOMPARE(title.pixelSize(), 16);
        QCOMPARE(title.weight(), int(QFont::Bold));
    }

    // The wrap rule of the chip lines, on items of fixed widths in a container whose working area (margins
    // taken off) is 100 wide, spacing 5 both ways.
    void flowPlacement_data()
    {
        QTest::addColumn<QVector<QSize>>("sizes");
        QTest::addColumn<QVector<QRect>>("expected");
        // The second item ends exactly at the right edge: it stays on the line.
        QTest::newRow("45 and 50 share a line")
            << QVector<QSize>{{45, 20}, {50, 20}} << QVector<QRect>{{0, 0, 45, 20}, {50, 0, 50, 20}};
        // It would end one past the edge: the next line, at the left edge, 5 below the first line.
        QTest::newRow("48 and 48 wrap") << QVector<QSize>{{48, 20}, {48, 20}}
                                        << QVector<QRect>{{0, 0, 48, 20}, {0, 25, 48, 20}};
        QTest::newRow("an over-wide first item stays alone")
            << QVector<QSize>{{130, 20}, {30, 20}} << QVector<QRect>{{0, 0, 130, 20}, {0, 25, 30, 20}};
        QTest::newRow("over-wide on a later line too")
            << QVector<QSize>{{30, 20}, {130, 20}, {30, 20}}
            << QVector<QRect>{{0, 0, 30, 20}, {0, 25, 130, 20}, {0, 50, 30, 20}};
        // The next line starts below the tallest item of the line before.
        QTest::newRow("line height is the tallest item")
            << QVector<QSize>{{40, 20}, {40, 31}, {40, 10}}
            << QVector<QRect>{{0, 0, 40, 20}, {45, 0, 40, 31}, {0, 36, 40, 10}};
    }
    void flowPlacement()
    {
        QFETCH(QVector<QSize>, sizes);
        QFETCH(QVector<QRect>, expected);
        QWidget container;
        auto *flow = new FlowLayout(&container, 6, 5, 5);
        QList<QWidget *> items;
        for (const QSize &size : sizes) {
            auto *item = new QWidget(&container);
            item->setFixedSize(size);
            flow->addWidget(item);
            items << item;
        }
        flow->setGeometry(QRect(0, 0, 112, 300));
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(items.at(i)->geometry(), expected.at(i).translated(6, 6));
        // The same rule as a plain placement, shared with the other chip layouts.
        QCOMPARE(FlowLayout::place(sizes, QRect(0, 0, 100, 300), 5, 5), expected);
    }

    // A fixed size hint and no height-for-width: wrapped lines never make the container ask for more room.
    void flowLayoutMembers()
    {
        QWidget container;
        auto *flow = new FlowLayout(&container, 6, 4, 2);
        QCOMPARE(container.layout(), flow);
        QCOMPARE(flow->contentsMargins(), QMargins(6, 6, 6, 6));
        QCOMPARE(flow->horizontalSpacing(), 4);
        QCOMPARE(flow->verticalSpacing(), 2);
        QCOMPARE(flow->sizeHint(), QSize(400, 200));
        QCOMPARE(flow->minimumSize(), QSize(0, 0));
        QVERIFY(!flow->hasHeightForWidth());
        QPointer<QWidget> first = new QWidget(&container);
        auto *second = new QWidget(&container);
        flow->addWidget(first);
        flow->addWidget(second);
        QCOMPARE(flow->count(), 2);
        QCOMPARE(flow->itemAt(1)->widget(), second);
        QVERIFY(!flow->itemAt(2));
        QVERIFY(!flow->itemAt(-1));
        QVERIFY(!flow->takeAt(2));
        QVERIFY(!flow->takeAt(-1));
        QLayoutItem *taken = flow->takeAt(0);
        QCOMPARE(taken->widget(), first.data());
        QCOMPARE(flow->count(), 1);
        delete taken;
        // Hidden items take room in this layout; the shared placement can leave them out.
        second->hide();
        QList<QLayoutItem *> list{flow->itemAt(0)};
        auto *third = new QWidget(&container);
        third->setFixedSize(10, 10);
        flow->addWidget(third);
        list << flow->itemAt(1);
        FlowLayout::placeItems(list, QRect(0, 0, 100, 100), 5, 5, true);
        QCOMPARE(third->geometry(), QRect(0, 0, 10, 10));
    }
};

QTEST_MAIN(TstUikit)
#include "tst_uikit.moc"
