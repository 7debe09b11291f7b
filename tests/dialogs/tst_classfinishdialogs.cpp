// The two end-of-class dialogs: forms in both languages, which buttons report what, the save dialog's
// checks in their order, the choices it reports, and what happens to the recording on each way out.

#include "classfinishdialog.h"
#include "classfinishsavedialog.h"
#include "../common/interfacelanguage.h"
#include "common.h"
#include "initresources.h"
#include "mediabase.h"
#include "translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A capture object without a device: a few raw files on disk, and a count of what the dialogs asked.
class FakeMedia : public MediaBase
{
public:
    // The group id set here is the one wavPath() hands to MediaBase::wavPathFor, so the path the
    // dialogs are given and the path the tests inspect are the same file.
    FakeMedia()
        : MediaBase(false)
    {
        setGroupId("g1001");
    }
    // Start, stop and mute do nothing, because no device is involved; the tests produce audio only
    // through record().
    int start(InputSoundSource, std::string, std::string) override { return 0; }
    int stop() override { return 0; }
    void setMute(bool) override {}
    // Counts the call and then runs the base conversion, so a test can check both how often a
    // dialog asked for the WAV and the file that was actually written.
    bool FinishAndRawToWav(QString path) override
    {
        ++wavCalls;
        return MediaBase::FinishAndRawToWav(path);
    }
    // Counts the call and then clears through the base class, so a discarded recording (one Clear,
    // no WAV) can be told apart from a saved one.
    void Clear() override
    {
        ++clearCalls;
        MediaBase::Clear();
    }
    // Two raw files with known PCM.
    void record()
    {
        // Two chunks of 3200 bytes, the first filled with 'a' and the second with 'b', each
        // followed by saveLastWavFile. That gives 2 x 3200 = 6400 bytes of PCM, which is why a
        // saved WAV is expected to be 44 + 6400 bytes with the standard 44-byte header.
        for (int i = 0; i < 2; ++i) {
            recordChunk(QByteArray(3200, char('a' + i)));
            saveLastWavFile();
        }
    }
    // Each test builds its own FakeMedia, so both counters start at zero for every data row.
    int wavCalls = 0;
    int clearCalls = 0;
};

// The parent is shown at (200, 100) and is 1000 x 700, so its centre in its own coordinates is
// (500, 350). A dialog of width 520 is expected at x = 500 - 260 = 240, mapped to global
// coordinates.
std::unique_ptr<QWidget> makeParent()
{
    auto parent = std::make_unique<QWidget>();
    parent->setGeometry(200, 100, 1000, 700);
    parent->show();
    return parent;
}

// Looks a child up by object name and logs the missing name before returning null, so a renamed
// widget shows up by name in the test log.
template <typename T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(name);
    if (!c)
        qWarning() << "no child" << name;
    return c;
}

bool allExist(const QVector<QString> &files)
{
    for (const QString &f : files)
        if (!QFileInfo::exists(f))
            return false;
    // An empty list gives false, so a record() that left no raw files cannot make a "files kept"
    // check pass by default.
    return !files.isEmpty();
}

bool noneExist(const QVector<QString> &files)
{
    for (const QString &f : files)
        if (QFileInfo::exists(f))
            return false;
    // An empty list gives true here, unlike allExist.
    return true;
}

} // namespace

