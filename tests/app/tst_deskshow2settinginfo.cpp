/*
 * Tests the desk-show settings record: its default-constructed values, the defaults built by
 * Common::getDefaultSettingInfo for the full and compact window, the logo folder that call
 * creates, copying of the language list, and passing the record through a QVariant. initTestCase
 * points XDG_DATA_HOME at a temporary folder once, so every getAppDataPath result lies inside it;
 * it must run before any test. cleanup resets the global g_userInfo, whose accurateTransEnabled
 * feeds the defaults, and removes whatever sits at the logo path, so each test starts with no logo
 * folder.
 */
#include "common.h"
#include "deskshow2settinginfo.h"
#include "userinfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

class TstDeskShow2SettingInfo : public QObject
{
    Q_OBJECT

private:
    // Holds the data home for the whole run and is removed with the test object.
    QTemporaryDir m_tmp;

    // Depends on the XDG_DATA_HOME set in initTestCase.
    QString logoDir() const { return Common::getAppDataPath() + "/logo"; }

    // Builds one language entry, deriving the two display flags from the id so that entries in a
    // list differ: id 2 shows the name without highlight, id 3 does the reverse, and id 6 sets
    // both.
    static OneLangSettingInfo lang(int id, const QString &name, int size, const QColor &color, bool bold = false)
    {
        OneLangSettingInfo l;
        l.langId = id;
        l.langName = name;
        l.fontSize = size;
        l.fontColor = color;
        l.isBoldFont = bold;
        l.isShowLangName = id % 2 == 0;
        l.isEnableHighLightFont = id % 3 == 0;
        return l;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        qputenv("XDG_DATA_HOME", m_tmp.filePath("data").toLocal8Bit());
        QVERIFY(QDir().mkpath(m_tmp.filePath("data")));
    }

    void cleanup()
    {
        g_userInfo = UserInfo();
        // Both removals run because one test leaves a plain file at the logo path and others leave
        // a folder; whichever does not apply does nothing.
        QFile::remove(logoDir());
        QDir(logoDir()).removeRecursively();
    }

    void defaultConstructed()
    {
        // These are checked apart from getDefaultSettingInfo, which differs from them at least in
        // turning on the highlight flag and in filling the logo path.
        const DeskShow2SettingInfo s;
        QCOMPARE(s.isFullDeskshow, false);
        QCOMPARE(int(s.layoutSetting.layoutType), 0);
        QVERIFY(s.langSetting.langs.isEmpty());
        QCOMPARE(s.langSetting.isShowLangName, false);
        QCOMPARE(s.langSetting.isEnableHighLightFont, false);
        QCOMPARE(s.langSetting.isFull, false);
        QCOMPARE(s.transShowSetting.bShowQuickTrans, true);
        QCOMPARE(s.transShowSetting.isAccurateTransEnabled, true);
        QCOMPARE(s.subtitleToggleSetting.bSyncPauseInput, true);
        QCOMPARE(s.bgSetting.bgColor, QColor(0, 0, 0, 255));
        QCOMPARE(s.bgSetting.bgColor.alpha(), 255);
        QCOMPARE(s.bgSetting.transparency, 100);
        QCOMPARE(s.logoSetting.isFull, false);
        QCOMPARE(s.logoSetting.enable, true);
        QVERIFY(s.logoSetting.logoPath.isEmpty());
        QVERIFY(s.logoSetting.uploadedLogoPath.isEmpty());
        QCOMPARE(s.logoSetting.isRestoreDefault, false);
        QCOMPARE(s.logoSetting.logoRatio, 100);
        QCOMPARE(s.otherSetting, OtherSettingInfo());
        QCOMPARE(s.otherSetting.width, 0);
        QCOMPARE(s.otherSetting.height, 0);

        const OneLangSettingInfo one;
        QCOMPARE(one.langId, 0);
        QVERIFY(one.langName.isEmpty());
        QCOMPARE(one.fontSize, 20);
        QCOMPARE(one.isBoldFont, false);
        QCOMPARE(one.fontColor, QColor(255, 255, 255, 255));
        QCOMPARE(one.isShowLangName, false);
        QCOMPARE(one.isEnableHighLightFont, false);
    }

