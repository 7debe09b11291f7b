// The overlay logo files through the settings dialog, each case in a data folder of its own: an upload
// goes to the temporary logo and, on OK, over the current one; Restore removes the current logo of the
// dialog's kind on OK only; a copy that cannot be made leaves the current logo byte for byte; uploads that
// are too large, not PNG or JPEG, or too many pixels are refused; the page works without a logo folder;
// file choosers do not pile up; a full-screen window's dialog never removes the compact window's logo.

#include "../common/logcatcher.h"
#include "common.h"
#include "deskshow2bgsetting.h"
#include "deskshow2full.h"
#include "deskshow2logosetting.h"
#include "deskshow2settingdialog.h"
#include "deskshow2testkit.h"
#include "fontsubstitution.h"
#include "initresources.h"
#include "logofiles.h"
#include "toastinfodialog3.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A picture file of a size and format, drawn here.
QString picture(const QString &path, const QSize &size, const char *format = "PNG", QColor color = QColor(121, 81, 255))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path, format) ? path : QString();
}

QPushButton *okButton(DeskShow2SettingDialog *d) { return deskshow2kit::settingDialogButton(d, "pushButton1"); }

} // namespace

class TstOverlayLogoFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data; // the data folder's home, new for each case
    QTemporaryDir m_files;                 // the user's pictures
    std::unique_ptr<QWidget> m_main;
    DeskShow2SettingDialog *m_dialog = nullptr;

    QString logoDir() const { return Common::getAppDataPath() + "/logo"; }

    // The dialog of a window kind, given the kind's defaults (as the window gives them) and shown.
    void openDialog(bool isFull)
    {
        m_dialog = new DeskShow2SettingDialog(m_main.get());
        const DeskShow2SettingInfo defaults = Common::getDefaultSettingInfo(isFull);
        m_dialog->setDefaultSetting(defaults);
        m_dialog->setSetting(defaults);
        m_dialog->show();
    }
    // An upload as the user makes it: the upload button, the file picked in the chooser.
    void upload(const QString &path)
    {
        DeskShow2LogoSetting *page = m_dialog->logoPage();
        QTest::mouseClick(page->findChild<QPushButton *>("pushButtonUploadLogo"), Qt::LeftButton);
        QFileDialog *chooser = page->fileDialog();
        QVERIFY(chooser);
        chooser->selectFile(path);
        // The accept button, as the user presses it once the file is picked.
        QAbstractButton *open = chooser->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open);
        QVERIFY(open && open->isEnabled());
        QTest::mouseClick(open, Qt::LeftButton);
    }
    // Every file in the logo folder.
    QStringList logoFolder() const { return QDir(logoDir()).entryList(QDir::Files | QDir::Hidden); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        varnoltInitResources();
        platform::installFontSubstitutions();
        deskshow2kit::fillLangList();
    }
    void init()
    {
        g_languageType = LanguageTypeZh;
        m_data = std::make_unique<QTemporaryDir>();
        QVERIFY(m_data->isValid());
        qputenv("XDG_DATA_HOME", m_data->path().toLocal8Bit());
        QVERIFY(QDir().mkpath(logoDir()));
        m_main = std::make_unique<QWidget>();
        m_main->setGeometry(100, 50, 1000, 900);
    }
    void cleanup()
    {
        m_main.reset();
        m_dialog = nullptr;
        m_data.reset();
    }

    void uploadThenOk_data()
    {
        QTest::addColumn<bool>("isFull");
        QTest::addColumn<QString>("format");
        QTest::newRow("compact, PNG") << false << "PNG";
        QTest::newRow("full screen, JPEG") << true << "JPEG";
    }
    // upload → temporary logo → OK → current logo; the temporary one is gone and nothing else is left.
    void uploadThenOk()
    {
        QFETCH(bool, isFull);
        QFETCH(QString, format);
        const QString current = Common::getCurrentLogoPath(isFull);
        const QString tmp = Common::getTmpLogoPath(isFull);
        QVERIFY(!picture(current, QSize(30, 30)).isEmpty());
        const QString chosen = picture(m_files.filePath("chosen." + format.toLower()), QSize(140, 48),
                                       qPrintable(format), Qt::darkGreen);
        const QByteArray bytes = readAll(chosen);
        openDialog(isFull);

        LogCatcher log;
        upload(chosen);
        QCOMPARE(readAll(tmp), bytes);
        QCOMPARE(m_dialog->logoPage()->getSetting().uploadedLogoPath, tmp);
        QCOMPARE(m_dialog->logoPage()->previewPath(), tmp);
        QCOMPARE(log.matching(QString("Selected file path:%1, tmp logo path:%2").arg(chosen, tmp)).size(), 1);
        QVERIFY(readAll(current) != bytes); // nothing before OK

        QSignalSpy success(m_dialog, &DeskShow2SettingDialog::s_success);
        QTest::mouseClick(okButton(m_dialog), Qt::LeftButton);
        QCOMPARE(success.size(), 1);
        QCOMPARE(readAll(current), bytes);
        QVERIFY(!QFile::exists(tmp));
        QCOMPARE(logoFolder(), QStringList{QFileInfo(current).fileName()});
        QCOMPARE(log.matching(QString("Successfully copied logo from:%1 to:%2").arg(tmp, current)).size(), 1);
        const DeskShow2SettingInfo got = m_dialog->getSetting();
        QVERIFY(got.logoSetting.uploadedLogoPath.isEmpty());
        QCOMPARE(got.logoSetting.logoPath, current);
    }

    void restoreThenCancel()
    {
        const QString current = Common::getCurrentLogoPath(false);
        QVERIFY(!picture(current, QSize(30, 30)).isEmpty());
        const QByteArray before = readAll(current);
        openDialog(false);
        QSignalSpy success(m_dialog, &DeskShow2SettingDialog::s_success);
        QTest::mouseClick(deskshow2kit::settingDialogButton(m_dialog, "pushButtonRestore"), Qt::LeftButton);
        QTest::mouseClick(deskshow2kit::settingDialogButton(m_dialog, "pushButton2"), Qt::LeftButton);
        QCOMPARE(success.size(), 0);
        QCOMPARE(readAll(current), before);
        QCOMPARE(logoFolder(), QStringList{"current_overlay.png"});
    }

    void restoreThenOk_data()
    {
        QTest::addColumn<bool>("isFull");
        QTest::newRow("compact") << false;
        QTest::newRow("full screen") << true;
    }
    // Restore + OK removes the current logo of the dialog's kind only.
    void restoreThenOk()
    {
        QFETCH(bool, isFull);
        const QString mine = Common::getCurrentLogoPath(isFull);
        const QString other = Common::getCurrentLogoPath(!isFull);
        QVERIFY(!picture(mine, QSize(30, 30)).isEmpty());
        QVERIFY(!picture(other, QSize(31, 31)).isEmpty());
        const QByteArray otherBytes = readAll(other);
        openDialog(isFull);
        QTest::mouseClick(deskshow2kit::settingDialogButton(m_dialog, "pushButtonRestore"), Qt::LeftButton);
        QVERIFY(QFile::exists(mine)); // not before OK
        LogCatcher log;
        QSignalSpy success(m_dialog, &DeskShow2SettingDialog::s_success);
        QTest::mouseClick(okButton(m_dialog), Qt::LeftButton);
        QCOMPARE(success.size(), 1);
        QVERIFY(!QFile::exists(mine));
        QCOMPARE(readAll(other), otherBytes);
        QCOMPARE(log.matching("Removed current logo path during restore:" + mine).size(), 1);
        const LogoSettingInfo logo = m_dialog->getSetting().logoSetting;
        QCOMPARE(logo.logoPath, mine);
        QVERIFY(!logo.isRestoreDefault);
        // The preview shows the built-in logo of the kind.
        QCOMPARE(m_dialog->logoPage()->previewPath(), Common::getDefaultLogoPath(isFull));
    }

    // The uploaded file is gone by OK: the current logo stays byte for byte, the logo part keeps its
    // upload, a toast says so, and the other pages still apply.
    void uploadMissingAtOk()
    {
        const QString current = Common::getCurrentLogoPath(false);
        QVERIFY(!picture(current, QSize(30, 30)).isEmpty());
        const QByteArray before = readAll(current);
        openDialog(false);
        upload(picture(m_files.filePath("gone.png"), QSize(20, 20)));
        const QString tmp = Common::getTmpLogoPath(false);
        QVERIFY(QFile::remove(tmp));
        m_dialog->findChild<QSlider *>("horizontalSlider")->setValue(30);

        LogCatcher log;
        QSignalSpy success(m_dialog, &DeskShow2SettingDialog::s_success);
        QTest::mouseClick(okButton(m_dialog), Qt::LeftButton);
        QCOMPARE(readAll(current), before);
        QCOMPARE(logoFolder(), QStringList{"current_overlay.png"});
        QCOMPARE(log.linesOf(QtCriticalMsg).filter("Failed to copy logo file").size(), 1);
        QVERIFY(m_dialog->toast() && m_dialog->toast()->isVisible());
        QCOMPARE(m_dialog->toast()->text(), QString::fromUtf8("Logo保存失败，已保留原Logo"));
        QCOMPARE(success.size(), 1);
        QVERIFY(m_dialog->isHidden());
        const DeskShow2SettingInfo got = m_dialog->getSetting();
        QCOMPARE(got.bgSetting.transparency, 30);
        QCOMPARE(got.logoSetting.uploadedLogoPath, tmp);
        QCOMPARE(got.logoSetting.logoPath, current);
    }

    // A logo folder that cannot be made (a plain file named "logo" is in the way) leaves the page whole:
    // its ratio works, an upload fails to copy and changes nothing.
    void noLogoFolder()
    {
        QVERIFY(QDir(logoDir()).removeRecursively());
        QVERIFY(writeAll(logoDir(), "a file, not a folder"));
        LogCatcher log;
        DeskShow2LogoSetting page;
        QCOMPARE(log.linesOf(QtWarningMsg).filter("create logo dir failed.").size(), 1);
        auto *field = page.findChild<QLineEdit *>("lineEditLogoRatio");
        field->clear();
        QTest::keyClicks(field, "150");
        QCOMPARE(page.getSetting().logoRatio, 150);
        QVERIFY(field->validator());
        page.findChild<QSlider *>("horizontalSliderLogoRatio")->setValue(60);
        QCOMPARE(field->text(), QString("60"));

        page.takeUpload(picture(m_files.filePath("any.png"), QSize(20, 20)));
        QCOMPARE(log.linesOf(QtCriticalMsg).filter("Failed to copy logo file to tmp path:").size(), 1);
        QVERIFY(page.getSetting().uploadedLogoPath.isEmpty());
        QCOMPARE(readAll(logoDir()), QByteArray("a file, not a folder"));
    }

    void refusedUploads_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("toast");
        QTest::newRow("11 MB") << "big" << QString::fromUtf8("文件超过10M，请重新选择");
        QTest::newRow("a renamed text file") << "text" << QString::fromUtf8("仅支持png/jpg/jpeg格式的图片");
        QTest::newRow("a GIF named .png") << "gif" << QString::fromUtf8("仅支持png/jpg/jpeg格式的图片");
        QTest::newRow("5000 x 5000 PNG") << "pixels" << QString::fromUtf8("图片尺寸过大，宽高不能超过4096px");
    }
    void refusedUploads()
    {
        QFETCH(QString, kind);
        QFETCH(QString, toast);
        QString path = m_files.filePath(kind + ".png");
        if (kind == "big") {
            QByteArray bytes = readAll(picture(path, QSize(10, 10)));
            bytes.append(QByteArray(11 * 1000 * 1000 - bytes.size(), '\0'));
            QVERIFY(writeAll(path, bytes));
        } else if (kind == "text") {
            QVERIFY(writeAll(path, "just some notes, not a picture\n"));
        } else if (kind == "gif") {
            QVERIFY(writeAll(path, QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14)));
        } else {
            QImage image(5000, 5000, QImage::Format_Mono);
            image.fill(0);
            QVERIFY(image.save(path, "PNG"));
            QVERIFY(QFileInfo(path).size() < LogoFiles::kMaxBytes);
        }
        openDialog(false);
        LogCatcher log;
        upload(path);
        DeskShow2LogoSetting *page = m_dialog->logoPage();
        QVERIFY(page->toast() && page->toast()->isVisible());
        QCOMPARE(page->toast()->text(), toast);
        QCOMPARE(log.linesOf(QtWarningMsg).filter("logo upload refused").size(), 1);
        QVERIFY(!QFile::exists(Common::getTmpLogoPath(false)));
        QVERIFY(page->getSetting().uploadedLogoPath.isEmpty());
        QVERIFY(page->previewPath() != Common::getTmpLogoPath(false));
        QVERIFY(logoFolder().isEmpty());
    }

    // Every press makes a chooser; the earlier one goes, and an answered one goes too.
    void fileDialogsDoNotPileUp()
    {
        openDialog(false);
        DeskShow2LogoSetting *page = m_dialog->logoPage();
        QPushButton *button = page->findChild<QPushButton *>("pushButtonUploadLogo");
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(page->findChildren<QFileDialog *>().size() <= 1);
        }
        upload(picture(m_files.filePath("one.png"), QSize(20, 20)));
        QTRY_COMPARE(page->findChildren<QFileDialog *>().size(), 0);
        QCOMPARE(page->getSetting().uploadedLogoPath, Common::getTmpLogoPath(false));
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(page->fileDialog(), Qt::Key_Escape);
        QTRY_COMPARE(page->findChildren<QFileDialog *>().size(), 0);
    }

    // A full-screen window's dialog restored and confirmed before the main window has given the window its
    // restore values: the full-screen logo goes, the compact window's stays.
    void freshFullWindowRestore()
    {
        const QString compact = Common::getCurrentLogoPath(false);
        const QString full = Common::getCurrentLogoPath(true);
        QVERIFY(!picture(compact, QSize(30, 30)).isEmpty());
        QVERIFY(!picture(full, QSize(30, 30)).isEmpty());
        DeskShow2Full window;
        window.setMainWindow(m_main.get());
        window.showSettingDialog();
        DeskShow2SettingDialog *dialog = window.settingDialog();
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(deskshow2kit::settingDialogButton(dialog, "pushButtonRestore"), Qt::LeftButton);
        QTest::mouseClick(okButton(dialog), Qt::LeftButton);
        QVERIFY(QFile::exists(compact));
        QVERIFY(!QFile::exists(full));
        QVERIFY(dialog->getSetting().isFullDeskshow);
    }
};

QTEST_MAIN(TstOverlayLogoFiles)
#include "tst_overlaylogofiles.moc"
