// The main form's small widgets and the window's placement and clean-up rules, each on its own.
#include "initresources.h"
#include "langbutton.h"
#include "loading.h"
#include "mainwindow.h"
#include "mousewidget.h"
#include "mytoolbutton.h"
#include "recordingcleanup.h"
#include "windowfitting.h"

#include <QDir>
#include <QFile>
#include <QHoverEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <utime.h>

namespace {

// Sets a file's modification time, days before now.
bool ageFile(const QString &path, double days)
{
    // Writes a few bytes so the file exists and is not empty, then moves its times back.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("pcm");
    f.close();
    // For example, 14 days gives 14 × 86400 = 1 209 600 s before now. Fractional days are kept
    // because the product is taken before truncation.
    const qint64 when = QDateTime::currentSecsSinceEpoch() - qint64(days * 86400);
    struct utimbuf times;
    times.actime = static_cast<time_t>(when);
    // Access and modification times are both set through POSIX utime. The function returns false
    // if the open or utime fails.
    times.modtime = static_cast<time_t>(when);
    return ::utime(QFile::encodeName(path).constData(), &times) == 0;
}

// Counts the mouse moves that reach a widget.
struct MoveCounter : QObject
{
    // Counts only MouseMove events. Returning false lets each event go on to its target, so
    // counting does not change what the widget sees.
    int moves = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            ++moves;
        return false;
    }
};

} // namespace