    void defaults_data()
    {
        // accurateTransEnabled is an int in g_userInfo. The default's flag is true for any
        // non-zero value, as the row with 7 shows, while the logo file depends only on isFull.
        QTest::addColumn<bool>("isFull");
        QTest::addColumn<int>("accurateTransEnabled");
        QTest::addColumn<QString>("logoTail");
        QTest::newRow("compact, no refined") << false << 0 << "/logo/current_overlay.png";
        QTest::newRow("compact, refined") << false << 1 << "/logo/current_overlay.png";
        QTest::newRow("full, no refined") << true << 0 << "/logo/current_full.png";
        QTest::newRow("full, any non-zero") << true << 7 << "/logo/current_full.png";
    }
    void defaults()
    {
        QFETCH(bool, isFull);
        QFETCH(int, accurateTransEnabled);
        QFETCH(QString, logoTail);
        g_userInfo.accurateTransEnabled = accurateTransEnabled;

        const DeskShow2SettingInfo s = Common::getDefaultSettingInfo(isFull);
        QCOMPARE(s.isFullDeskshow, isFull);
        QCOMPARE(s.layoutSetting.layoutType, Desk2ShowLayoutHorizontal);
        QVERIFY(s.langSetting.langs.isEmpty());
        QCOMPARE(s.langSetting.isShowLangName, false);
        QCOMPARE(s.langSetting.isEnableHighLightFont, true);
        QCOMPARE(s.langSetting.isFull, isFull);
        QCOMPARE(s.transShowSetting.bShowQuickTrans, true);
        QCOMPARE(s.transShowSetting.isAccurateTransEnabled, accurateTransEnabled != 0);
        QCOMPARE(s.subtitleToggleSetting.bSyncPauseInput, true);
        QCOMPARE(s.bgSetting.bgColor, QColor(0, 0, 0, 255));
        QCOMPARE(s.bgSetting.transparency, 100);
        QCOMPARE(s.logoSetting.isFull, isFull);
        QCOMPARE(s.logoSetting.enable, true);
        // The logo path is compared with both the expected file name and getCurrentLogoPath, so
        // the two helpers must agree.
        QCOMPARE(s.logoSetting.logoPath, Common::getAppDataPath() + logoTail);
        QCOMPARE(s.logoSetting.logoPath, Common::getCurrentLogoPath(isFull));
        QVERIFY(s.logoSetting.uploadedLogoPath.isEmpty());
        QCOMPARE(s.logoSetting.isRestoreDefault, false);
        QCOMPARE(s.logoSetting.logoRatio, 100);
        QCOMPARE(s.otherSetting, OtherSettingInfo());
    }

    // The two kinds differ only in the window-kind flags and the logo file.
    void fullDiffersOnlyInKind()
    {
        DeskShow2SettingInfo full = Common::getDefaultSettingInfo(true);
        const DeskShow2SettingInfo compact = Common::getDefaultSettingInfo(false);
        QVERIFY(full != compact);
        // Setting the four kind-specific fields of full to their compact values must leave no
        // difference under operator==.
        full.isFullDeskshow = false;
        full.langSetting.isFull = false;
        full.logoSetting.isFull = false;
        full.logoSetting.logoPath = compact.logoSetting.logoPath;
        QCOMPARE(full, compact);
    }

    // The refined switch is read when the default is made, not cached from an earlier call.
    void refinedSwitchReadAtTheCall()
    {
        // Flipping the global between two calls must flip the result, which a cached default would
        // not do.
        g_userInfo.accurateTransEnabled = 1;
        QCOMPARE(Common::getDefaultSettingInfo(false).transShowSetting.isAccurateTransEnabled, true);
        g_userInfo.accurateTransEnabled = 0;
        QCOMPARE(Common::getDefaultSettingInfo(false).transShowSetting.isAccurateTransEnabled, false);
    }

    void logoFolderMadeOnceAndLeftAlone()
    {
        // This relies on cleanup having removed the folder, so the first call is the one that
        // creates it. Later calls for either kind must keep the folder, add no file, and leave the
        // nine bytes written into current_overlay.png untouched.
        QVERIFY(!QFileInfo::exists(logoDir()));
        Common::getDefaultSettingInfo(false);
        QVERIFY(QFileInfo(logoDir()).isDir());

        QFile logo(logoDir() + "/current_overlay.png");
        QVERIFY(logo.open(QIODevice::WriteOnly));
        QCOMPARE(logo.write("png bytes"), qint64(9));
        logo.close();

        Common::getDefaultSettingInfo(true);
        Common::getDefaultSettingInfo(false);
        QVERIFY(QFileInfo(logoDir()).isDir());
        QCOMPARE(QDir(logoDir()).entryList(QDir::Files), QStringList{"current_overlay.png"});
        QVERIFY(logo.open(QIODevice::ReadOnly));
        QCOMPARE(logo.readAll(), QByteArray("png bytes"));
    }

