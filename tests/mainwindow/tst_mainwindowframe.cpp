// The frameless main window on the offscreen platform: the border hit test, the cursor per border, the
// geometry of an edge resize (a window at its minimum size stops instead of sliding away), the maximise
// button's image per window state, the window's own painting per page, and the full-screen cursor poll
// with its slides of the title and tool bars.
#include "../common/imagecompare.h"
#include "../common/windowmouse.h"
#include "framelessgeometry.h"
#include "mainwindow.h"
#include "mainwindowtestaccess.h"

#include <QCursor>
#include <QImage>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using A = MainWindowTestAccess;
using FramelessGeometry::PanelMove;

namespace {

// Builds a window on the named page, shows it and waits until it is exposed. The default QRect()
// is invalid, so the page keeps its own size unless a geometry is given. It returns nullptr when
// exposure times out, which each caller turns into a failure with QVERIFY(w).
std::unique_ptr<MainWindow> shownWindow(const char *page, const QRect &geometry = QRect())
{
    auto w = std::make_unique<MainWindow>();
    // No tabChange is made for "tab1", so the window stays on the page it opens with; the log-in
    // tests expect that page to be the 460 x 485 card.
    if (QByteArray(page) != "tab1")
        w->tabChange(control<QWidget>(*w, page), true);
    if (geometry.isValid())
        w->setGeometry(geometry);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    return w;
}

// Runs every slide to its end at once, as its timer would.
void finishSlides(MainWindow &w)
{
    // Jumping each animation to its total duration ends it the way its own timer would, so its
    // end-of-slide handling (hiding the bars after a slide-out) runs now instead of after 300 or
    // 500 ms.
    for (QPropertyAnimation *a : A::runningSlides(w))
        a->setCurrentTime(a->totalDuration());
    // Lets whatever the ended slides posted run before the caller checks the bars.
    QCoreApplication::processEvents();
}

// Compares every channel, alpha included, against one tolerance: (250, 250, 250, 255) is near
// white at 6 but not at 4.
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

// What the window paints itself, without its children, on a transparent image.
QImage ownPainting(MainWindow &w)
{
    // The transparent fill leaves alpha 0 wherever the window paints nothing, which is how the
    // tests detect the clipped corners.
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // An empty QRegion renders the whole widget. Empty RenderFlags leave out DrawWindowBackground
    // and DrawChildren, so only the window's own paintEvent reaches the image.
    w.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // Converting from premultiplied makes pixelColor return plain channel values that can be
    // compared with a picture's own colours.
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TstMainWindowFrame : public QObject
{
    Q_OBJECT

private:
    // Passed to prepareMainWindowEnvironment and kept for the lifetime of the test object, so the
    // prepared directory stays in place for every test function.
    QTemporaryDir m_tmp;

private slots:
    void initTestCase() { QVERIFY(prepareMainWindowEnvironment(m_tmp)); }

    // --- hit test

    void hitTest_data()
    {
        // Flags are bits: top 1, left 2, right 4, bottom 8, and a corner is the sum of its two
        // sides. With an 8 px margin the left band is x 0..8 (nine columns) and the right band is
        // x 1192..1199 (eight columns), so 9 and 1191 fall just outside.
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("flags");
        // The class page is 1200 x 750.
        QTest::newRow("left 8") << QPoint(8, 300) << 2;
        QTest::newRow("left 9") << QPoint(9, 300) << 0;
        QTest::newRow("left 0") << QPoint(0, 300) << 2;
        QTest::newRow("right W-8") << QPoint(1192, 300) << 4;
        QTest::newRow("right W-9") << QPoint(1191, 300) << 0;
        QTest::newRow("right W-1") << QPoint(1199, 300) << 4;
        QTest::newRow("top 8") << QPoint(600, 8) << 1;
        QTest::newRow("top 9") << QPoint(600, 9) << 0;
        QTest::newRow("bottom H-8") << QPoint(600, 742) << 8;
        QTest::newRow("bottom H-9") << QPoint(600, 741) << 0;
        QTest::newRow("top-left") << QPoint(0, 0) << 3;
        QTest::newRow("top-left 8,8") << QPoint(8, 8) << 3;
        QTest::newRow("top-right") << QPoint(1199, 0) << 5;
        QTest::newRow("bottom-left") << QPoint(0, 749) << 10;
        QTest::newRow("bottom-right") << QPoint(1199, 749) << 12;
        QTest::newRow("bottom-right W-8,H-8") << QPoint(1192, 742) << 12;
        QTest::newRow("inside") << QPoint(600, 300) << 0;
    }
    // Runs on an unshown window; switching to tab3 alone sets the 1200 x 750 size that the rows
    // are written for.
    void hitTest()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, flags);
        MainWindow w;
        w.tabChange(control<QWidget>(w, "tab3"), true);
        QCOMPARE(w.size(), QSize(1200, 750));
        // hitTestEdges answers true exactly when some edge is hit, and A::edgeFlags reads the
        // flags it left behind; both must agree with the standalone FramelessGeometry::edgeFlags
        // using the same 8 px margin.
        QCOMPARE(w.hitTestEdges(pos), flags != 0);
        QCOMPARE(A::edgeFlags(w), flags);
        QCOMPARE(FramelessGeometry::edgeFlags(pos, QSize(1200, 750), 8), flags);
    }

