// The per-user store: where each key lives, its encoding and limits, and its edge cases.

#include "config.h"
#include "languagefixtures.h"
#include "languageitemdata.h"
#include "mylangcode.h"
#include "usersettingsstore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using meetingtest::languageTable;

// init() empties the store before each test, and the config stays at version 7.7.7 between tests.
class TstUserSettingsStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_config;

    // Replaces the whole config with only an [app] version. A failing QVERIFY here returns from
    // this helper only, not from the calling test.
    void writeVersion(const QString &version)
    {
        QFile f(m_config);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QString("[app]\nversion=%1\n").arg(version).toUtf8());
    }

private slots:
    void initTestCase()
    {
        // Native-format, user-scope QSettings files now land under the temp folder's "store". The
        // tests find them in store/zembrin as .conf files.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("store"));
        m_config = m_dir.filePath("config.ini");
        // With 7.7.7 the version-wide file is named Varnolt_7.7.7.
        writeVersion("7.7.7");
        Config::setPathOverride(m_config);
    }
    void cleanupTestCase() { Config::setPathOverride(QString()); }

    void init() { QDir(m_dir.filePath("store")).removeRecursively(); }

    void applicationNames()
    {
        QCOMPARE(UserSettingsStore::versionAppName(), QString("Varnolt_7.7.7"));
        QCOMPARE(UserSettingsStore::accountAppName("demo"), QString("Varnolt_demo"));
        // A name never leaves the store's folder nor makes a sub-folder of it.
        QCOMPARE(UserSettingsStore::accountAppName("../x/y\\z%"), QString("Varnolt_..%2Fx%2Fy%5Cz%25"));
        // "/", "\" and "%" are percent-encoded (%2F, %5C, %25), so ".." survives only as text
        // inside a single file name.
        UserSettingsStore::saveRecentlyUsedLangs("../../escape", {1});
        const QStringList files = QDir(m_dir.filePath("store/zembrin")).entryList(QDir::Files);
        QCOMPARE(files, QStringList{"Varnolt_..%2F..%2Fescape.conf"});
        // The temp folder is two levels above store/zembrin, so a file named escape.conf there
        // would mean the account name had left the store.
        QVERIFY(!QFile::exists(m_dir.filePath("escape.conf")));
    }

    // The account name is version-wide: another installed version starts empty.
    void loginAccountPerVersion()
    {
        QCOMPARE(UserSettingsStore::loadLoginAccount(), QString());
        UserSettingsStore::saveLoginAccount("plain user");
        QCOMPARE(UserSettingsStore::loadLoginAccount(), QString("plain user"));
        // The login account goes into the version-wide file, not into an account file.
        QVERIFY(QFile::exists(m_dir.filePath("store/zembrin/Varnolt_7.7.7.conf")));
        // A new version names a new file, so the load finds nothing. The restore keeps later tests
        // on Varnolt_7.7.7.
        writeVersion("7.7.8");
        QCOMPARE(UserSettingsStore::loadLoginAccount(), QString());
        writeVersion("7.7.7");
    }

    void accurateTransFlag()
    {
        // Absent, the flag reads as true; once saved it is stored as the string "0".
        QVERIFY(UserSettingsStore::loadFirstShowAccurateTrans());
        UserSettingsStore::saveAccurateTransShown();
        QCOMPARE(UserSettingsStore::readString(UserSettingsStore::versionAppName(), "firstShowAccurateTransFlag"),
                 QString("0"));
        QVERIFY(!UserSettingsStore::loadFirstShowAccurateTrans());
    }

    void recentlyUsedAdds_data()
    {
        QTest::addColumn<QVector<int>>("chosen");
        QTest::addColumn<QVector<int>>("expected");
        // Adding moves an existing id to the front and caps the list at three. 5, 7, 9 gives 9, 7,
        // 5; re-adding 7 gives 7, 9, 5; adding 11 then drops 5.
        QTest::newRow("5, 7, 9, then 7") << QVector<int>{5, 7, 9, 7} << QVector<int>{7, 9, 5};
        QTest::newRow("then 11") << QVector<int>{5, 7, 9, 7, 11} << QVector<int>{11, 7, 9};
        // 99 is not in the table built below, so it is refused together with 0 and -3.
        QTest::newRow("0, negative and unknown ids are never added") << QVector<int>{5, 0, -3, 99} << QVector<int>{5};
    }
    void recentlyUsedAdds()
    {
        QFETCH(QVector<int>, chosen);
        QFETCH(QVector<int>, expected);
        const MyLangCode table = languageTable({3, 4, 5, 7, 9, 11});
        QVector<int> langs;
        for (int id : chosen) {
            // The list is saved after every add, so the file holds the final list. The load below
            // passes nullptr, meaning no table filter.
            UserSettingsStore::addRecentlyUsedLang(langs, id, &table);
            UserSettingsStore::saveRecentlyUsedLangs("demo", langs);
        }
        QCOMPARE(UserSettingsStore::loadRecentlyUsedLangs("demo", nullptr), expected);
        QStringList parts;
        for (int id : expected)
            parts << QString::number(id);
        // Stored as the ids joined by commas, for example "11,7,9".
        QCOMPARE(UserSettingsStore::readString("Varnolt_demo", "recentlyUsedLangs"), parts.join(','));
        UserSettingsStore::addRecentlyUsedLang(langs, 5, nullptr); // no table: nothing changes
        QCOMPARE(langs, expected);
    }

    void recentlyUsedLoads_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("checkTable");
        QTest::addColumn<QVector<int>>("expected");
        // Non-numeric parts are skipped and a repeat keeps only its first place: "3,x,3,4" loads
        // as 3, 4.
        QTest::newRow("malformed and repeated parts dropped") << "3,x,3,4" << false << QVector<int>{3, 4};
        QTest::newRow("five ids load all five") << "3,4,5,7,9" << false << QVector<int>{3, 4, 5, 7, 9};
        QTest::newRow("unknown id kept without the table") << "3,42,4" << false << QVector<int>{3, 42, 4};
        QTest::newRow("unknown id dropped with the table") << "3,42,4" << true << QVector<int>{3, 4};
        // A null QString makes the step below skip the write, so the key is truly absent; an empty
        // string would be written.
        QTest::newRow("absent") << QString() << true << QVector<int>{};
    }
    void recentlyUsedLoads()
    {
        QFETCH(QString, stored);
        QFETCH(bool, checkTable);
        QFETCH(QVector<int>, expected);
        if (!stored.isNull())
            UserSettingsStore::writeString("Varnolt_demo", "recentlyUsedLangs", stored);
        const MyLangCode table = languageTable({3, 4, 5, 7, 9, 11});
        // An empty std::function means no table check, so unknown ids such as 42 load.
        std::function<bool(int)> known;
        if (checkTable)
            known = [&table](int id) { return table.containsLangId(id); };
        QVector<int> langs = UserSettingsStore::loadRecentlyUsedLangs("demo", known);
        QCOMPARE(langs, expected);
        // Only the five-id row gets here. Loading keeps all five, but adding 11 trims the list
        // back to three: 11, 3, 4.
        if (langs.size() == 5) {
            UserSettingsStore::addRecentlyUsedLang(langs, 11, &table);
            QCOMPARE(langs, (QVector<int>{11, 3, 4}));
        }
    }

    void maxNotRemindVersion_data()
    {
        QTest::addColumn<QVector<QString>>("flags");
        QTest::addColumn<QString>("expected");
        // The leading v or V is ignored when comparing, and the winner is returned with its
        // prefix: V2 beats 1.2.10.
        QTest::newRow("v and V prefixes") << QVector<QString>{"v1.2.10", "1.2.9", "V2"} << "V2";
        // 10 outranks 9 as a number. Surrounding spaces are trimmed from the returned entry, but
        // the v is kept.
        QTest::newRow("numeric, not textual, order") << QVector<QString>{"1.2.9", " v1.2.10 "} << "v1.2.10";
        // 1.2.x does not win over 1.0, so an entry with a non-numeric part does not count as 1.2.
        QTest::newRow("non-numeric part ignored") << QVector<QString>{"1.2.x", "1.0"} << "1.0";
        QTest::newRow("equal versions keep the earlier") << QVector<QString>{"1.2", "v1.2"} << "1.2";
        QTest::newRow("only an empty entry") << QVector<QString>{""} << QString();
        // A bare "v" does not win, and 2.0.1 outranks 2.0.
        QTest::newRow("longer equal prefix is higher") << QVector<QString>{"2.0", "2.0.1", "v"} << "2.0.1";
    }
    void maxNotRemindVersion()
    {
        QFETCH(QVector<QString>, flags);
        QFETCH(QString, expected);
        QCOMPARE(UserSettingsStore::getMaxNotRemindAgainVersion(flags), expected);
    }

    void notRemindAgainFlags()
    {
        // Absent: one empty entry, which matches no version.
        QCOMPARE(UserSettingsStore::loadNotRemindAgainFlags("demo"), QVector<QString>{QString()});
        // Saved to the account file as the entries joined by commas.
        UserSettingsStore::saveNotRemindAgainFlags("demo", {"1.0.1", "v2.0"});
        QCOMPARE(UserSettingsStore::readString("Varnolt_demo", "notRemindAgainFlags"), QString("1.0.1,v2.0"));
        QCOMPARE(UserSettingsStore::loadNotRemindAgainFlags("demo"), (QVector<QString>{"1.0.1", "v2.0"}));
        // Per account, across versions.
        writeVersion("7.7.8");
        QCOMPARE(UserSettingsStore::loadNotRemindAgainFlags("demo"), (QVector<QString>{"1.0.1", "v2.0"}));
        // Another account's file is separate, so it still loads as a single empty entry.
        QCOMPARE(UserSettingsStore::loadNotRemindAgainFlags("other"), QVector<QString>{QString()});
        writeVersion("7.7.7");
    }

    void speakerStatus_data()
    {
        QTest::addColumn<QString>("savedGroup");
        QTest::addColumn<bool>("show");
        QTest::addColumn<bool>("updated");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("loadGroup");
        QTest::addColumn<bool>("expectShow");
        QTest::addColumn<bool>("expectUpdated");
        // Stored as group, show and updated joined by "_", with 1 or 0 for each flag. Loading
        // under a different group gives false for both.
        QTest::newRow("same group") << "G7" << true << false << "G7_1_0" << "G7" << true << false;
        QTest::newRow("another group") << "G7" << true << true << "G7_1_1" << "G8" << false << false;
        // The value is written, but a group id containing "_" cannot be read back, so both flags
        // load false.
        QTest::newRow("an id with \"_\" is never recognised") << "G_7" << true << true << "G_7_1_1" << "G_7" << false
                                                              << false;
        QTest::newRow("empty group id writes nothing") << "" << true << true << "" << "" << false << false;
    }
    void speakerStatus()
    {
        QFETCH(QString, savedGroup);
        QFETCH(bool, show);
        QFETCH(bool, updated);
        QFETCH(QString, stored);
        QFETCH(QString, loadGroup);
        QFETCH(bool, expectShow);
        QFETCH(bool, expectUpdated);
        UserSettingsStore::saveSpeakerStatusFlag("demo", savedGroup, show, updated);
        QCOMPARE(UserSettingsStore::readString("Varnolt_demo", "SpeakerStatusFlag"), stored);
        // Both flags start as the opposite of the expected value, so each comparison proves the
        // load wrote it.
        bool s = !expectShow;
        bool u = !expectUpdated;
        UserSettingsStore::loadSpeakerStatusFlag("demo", loadGroup, s, u);
        QCOMPARE(s, expectShow);
        QCOMPARE(u, expectUpdated);
    }

    void malformedSpeakerStatusGivesFalse()
    {
        // The group matches, but "x" is not a valid field, so both flags are reset to false.
        UserSettingsStore::writeString("Varnolt_demo", "SpeakerStatusFlag", "G7_x");
        bool s = true;
        bool u = true;
        UserSettingsStore::loadSpeakerStatusFlag("demo", "G7", s, u);
        QVERIFY(!s);
        QVERIFY(!u);
    }
};

QTEST_GUILESS_MAIN(TstUserSettingsStore)
#include "tst_usersettingsstore.moc"
