/*
 * Checks the images compiled into the program's resources under ":/resources/images". Each
 * built-in image must load. Each image name written out in the sources and forms must be built in.
 * The names the windows compose at run time must exist at the expected pixel sizes. The default
 * logo path chosen per window kind and language must be a loadable file 140 pixels wide. The
 * source scan reads the tree on disk under VARNOLT_SOURCE_DIR, while the other checks read the
 * resource system, which initTestCase registers first; defaultLogos changes the global
 * g_languageType and sets it to LanguageTypeZh after each row.
 */
#include "common.h"
#include "initresources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// The prefix is joined to a bare file name, so every name in referencedImages and
// composedNames_data is a file name only, such as "greyarrow.png".
const QString kImages = QStringLiteral(":/resources/images/");

// Every image name written out in the program's sources and forms.
QSet<QString> referencedImages()
{
    QSet<QString> names;
    // Captures only the file name after the prefix and only .png names; a name put together at run
    // time, such as "t3clear" + "@2x.png", is never matched here, and composedNames lists such
    // names instead.
    const QRegularExpression re(":/resources/images/([A-Za-z0-9_@.\\-]+\\.png)");
    const QDir root(VARNOLT_SOURCE_DIR);
    const QStringList skipped{"tests", "bench", "tools", "scripts", "resources", "cmake"};
    QStringList folders;
    for (const QString &dir : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Only top-level folders are filtered: the listed ones, any starting with "build" and any
        // starting with "." are skipped, while every subfolder of a kept folder is scanned.
        if (!skipped.contains(dir) && !dir.startsWith("build") && !dir.startsWith("."))
            folders << root.filePath(dir);
    }
    for (const QString &folder : folders) {
        QDirIterator it(folder, {"*.cpp", "*.h", "*.ui"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            // A file that cannot be opened is skipped without failing the test.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            auto matches = re.globalMatch(text);
            while (matches.hasNext())
                names.insert(matches.next().captured(1));
        }
    }
    return names;
}

} // namespace

class TstImages : public QObject
{
    Q_OBJECT

private slots:
    // Registers the compiled resources; without it ":/resources/images" would hold nothing and
    // every check here would fail.
    void initTestCase() { varnoltInitResources(); }