// m_home is a temporary directory that is set as XDG_DATA_HOME in initTestCase, so data the code
// places under that variable goes into a directory owned by the test object.
class TstClassFinishDialogs : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;

    QString wavPath() const { return MediaBase::wavPathFor("g1001"); }

    // A save dialog with sample settings, shown.
    ClassFinishSaveDialog *saveDialog(QWidget *parent, bool speakerSwitch, bool logoutFlag, MediaBase *media)
    {
        // The dialog is returned as a raw pointer under the given parent. Callers wrap it in a
        // QPointer because confirming, cancelling or Escape close it, and WA_DeleteOnClose then
        // deletes it.
        auto *d = new ClassFinishSaveDialog(parent, speakerSwitch, logoutFlag);
        // The record path is set before the media object, and both are set before show, so the
        // path field and the capture object are in place when the form first appears.
        d->setRecordFilePath(wavPath());
        d->setMedia(media);
        d->show();
        return d;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The variable is set before the resources are initialised and before any
        // recordingsFolder() call, so every test sees the temporary location.
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        varnoltInitResources();
    }
    void init()
    {
        // Runs before every test function and every data row, so a WAV or raw file left by an
        // earlier row cannot affect the existence and size checks.
        QDir(MediaBase::recordingsFolder()).removeRecursively();
        QDir().mkpath(MediaBase::recordingsFolder());
    }

    // ---- the end confirmation ----

    void finishForm_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts"); // title, message, end, continue
        // The language column is passed straight to InterfaceLanguage. Row "chinese" uses 1 and
        // row "english" uses 2.
        QTest::newRow("chinese") << 1
                                 << QStringList{QString::fromUtf8("结束会议"),
                                                QString::fromUtf8("结束后不可再次入会，已分享二维码及会议链接将失效。确认结束？"),
                                                QString::fromUtf8("结束会议"), QString::fromUtf8("继续会议")};
        QTest::newRow("english") << 2
                                 << QStringList{"End Meeting",
                                                "You cannot rejoin after the meeting ends, and the shared QR code and "
                                                "meeting link will become invalid. Confirm completion?",
                                                "End Meeting", "Continue"};
    }
    void finishForm()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        InterfaceLanguage lang(language);
        auto parent = makeParent();
        QPointer<ClassFinishDialog> d = new ClassFinishDialog(parent.get(), false);
        // With this 520 x 270 size, the expected position in the check below is (500 - 260, 350 -
        // 135) = (240, 215).
        QCOMPARE(d->size(), QSize(520, 270));
        QCOMPARE(d->windowType(), Qt::Tool);
        QVERIFY(d->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(d->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(d->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(d->pos(), parent->mapToGlobal(QPoint(500 - 260, 350 - 135)));
        QCOMPARE(child<QLabel>(d, "label_2")->text(), texts.at(0));
        QCOMPARE(child<QLabel>(d, "label_2")->font().pixelSize(), 16);
        QCOMPARE(child<QLabel>(d, "label_2")->font().weight(), int(QFont::Bold));
        QCOMPARE(child<QLabel>(d, "label")->text(), texts.at(1));
        QVERIFY(child<QLabel>(d, "label")->wordWrap());
        QCOMPARE(child<QPushButton>(d, "pushButton1")->text(), texts.at(2));
        QCOMPARE(child<QPushButton>(d, "pushButton2")->text(), texts.at(3));
        QCOMPARE(child<QPushButton>(d, "pushButton1")->size(), QSize(110, 32));
        // The drop shadow is attached to the inner card widget1, not to the translucent top-level
        // dialog.
        QVERIFY(qobject_cast<QGraphicsDropShadowEffect *>(child<QWidget>(d, "widget1")->graphicsEffect()));
        // Enter continues the class: the default button is "continue".
        QVERIFY(child<QPushButton>(d, "pushButton2")->isDefault());
        // autoDefault is off on the end button, so giving it focus cannot make it the default, and
        // Return keeps meaning "continue".
        QVERIFY(!child<QPushButton>(d, "pushButton1")->autoDefault());
        // Nothing closed the dialog in this test, so it is deleted explicitly; the QPointer keeps
        // the later access safe.
        delete d.data();
    }

    void onlyEndReports_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("logoutFlag");
        QTest::addColumn<bool>("reports");
        // Only the end button reports, with or without a log-out in progress. Continue, the close
        // button, Escape and Return all close without reporting.
        QTest::newRow("end") << "pushButton1" << false << true;
        QTest::newRow("end during a log-out") << "pushButton1" << true << true;
        QTest::newRow("continue") << "pushButton2" << true << false;
        QTest::newRow("close button") << "pushButtonClose" << true << false;
        QTest::newRow("escape") << "escape" << true << false;
        QTest::newRow("enter") << "enter" << true << false;
    }
    void onlyEndReports()
    {
        QFETCH(QString, action);
        QFETCH(bool, logoutFlag);
        QFETCH(bool, reports);
        auto parent = makeParent();
        FakeMedia media;
        QPointer<ClassFinishDialog> d = new ClassFinishDialog(parent.get(), logoutFlag);
        d->setMedia(&media);
        QCOMPARE(d->media(), &media);
        QSignalSpy success(d.data(), &ClassFinishDialog::s_success);
        // open() is used here, while the save-dialog tests use show().
        d->open();
        if (action == "escape")
            QTest::keyClick(d.data(), Qt::Key_Escape);
        else if (action == "enter")
            QTest::keyClick(d.data(), Qt::Key_Return);
        else
            QTest::mouseClick(child<QPushButton>(d, action.toLatin1()), Qt::LeftButton);
        QCOMPARE(success.count(), reports ? 1 : 0);
        if (reports) {
            // The first argument of s_success is 2 for "end". The second echoes the logoutFlag
            // given to the constructor.
            QCOMPARE(success.at(0).at(0).toInt(), 2);
            QCOMPARE(success.at(0).at(1).toBool(), logoutFlag);
        }
        // QTRY_VERIFY is needed because the delete caused by WA_DeleteOnClose is deferred to the
        // event loop.
        QTRY_VERIFY(d.isNull()); // closed and deleted either way
        // The confirmation dialog never converts or clears the recording, whatever the answer;
        // only the save dialog does.
        QCOMPARE(media.wavCalls + media.clearCalls, 0);
    }

    // ---- the save dialog ----

    void saveForm_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("speakerSwitch");
        QTest::addColumn<int>("height");
        QTest::addColumn<QSize>("rowLabel");
        QTest::addColumn<QStringList>("texts"); // title, minutes, recording, type 0, type 1, placeholder
        const QStringList zh{QString::fromUtf8("保存"), QString::fromUtf8("会议记录（Word）"),
                             QString::fromUtf8("会议录音（同时保存本地）"), QString::fromUtf8("多语对照文件"),
                             QString::fromUtf8("每语种各一份"), QString::fromUtf8("请输入您的接收邮箱")};
        const QStringList en{"Save", "Meeting Minutes (Word)", "Meeting Recording\n(Also saved locally)",
                             "Multilingual Comparison File", "One copy per language",
                             "Please enter your receiving email"};
        // Heights: 465 with the speaker row and 430 without, a 35 px difference. Row labels are 85
        // px wide in Chinese and 114 px in English.
        QTest::newRow("chinese with speakers") << 1 << true << 465 << QSize(85, 20) << zh;
        QTest::newRow("chinese without speakers") << 1 << false << 430 << QSize(85, 20) << zh;
        QTest::newRow("english with speakers") << 2 << true << 465 << QSize(114, 20) << en;
        QTest::newRow("english without speakers") << 2 << false << 430 << QSize(114, 20) << en;
    }
    void saveForm()
    {
        QFETCH(int, language);
        QFETCH(bool, speakerSwitch);
        QFETCH(int, height);
        QFETCH(QSize, rowLabel);
        QFETCH(QStringList, texts);
        InterfaceLanguage lang(language);
        auto parent = makeParent();
        QPointer<ClassFinishSaveDialog> d = saveDialog(parent.get(), speakerSwitch, false, nullptr);
        QCOMPARE(d->size(), QSize(520, height));
        // Worked example: for height 465, y = 350 - 465 / 2 = 350 - 232 = 118 with integer
        // division; for 430, y = 135.
        QCOMPARE(d->pos(), parent->mapToGlobal(QPoint(500 - 260, 350 - height / 2)));
        QCOMPARE(d->windowType(), Qt::Tool);
        QVERIFY(d->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(child<QLabel>(d, "label_2")->text(), texts.at(0));
        QCOMPARE(child<QCheckBox>(d, "checkBoxWord")->text(), texts.at(1));
        QCOMPARE(child<QCheckBox>(d, "checkBoxRecord")->text(), texts.at(2));
        auto *combo = child<QComboBox>(d, "comboBox");
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), texts.at(3));
        QCOMPARE(combo->itemText(1), texts.at(4));
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(child<QLineEdit>(d, "lineEdit")->placeholderText(), texts.at(5));
        QCOMPARE(child<QLabel>(d, "label_6")->size(), rowLabel);
        // The speaker label and its toggle are visible only when speakerSwitch was passed as true.
        QCOMPARE(child<QLabel>(d, "label_3")->isVisible(), speakerSwitch);
        QCOMPARE(child<QPushButton>(d, "pushButtonShowSpeaker")->isVisible(), speakerSwitch);
        if (speakerSwitch)
            QCOMPARE(child<QLabel>(d, "label_3")->size(), rowLabel);
        // Both boxes start ticked with what they govern enabled; no error shown yet.
        QVERIFY(child<QCheckBox>(d, "checkBoxWord")->isChecked());
        QVERIFY(child<QCheckBox>(d, "checkBoxRecord")->isChecked());
        QVERIFY(combo->isEnabled());
        QVERIFY(child<QLineEdit>(d, "lineEditFile")->isEnabled());
        QVERIFY(!child<QLabel>(d, "labelErr")->isVisible());
        // The path field shows the path from its start, read-only, with the open-folder action.
        auto *file = child<QLineEdit>(d, "lineEditFile");
        QCOMPARE(file->text(), wavPath());
        // A cursor at position 0 makes a long path show from its beginning; the tooltip carries
        // the full path.
        QCOMPARE(file->cursorPosition(), 0);
        QCOMPARE(file->toolTip(), wavPath());
        QVERIFY(file->isReadOnly());
        // The read-only path field carries exactly one action, the open-folder action.
        QCOMPARE(file->actions().size(), 1);
        // Every row stays inside the card: the button bar's bottom is the card's bottom.
        auto *card = child<QWidget>(d, "widget1");
        auto *bar = child<QWidget>(d, "widget7");
        // The card sits 25 px inside the dialog on every side: 520 - 2 x 25 = 470 wide and height
        // - 50 tall. The button bar must end exactly at the card's bottom edge.
        QCOMPARE(bar->geometry().bottom(), card->rect().bottom());
        QCOMPARE(card->geometry(), QRect(25, 25, 470, height - 50));
        delete d.data();
    }

    // The three messages in their order; the e-mail is taken as typed.
    void checksInOrder_data()
    {
        QTest::addColumn<bool>("word");
        QTest::addColumn<bool>("record");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        // Order of the checks: the nothing-ticked message wins even over a good address, then the
        // empty address, then the format check.
        const QString none = QString::fromUtf8("至少勾选会议记录或会议录音中的1个");
        const QString empty = QString::fromUtf8("邮箱地址不能为空");
        const QString bad = QString::fromUtf8("邮箱地址格式错误");
        QTest::newRow("nothing ticked, no address") << false << false << "" << none;
        QTest::newRow("nothing ticked, good address") << false << false << "a@b.cn" << none;
        QTest::newRow("minutes, no address") << true << false << "" << empty;
        QTest::newRow("recording, no address") << false << true << "" << empty;
        QTest::newRow("no domain") << true << true << "abc" << bad;
        // The address is not trimmed, so three spaces count as a non-empty but badly formed
        // address.
        QTest::newRow("blanks only are not empty") << true << true << "   " << bad;
        QTest::newRow("no top-level part") << true << false << "a@b" << bad;
        QTest::newRow("two at-signs") << true << false << "a@b@c.cn" << bad;
    }
    void checksInOrder()
    {
        QFETCH(bool, word);
        QFETCH(bool, record);
        QFETCH(QString, email);
        QFETCH(QString, message);
        auto parent = makeParent();
        FakeMedia media;
        media.record();
        const QVector<QString> raws = media.getRawFiles();
        QPointer<ClassFinishSaveDialog> d = saveDialog(parent.get(), true, false, &media);
        QSignalSpy success(d.data(), &ClassFinishSaveDialog::s_success);
        child<QCheckBox>(d, "checkBoxWord")->setChecked(word);
        child<QCheckBox>(d, "checkBoxRecord")->setChecked(record);
        child<QLineEdit>(d, "lineEdit")->setText(email);
        // A failed check leaves the dialog open, reports nothing, and never touches the recording;
        // the raw files are still on disk afterwards.
        QTest::mouseClick(child<QPushButton>(d, "pushButton1"), Qt::LeftButton);
        auto *err = child<QLabel>(d, "labelErr");
        QVERIFY(err->isVisible());
        QCOMPARE(err->text(), message);
        QVERIFY(d->isVisible());
        QCOMPARE(success.count(), 0);
        QCOMPARE(media.wavCalls + media.clearCalls, 0);
        QVERIFY(allExist(raws));
        // Only a change of the address takes the message away.
        child<QCheckBox>(d, "checkBoxWord")->setChecked(!word);
        // Changing a checkbox after the error leaves the message showing.
        QVERIFY(err->isVisible());
        // One typed key in the address field hides the message.
        QTest::keyClick(child<QLineEdit>(d, "lineEdit"), Qt::Key_X);
        QVERIFY(!err->isVisible());
        delete d.data();
    }

    // What confirming reports, and what becomes of the recording.
    void confirmReports_data()
    {
        QTest::addColumn<bool>("speakerSwitch");
        QTest::addColumn<bool>("showSpeaker");
        QTest::addColumn<bool>("word");
        QTest::addColumn<bool>("record");
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<bool>("logoutFlag");
        // The tuple follows the order of s_success's arguments. ret is 2 for confirm and 1 for
        // cancel or close.
        QTest::addColumn<QVariantList>("tuple"); // ret, confirmWord, type, meetingRecord, email, export_speaker, logoutFlag
        const QString mail = "host@school.example.cn";
        // The combo index maps to the reported type plus one: index 1 reports type 2 and index 0
        // reports type 1.
        QTest::newRow("everything") << true << true << true << true << 1 << false
                                    << QVariantList{2, 1, 2, 1, mail, 1, false};
        // This row also shows that logoutFlag is passed through unchanged in the last argument.
        QTest::newRow("minutes only, comparison file") << true << false << true << false << 0 << true
                                                       << QVariantList{2, 1, 1, 0, mail, 0, true};
        // Minutes unticked: the type and the speaker choice still go out as they stand.
        QTest::newRow("recording only") << true << true << false << true << 1 << false
                                        << QVariantList{2, 0, 2, 1, mail, 1, false};
        // No speaker row: export_speaker is still what the creator set.
        QTest::newRow("speaker row hidden keeps export_speaker") << false << true << true << true << 0 << false
                                                                 << QVariantList{2, 1, 1, 1, mail, 1, false};
    }
    void confirmReports()
    {
        QFETCH(bool, speakerSwitch);
        QFETCH(bool, showSpeaker);
        QFETCH(bool, word);
        QFETCH(bool, record);
        QFETCH(int, typeIndex);
        QFETCH(bool, logoutFlag);
        QFETCH(QVariantList, tuple);
        auto parent = makeParent();
        FakeMedia media;
        media.record();
        const QVector<QString> raws = media.getRawFiles();
        QPointer<ClassFinishSaveDialog> d = saveDialog(parent.get(), speakerSwitch, logoutFlag, &media);
        // The field is set directly, alongside the image, because setShowSpeakerBtnStyle changes
        // only the image. The reported export_speaker follows m_bShowSpeaker even when the speaker
        // row is hidden.
        d->m_bShowSpeaker = showSpeaker;
        d->setShowSpeakerBtnStyle(showSpeaker);
        child<QCheckBox>(d, "checkBoxWord")->setChecked(word);
        child<QCheckBox>(d, "checkBoxRecord")->setChecked(record);
        child<QComboBox>(d, "comboBox")->setCurrentIndex(typeIndex);
        // The address is typed key by key; the same string is element 4 of the expected tuple.
        QTest::keyClicks(child<QLineEdit>(d, "lineEdit"), tuple.at(4).toString());
        QSignalSpy success(d.data(), &ClassFinishSaveDialog::s_success);
        QTest::mouseClick(child<QPushButton>(d, "pushButton1"), Qt::LeftButton);
        QCOMPARE(success.count(), 1);
        QCOMPARE(success.at(0), tuple);
        QTRY_VERIFY(d.isNull());

        // The raw files are gone in both branches: they are either merged into the WAV or removed
        // by Clear.
        QVERIFY(noneExist(raws));
        if (record) {
            // The recording is one WAV of both raw files.
            QCOMPARE(media.wavCalls, 1);
            QCOMPARE(media.clearCalls, 0);
            // One WAV holding both chunks: a 44-byte header plus 2 x 3200 bytes of PCM.
            QCOMPARE(QFileInfo(wavPath()).size(), qint64(44 + 6400));
        } else {
            // Not wanted: cleared, never written.
            QCOMPARE(media.wavCalls, 0);
            // When the recording is not wanted it is cleared once, and no WAV is written.
            QCOMPARE(media.clearCalls, 1);
            QVERIFY(!QFileInfo::exists(wavPath()));
        }
        QVERIFY(media.getRawFiles().isEmpty());
    }

    // The recording cannot be written (its path is taken by a folder; root ignores permissions): the dialog
    // says so, stays open, reports nothing and keeps the raw files for another try.
    void failedRecordingKeepsDialogAndRawFiles()
    {
        auto parent = makeParent();
        FakeMedia media;
        media.record();
        const QVector<QString> raws = media.getRawFiles();
        // A directory is created at the WAV path, so writing the file fails even when the tests
        // run as root and permissions would not stop it.
        QVERIFY(QDir().mkpath(wavPath()));
        QPointer<ClassFinishSaveDialog> d = saveDialog(parent.get(), true, true, &media);
        QSignalSpy success(d.data(), &ClassFinishSaveDialog::s_success);
        QTest::keyClicks(child<QLineEdit>(d, "lineEdit"), "a@b.cn");
        // The critical log from the failed save is expected and kept out of the test output.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^on_pushButton1_clicked, save media failed"));
        QTest::mouseClick(child<QPushButton>(d, "pushButton1"), Qt::LeftButton);
        // The conversion was attempted exactly once before the failure was shown.
        QCOMPARE(media.wavCalls, 1);
        QCOMPARE(success.count(), 0);
        QVERIFY(d->isVisible());
        QCOMPARE(child<QLabel>(d, "labelErr")->text(), QString::fromUtf8("录音保存失败"));
        QVERIFY(child<QLabel>(d, "labelErr")->isVisible());
        // The title stays "save" and the close button stays enabled, so the user can still leave
        // the dialog or try again.
        QCOMPARE(child<QLabel>(d, "label_2")->text(), QString::fromUtf8("保存"));
        QVERIFY(child<QPushButton>(d, "pushButtonClose")->isEnabled());
        // The raw files survive the failed conversion, so the retry below still has both chunks to
        // write.
        QVERIFY(allExist(raws));

        // Once the path is free the same dialog saves it.
        QVERIFY(QDir().rmdir(wavPath()));
        // The same dialog instance retries. This time the WAV is written, the recording flag is
        // reported as 1, and the raw files are consumed.
        QTest::mouseClick(child<QPushButton>(d, "pushButton1"), Qt::LeftButton);
        QCOMPARE(success.count(), 1);
        QCOMPARE(success.at(0).at(3).toInt(), 1);
        QCOMPARE(QFileInfo(wavPath()).size(), qint64(44 + 6400));
        QVERIFY(noneExist(raws));
        QTRY_VERIFY(d.isNull());
    }

    void cancelAndClose_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("withMedia");
        QTest::addColumn<bool>("logoutFlag");
        QTest::newRow("cancel") << "pushButton2" << true << false;
        QTest::newRow("close button") << "pushButtonClose" << true << true;
        // Without a capture object, Cancel still reports the same cancel tuple, but nothing on
        // disk is touched.
        QTest::newRow("cancel without a capture object") << "pushButton2" << false << true;
    }
    // Both end the class without keeping anything: the raw files go, nothing is chosen.
    void cancelAndClose()
    {
        QFETCH(QString, button);
        QFETCH(bool, withMedia);
        QFETCH(bool, logoutFlag);
        auto parent = makeParent();
        FakeMedia media;
        media.record();
        const QVector<QString> raws = media.getRawFiles();
        QPointer<ClassFinishSaveDialog> d = saveDialog(parent.get(), true, logoutFlag, withMedia ? &media : nullptr);
        // The speaker choice and the typed address are set here, yet the cancel tuple reports 0
        // and an empty string, so Cancel ignores the form entirely.
        d->m_bShowSpeaker = true;
        QTest::keyClicks(child<QLineEdit>(d, "lineEdit"), "a@b.cn");
        QSignalSpy success(d.data(), &ClassFinishSaveDialog::s_success);
        QTest::mouseClick(child<QPushButton>(d, button.toLatin1()), Qt::LeftButton);
        QCOMPARE(success.count(), 1);
        // The cancel tuple is ret 1, every choice 0, an empty address, and the logoutFlag passed
        // through.
        QCOMPARE(success.at(0), (QVariantList{1, 0, 0, 0, QString(), 0, logoutFlag}));
        QTRY_VERIFY(d.isNull());
        QCOMPARE(media.wavCalls, 0);
        // Clear runs only when a capture object was set; no WAV is ever written on this path.
        QCOMPARE(media.clearCalls, withMedia ? 1 : 0);
        QVERIFY(withMedia ? noneExist(raws) : allExist(raws));
        QVERIFY(!QFileInfo::exists(wavPath()));
    }

    // Escape closes it and the class goes on: nothing reported, the recording untouched.
    void escapeReportsNothing()
    {
        auto parent = makeParent();
        FakeMedia media;
        media.record();
        const QVector<QString> raws = media.getRawFiles();
        QPointer<ClassFinishSaveDialog> d = saveDialog(parent.get(), true, true, &media);
        QSignalSpy success(d.data(), &ClassFinishSaveDialog::s_success);
        // Unlike Cancel, Escape neither reports nor clears, so the raw files remain for the class
        // that goes on.
        QTest::keyClick(d.data(), Qt::Key_Escape);
        QTRY_VERIFY(d.isNull());
        QCOMPARE(success.count(), 0);
        QCOMPARE(media.wavCalls + media.clearCalls, 0);
        QVERIFY(allExist(raws));
    }

    void boxesGovernTheirControls()
    {
        auto parent = makeParent();
        QPointer<ClassFinishSaveDialog> d = saveDialog(parent.get(), true, false, nullptr);
        auto *word = child<QCheckBox>(d, "checkBoxWord");
        auto *record = child<QCheckBox>(d, "checkBoxRecord");
        auto *toggle = child<QPushButton>(d, "pushButtonShowSpeaker");
        // Unticking the minutes box disables the speaker toggle and the type combo, but leaves the
        // recording path field enabled.
        QTest::mouseClick(word, Qt::LeftButton);
        QVERIFY(!word->isChecked());
        QVERIFY(!toggle->isEnabled());
        QVERIFY(!child<QComboBox>(d, "comboBox")->isEnabled());
        QVERIFY(child<QLineEdit>(d, "lineEditFile")->isEnabled());
        // Unticking the recording box disables only the path field.
        QTest::mouseClick(record, Qt::LeftButton);
        QVERIFY(!child<QLineEdit>(d, "lineEditFile")->isEnabled());
        // Ticking the minutes box again enables the toggle again, independent of the recording
        // box.
        QTest::mouseClick(word, Qt::LeftButton);
        QVERIFY(toggle->isEnabled());

        // The toggle flips the choice and its image; setShowSpeakerBtnStyle changes the image only.
        QVERIFY(!d->m_bShowSpeaker);
        // The toggle starts off, and the off image is in its style sheet.
        QVERIFY(toggle->styleSheet().contains("t36setting_off.png"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(d->m_bShowSpeaker);
        QVERIFY(toggle->styleSheet().contains("t36setting_on.png"));
        // Only the image changes back here; m_bShowSpeaker keeps the value that the click gave it.
        d->setShowSpeakerBtnStyle(false);
        QVERIFY(d->m_bShowSpeaker);
        QVERIFY(toggle->styleSheet().contains("t36setting_off.png"));
        delete d.data();
    }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order, calling init
// before each test and each data row.
QTEST_MAIN(TstClassFinishDialogs)
#include "tst_classfinishdialogs.moc"
