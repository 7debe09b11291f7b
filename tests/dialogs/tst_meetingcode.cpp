// The meeting share dialog and its QR codes: the symbol's size and module rule, what a phone reads from
// it (zbarimg), the fields, the copy buttons, the enlarged code that follows the current link, the dimming
// signals, Escape, and a share flow whose log never shows the host's token.

#include "../common/environmentskip.h"
#include "../common/imagecompare.h"
#include "../common/logcatcher.h"
#include "../meeting/faketimesource.h"
#include "common.h"
#include "initresources.h"
#include "ownerwindow.h"
#include "meetingcodedialog.h"
#include "meetingcodeqrcodedialog.h"
#include "qrdecode.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kToken = "HOSTTOKEN-0123456789abcdef";
// 99 bytes: fits a version-5 symbol at level L (106 bytes in 8-bit mode).
const QString kAudienceA = "https://meet.example/web/student.html?userId=u1001&groupId=g1001&srcLang=1&tarLang=2"
                           "&access_token=tokA";
const QString kAudienceB = "https://meet.example/web/student.html?userId=u1001&groupId=g1002&srcLang=3&tarLang=2"
                           "&access_token=tokB";

QString longLink(int bytes)
{
    QString link = "https://meet.example/web/student.html?userId=u1001&groupId=g1001&note=";
    while (link.toUtf8().size() < bytes)
        link += QChar('a' + link.size() % 26);
    return link;
}

// The side of a symbol of the given version drawn for `size` pixels.
int sideFor(int version, int size)
{
    const int w = 17 + 4 * version;
    return w * ((size + w - 1) / w + 1);
}

QLabel *label(QWidget *w, const char *name) { return w->findChild<QLabel *>(name); }
QLineEdit *field(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(name); }

// What the label shows, as a picture to read.
QImage shown(QLabel *l)
{
    return l->pixmap(Qt::ReturnByValue).toImage();
}

void pressThumbnail(MeetingCodeDialog &dialog)
{
    QTest::mousePress(label(&dialog, "label_QRCode"), Qt::LeftButton, Qt::NoModifier, QPoint(70, 70));
}

} // namespace

