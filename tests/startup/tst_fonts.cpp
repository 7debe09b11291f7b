#include "../common/imagecompare.h"
#include "common.h"
#include "fontsubstitution.h"
#include "fontweightfloor.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

// The interface's fonts on Linux: faces lighter than regular stay out of reach, the per-language subtitle
// fonts are found beside the executable, and Windows family names land on installed families.
class TstFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // CTest runs every test with the program's own fontconfig file, as the program sets it at start.
        if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
            qWarning("FONTCONFIG_FILE is not set: run under CTest to test the program's configuration");
        platform::installFontSubstitutions();
    }

    // The style sheets' "font: 57 16px;" is weight 7 on Qt's scale: it must render at a regular weight, not
    // with DejaVu Sans ExtraLight or another hairline face.
    void styleSheetWeightRendersRegular_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("DejaVu Sans (has an ExtraLight face)") << "DejaVu Sans";
        QTest::newRow("interface font") << QString::fromUtf8("微软雅黑");
        QTest::newRow("English subtitles") << Common::getLangFont(2).family();
    }
    void styleSheetWeightRendersRegular()
    {
        QFETCH(QString, family);
        const QString sheet = QStringLiteral("font: %1 16px; font-family: \"%2\"; color: black; background: white;");
        QLabel asked(QStringLiteral("Hello world 你好"));
        asked.setStyleSheet(sheet.arg(57).arg(family));
        QLabel regular(asked.text());
        regular.setStyleSheet(sheet.arg(QStringLiteral("normal")).arg(family));
        asked.ensurePolished();
        regular.ensurePolished();
        QCOMPARE(asked.font().weight(), 7);
        QCOMPARE(regular.font().weight(), int(QFont::Normal));
        asked.resize(300, 40);
        regular.resize(300, 40);
        // Same face, same pixels: the thin request draws exactly what the regular one does.
        COMPARE_IMAGES(asked.grab().toImage(), regular.grab().toImage());
    }

    // The subtitle fonts that getLangFont opens from resources/ttf beside the executable are there.
    void languageFontsShipped_data()
    {
        QTest::addColumn<int>("langId");
        QTest::addColumn<QString>("family");
        QTest::newRow("English") << 2 << "Noto Sans";
        QTest::newRow("Japanese") << 3 << "Noto Serif CJK JP";
        QTest::newRow("Arabic") << 13 << "Noto Naskh Arabic";
        QTest::newRow("Malayalam") << 19 << "Noto Sans Malayalam";
        QTest::newRow("Thai") << 20 << "Noto Sans Thai";
        QTest::newRow("Khmer") << 51 << "Noto Sans Khmer";
    }
    void languageFontsShipped()
    {
        QFETCH(int, langId);
        QFETCH(QString, family);
        const QFont font = Common::getLangFont(langId);
        QCOMPARE(font.family(), family);
        QCOMPARE(QFontInfo(font).family(), family);
    }

    void mongolianFamilyIsSubstituted()
    {
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Mongolian Baiti"))).family(), QStringLiteral("Noto Sans Mongolian"));
    }

    // The program takes the file beside it, and never overrides a configuration the environment names.
    void installPicksTheFileBesideTheExecutable()
    {
        const QByteArray saved = qgetenv("FONTCONFIG_FILE");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        qunsetenv("FONTCONFIG_FILE");
        QCOMPARE(platform::installFontWeightFloor(dir.path()), QString());
        QVERIFY(qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"));

        QFile conf(dir.filePath("fonts.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.close();
        QCOMPARE(platform::installFontWeightFloor(dir.path()), dir.filePath("fonts.conf"));
        QCOMPARE(qgetenv("FONTCONFIG_FILE"), QFile::encodeName(dir.filePath("fonts.conf")));

        qputenv("FONTCONFIG_FILE", "/somewhere/else.conf");
        QCOMPARE(platform::installFontWeightFloor(dir.path()), QStringLiteral("/somewhere/else.conf"));
        QCOMPARE(qgetenv("FONTCONFIG_FILE"), QByteArray("/somewhere/else.conf"));

        qputenv("FONTCONFIG_FILE", saved);
    }
};

QTEST_MAIN(TstFonts)
#include "tst_fonts.moc"
