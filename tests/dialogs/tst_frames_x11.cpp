// The pop-ups, dialogs and toasts as the X server shows them, on an X server of the test's own: without a
// compositing manager (plain window managers, Xvfb) a frame is opaque with a one-pixel edge and no black
// around it; with one (xcompmgr, started by the test) the frame is translucent again, what lies behind
// shows through its corners and its soft shadow is back. Checked on what the screen shows, with loose
// bounds, never pixel for pixel.

#include "../common/environmentskip.h"
#include "../common/xcompositor.h"
#include "common.h"
#include "confirmdialog.h"
#include "fontsubstitution.h"
#include "framecomposition.h"
#include "initresources.h"
#include "quitgroupchoise.h"
#include "toastinfodialog.h"
#include "toastinfodialog3.h"
#include "uikitstyle.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsEffect>
#include <QPointer>
#include <QtTest>

#include <functional>

namespace {

// What lies behind the frames: a colour that is neither the frames' white nor black.
const QColor kBackdrop(200, 210, 160);

using imagecompare::ring;

// How far an opaque screen pixel is from the colour, in its most different channel.
int distance(QRgb a, const QColor &b)
{
    return imagecompare::channelDistance(qRgb(qRed(a), qGreen(a), qBlue(a)), b.rgb());
}

// The farthest of the pixels from the colour.
int farthest(const QVector<QRgb> &pixels, const QColor &color)
{
    int worst = 0;
    for (QRgb p : pixels)
        worst = std::max(worst, distance(p, color));
    return worst;
}

int brightness(QRgb p)
{
    return qRed(p) + qGreen(p) + qBlue(p);
}

struct Frame
{
    const char *name;
    QColor fill;   // of its opaque look
    QColor border;
    // Builds and shows the frame over the backdrop; returns it and, when it has a shadow, its card.
    std::function<QWidget *(QWidget *backdrop, QWidget **card)> open;
};

const std::vector<Frame> &frames()
{
    static const std::vector<Frame> list = {
        {"chooser", uikit::FrameComposition::kDefaultFill, uikit::FrameComposition::kDefaultBorder,
         [](QWidget *backdrop, QWidget **card) {
             auto *chooser = new QuitGroupChoise(backdrop);
             const QPoint button = backdrop->mapToGlobal(QPoint(backdrop->width() - 400, backdrop->height() - 56));
             chooser->setAnchorRect(QRect(button.x(), button.y() - 140, 90, 32));
             chooser->showRun();
             *card = chooser->findChild<QWidget *>("widget");
             return static_cast<QWidget *>(chooser);
         }},
        {"confirmation", uikit::FrameComposition::kDefaultFill, uikit::FrameComposition::kDefaultBorder,
         [](QWidget *backdrop, QWidget **card) {
             auto *dialog = new ConfirmDialog(backdrop);
             dialog->setDescText(QString::fromUtf8("网络异常，请稍后再试"));
             dialog->show();
             *card = dialog->findChild<QWidget *>("widget1");
             return static_cast<QWidget *>(dialog);
         }},
        {"notice toast", uikit::kNoticeToastFill, uikit::kNoticeToastBorder, [](QWidget *backdrop, QWidget **) {
             auto *toast = new ToastInfoDialog(backdrop);
             toast->setText(QString::fromUtf8("麦克风已关闭"));
             toast->show();
             return static_cast<QWidget *>(toast);
         }},
        {"warning toast", uikit::kWarningToastFill, uikit::kWarningToastBorder, [](QWidget *backdrop, QWidget **) {
             auto *toast = new ToastInfoDialog3(backdrop, 205, 255);
             toast->setText(QString::fromUtf8("最多可选择6个语种"));
             toast->show();
             return static_cast<QWidget *>(toast);
         }},
    };
    return list;
}

} // namespace

class TstFramesX11 : public QObject
{
    Q_OBJECT

    XCompositor m_compositor;
    QWidget m_backdrop;
    QPointer<QWidget> m_frame; // the row's frame, removed by cleanup() however the row ends