class TstMeetingCode : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_main;

    std::unique_ptr<MeetingCodeDialog> makeDialog()
    {
        auto dialog = std::make_unique<MeetingCodeDialog>(m_main.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        return dialog;
    }

    void fill(MeetingCodeDialog &dialog, const QString &code, const QString &audience)
    {
        dialog.setMeetingCodeInfo(code, audience, "https://meet.example/web/student.html?userId%3du1001%26access_token%3d" + kToken,
                                  "demo 邀请你成为会议发言人 https://meet.example/s?x%3d1\n密码：4821", "4821");
    }

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        m_main = makeOwnerWindow();
    }
    void cleanupTestCase() { m_main.reset(); }

    // ---- the QR image ----

    void symbolSizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("side");
        QTest::newRow("thumbnail") << kAudienceA << 140 << 185;
        QTest::newRow("popup") << kAudienceA << 282 << 333;
        QTest::newRow("size 0: one pixel a module") << kAudienceA << 0 << 37;
        QTest::newRow("negative size as 0") << kAudienceA << -50 << 37;
    }
    // A version-5 symbol is 37 modules a side; each module is (size + 36) / 37 + 1 pixels, no quiet zone.
    void symbolSizes()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(int, side);
        QVERIFY(text.toUtf8().size() <= 106);
        const QImage image = MeetingCodeDialog::createQRCodeImage(text, size);
        QCOMPARE(image.size(), QSize(side, side));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        // The finder patterns start at the image's corners: no white margin. Their separators (module 7 of
        // the first row) are light.
        const int c = side / 37;
        QVERIFY(imagecompare::channelDistance(image.pixel(0, 0), qRgb(0, 0, 0)) <= imagecompare::kTolerance);
        QVERIFY(imagecompare::channelDistance(image.pixel(side - 1, 0), qRgb(0, 0, 0)) <= imagecompare::kTolerance);
        QVERIFY(imagecompare::channelDistance(image.pixel(0, side - 1), qRgb(0, 0, 0)) <= imagecompare::kTolerance);
        QVERIFY(imagecompare::channelDistance(image.pixel(7 * c + c / 2, c / 2), qRgb(255, 255, 255)) <= imagecompare::kTolerance);
    }

    // A 300-byte link needs a larger version; the image still covers at least the size asked for.
    void largerSymbol()
    {
        const QString link = longLink(300);
        QCOMPARE(link.toUtf8().size(), 300);
        const QImage image = MeetingCodeDialog::createQRCodeImage(link, 140);
        QVERIFY(!image.isNull());
        int version = 0;
        for (int v = 6; v <= 40 && !version; ++v)
            if (sideFor(v, 140) == image.width())
                version = v;
        QVERIFY2(version > 5, qPrintable(QString::number(image.width())));
        QVERIFY(image.width() >= 140);
        QCOMPARE(image.height(), image.width());
    }

    void cannotEncode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("beyond version 40") << longLink(3000);
    }
    void cannotEncode()
    {
        QFETCH(QString, text);
        LogCatcher log;
        QVERIFY(MeetingCodeDialog::createQRCodeImage(text, 140).isNull());
        // The text is not logged (a link carries the token), only its length.
        QCOMPARE(log.matching("createQRCodeImage, the text cannot be encoded, bytes:").size(), 1);
    }

    void decodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::newRow("audience link, thumbnail") << kAudienceA << 140;
        QTest::newRow("audience link, popup") << kAudienceA << 282;
        QTest::newRow("300-byte link") << longLink(300) << 282;
        QTest::newRow("UTF-8 link") << QString::fromUtf8("https://例子.测试/课堂?老师=张三&语言=中文&access_token=tok") << 282;
        QTest::newRow("spokesman link, encoded query")
            << "https://meet.example/s.html?userId%3du1001%26groupId%3dg1%26access_token%3d" + kToken << 140;
    }
    // Read back by a real decoder, in a white quiet zone of four modules as a page would print it.
    void decodes()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        SKIP_UNLESS(testenv::Need::QrReader, !qrtest::zbarimg().isEmpty(), "zbarimg (zbar-tools) is not installed");
        const QImage image = MeetingCodeDialog::createQRCodeImage(text, size);
        QVERIFY(!image.isNull());
        QCOMPARE(qrtest::decode(image, 40), text);
    }

    // ---- the share dialog ----

    void form()
    {
        auto dialog = makeDialog();
        QVERIFY(dialog->windowFlags() & Qt::Tool);
        QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(dialog->size(), QSize(551, 308));
        QVERIFY(!dialog->isExpanded());
        QVERIFY(field(dialog.get(), "lineEdit_MeetingCode")->isReadOnly());
        QVERIFY(field(dialog.get(), "lineEdit_MeetingURL")->isReadOnly());
        QVERIFY(field(dialog.get(), "lineEdit_SpokesmanMeetingURL")->isReadOnly());
        QVERIFY(field(dialog.get(), "lineEdit_SpokesmanPwd")->isReadOnly());
        QCOMPARE(label(dialog.get(), "label_QRCode")->size(), QSize(140, 140));
        QVERIFY(label(dialog.get(), "label_QRCode")->hasMouseTracking());
        QCOMPARE(dialog->findChild<QPushButton *>("pushButton_DisplayMode")->text(), QString("展开"));
        QVERIFY(!dialog->qrCodeDialog());
    }

    // The code and the thumbnail; an empty audience link then changes the code and nothing else.
    void emptyAudienceChangesOnlyTheCode()
    {
        auto dialog = makeDialog();
        fill(*dialog, "g1001", kAudienceA);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QLabel *thumbnail = label(dialog.get(), "label_QRCode");
        QVERIFY(!thumbnail->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(thumbnail->pixmap(Qt::ReturnByValue).size(), QSize(140, 140));
        const qint64 key = thumbnail->pixmap(Qt::ReturnByValue).cacheKey();
        QTRY_VERIFY(!field(dialog.get(), "lineEdit_MeetingURL")->text().isEmpty());
        const QString audienceShown = field(dialog.get(), "lineEdit_MeetingURL")->text();
        const QString spokesmanShown = field(dialog.get(), "lineEdit_SpokesmanMeetingURL")->text();

        dialog->setMeetingCodeInfo("g2002", QString(), "https://other/s", "other invitation", "9999");
        QCOMPARE(field(dialog.get(), "lineEdit_MeetingCode")->text(), QString("g2002"));
        QCOMPARE(thumbnail->pixmap(Qt::ReturnByValue).cacheKey(), key);
        QCOMPARE(field(dialog.get(), "lineEdit_MeetingURL")->text(), audienceShown);
        QCOMPARE(field(dialog.get(), "lineEdit_SpokesmanMeetingURL")->text(), spokesmanShown);
        QCOMPARE(field(dialog.get(), "lineEdit_SpokesmanPwd")->text(), QString("4821"));
        // The copy buttons copy what was given before.
        dialog->copyAudienceAction()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), kAudienceA);
    }

    // A link wider than its field shows shortened with "..." once laid out; the copy button copies it whole.
    void longLinkElidedCopiedWhole()
    {
        auto dialog = makeDialog();
        const QString link = longLink(300);
        fill(*dialog, "g1001", link);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QLineEdit *url = field(dialog.get(), "lineEdit_MeetingURL");
        QTRY_VERIFY(url->text().endsWith("..."));
        QVERIFY(link.startsWith(url->text().chopped(3)));
        QVERIFY(url->fontMetrics().horizontalAdvance(url->text()) <= url->width() - MeetingCodeDialog::kCopyButtonRoom);
        QCOMPARE(url->cursorPosition(), 0);
        dialog->copyAudienceAction()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), link);

        // A short one stays whole.
        fill(*dialog, "g1001", "https://m.example/s?g=1");
        QCOMPARE(url->text(), QString("https://m.example/s?g=1"));
    }

    // The second copy button, on the spokesman link, copies the invitation with its line break; every
    // click flashes its own "复制成功" over the dialog, gone 800 ms later.
    void copiesTheInvitation()
    {
        FakeTimeScope time;
        auto dialog = makeDialog();
        fill(*dialog, "g1001", kAudienceA);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->copyInviteAction()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), dialog->inviteText());
        QVERIFY(QApplication::clipboard()->text().contains("\n密码：4821"));
        dialog->copyAudienceAction()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), kAudienceA);

        QList<QLabel *> copied = dialog->findChildren<QLabel *>("copySuccessLabel");
        QCOMPARE(copied.size(), 2);
        for (QLabel *l : copied) {
            QCOMPARE(l->text(), QString("复制成功"));
            QVERIFY(l->isVisible());
            QVERIFY(l->windowFlags() & Qt::ToolTip);
            QVERIFY((l->geometry().center() - dialog->geometry().center()).manhattanLength() <= 2);
        }
        time.time.advance(799);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(dialog->findChildren<QLabel *>("copySuccessLabel").size(), 2);
        time.time.advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(dialog->findChildren<QLabel *>("copySuccessLabel").size(), 0);
    }

    // Hovering the thumbnail lays the dark cover with the magnifier over it; leaving takes it away.
    void hoverCover()
    {
        auto dialog = makeDialog();
        fill(*dialog, "g1001", kAudienceA);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QWidget *cover = dialog->findChild<QWidget *>("qrHoverCover");
        QVERIFY(cover && !cover->isVisible());
        QCOMPARE(cover->geometry(), QRect(0, 0, 140, 140));
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label(dialog.get(), "label_QRCode"), &move);
        QVERIFY(cover->isVisible());
        QCOMPARE(dialog->findChild<QLabel *>("qrZoomIcon")->geometry(), QRect(58, 58, 24, 24));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label(dialog.get(), "label_QRCode"), &leave);
        QVERIFY(!cover->isVisible());
    }

    // The enlarged code shows the link the dialog holds at each press: after a second class's link, a phone
    // scanning it reaches the second class, not the first.
    void popupFollowsTheCurrentLink()
    {
        SKIP_UNLESS(testenv::Need::QrReader, !qrtest::zbarimg().isEmpty(), "zbarimg (zbar-tools) is not installed");
        auto dialog = makeDialog();
        fill(*dialog, "g1001", kAudienceA);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(qrtest::decode(shown(label(dialog.get(), "label_QRCode")), 20), kAudienceA);
        pressThumbnail(*dialog);
        MeetingCodeQRCodeDialog *popup = dialog->qrCodeDialog();
        QVERIFY(popup && popup->isVisible());
        QLabel *big = label(popup, "label_QRCode");
        QCOMPARE(big->pixmap(Qt::ReturnByValue).size(), QSize(282, 282));
        QCOMPARE(qrtest::decode(shown(big), 30), kAudienceA);
        QTest::mouseClick(popup->findChild<QPushButton *>("pushButtonClose"), Qt::LeftButton);
        QVERIFY(!popup->isVisible());

        fill(*dialog, "g1002", kAudienceB);
        QCOMPARE(qrtest::decode(shown(label(dialog.get(), "label_QRCode")), 20), kAudienceB);
        pressThumbnail(*dialog);
        QCOMPARE(dialog->qrCodeDialog(), popup);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->url(), kAudienceB);
        QCOMPARE(qrtest::decode(shown(big), 30), kAudienceB);
    }

    void overlaySignals_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("emitted"); // t = true, f = false, in order
        QTest::newRow("press") << QStringList{"press"} << "t";
        QTest::newRow("press twice") << QStringList{"press", "press"} << "tt";
        QTest::newRow("press, popup's close button") << QStringList{"press", "close"} << "tf";
        QTest::newRow("press, Escape in the popup") << QStringList{"press", "escape"} << "tf";
        QTest::newRow("press, the owner hides it") << QStringList{"press", "hideQR"} << "tf";
        QTest::newRow("owner hides, no popup yet") << QStringList{"hideQR"} << "";
        QTest::newRow("owner hides, popup already hidden") << QStringList{"press", "close", "hideQR"} << "tf";
        QTest::newRow("press, close, press") << QStringList{"press", "close", "press"} << "tft";
    }
    // s_showTransparentOverlay: true at every press, false when the popup goes away by itself or by the
    // owner, and nothing when there is nothing to hide.
    void overlaySignals()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, emitted);
        auto dialog = makeDialog();
        fill(*dialog, "g1001", kAudienceA);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QSignalSpy overlay(dialog.get(), &MeetingCodeDialog::s_showTransparentOverlay);
        QList<int> popupHides;
        for (const QString &step : steps) {
            if (step == "press") {
                pressThumbnail(*dialog);
                QVERIFY(dialog->qrCodeDialog()->isVisible());
            } else if (step == "close") {
                QTest::mouseClick(dialog->qrCodeDialog()->findChild<QPushButton *>("pushButtonClose"), Qt::LeftButton);
            } else if (step == "escape") {
                QSignalSpy hidden(dialog->qrCodeDialog(), &MeetingCodeQRCodeDialog::s_hide);
                QTest::keyClick(dialog->qrCodeDialog(), Qt::Key_Escape);
                popupHides << hidden.count();
            } else if (step == "hideQR") {
                dialog->hideQRCodeDialog();
            }
            if (dialog->qrCodeDialog() && step != "press")
                QVERIFY(!dialog->qrCodeDialog()->isVisible());
        }
        QString got;
        for (const QList<QVariant> &args : overlay)
            got += args.at(0).toBool() ? 't' : 'f';
        QCOMPARE(got, emitted);
        for (int n : popupHides)
            QCOMPARE(n, 1);
        QVERIFY(dialog->isVisible());
    }

    // Escape hides the dialog without closing it: shown again, it has the same fields, display mode and
    // enlarged code.
    void escapeKeepsEverything()
    {
        auto dialog = makeDialog();
        QPointer<MeetingCodeDialog> alive(dialog.get());
        fill(*dialog, "g1001", kAudienceA);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTest::mouseClick(dialog->findChild<QPushButton *>("pushButton_DisplayMode"), Qt::LeftButton);
        QVERIFY(dialog->isExpanded());
        QCOMPARE(dialog->size(), QSize(551, 388));
        QCOMPARE(dialog->findChild<QPushButton *>("pushButton_DisplayMode")->text(), QString("收起"));
        QVERIFY(dialog->findChild<QWidget *>("widget10")->isVisible());
        pressThumbnail(*dialog);
        QPointer<MeetingCodeQRCodeDialog> popup(dialog->qrCodeDialog());
        QTest::mouseClick(popup->findChild<QPushButton *>("pushButtonClose"), Qt::LeftButton);

        LogCatcher log;
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive);
        QCOMPARE(log.matching("keyPressEvent, ignore Key_Escape, key:").size(), 1);

        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QVERIFY(dialog->isExpanded());
        QCOMPARE(dialog->size(), QSize(551, 388));
        QCOMPARE(field(dialog.get(), "lineEdit_MeetingCode")->text(), QString("g1001"));
        QCOMPARE(field(dialog.get(), "lineEdit_SpokesmanPwd")->text(), QString("4821"));
        pressThumbnail(*dialog);
        QCOMPARE(dialog->qrCodeDialog(), popup.data());

        // Folded again: the spokesman rows go, 308 high.
        QTest::mouseClick(dialog->findChild<QPushButton *>("pushButton_DisplayMode"), Qt::LeftButton);
        QVERIFY(!dialog->isExpanded());
        QCOMPARE(dialog->size(), QSize(551, 308));
        QVERIFY(!dialog->findChild<QWidget *>("widget10")->isVisible());
    }

    // Everything a share does, at the lowest log level: no line carries the token, plain or in the
    // spokesman link's encoded query.
    void shareFlowLogsNoToken()
    {
        QLoggingCategory::setFilterRules("*.debug=true");
        LogCatcher log;
        auto dialog = makeDialog();
        const QString audience = "https://meet.example/web/student.html?userId=u1&groupId=g1&access_token=" + kToken;
        fill(*dialog, "g1", audience);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        pressThumbnail(*dialog);
        QTest::keyClick(dialog->qrCodeDialog(), Qt::Key_Escape);
        dialog->copyAudienceAction()->trigger();
        dialog->copyInviteAction()->trigger();
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        dialog->hideQRCodeDialog();
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(log.lines().size() >= 4);
        QVERIFY(!log.matching("QR Code Image, srcWidth:").isEmpty());
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(kToken) && !line.contains("0123456789abcdef"), qPrintable(line));
    }

    // The popup on its own: its form, nothing for an empty link, an empty picture when the link cannot be
    // encoded.
    void popupOnItsOwn()
    {
        MeetingCodeQRCodeDialog popup(m_main.get());
        popup.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(popup.size(), QSize(560, 420));
        QVERIFY(popup.windowFlags() & Qt::Tool);
        QLabel *big = label(&popup, "label_QRCode");
        QCOMPARE(big->size(), QSize(282, 282));
        popup.setMeetingCodeInfo("g1", QString());
        QVERIFY(big->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(popup.url().isEmpty());
        popup.setMeetingCodeInfo("g1", longLink(3000));
        QVERIFY(big->pixmap(Qt::ReturnByValue).isNull());
        popup.setMeetingCodeInfo("g1", kAudienceA);
        QCOMPARE(big->pixmap(Qt::ReturnByValue).size(), QSize(282, 282));
        QCOMPARE(popup.url(), kAudienceA);
    }
};

QTEST_MAIN(TstMeetingCode)
#include "tst_meetingcode.moc"