    // Every image compiled in loads.
    void everyBuiltInImageLoads()
    {
        QDirIterator it(":/resources/images", QDir::Files);
        int count = 0;
        QStringList broken;
        while (it.hasNext()) {
            const QString path = it.next();
            QPixmap pixmap(path);
            if (pixmap.isNull() || pixmap.width() < 1)
                broken << path;
            ++count;
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(", ")));
        // A floor on the count, so an empty or mostly absent resource tree cannot pass the
        // broken-image check with nothing to check.
        QVERIFY(count > 150);
    }

    // Every image the code and the forms name is built in.
    void everyReferencedImageIsBuiltIn()
    {
        const QSet<QString> names = referencedImages();
        // Proves the scan found a known name, so a scan that matched nothing (a wrong source
        // folder, say) cannot pass.
        QVERIFY(names.contains("greyarrow.png"));
        QStringList missing;
        for (const QString &name : names) {
            if (QPixmap(kImages + name).isNull())
                missing << name;
        }
        // QSet has no stable order; sorting keeps the failure message the same from run to run.
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable("missing: " + missing.join(", ")));
    }

    // Names the windows put together at run time: tool bar icons with their hover and double-resolution
    // files, the subtitle windows' hover images, the disabled twins, the log-in icons at both scales, the
    // logos per language and maker switch.
    void composedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        for (const char *b : {"t3mutilrecog", "t3microphone_normal", "t3microphone_mute", "t3microphone_speaking",
                              "t3tstext", "t3deskshow", "t3classcode", "t3fontsize", "t3fullscreen",
                              "t3disfullscreen", "t3clear", "t3setting"}) {
            // The @2x and _hover@2x files are twice the plain size: 44 by 44 against 22 by 22.
            QTest::newRow(b) << QString(b) + "@2x.png" << QSize(44, 44);
            QTest::newRow(qPrintable(QString(b) + " hover")) << QString(b) + "_hover@2x.png" << QSize(44, 44);
            QTest::newRow(qPrintable(QString(b) + " plain")) << QString(b) + ".png" << QSize(22, 22);
        }
        for (const char *x : {"t10increasefont", "t9decreasefont", "t26topup", "t27bottomup", "t33adaptwidth",
                              "t39deskshowpause", "t39deskshowresume", "t39deskshowclear", "t39deskshowunlock",
                              "t39deskshowlock", "t39deskshowsetting", "greyarrow"}) {
            QTest::newRow(x) << QString(x) + ".png" << QSize(22, 22);
            QTest::newRow(qPrintable(QString(x) + " hover")) << QString(x) + "_hover.png" << QSize(22, 22);
        }
        for (const char *d : {"t38moveuplang", "t38movedownlang", "t38dellang"})
            QTest::newRow(qPrintable(QString(d) + " disabled")) << QString(d) + "_dis.png" << QSize(16, 16);
        for (const char *l : {"t1user", "t1passwd", "t1passwd_notshow", "t1passwd_show"}) {
            // The _x1 and _x2 files differ by the same factor of two: 18 by 18 against 36 by 36.
            QTest::newRow(qPrintable(QString(l) + " x1")) << QString(l) + "_x1.png" << QSize(18, 18);
            QTest::newRow(qPrintable(QString(l) + " x2")) << QString(l) + "_x2.png" << QSize(36, 36);
        }
        for (const char *s : {"t3y1start", "t3y1start_hover"})
            QTest::newRow(qPrintable(QString(s) + " x2")) << QString(s) + "_x2.png" << QSize(152, 152);
        for (const char *t : {"logo_top", "logo_top_en", "logo_top_nozembrin", "logo_top_en_nozembrin"})
            QTest::newRow(t) << QString(t) + ".png" << QSize(194, 36);
        for (const char *t : {"logo_top1", "logo_top1_en", "logo_top1_nozembrin", "logo_top1_en_nozembrin"})
            QTest::newRow(t) << QString(t) + ".png" << QSize(248, 70);
        QTest::newRow("t3titlestart") << "t3titlestart@2x.png" << QSize(60, 60);
        QTest::newRow("t3titlestop") << "t3titlestop@2x.png" << QSize(60, 60);
        // These names use "_2x", not "@2x".
        QTest::newRow("t18version_new") << "t18version_new_2x.png" << QSize(64, 28);
        QTest::newRow("t18version_new_dis") << "t18version_new_dis_2x.png" << QSize(64, 28);
        QTest::newRow("t34deskshow_normal") << "t34deskshow_normal@2x.png" << QSize(320, 180);
        QTest::newRow("t34deskshow_full") << "t34deskshow_full@2x.png" << QSize(320, 180);
        QTest::newRow("t37setting_logo_overlay") << "t37setting_logo_overlay.png" << QSize(140, 80);
        QTest::newRow("t37setting_logo_overlay_en") << "t37setting_logo_overlay_en.png" << QSize(140, 80);
        QTest::newRow("t36setting_on") << "t36setting_on.png" << QSize(36, 24);
        QTest::newRow("t36setting_off") << "t36setting_off.png" << QSize(36, 24);
    }
    void composedNames()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QPixmap pixmap(kImages + name);
        QVERIFY2(!pixmap.isNull(), qPrintable(name));
        // The exact pixel size is compared, so a file that loads but was saved at another
        // resolution fails.
        QCOMPARE(pixmap.size(), size);
    }

    // The subtitle windows' default logos lie in "logo/" beside the executable, per window kind and
    // interface language.
    void defaultLogos_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("file");
        // The language values go straight into g_languageType; the row names pair 1 with Chinese
        // and 2 with English.
        QTest::newRow("compact chinese") << false << 1 << "default_overlay2.png";
        QTest::newRow("compact english") << false << 2 << "default_overlay_en2.png";
        QTest::newRow("full chinese") << true << 1 << "default_full2.png";
        QTest::newRow("full english") << true << 2 << "default_full_en2.png";
    }
    void defaultLogos()
    {
        QFETCH(bool, full);
        QFETCH(int, language);
        QFETCH(QString, file);
        // The row's language is in force only around the call; it is set to LanguageTypeZh right
        // after, so later rows and tests do not start from this row's value.
        g_languageType = language;
        const QString path = Common::getDefaultLogoPath(full);
        g_languageType = LanguageTypeZh;
        QCOMPARE(QFileInfo(path).fileName(), file);
        QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        // Compact and full logos alike must be 140 pixels wide; the height is not checked.
        QCOMPARE(image.width(), 140);
    }
};

QTEST_MAIN(TstImages)
#include "tst_images.moc"