    // A file where the folder should be: the folder cannot be made, a warning says so, the record is whole.
    void logoFolderThatCannotBeMade()
    {
        QFile blocker(logoDir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // ignoreMessage also fails the test if the warning is never printed. The record must still
        // be filled, and the blocking file must stay in place.
        QTest::ignoreMessage(QtWarningMsg, "create logo dir failed.");
        const DeskShow2SettingInfo s = Common::getDefaultSettingInfo(true);
        QCOMPARE(s.logoSetting.logoPath, Common::getCurrentLogoPath(true));
        QCOMPARE(s.layoutSetting.layoutType, Desk2ShowLayoutHorizontal);
        QVERIFY(QFileInfo(logoDir()).isFile());
    }

    void langAssignmentReplacesEntries()
    {
        LangSettingInfo five;
        for (int i = 1; i <= 5; ++i)
            five.langs.append(lang(100 + i, QString("five %1").arg(i), 20 + 4 * i, QColor(10 * i, 0, 0)));
        five.isShowLangName = false;
        five.isEnableHighLightFont = false;
        five.isFull = false;

        LangSettingInfo three;
        // Mixed ids, sizes, non-ASCII names and a colour with alpha 4 make any field that is lost
        // or swapped in the copy show up.
        three.langs = {lang(2, "English", 24, QColor(255, 0, 0), true), lang(1, QString::fromUtf8("中文"), 96, Qt::green),
                       lang(3, QString::fromUtf8("日本語"), 16, QColor(1, 2, 3, 4))};
        three.isShowLangName = true;
        three.isEnableHighLightFont = true;
        three.isFull = true;

        // Assigning three entries over five must leave exactly three, not five with the first
        // three overwritten, and must return a reference to the left side.
        LangSettingInfo &result = (five = three);
        QCOMPARE(&result, &five);
        QCOMPARE(five.langs.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(five.langs[i].langId, three.langs[i].langId);
            QCOMPARE(five.langs[i].langName, three.langs[i].langName);
            QCOMPARE(five.langs[i].fontSize, three.langs[i].fontSize);
            QCOMPARE(five.langs[i].isBoldFont, three.langs[i].isBoldFont);
            QCOMPARE(five.langs[i].fontColor, three.langs[i].fontColor);
            QCOMPARE(five.langs[i].isShowLangName, three.langs[i].isShowLangName);
            QCOMPARE(five.langs[i].isEnableHighLightFont, three.langs[i].isEnableHighLightFont);
        }
        QCOMPARE(five.isShowLangName, true);
        QCOMPARE(five.isEnableHighLightFont, true);
        QCOMPARE(five.isFull, true);
        QCOMPARE(five, three);

        // A deep copy: changing the copy leaves the source alone.
        five.langs[0].fontSize = 40;
        QCOMPARE(three.langs[0].fontSize, 24);
    }

    void langSelfAssignmentKeepsEverything()
    {
        LangSettingInfo l;
        l.langs = {lang(1, "a", 20, Qt::white), lang(2, "b", 24, Qt::red), lang(3, "c", 28, Qt::blue)};
        l.isShowLangName = true;
        l.isFull = true;
        const LangSettingInfo before = l;
        LangSettingInfo &alias = l;
        // Assignment through a reference to the same object must keep all three entries and both
        // flags.
        l = alias;
        QCOMPARE(l.langs.size(), 3);
        QCOMPARE(l, before);
    }

    // The whole record copies by value, its languages included, and travels through a QVariant.
    void recordCopiesAndTravels()
    {
        // The record is moved away from the defaults in several parts, so neither the copy nor the
        // QVariant round trip can pass just by matching defaults.
        DeskShow2SettingInfo s = Common::getDefaultSettingInfo(true);
        s.layoutSetting.layoutType = Desk2ShowLayoutLeftRightShare;
        s.langSetting.langs = {lang(1, "zh", 24, Qt::yellow), lang(2, "en", 28, Qt::cyan)};
        s.bgSetting.transparency = 35;
        s.otherSetting = {800, 200, -10, 40};

        DeskShow2SettingInfo copy;
        copy = s;
        QCOMPARE(copy, s);
        // The source keeps cyan, so the copy's language list behaves as a separate list.
        copy.langSetting.langs[1].fontColor = Qt::black;
        QCOMPARE(s.langSetting.langs[1].fontColor, QColor(Qt::cyan));

        // The type must be registered by its name with the meta-type system, and the round trip
        // then relies on copying and operator== of the whole record.
        QVERIFY(QMetaType::type("DeskShow2SettingInfo") != QMetaType::UnknownType);
        const QVariant v = QVariant::fromValue(s);
        QCOMPARE(v.value<DeskShow2SettingInfo>(), s);
    }
};

QTEST_GUILESS_MAIN(TstDeskShow2SettingInfo)
#include "tst_deskshow2settinginfo.moc"