    // --- cursor

    void cursorPerFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("cursor");
        // Lists all sixteen flag values. Single sides and the four real corners get their natural
        // cursors (3 and 12 FDiag, 5 and 10 BDiag). Top with bottom (9) stays vertical, and every
        // mix that cannot happen at a real border, such as 6 = left + right or any three sides,
        // falls to the horizontal cursor.
        const QList<QPair<int, Qt::CursorShape>> rows = {
            {0, Qt::ArrowCursor},      {1, Qt::SizeVerCursor},    {2, Qt::SizeHorCursor},
            {3, Qt::SizeFDiagCursor},  {4, Qt::SizeHorCursor},    {5, Qt::SizeBDiagCursor},
            {6, Qt::SizeHorCursor},    {7, Qt::SizeHorCursor},    {8, Qt::SizeVerCursor},
            {9, Qt::SizeVerCursor},    {10, Qt::SizeBDiagCursor}, {11, Qt::SizeHorCursor},
            {12, Qt::SizeFDiagCursor}, {13, Qt::SizeHorCursor},   {14, Qt::SizeHorCursor},
            {15, Qt::SizeHorCursor},
        };
        // Rows are named by the flag value; the cursor is kept as an int so both columns use the
        // same plain type.
        for (const auto &row : rows)
            QTest::newRow(qPrintable(QString::number(row.first))) << row.first << int(row.second);
    }
    void cursorPerFlags()
    {
        QFETCH(int, flags);
        QFETCH(int, cursor);
        QCOMPARE(int(FramelessGeometry::cursorForEdges(flags)), cursor);
    }

    // A move that reaches the window with no button held sets the window's cursor by the border under it
    // (over the form's bare areas the areas choose their own cursor and the moves stop at the first widget
    // that does not track the mouse).
    void cursorOfTheWindow_data()
    {
        // On 1300 x 800 the bands are x <= 8, x >= 1292, y <= 8 and y >= 792. Points 3 px in from
        // a corner land in two bands at once.
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("cursor");
        // A 1300 x 800 class page.
        QTest::newRow("left") << QPoint(8, 400) << int(Qt::SizeHorCursor);
        QTest::newRow("off the left border") << QPoint(9, 400) << int(Qt::ArrowCursor);
        QTest::newRow("right") << QPoint(1292, 400) << int(Qt::SizeHorCursor);
        QTest::newRow("off the right border") << QPoint(1291, 400) << int(Qt::ArrowCursor);
        QTest::newRow("top") << QPoint(650, 8) << int(Qt::SizeVerCursor);
        QTest::newRow("bottom") << QPoint(650, 792) << int(Qt::SizeVerCursor);
        QTest::newRow("top-left") << QPoint(3, 3) << int(Qt::SizeFDiagCursor);
        QTest::newRow("top-right") << QPoint(1296, 3) << int(Qt::SizeBDiagCursor);
        QTest::newRow("bottom-left") << QPoint(3, 796) << int(Qt::SizeBDiagCursor);
        QTest::newRow("bottom-right") << QPoint(1296, 796) << int(Qt::SizeFDiagCursor);
    }
    void cursorOfTheWindow()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, cursor);
        // The explicit geometry gives the 1300 x 800 size the rows assume.
        auto w = shownWindow("tab3", QRect(100, 100, 1300, 800));
        QVERIFY(w);
        // From another shape, so that the move is what sets it.
        w->setCursor(cursor == Qt::ArrowCursor ? Qt::SizeAllCursor : Qt::ArrowCursor);
        // The window-local position and its global mapping are both filled in; no button is held,
        // so this is a hover and must not start a drag or a resize.
        QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &move);
        // The window has to take the move itself rather than let it pass on.
        QVERIFY(move.isAccepted());
        QCOMPARE(int(w->cursor().shape()), cursor);
        // A hover only changes the cursor and leaves both the drag state and the resize state off.
        QVERIFY(!A::dragging(*w) && !A::resizing(*w));
    }

    // --- resize geometry

    void resizedGeometry_data()
    {
        QTest::addColumn<QRect>("press");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("maximum");
        QTest::addColumn<QRect>("expected");
        // The press geometry's right edge is at 1400 and its bottom edge at 900; clamped rows are
        // computed from these fixed opposite sides.
        const QRect page(100, 100, 1300, 800);
        const QSize min(1200, 750);
        const QSize smallMin(1200, 684);
        const QSize max(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // Each growing row carries a 9 px move on the axis without a flag, which must be ignored:
        // for left, x 100 - 50 = 50 and width 1300 + 50 = 1350, with y and height unchanged.
        QTest::newRow("left grows") << page << 2 << QPoint(-50, 9) << min << max << QRect(50, 100, 1350, 800);
        QTest::newRow("right grows") << page << 4 << QPoint(50, 9) << min << max << QRect(100, 100, 1350, 800);
        QTest::newRow("top grows") << page << 1 << QPoint(9, -30) << min << max << QRect(100, 70, 1300, 830);
        QTest::newRow("bottom grows") << page << 8 << QPoint(9, 30) << min << max << QRect(100, 100, 1300, 830);
        QTest::newRow("top-left") << page << 3 << QPoint(-30, -20) << min << max << QRect(70, 80, 1330, 820);
        QTest::newRow("top-right") << page << 5 << QPoint(30, -20) << min << max << QRect(100, 80, 1330, 820);
        QTest::newRow("bottom-left") << page << 10 << QPoint(-30, 20) << min << max << QRect(70, 100, 1330, 820);
        QTest::newRow("bottom-right") << page << 12 << QPoint(30, 20) << min << max << QRect(100, 100, 1330, 820);
        QTest::newRow("no flags") << page << 0 << QPoint(30, 20) << min << max << page;
        // At the minimum the moved side stops and the opposite side stays where it was.
        QTest::newRow("left past minimum") << page << 2 << QPoint(200, 0) << min << max << QRect(200, 100, 1200, 800);
        QTest::newRow("top past minimum") << page << 1 << QPoint(0, 100) << min << max << QRect(100, 150, 1300, 750);
        QTest::newRow("top-left past minimum")
            << page << 3 << QPoint(300, 300) << min << max << QRect(200, 150, 1200, 750);
        // Bottom edge at 800: a height of 700 - 50 = 650 is clamped to 684, giving y = 800 - 684 =
        // 116.
        QTest::newRow("top past 684 on a small screen")
            << QRect(100, 100, 1300, 700) << 1 << QPoint(0, 50) << smallMin << max << QRect(100, 116, 1300, 684);
        QTest::newRow("right past minimum") << page << 4 << QPoint(-200, 0) << min << max << QRect(100, 100, 1200, 800);
        QTest::newRow("bottom past minimum") << page << 8 << QPoint(0, -100) << min << max << QRect(100, 100, 1300, 750);
        // A width of 1400 is over the 1350 maximum, so x = 1400 - 1350 = 50.
        QTest::newRow("left past maximum")
            << page << 2 << QPoint(-100, 0) << min << QSize(1350, 900) << QRect(50, 100, 1350, 800);
        // With minimum and maximum both equal to the card size, every resize returns the press
        // geometry unchanged.
        QTest::newRow("log-in card, left") << QRect(500, 300, 460, 485) << 2 << QPoint(100, 0) << QSize(460, 485)
                                           << QSize(460, 485) << QRect(500, 300, 460, 485);
        QTest::newRow("log-in card, top-left") << QRect(500, 300, 460, 485) << 3 << QPoint(-40, 50) << QSize(460, 485)
                                               << QSize(460, 485) << QRect(500, 300, 460, 485);
    }
    void resizedGeometry()
    {
        QFETCH(QRect, press);
        QFETCH(int, flags);
        QFETCH(QPoint, delta);
        QFETCH(QSize, minimum);
        QFETCH(QSize, maximum);
        QFETCH(QRect, expected);
        // Pure geometry with no window: the press rectangle, the flags and the total mouse
        // movement since the press give the new rectangle.
        QCOMPARE(FramelessGeometry::resizedGeometry(press, flags, delta, minimum, maximum), expected);
    }

    // The same through the window: a press on the border, moves, a release.
    void resizeByMouse_data()
    {
        // Each press point lies inside the 8 px band it is meant to hit, in window coordinates;
        // the expected rectangles are the same as the matching resizedGeometry rows.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QRect>("start");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("expected");
        const QRect page(100, 100, 1300, 800);
        QTest::newRow("left 8 px grows") << "tab3" << page << QPoint(8, 400) << QPoint(-50, 0) << QRect(50, 100, 1350, 800);
        QTest::newRow("left past minimum") << "tab3" << page << QPoint(4, 400) << QPoint(200, 0)
                                           << QRect(200, 100, 1200, 800);
        QTest::newRow("top past minimum") << "tab3" << page << QPoint(650, 4) << QPoint(0, 100)
                                          << QRect(100, 150, 1300, 750);
        QTest::newRow("top-left corner") << "tab3" << page << QPoint(3, 3) << QPoint(-30, -20)
                                         << QRect(70, 80, 1330, 820);
        QTest::newRow("top-left past minimum") << "tab3" << page << QPoint(3, 3) << QPoint(200, 100)
                                               << QRect(200, 150, 1200, 750);
        QTest::newRow("right past minimum") << "tab3" << page << QPoint(1296, 400) << QPoint(-200, 0)
                                            << QRect(100, 100, 1200, 800);
        QTest::newRow("bottom-right") << "tab3" << page << QPoint(1296, 796) << QPoint(40, 30)
                                      << QRect(100, 100, 1340, 830);
        QTest::newRow("bottom-left") << "tab3" << page << QPoint(3, 796) << QPoint(-10, 10) << QRect(90, 100, 1310, 810);
        // The card rows expect no change, the same result resizedGeometry gives when the card size
        // is both the minimum and the maximum.
        QTest::newRow("log-in card, left") << "tab1" << QRect(300, 50, 460, 485) << QPoint(4, 240) << QPoint(100, 0)
                                           << QRect(300, 50, 460, 485);
        QTest::newRow("log-in card, top-left") << "tab1" << QRect(300, 50, 460, 485) << QPoint(3, 3)
                                               << QPoint(60, 40) << QRect(300, 50, 460, 485);
    }
    void resizeByMouse()
    {
        QFETCH(QString, page);
        QFETCH(QRect, start);
        QFETCH(QPoint, press);
        QFETCH(QPoint, delta);
        QFETCH(QRect, expected);
        // The page comes as a QString from the data table and is turned back into a C string for
        // shownWindow.
        auto w = shownWindow(qPrintable(page), start);
        QVERIFY(w);
        // Confirms the start geometry was applied exactly, since every expected rectangle is
        // worked out from it.
        QCOMPARE(w->geometry(), start);
        WindowMouse mouse(*w);
        // A press at the point, moves adding up to the delta, then a release.
        mouse.drag(press, delta);
        QCOMPARE(w->geometry(), expected);
        // After the release neither the resize state nor the drag state may stay on, otherwise
        // later moves would keep changing the window.
        QVERIFY(!A::resizing(*w));
        QVERIFY(!A::dragging(*w));
    }

    // --- maximise button

    void maxButtonImage_data()
    {
        // "renormal" maximises and then restores, to check that the image comes back after a
        // change.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("image");
        QTest::newRow("normal") << "normal" << "t0max";
        QTest::newRow("maximised") << "maximised" << "t0default";
        QTest::newRow("full screen") << "fullscreen" << "t0max";
        QTest::newRow("back to normal") << "renormal" << "t0max";
    }
    void maxButtonImage()
    {
        QFETCH(QString, state);
        QFETCH(QString, image);
        auto w = shownWindow("tab3");
        QVERIFY(w);
        auto *max = control<QPushButton>(*w, "pushButtonMax");
        // The state changes are polled with QTRY because the window's state is only reported after
        // the platform applies it.
        if (state == "maximised") {
            w->showMaximized();
            QTRY_VERIFY(w->isMaximized());
        } else if (state == "fullscreen") {
            w->showFullScreen();
            QTRY_VERIFY(w->isFullScreen());
        } else if (state == "renormal") {
            w->showMaximized();
            // Waits until the maximised image is in place first, so the later check proves a
            // switch back and not a sheet that never changed.
            QTRY_VERIFY(max->styleSheet().contains("t0default"));
            w->showNormal();
            QTRY_VERIFY(!w->isMaximized());
        }
        // The image name is put into the exact declaration the button's style sheet is expected to
        // contain.
        const QString url = QString("image: url(:/resources/images/%1.png);").arg(image);
        // On failure the message prints the whole style sheet.
        QTRY_VERIFY2(max->styleSheet().contains(url), qPrintable(max->styleSheet()));
        // The same image in all three states of the button, white text, no border when pressed.
        QCOMPARE(max->styleSheet().count(url), 3);
        QVERIFY(max->styleSheet().contains("QPushButton:hover{" + url + "color: rgb(243, 243, 243);}"));
        QVERIFY(max->styleSheet().contains("QPushButton:pressed{" + url + "border:none;}"));
    }

    // --- the window's own painting

    // The log-in page is a white card with rounded corners, its picture at the top clipped to the corners
    // and a light rim drawn in three rounded outlines.
    void paintLogInCard()
    {
        // The card page gives 460 x 485, checked next, which all the sample points below depend
        // on.
        auto w = shownWindow("tab1");
        QVERIFY(w);
        QCOMPARE(w->size(), QSize(460, 485));
        // Only the window's own painting; the child widgets are left out by ownPainting.
        const QImage image = ownPainting(*w);
        const int W = image.width();
        const int H = image.height();

        // Outside the rounded corners nothing is painted.
        for (const QPoint &p : {QPoint(0, 0), QPoint(W - 1, 0), QPoint(0, H - 1), QPoint(W - 1, H - 1), QPoint(2, 2)})
            QVERIFY2(image.pixelColor(p).alpha() == 0, qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));

        // The picture, scaled to the width at its own height, at the top.
        const QImage picture = QImage(":/resources/images/app_bg.png")
                                   .scaled(W, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                   .convertToFormat(QImage::Format_ARGB32);
        // Fails early if the resource did not load, since the colour checks below would mean
        // nothing without it.
        QVERIFY(!picture.isNull());
        // The picture is opaque at (2, 2), so the transparent corner above must come from clipping
        // and not from the picture itself.
        QVERIFY(picture.pixelColor(2, 2).alpha() > 0); // the picture itself covers the corner it is clipped to
        // All four sample points lie within the picture's 180 px.
        for (const QPoint &p : {QPoint(W / 2, 20), QPoint(300, 40), QPoint(40, 30), QPoint(W - 40, 120)}) {
            const QColor expected = picture.pixelColor(p);
            // Painted over the white card.
            const double a = expected.alphaF();
            const QColor over(qRound(expected.red() * a + 255 * (1 - a)), qRound(expected.green() * a + 255 * (1 - a)),
                              qRound(expected.blue() * a + 255 * (1 - a)));
            // The tolerance of 6 covers small rounding differences between the test's scaled
            // picture and the window's drawing.
            QVERIFY2(near(image.pixelColor(p), over, 6), qPrintable(QString("%1,%2: %3 against %4")
                                                                      .arg(p.x())
                                                                      .arg(p.y())
                                                                      .arg(image.pixelColor(p).name(QColor::HexArgb))
                                                                      .arg(over.name(QColor::HexArgb))));
        }
        // Guards against a picture that happens to be white at this point, which would let the
        // card pass for the picture.
        QVERIFY(!near(image.pixelColor(300, 40), Qt::white, 10)); // not the white card there

        // Below the picture, the white card.
        for (const QPoint &p : {QPoint(W / 2, H / 2), QPoint(20, H - 40), QPoint(W - 20, 300)})
            QVERIFY(near(image.pixelColor(p), Qt::white, 1));

        // The rim: light grey on the left, right and bottom sides, fading towards the inside; white inside.
        const int y = 300;
        // The card's white at x = 20 on the same row is the reference for the rim.
        const QColor white = image.pixelColor(20, y);
        for (const QPoint &rim : {QPoint(1, y), QPoint(W - 2, y), QPoint(W / 2, H - 2)}) {
            const QColor c = image.pixelColor(rim);
            // Each rim pixel must be opaque, at least 2 darker in red than the reference, and no
            // darker than 238.
            QVERIFY2(c.alpha() == 255 && c.red() < white.red() - 1 && c.red() >= 238,
                     qPrintable(QString("%1,%2: %3").arg(rim.x()).arg(rim.y()).arg(c.name(QColor::HexArgb))));
        }
        // The outermost rim column is no lighter than the one two pixels in, so the rim fades
        // towards the inside.
        QVERIFY(image.pixelColor(1, y).red() <= image.pixelColor(3, y).red());
        // By 6 px in the card is plain white again, so the rim stays within its first few pixels.
        QVERIFY(near(image.pixelColor(6, y), Qt::white, 1));
    }

    void paintOtherPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("web page") << "tab2";
        QTest::newRow("class page") << "tab3";
    }
    // Unlike the card, these pages must paint an opaque white rectangle with square corners.
    void paintOtherPages()
    {
        QFETCH(QString, page);
        auto w = shownWindow(qPrintable(page));
        QVERIFY(w);
        const QImage image = ownPainting(*w);
        const int W = image.width();
        // Corner, edge and middle points are all checked against white with the shared tolerance,
        // and the failing colour is printed as text.
        const int H = image.height();
        // A plain white rectangle, corners included.
        for (const QPoint &p : {QPoint(0, 0), QPoint(W - 1, 0), QPoint(0, H - 1), QPoint(W - 1, H - 1),
                                QPoint(1, H / 2), QPoint(W / 2, H / 2), QPoint(W / 2, 20)})
            QVERIFY2(imagecompare::channelDistance(image.pixel(p), qRgb(255, 255, 255)) <= imagecompare::kTolerance,
                     qPrintable(imagecompare::argbText(image.pixel(p))));
    }

    // --- full screen: the cursor poll

    void panelPoll_data()
    {
        // The rows rely on the limits computed in panelPoll. A cursor at or above the top limit
        // shows the bars, a cursor below the bottom limit shows them, and a point between the
        // limits hides them. Exactly on the bottom limit nothing changes. Up to 2 px outside the
        // window is still counted as inside, while 3 px outside hides the bars. A change starts
        // two slides; no change starts none.
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("shownBefore");
        QTest::addColumn<bool>("shownAfter");
        QTest::addColumn<int>("slides");
        // where: the cursor's place; offset moves it (pixels below a limit, or outside the window).
        QTest::newRow("title band + 10, in") << "top" << 10 << true << false << true << 2;
        QTest::newRow("title band + 10, already in") << "top" << 10 << true << true << true << 0;
        QTest::newRow("title band + 11, out") << "top" << 11 << true << true << false << 2;
        QTest::newRow("title band + 11, already out") << "top" << 11 << true << false << false << 0;
        // Offset -54 puts the cursor at topLimit - 64, which is the window's own top row.
        QTest::newRow("window's top edge, in") << "top" << -54 << true << false << true << 2;
        QTest::newRow("below the tool bar's limit, in") << "bottom" << 1 << true << false << true << 2;
        QTest::newRow("at the tool bar's limit, nothing") << "bottom" << 0 << true << false << false << 0;
        QTest::newRow("at the tool bar's limit, stays in") << "bottom" << 0 << true << true << true << 0;
        QTest::newRow("above the tool bar's limit, out") << "bottom" << -1 << true << true << false << 2;
        // These points sit 20 px below the window's top, inside the title band, yet 3 px outside
        // the window still hides the bars.
        QTest::newRow("3 px left of the window, out") << "left" << 3 << true << true << false << 2;
        QTest::newRow("2 px left of the window, stays in") << "left" << 2 << true << true << true << 0;
        QTest::newRow("3 px right of the window, out") << "right" << 3 << true << true << false << 2;
        QTest::newRow("2 px right of the window, stays in") << "right" << 2 << true << true << true << 0;
        QTest::newRow("3 px above the window, out") << "above" << 3 << true << true << false << 2;
        QTest::newRow("3 px below the window, out") << "below" << 3 << true << true << false << 2;
        QTest::newRow("outside, already out") << "below" << 3 << true << false << false << 0;
        // Outside full screen the poll leaves the shown flag as it was and starts nothing, whether
        // that flag is true or false.
        QTest::newRow("not full screen, top") << "top" << 10 << false << false << false << 0;
        QTest::newRow("not full screen, middle") << "top" << 11 << false << true << true << 0;
    }
    void panelPoll()
    {
        QFETCH(QString, where);
        QFETCH(int, offset);
        QFETCH(bool, fullScreen);
        QFETCH(bool, shownBefore);
        QFETCH(bool, shownAfter);
        QFETCH(int, slides);
        auto w = shownWindow("tab3");
        QVERIFY(w);
        if (fullScreen) {
            // Entering full screen through its tool button starts the cursor poll timer.
            QTest::mouseClick(control<QWidget>(*w, "toolButtonT3B7"), Qt::LeftButton);
            QTRY_VERIFY(w->isFullScreen());
            QVERIFY(A::mouseTimer(*w)->isActive());
            // The existing comment gives the reason; the row's cursor must not be polled before it
            // is set.
            A::mouseTimer(*w)->stop(); // the poll runs here only when the test calls it
        }
        // Sets the starting state directly, so each row checks a single transition from a known
        // state.
        A::panelsShown(*w) = shownBefore;
        // The window's global rectangle, because QCursor positions are global.
        const QRect g(w->mapToGlobal(QPoint(0, 0)), w->size());
        const int topLimit = g.top() + control<QWidget>(*w, "widgetTop")->height() + 10;
        // Pins the title band at 64 px (a 54 px bar plus 10), which the offsets in the rows are
        // counted from.
        QCOMPARE(topLimit, g.top() + 64);
        // The bottom limit is 10 px above the bottom frame's top edge, in global coordinates.
        const int bottomLimit = control<QWidget>(*w, "widgetT3Bottom")->mapToGlobal(QPoint(0, 0)).y() - 10;
        QPoint cursor;
        if (where == "top")
            cursor = QPoint(g.center().x(), topLimit - 10 + offset);
        else if (where == "bottom")
            cursor = QPoint(g.center().x(), bottomLimit + offset);
        else if (where == "left")
            cursor = QPoint(g.left() - offset, g.top() + 20);
        else if (where == "right")
            cursor = QPoint(g.left() + g.width() + offset, g.top() + 20);
        else if (where == "above")
            cursor = QPoint(g.center().x(), g.top() - offset);
        else
            cursor = QPoint(g.center().x(), g.top() + g.height() + offset);
        // Reading the position back confirms the platform moved the cursor, since the poll reads
        // it from there.
        QCursor::setPos(cursor);
        QCOMPARE(QCursor::pos(), cursor);
        // Calls the poll slot by name; invokeMethod returns false if no such slot exists.
        QVERIFY(QMetaObject::invokeMethod(w.get(), "slot_timerMouse"));
        QCOMPARE(A::panelsShown(*w), shownAfter);
        QCOMPARE(A::runningSlides(*w).size(), slides);
        finishSlides(*w);
        // Bar visibility is only checked when slides ran: at the end of a slide-out both bars are
        // hidden, and for a slide-in both are visible.
        if (slides) {
            QCOMPARE(control<QWidget>(*w, "widgetTop2")->isVisible(), shownAfter);
            QCOMPARE(control<QWidget>(*w, "widgetT3Bottom2")->isVisible(), shownAfter);
        }
    }

    // The slides themselves: out in 300 ms on a straight line, the bars hidden at the end; in within
    // 500 ms slowing down, the bars shown from the start.
    void slides()
    {
        auto w = shownWindow("tab3");
        QVERIFY(w);
        auto *top = control<QWidget>(*w, "widgetTop2");
        auto *bottom = control<QWidget>(*w, "widgetT3Bottom2");
        const int bottomFrame = control<QWidget>(*w, "widgetT3Bottom")->height();
        // Called directly, outside full screen, so only the two slides are under test.
        w->slideInPanels();
        // The order is fixed: the top bar first, then the bottom bar.
        QList<QPropertyAnimation *> in = A::runningSlides(*w);
        QCOMPARE(in.size(), 2);
        for (QPropertyAnimation *a : in) {
            QCOMPARE(a->propertyName(), QByteArray("pos"));
            QCOMPARE(a->duration(), 500);
            QCOMPARE(a->easingCurve().type(), QEasingCurve::OutQuad);
            QCOMPARE(a->endValue().toPoint(), QPoint(0, 0));
            // The bars are made visible before the slide-in moves them, so they can be seen while
            // coming in.
            QVERIFY(static_cast<QWidget *>(a->targetObject())->isVisible());
        }
        QCOMPARE(in.at(0)->targetObject(), top);
        // The top bar starts its own height above its place; the bottom bar starts pushed down by
        // its frame's height.
        QCOMPARE(in.at(0)->startValue().toPoint(), QPoint(0, -top->height()));
        QCOMPARE(in.at(1)->targetObject(), bottom);
        QCOMPARE(in.at(1)->startValue().toPoint(), QPoint(0, bottomFrame));
        finishSlides(*w);
        QTRY_VERIFY(w->findChildren<QPropertyAnimation *>().isEmpty()); // deleted when stopped
        QCOMPARE(top->pos(), QPoint(0, 0));

        // Slides start only once the previous ones are gone, so the next list holds only the
        // slide-out.
        w->slideOutPanels();
        QList<QPropertyAnimation *> out = A::runningSlides(*w);
        QCOMPARE(out.size(), 2);
        for (QPropertyAnimation *a : out) {
            QCOMPARE(a->duration(), 300);
            QCOMPARE(a->easingCurve().type(), QEasingCurve::Linear);
            QCOMPARE(a->startValue().toPoint(), QPoint(0, 0));
        }
        // The slide-out's end points mirror the slide-in's start points.
        QCOMPARE(out.at(0)->endValue().toPoint(), QPoint(0, -top->height()));
        QCOMPARE(out.at(1)->endValue().toPoint(), QPoint(0, bottomFrame));
        finishSlides(*w);
        // The bars are hidden only once the slides end, which finishSlides brings about at once.
        QVERIFY(!top->isVisible());
        QVERIFY(!bottom->isVisible());
        QTRY_VERIFY(w->findChildren<QPropertyAnimation *>().isEmpty());
    }

    // The cursor turns back while the bars slide out: they slide in and stay; the slide-out, which would
    // hide them when it ends, stops as the slide-in starts.
    void slideInDuringSlideOut()
    {
        auto w = shownWindow("tab3");
        QVERIFY(w);
        QTest::mouseClick(control<QWidget>(*w, "toolButtonT3B7"), Qt::LeftButton);
        QTRY_VERIFY(w->isFullScreen());
        // Stopped so that only the two explicit polls below run.
        A::mouseTimer(*w)->stop();
        const QPoint topLeft = w->mapToGlobal(QPoint(0, 0));
        A::panelsShown(*w) = true;
        // Mid-height at x = 200 is below the 64 px title band and above the bottom limit, so this
        // poll hides the bars and starts two slides.
        QCursor::setPos(topLeft + QPoint(200, w->height() / 2));
        QVERIFY(QMetaObject::invokeMethod(w.get(), "slot_timerMouse"));
        QVERIFY(!A::panelsShown(*w));
        QCOMPARE(A::runningSlides(*w).size(), 2);
        // 5 px from the top is inside the title band, so the bars come back while the slide-out is
        // still running.
        QCursor::setPos(topLeft + QPoint(200, 5));
        QVERIFY(QMetaObject::invokeMethod(w.get(), "slot_timerMouse"));
        QVERIFY(A::panelsShown(*w));
        QCOMPARE(A::runningSlides(*w).size(), 2); // the slide-in alone
        // If the stopped slide-out had still reached its end, it would have hidden the bars; both
        // stay visible and in place.
        finishSlides(*w);
        for (const char *name : {"widgetTop2", "widgetT3Bottom2"}) {
            QVERIFY2(control<QWidget>(*w, name)->isVisible(), name);
            QCOMPARE(control<QWidget>(*w, name)->pos(), QPoint(0, 0));
        }
    }

    // Leaving full screen while the bars slide out stops the slide: both bars shown where they belong.
    void leaveDuringSlideOut()
    {
        auto w = shownWindow("tab3");
        QVERIFY(w);
        QTest::mouseClick(control<QWidget>(*w, "toolButtonT3B7"), Qt::LeftButton);
        QTRY_VERIFY(w->isFullScreen());
        // Marks the bars as shown before the slide-out, as a poll would have left them.
        A::panelsShown(*w) = true;
        w->slideOutPanels();
        QList<QPropertyAnimation *> out = A::runningSlides(*w);
        QCOMPARE(out.size(), 2);
        // Moves only the top bar's slide halfway through its 300 ms; the next line checks that it
        // has really moved up.
        out.first()->setCurrentTime(150);
        QVERIFY(control<QWidget>(*w, "widgetTop2")->pos().y() < 0);
        // Leaving full screen has to stop the slides and the poll timer and reset the shown flag.
        w->disFullscreen();
        QVERIFY(A::runningSlides(*w).isEmpty());
        QVERIFY(!w->isFullScreen());
        QVERIFY(!A::mouseTimer(*w)->isActive());
        QVERIFY(!A::panelsShown(*w));
        // QTRY_VERIFY waits until the stopped animations have been deleted.
        QTRY_VERIFY(w->findChildren<QPropertyAnimation *>().isEmpty());
        for (const char *name : {"widgetTop2", "widgetT3Bottom2"}) {
            QVERIFY2(control<QWidget>(*w, name)->isVisible(), name);
            // QTRY_COMPARE waits until the top bar, left halfway, is back at (0, 0).
            QTRY_COMPARE(control<QWidget>(*w, name)->pos(), QPoint(0, 0));
        }
    }
};

// Creates the application the widgets need, then runs every private slot of the test class in
// turn.
QTEST_MAIN(TstMainWindowFrame)
#include "tst_mainwindowframe.moc"