    // The screen shows nothing but the backdrop in the rectangle.
    bool onlyBackdrop(const QRect &r)
    {
        const QImage image = m_backdrop.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (distance(image.pixel(x, y), kBackdrop) > 8)
                    return false;
        return true;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        varnoltInitResources();
        platform::installFontSubstitutions();
        // Its own background only: a style sheet would reach the frames, its children.
        QPalette palette = m_backdrop.palette();
        palette.setColor(QPalette::Window, kBackdrop);
        m_backdrop.setPalette(palette);
        m_backdrop.setAutoFillBackground(true);
        m_backdrop.setGeometry(0, 0, 1920, 1080); // the whole screen: nothing else shows through
        m_backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_backdrop));
        SKIP_UNLESS(testenv::Need::Compositor, XCompositor::available(), "needs xcompmgr");
    }

    // The program's own check follows the compositing manager as it comes and goes, for a shown window too.
    void checkFollowsTheCompositingManager()
    {
        QVERIFY2(!XCompositor::running(), "run on an X server of its own (run-on-own-x-server.sh)");
        QVERIFY(!platform::CompositingManager::instance().isRunning(m_backdrop.windowHandle()));
        QVERIFY(m_compositor.start());
        QVERIFY(platform::CompositingManager::instance().isRunning(m_backdrop.windowHandle()));
        QVERIFY(m_compositor.stop());
        QVERIFY(!platform::CompositingManager::instance().isRunning(m_backdrop.windowHandle()));
    }

    void framesOnScreen_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("composited");
        for (bool composited : {false, true})
            for (size_t i = 0; i < frames().size(); ++i)
                QTest::newRow(qPrintable(QString("%1, %2").arg(frames()[i].name,
                                                               composited ? "compositing manager" : "none")))
                    << int(i) << composited;
    }
    void framesOnScreen()
    {
        QFETCH(int, index);
        QFETCH(bool, composited);
        QVERIFY(composited ? m_compositor.start() : m_compositor.stop());
        // Painted afresh under the new regime: no trace of an earlier row's frame in what the manager took over.
        m_backdrop.repaint();
        QWidget *card = nullptr;
        const Frame &f = frames()[size_t(index)];
        m_frame = f.open(&m_backdrop, &card);
        QWidget *frame = m_frame;
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QTest::qWait(150); // past the pop-up's 100 ms slide-in
        // On the screen: its middle is no longer the backdrop (the compositing manager paints when it can).
        const auto middle = [&] {
            const QImage now = screenCapture(frame, 0);
            return now.pixel(now.width() / 2, now.height() / 2);
        };
        QTRY_VERIFY_WITH_TIMEOUT(distance(middle(), kBackdrop) > 40, 10000);
        const QImage shot = screenCapture(frame).convertToFormat(QImage::Format_RGB32);
        QDir().mkpath(VARNOLT_SCREENSHOT_DIR);
        shot.save(QString("%1/frame_%2_%3.png")
                      .arg(VARNOLT_SCREENSHOT_DIR, QString(f.name).replace(' ', '_'),
                           composited ? "composited" : "plain"));
        if (!composited) {
            // Its edge is its one-pixel line and just inside it is its fill (or, at a rounded corner, its
            // card's own line): no black border, no black corner.
            QVERIFY2(farthest(ring(shot, 0), f.border) <= 40, qPrintable(QString::number(farthest(ring(shot, 0), f.border))));
            for (QRgb p : ring(shot, 2))
                QVERIFY2(std::min(distance(p, f.fill), distance(p, f.border)) <= 40, qPrintable(QString::number(p, 16)));
            if (card)
                QVERIFY(!card->graphicsEffect()->isEnabled());
        } else {
            // The corners show what lies behind.
            for (QPoint corner : {QPoint(0, 0), QPoint(shot.width() - 1, 0), QPoint(0, shot.height() - 1),
                                  QPoint(shot.width() - 1, shot.height() - 1)})
                QVERIFY2(distance(shot.pixel(corner), kBackdrop) <= 40, qPrintable(QString::number(shot.pixel(corner), 16)));
            if (card) {
                // Under the card the shadow darkens the backdrop a little, and nowhere to black.
                QVERIFY(card->graphicsEffect()->isEnabled());
                const QRect c(card->mapTo(frame, QPoint(0, 0)), card->size());
                int darkest = brightness(kBackdrop.rgb());
                for (int y = c.bottom() + 1; y < shot.height(); ++y)
                    darkest = std::min(darkest, brightness(shot.pixel(c.center().x(), y)));
                QVERIFY2(darkest <= brightness(kBackdrop.rgb()) - 6 && darkest >= brightness(kBackdrop.rgb()) / 2,
                         qPrintable(QString::number(darkest)));
            }
        }
        // Nothing black anywhere in the frame's rectangle.
        int black = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                black += std::max({qRed(shot.pixel(x, y)), qGreen(shot.pixel(x, y)), qBlue(shot.pixel(x, y))}) < 25;
        QCOMPARE(black, 0);
        uikit::FrameComposition *watch = uikit::FrameComposition::of(frame);
        QVERIFY(watch);
        QCOMPARE(watch->isOpaque(), !composited);
    }

    // The frame gone from the screen before the next row looks there.
    void cleanup()
    {
        if (!m_frame)
            return;
        const QRect was = m_frame->frameGeometry();
        delete m_frame.data();
        QTRY_VERIFY_WITH_TIMEOUT(onlyBackdrop(was), 10000);
    }

    void cleanupTestCase() { m_compositor.stop(); }
};

QTEST_MAIN(TstFramesX11)
#include "tst_frames_x11.moc"