// The tests share no state: each one builds its own widgets, files or rectangles.
class TstMainWindowWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Registers the resources once, so the ":/resources/images/..." icon paths used below resolve.
    void initTestCase() { varnoltInitResources(); }

    // --- Loading

    void loadingLayout()
    {
        Loading loading;
        loading.resize(60, 60);
        loading.show(); // the first resize event fills the layout
        QVERIFY(QTest::qWaitForWindowExposed(&loading));
        QCOMPARE(loading.objectName(), QString("Loading"));
        // For a 60 × 60 widget the centre is (30, 30) and the orbit 27, so dot 0 lies at (30 + 27,
        // 30) = (57, 30).
        QCOMPARE(loading.orbit(), 27.0f);
        QCOMPARE(loading.dotCount(), 12);
        QCOMPARE(loading.dotRadius(0) * 2, 4.0f); // the first dot is 4 px across
        QCOMPARE(loading.dotRadius(11) * 2, 1.0f);
        // Radii fall linearly from 2 at dot 0 to 0.5 at dot 11, 1.5/11 per step. Dot 6 has 2 −
        // 0.818… ≈ 1.182.
        QVERIFY(qAbs(loading.dotRadius(6) - (2.0f - 1.5f / 11 * 6)) < 1e-6f);
        // Dot 0 at three o'clock, dot 3 at twelve (the angles run clockwise on screen: y grows downwards).
        QCOMPARE(loading.dotCenter(0), QPointF(57, 30));
        // The dots are 30° apart, so dot 3 is 90° round: x = 30 and y = 30 + 27 = 57.
        QVERIFY(qAbs(loading.dotCenter(3).x() - 30) < 1e-4 && qAbs(loading.dotCenter(3).y() - 57) < 1e-4);
        QVERIFY(loading.dotCenter(1).y() > 30);
    }

    void loadingPaintAdvances()
    {
        Loading loading;
        loading.resize(60, 60);
        QResizeEvent resize(QSize(60, 60), QSize());
        // A resize event sent by hand fills the layout without showing a window.
        QCoreApplication::sendEvent(&loading, &resize);
        auto largestDotAt = [&](QPointF c) {
            QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            // Every render is a paint, and each paint advances the step by one. The checks below
            // therefore move the animation themselves.
            loading.render(&image);
            // 1.8 px off the centre lies inside a dot of radius 2 only.
            return qAlpha(image.pixel(int(c.x() + 1.8), int(c.y()))) > 0
                   || qAlpha(image.pixel(int(c.x() - 1.8), int(c.y()))) > 0;
        };
        QVERIFY(largestDotAt(loading.dotCenter(0)));
        QCOMPARE(loading.step(), 1);
        QVERIFY(largestDotAt(loading.dotCenter(1))); // one place clockwise per paint
        // The third render happens inside this check. The step comparison runs only when dot 0
        // still looks largest, and either way the step is 3 after three paints.
        QVERIFY(!largestDotAt(loading.dotCenter(0)) || loading.step() == 3);
        QCOMPARE(loading.step(), 3);
    }

    void loadingTimer()
    {
        Loading loading;
        QVERIFY(!loading.isRunning());
        loading.start();
        QVERIFY(loading.isRunning());
        loading.stop();
        loading.stop(); // stopping a stopped timer is fine
        QVERIFY(!loading.isRunning());
    }

    // --- MouseWidget

    void mouseRegions_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("region");
        QTest::addColumn<int>("cursor");
        // A 200 x 100 parent; the bounds are strict: 7 is the edge, 8 is not.
        QTest::newRow("top-left") << QPoint(7, 7) << 1 << 1 << 11 << int(Qt::SizeFDiagCursor);
        QTest::newRow("x 8 is middle") << QPoint(8, 7) << 1 << 1 << 12 << int(Qt::SizeVerCursor);
        QTest::newRow("top-right") << QPoint(193, 0) << 1 << 1 << 13 << int(Qt::SizeBDiagCursor);
        QTest::newRow("x W-8 is middle") << QPoint(192, 50) << 1 << 1 << 22 << int(Qt::ArrowCursor);
        QTest::newRow("left") << QPoint(0, 50) << 1 << 1 << 21 << int(Qt::SizeHorCursor);
        QTest::newRow("right") << QPoint(199, 50) << 1 << 1 << 23 << int(Qt::SizeHorCursor);
        QTest::newRow("bottom-left") << QPoint(3, 93) << 1 << 1 << 31 << int(Qt::SizeBDiagCursor);
        QTest::newRow("y H-8 is middle") << QPoint(100, 92) << 1 << 1 << 22 << int(Qt::ArrowCursor);
        QTest::newRow("bottom") << QPoint(100, 99) << 1 << 1 << 32 << int(Qt::SizeVerCursor);
        QTest::newRow("bottom-right") << QPoint(199, 99) << 1 << 1 << 33 << int(Qt::SizeFDiagCursor);
        // A band switched off keeps the arrow, corners included.
        QTest::newRow("top off, corner") << QPoint(2, 2) << 0 << 1 << 22 << int(Qt::ArrowCursor);
        QTest::newRow("top off, left edge below") << QPoint(2, 50) << 0 << 1 << 21 << int(Qt::SizeHorCursor);
        QTest::newRow("bottom off, corner") << QPoint(199, 99) << 1 << 2 << 22 << int(Qt::ArrowCursor);
    }
    void mouseRegions()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, top);
        QFETCH(int, bottom);
        QFETCH(int, region);
        QFETCH(int, cursor);
        QWidget parent;
        parent.resize(200, 100);
        parent.setMouseTracking(true); // as the main window tracks the mouse
        auto *area = new MouseWidget(&parent);
        area->setGeometry(0, 0, 200, 100);
        area->setEdgeRows(top, 1, bottom);
        // regionAt is given the parent's size explicitly, so the rows are computed against the
        // window and not the widget.
        QCOMPARE(area->regionAt(pos, parent.size()), region);

        // Through a real move event: the cursor follows and the event travels on to the window.
        MoveCounter counter;
        parent.installEventFilter(&counter);
        QMouseEvent move(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &move);
        QCOMPARE(int(area->cursor().shape()), cursor);
        // One move reaching the parent's filter shows that the widget sets the cursor without
        // swallowing the event.
        QCOMPARE(counter.moves, 1);
    }

    void mouseWidgetConstruction()
    {
        MouseWidget area;
        QVERIFY(area.hasMouseTracking());
        QVERIFY(area.testAttribute(Qt::WA_StyledBackground));
        // All three rows default to 1, so every band, corners included, is active on a fresh
        // widget.
        QCOMPARE(area.topRow(), 1);
        QCOMPARE(area.middleRow(), 1);
        QCOMPARE(area.bottomRow(), 1);
    }

    // While a button is held the window is resizing: the cursor is left alone.
    void mouseWidgetButtonHeld()
    {
        QWidget parent;
        parent.resize(200, 100);
        auto *area = new MouseWidget(&parent);
        area->setGeometry(0, 0, 200, 100);
        area->setCursor(Qt::SizeVerCursor);
        MoveCounter counter;
        parent.installEventFilter(&counter);
        QMouseEvent move(QEvent::MouseMove, QPoint(100, 50), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &move);
        // With the left button down the earlier resize cursor stays, and the move still reaches
        // the parent.
        QCOMPARE(area->cursor().shape(), Qt::SizeVerCursor);
        QCOMPARE(counter.moves, 1);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(area, &enter);
        // Entering the widget resets the cursor to the arrow whatever shape it had.
        QCOMPARE(area->cursor().shape(), Qt::ArrowCursor);
    }

    // --- MyToolButton

    void toolButtonHoverSwap()
    {
        MyToolButton button;
        QVERIFY(button.testAttribute(Qt::WA_Hover));
        button.setHoverStyleAndIcon("color: #7951FF;", ":/resources/images/t3clear_hover@2x.png");
        // The hover pair is only stored, while the normal pair below is applied at once. Setting
        // them in this order shows the difference.
        QVERIFY(button.styleSheet().isEmpty()); // stored only
        button.setNormalStyleAndIcon("color: rgb(66, 67, 86);", ":/resources/images/t3clear@2x.png");
        QCOMPARE(button.styleSheet(), QString("color: rgb(66, 67, 86);"));

        QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(-1, -1));
        // Hover enter and leave on the button itself are handled and return true, swapping the
        // stored sheets each way.
        QVERIFY(button.eventFilter(&button, &enter)); // taken
        QCOMPARE(button.styleSheet(), QString("color: #7951FF;"));
        QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(5, 5));
        QVERIFY(button.eventFilter(&button, &leave));
        QCOMPARE(button.styleSheet(), QString("color: rgb(66, 67, 86);"));

        // Other events and other objects go to the base filter.
        QEvent other(QEvent::FontChange);
        QVERIFY(!button.eventFilter(&button, &other));
        QWidget stranger;
        // A hover meant for another object is not handled, even the same event.
        QVERIFY(!button.eventFilter(&stranger, &enter));
    }

    void toolButtonHalfPairs()
    {
        MyToolButton button;
        button.setStyleSheet("given");
        // Only the hover icon: no change on hover, but the hover is still swallowed.
        button.setHoverStyleAndIcon(QString(), ":/resources/images/t3clear_hover@2x.png");
        QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(-1, -1));
        QVERIFY(button.eventFilter(&button, &enter));
        QCOMPARE(button.styleSheet(), QString("given"));
        // A resting pair with an empty style is stored and changes nothing on screen.
        button.setNormalStyleAndIcon(QString(), ":/resources/images/t3clear@2x.png");
        QCOMPARE(button.styleSheet(), QString("given"));
        QCOMPARE(button.normalIconPath(), QString(":/resources/images/t3clear@2x.png"));
        QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(5, 5));
        QVERIFY(button.eventFilter(&button, &leave));
        QCOMPARE(button.styleSheet(), QString("given"));
    }

    // --- LangButton

    void langButtonStyles_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("color");
        // Any positive id gives the dark text; 0 and negative ids both give the grey one.
        QTest::newRow("chosen") << 7 << "rgb(76, 79, 89)";
        QTest::newRow("none") << 0 << "#909399";
        QTest::newRow("negative") << -1 << "#909399";
    }
    void langButtonStyles()
    {
        QFETCH(int, id);
        QFETCH(QString, color);
        LangButton button;
        button.setLangText(id, "日语");
        QCOMPARE(button.text(), QString("日语"));
        QCOMPARE(button.styleSheet(), button.normalStyle());
        // Both looks share the text colour, the 8 px corners and the background; they differ only
        // in border colour, checked next.
        for (const QString &style : {button.normalStyle(), button.openStyle()}) {
            QVERIFY(style.contains("color: " + color + ";"));
            QVERIFY(style.contains("border-radius:8px;"));
            QVERIFY(style.contains("#F6F7FC"));
        }
        QVERIFY(button.normalStyle().contains("rgba(0, 0, 0, 39)"));
        QVERIFY(button.openStyle().contains("rgba(121, 85, 255, 255)"));
        // Opening switches to the open sheet and a 16 × 16 icon; slot_normalShow switches back.
        button.upShow();
        QVERIFY(button.isOpen());
        QCOMPARE(button.styleSheet(), button.openStyle());
        QCOMPARE(button.iconSize(), QSize(16, 16));
        button.slot_normalShow();
        QVERIFY(!button.isOpen());
        QCOMPARE(button.styleSheet(), button.normalStyle());
    }

    // Until a language is set the button keeps the form's sheet; the looks it holds are the grey text with
    // the plain border, and the blue border when open.
    void langButtonInitialLooks()
    {
        LangButton button;
        QVERIFY(button.styleSheet().isEmpty());
        QVERIFY(button.normalStyle().contains("color: rgb(51, 51, 51);"));
        QVERIFY(button.normalStyle().contains("rgba(0, 0, 0, 39)"));
        // These defaults hold until setLangText replaces them with the id-based looks.
        QVERIFY(button.openStyle().contains("rgba(33, 164, 255, 255)"));
        QVERIFY(button.normalStyle().contains("16px"));
        QVERIFY(button.normalStyle().contains("padding-left:10px;padding-right:10px;"));
    }

    // The bevel without the style's label, then the text centred 4 px left of the middle, and the arrow's
    // 16 x 16 picture at x = width - 26, centred in height, whichever look is on.
    void langButtonPainting()
    {
        auto render = [](LangButton &b) {
            QImage image(b.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            b.render(&image);
            return image;
        };
        // The box of the pixels that differ between two pictures.
        auto changed = [](const QImage &a, const QImage &b) {
            QRect box;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    if (a.pixel(x, y) != b.pixel(x, y))
                        box |= QRect(x, y, 1, 1);
            return box;
        };
        for (bool open : {false, true}) {
            LangButton button;
            button.resize(175, 40);
            button.setLangText(3, QString());
            open ? button.upShow() : button.slot_normalShow();
            // The first render polishes the button, so only the second picture is used for
            // comparisons.
            render(button); // polished
            const QImage withArrow = render(button);
            const QIcon arrowIcon = button.icon();
            button.setIcon(QIcon());
            // Removing the icon and diffing against the picture with it gives the box the arrow
            // occupies. The icon is put back for the text check.
            const QRect arrow = changed(render(button), withArrow);
            button.setIcon(arrowIcon);
            QVERIFY2(!arrow.isEmpty(), open ? "open" : "closed");
            // The arrow box is (175 − 26, (40 − 16)/2) = (149, 12), 16 × 16.
            QVERIFY2(QRect(175 - 26, (40 - 16) / 2, 16, 16).contains(arrow),
                     qPrintable(QString("arrow drawn at %1,%2 %3x%4").arg(arrow.x()).arg(arrow.y()).arg(arrow.width()).arg(arrow.height())));
            QVERIFY(arrow.width() >= 6 && arrow.height() >= 4);

            button.setText("WWWW");
            const QRect text = changed(withArrow, render(button));
            QVERIFY(!text.isEmpty());
            // Centred on the rectangle moved 4 px left, whatever the arrow.
            QVERIFY2(qAbs(text.center().x() - (175 / 2 - 4)) <= 2, qPrintable(QString::number(text.center().x())));
            QVERIFY(qAbs(text.center().y() - 40 / 2) <= 2);
            QVERIFY(text.right() < 175 - 26);
        }
    }

    // --- placement arithmetic

    void fitIntoArea_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<int>("minWidth");
        QTest::addColumn<QRect>("expected");
        // Width is the limit: 1000 wide gives 1000 × 750/1200 = 625 high, centred at (700 − 625)/2
        // = 37. The 1200 minimum does not apply when width limits.
        QTest::newRow("width limits") << QSize(1200, 750) << QRect(0, 0, 1000, 700) << 1200
                                      << QRect(0, 37, 1000, 625);
        // A null rectangle means no change is needed; a window filling the area exactly counts as
        // fitting.
        QTest::newRow("fits") << QSize(1200, 750) << QRect(0, 0, 1920, 1040) << 1200 << QRect();
        QTest::newRow("fits exactly") << QSize(1200, 750) << QRect(10, 20, 1200, 750) << 1200 << QRect();
        // Height is the limit: 600 high gives 600 × 1200/750 = 960 wide, at x = 100 + (1400 −
        // 960)/2 = 320.
        QTest::newRow("height limits") << QSize(1200, 750) << QRect(100, 50, 1400, 600) << 0
                                       << QRect(320, 50, 960, 600);
        // The 960 width is raised to the 1200 minimum with the height kept at 600, so x = (1400 −
        // 1200)/2 = 100.
        QTest::newRow("height limits, minimum width") << QSize(1200, 750) << QRect(0, 0, 1400, 600) << 1200
                                                      << QRect(100, 0, 1200, 600);
    }
    void fitIntoArea()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, available);
        QFETCH(int, minWidth);
        QFETCH(QRect, expected);
        QCOMPARE(WindowFitting::fitIntoArea(size, available, minWidth), expected);
    }

    void centring()
    {
        // Integer halves toward zero, also when the window is the larger.
        QCOMPARE(WindowFitting::centredTopLeft(QRect(0, 0, 1921, 1081), QSize(460, 485)), QPoint(730, 298));
        QCOMPARE(WindowFitting::centredTopLeft(QRect(1920, 0, 1280, 1024), QSize(460, 485)), QPoint(2330, 269));
        QCOMPARE(WindowFitting::centredTopLeft(QRect(0, 0, 1000, 700), QSize(1201, 751)), QPoint(-100, -25));
    }

    void classPageMinimum_data()
    {
        QTest::addColumn<bool>("highDpi");
        QTest::addColumn<double>("ceil");
        QTest::addColumn<int>("availableHeight");
        QTest::addColumn<QSize>("expected");
        // 684 appears only with high DPI on, a ceiling scale of at least 2 and less than 750 px
        // available (720 and 600 here). Otherwise the minimum stays 1200 × 750.
        QTest::newRow("scale 2, 720 high") << true << 2.0 << 720 << QSize(1200, 684);
        QTest::newRow("scale 2, high-DPI off") << false << 2.0 << 720 << QSize(1200, 750);
        QTest::newRow("scale 1") << true << 1.0 << 720 << QSize(1200, 750);
        QTest::newRow("scale 2, 750 high") << true << 2.0 << 750 << QSize(1200, 750);
        QTest::newRow("scale 3") << true << 3.0 << 600 << QSize(1200, 684);
    }
    void classPageMinimum()
    {
        QFETCH(bool, highDpi);
        QFETCH(double, ceil);
        QFETCH(int, availableHeight);
        QFETCH(QSize, expected);
        QCOMPARE(WindowFitting::classPageMinimumSize(highDpi, ceil, availableHeight), expected);
    }

    void quitGroupAnchors_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QRect>("args");
        QTest::addColumn<QRect>("expected");
        const QRect leave(1000, 700, 90, 32);
        // The leave button: 140 above it.
        QTest::newRow("leave button") << 0 << QRect() << QRect(1000, 560, 90, 32);
        // An unlisted kind, here 7, gets the leave-button anchor, and its rectangle is ignored.
        QTest::newRow("other kind") << 7 << QRect(1, 2, 3, 4) << QRect(1000, 560, 90, 32);
        // The title bar's close button: its top-left plus (12, 40), the leave button's size.
        QTest::newRow("close button") << 1 << QRect(1, 2, 3, 4) << QRect(1172, 59, 90, 32);
        // The user pop-up's own rectangle, 36 lower.
        QTest::newRow("user pop-up") << 2 << QRect(300, 100, 120, 40) << QRect(300, 136, 120, 40);
    }
    void quitGroupAnchors()
    {
        QFETCH(int, kind);
        QFETCH(QRect, args);
        QFETCH(QRect, expected);
        const QRect leave(1000, 700, 90, 32);
        const QPoint close(1160, 19);
        QCOMPARE(MainWindow::quitGroupChoiseAnchor(kind, leave, close, args.x(), args.y(), args.width(), args.height()),
                 expected);
    }

    // --- old recordings

    void recordingCleanup()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("mediarecorder");
        QVERIFY(QDir().mkpath(dir + "/sub"));
        QVERIFY(ageFile(dir + "/kept_14d.pcm", 14));
        QVERIFY(ageFile(dir + "/removed_16d.pcm", 16));
        QVERIFY(ageFile(dir + "/new.wav", 0));
        QVERIFY(ageFile(dir + "/sub/old_30d.pcm", 30)); // never entered
        QVERIFY(ageFile(dir + "/.hidden_20d", 20));

        // One info message is expected per removed file, two here.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^cleanupMediaRecorderFiles removed expired file:"));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^cleanupMediaRecorderFiles removed expired file:"));
        const RecordingCleanupResult r =
            removeExpiredRecordings(dir, QDateTime::currentDateTime().addDays(-15));
        QVERIFY(r.dirExists);
        // Four files count: those directly in the folder, the hidden one included. The subfolder
        // and its file are neither counted nor touched.
        QCOMPARE(r.fileCount, 4);
        QCOMPARE(r.removedCount, 2);
        QVERIFY(QFile::exists(dir + "/kept_14d.pcm"));
        QVERIFY(QFile::exists(dir + "/new.wav"));
        QVERIFY(!QFile::exists(dir + "/removed_16d.pcm"));
        // Hidden files are removed like the others once they are old enough.
        QVERIFY(!QFile::exists(dir + "/.hidden_20d"));
        QVERIFY(QFile::exists(dir + "/sub/old_30d.pcm"));
        QVERIFY(QDir(dir + "/sub").exists());
    }

    void recordingCleanupMissingFolder()
    {
        QTemporaryDir tmp;
        const RecordingCleanupResult r =
            removeExpiredRecordings(tmp.filePath("absent"), QDateTime::currentDateTime().addDays(-15));
        QVERIFY(!r.dirExists);
        QCOMPARE(r.fileCount, 0);
        // A missing folder is only reported, with zero files, and is not created.
        QVERIFY(!QDir(tmp.filePath("absent")).exists());
    }
};

QTEST_MAIN(TstMainWindowWidgets)
#include "tst_mainwindowwidgets.moc"
