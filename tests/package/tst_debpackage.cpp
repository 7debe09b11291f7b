// The Debian package as cpack makes it from this build: its name and fields, its dependencies (every
// shared library the program links, the fonts and the audio plugin it needs, none of the build or test
// packages), its files (program, config.ini template, logos, fonts.conf, subtitle fonts, the command, the
// desktop entry and its icons, the copyright file, changelog and manual page), Debian's own checks of it
// (lintian, desktop-file-validate); and the upgrade road with it: the double serves the package and the
// download dialog hands that very file over.

#include "../common/logcatcher.h"
#include "appdownloaddialog.h"
#include "clouddouble.h"
#include "common.h"
#include "initresources.h"
#include "packagehandover.h"
#include "packageservice.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString &program, const QStringList &args, int timeoutMs = 180000)
{
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = "timed out";
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Package names of a Depends field ("a (>= 1), b | c" gives a, b, c).
QStringList dependsNames(const QString &field)
{
    QStringList names;
    for (const QString &alt : field.split(QRegularExpression("[,|]"), Qt::SkipEmptyParts))
        names << alt.trimmed().section(' ', 0, 0).section(':', 0, 0);
    return names;
}

// The packages scripts/install-deps installs, as its PACKAGES list names them.
QStringList installDepsPackages()
{
    QFile f(QStringLiteral(VARNOLT_SOURCE_DIR) + "/scripts/install-deps");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    const int start = text.indexOf("PACKAGES=(");
    const int end = text.indexOf(')', start);
    return text.mid(start + 10, end - start - 10).simplified().split(' ', Qt::SkipEmptyParts);
}

} // namespace

class TstDebPackage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_out;
    QString m_deb;
    QString m_root; // the package's files, extracted

    QString field(const QString &name) const
    {
        return QString::fromUtf8(run("dpkg-deb", {"-f", m_deb, name}).out).trimmed();
    }

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        QVERIFY(m_out.isValid());
        const Run cpack = run("cpack", {"-G", "DEB", "--config", QStringLiteral(VARNOLT_BUILD_DIR) + "/CPackConfig.cmake",
                                        "-B", m_out.path()});
        QVERIFY2(cpack.exitCode == 0, cpack.out + cpack.err);
        m_deb = m_out.filePath(QString("varnolt_%1_amd64.deb").arg(VARNOLT_PROJECT_VERSION));
        QVERIFY2(QFileInfo::exists(m_deb), qPrintable(QDir(m_out.path()).entryList().join(",")));
        m_root = m_out.filePath("root");
        const Run extract = run("dpkg-deb", {"-x", m_deb, m_root});
        QVERIFY2(extract.exitCode == 0, extract.err);
    }

    void fields()
    {
        QCOMPARE(field("Package"), QString("varnolt"));
        QCOMPARE(field("Architecture"), QString("amd64"));
        QCOMPARE(field("Version"), QString(VARNOLT_PROJECT_VERSION));
        QVERIFY(!field("Maintainer").isEmpty());
        QVERIFY(!field("Description").isEmpty());
        // The package's version is the one the program reports to the version check.
        QSettings ini(QStringLiteral(VARNOLT_SOURCE_DIR) + "/config.ini", QSettings::IniFormat);
        QCOMPARE(ini.value("app/version").toString(), QString(VARNOLT_PROJECT_VERSION));
    }

    // Every shared library the program links comes with a package it depends on.
    void dependsOnWhatTheProgramLinks()
    {
        const QStringList depends = dependsNames(field("Depends"));
        const Run needed = run("objdump", {"-p", VARNOLT_BIN});
        QCOMPARE(needed.exitCode, 0);
        const Run ldd = run("ldd", {VARNOLT_BIN});
        QCOMPARE(ldd.exitCode, 0);
        QMap<QString, QString> resolved; // soname -> path
        for (const QString &line : QString::fromUtf8(ldd.out).split('\n')) {
            const QStringList parts = line.simplified().split(' ');
            if (parts.size() >= 3 && parts.at(1) == "=>")
                resolved.insert(parts.at(0), parts.at(2));
            else if (parts.size() >= 1 && parts.at(0).startsWith('/'))
                resolved.insert(QFileInfo(parts.at(0)).fileName(), parts.at(0));
        }
        int checked = 0;
        for (const QString &line : QString::fromUtf8(needed.out).split('\n')) {
            const QStringList parts = line.simplified().split(' ');
            if (parts.size() != 2 || parts.at(0) != "NEEDED")
                continue;
            const QString path = resolved.value(parts.at(1));
            QVERIFY2(!path.isEmpty(), qPrintable(parts.at(1)));
            // Debian lists the files of merged /usr under either spelling.
            QStringList candidates{path, QFileInfo(path).canonicalFilePath()};
            for (const QString &c : QStringList(candidates)) {
                if (c.startsWith("/usr/lib/"))
                    candidates << c.mid(4);
                else if (c.startsWith("/lib/"))
                    candidates << "/usr" + c;
            }
            QString owner;
            for (const QString &c : candidates) {
                const Run s = run("dpkg", {"-S", c});
                if (s.exitCode == 0) {
                    owner = QString::fromUtf8(s.out).section(':', 0, 0).trimmed();
                    break;
                }
            }
            QVERIFY2(!owner.isEmpty(), qPrintable(path));
            // The dependency may name the owner or a name it provides (libspdlog1.10-fmt9, say).
            QStringList names{owner.section(':', 0, 0)};
            names << dependsNames(QString::fromUtf8(run("dpkg-query", {"-W", "-f=${Provides}", owner}).out));
            bool listed = false;
            for (const QString &n : names)
                listed = listed || depends.contains(n);
            QVERIFY2(listed, qPrintable(names.join("|") + " (" + parts.at(1) + ") not in " + depends.join(", ")));
            ++checked;
        }
        QVERIFY(checked > 10);
        for (const char *runtime : {"fonts-noto-cjk", "fonts-noto-core", "libqt5multimedia5-plugins"})
            QVERIFY2(depends.contains(runtime), runtime);
    }

    // Nothing that only building or testing needs: no development package and none of the tools that
    // scripts/install-deps adds for the build and the tests.
    void noBuildOrTestPackages()
    {
        const QStringList depends = dependsNames(field("Depends"));
        const QStringList runtime{"fonts-noto-cjk", "fonts-noto-core", "fonts-dejavu-core", "libqt5multimedia5-plugins"};
        const QStringList installed = installDepsPackages();
        QVERIFY(installed.contains("cmake") && installed.contains("xvfb"));
        for (const QString &name : depends) {
            QVERIFY2(!name.endsWith("-dev"), qPrintable(name));
            QVERIFY2(runtime.contains(name) || !installed.contains(name), qPrintable(name));
        }
    }

    void files()
    {
        const QString lib = m_root + "/usr/lib/varnolt/";
        const QFileInfo program(lib + "varnolt");
        QVERIFY(program.isFile() && program.isExecutable());
        const QFileInfo command(m_root + "/usr/bin/varnolt");
        QVERIFY(command.isSymLink());
        QCOMPARE(command.symLinkTarget(), program.absoluteFilePath());

        // The config.ini template as the repository holds it, and the fonts.conf of the build.
        QFile ini(lib + "config.ini");
        QFile source(QStringLiteral(VARNOLT_SOURCE_DIR) + "/config.ini");
        QVERIFY(ini.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), source.readAll());
        QVERIFY(QFileInfo(lib + "fonts.conf").isFile());

        const QStringList logos = QDir(lib + "logo").entryList({"*.png"}, QDir::Files);
        QCOMPARE(logos, QDir(QStringLiteral(VARNOLT_SOURCE_DIR) + "/resources/logo").entryList({"*.png"}, QDir::Files));
        QVERIFY(logos.contains("default_overlay2.png"));

        // The subtitle fonts: links to the font packages' files, as the program opens them. Relative, so
        // they resolve inside the unpacked tree too, to the very files the font packages install.
        const QFileInfoList fonts = QDir(lib + "resources/ttf").entryInfoList(QDir::Files | QDir::System);
        QVERIFY(fonts.size() >= 6);
        for (const QFileInfo &font : fonts) {
            QVERIFY2(font.isSymLink(), qPrintable(font.fileName()));
            const QString target = font.symLinkTarget();
            QVERIFY2(target.startsWith(m_root + "/usr/share/fonts/"), qPrintable(target));
            QVERIFY2(QFileInfo(target.mid(m_root.size())).isFile(), qPrintable(target.mid(m_root.size())));
        }

        // The desktop entry starts the command with its icon, drawn at each installed size.
        QSettings desktop(m_root + "/usr/share/applications/varnolt.desktop", QSettings::IniFormat);
        desktop.beginGroup("Desktop Entry");
        QCOMPARE(desktop.value("Type").toString(), QString("Application"));
        QCOMPARE(desktop.value("Exec").toString(), QString("varnolt"));
        QCOMPARE(desktop.value("Icon").toString(), QString("varnolt"));
        for (int size : {48, 128, 256}) {
            const QImage icon(QString("%1/usr/share/icons/hicolor/%2x%2/apps/varnolt.png").arg(m_root).arg(size));
            QCOMPARE(icon.size(), QSize(size, size));
        }
        // Nothing else: every file is one of these.
        const Run list = run("dpkg-deb", {"-c", m_deb});
        for (const QString &line : QString::fromUtf8(list.out).split('\n', Qt::SkipEmptyParts)) {
            const QString path = line.section(' ', -1).section(" -> ", 0, 0);
            const QString entry = line.contains(" -> ") ? line.section(" -> ", 0, 0).section(' ', -1) : path;
            QVERIFY2(entry.startsWith("./usr/lib/varnolt/") || entry.startsWith("./usr/share/applications/")
                         || entry.startsWith("./usr/share/icons/hicolor/") || entry == "./usr/bin/varnolt"
                         || entry.startsWith("./usr/share/doc/varnolt/") || entry == "./usr/share/man/man1/varnolt.1.gz"
                         || entry.endsWith('/'),
                     qPrintable(line));
        }
    }

    // Debian's own checks of the package: no error and no warning.
    void lintianFindsNothing()
    {
        const Run lintian = run("lintian", {"--fail-on", "error,warning", "--display-info", m_deb}, 300000);
        QStringList tags;
        for (const QString &line : QString::fromUtf8(lintian.out).split('\n', Qt::SkipEmptyParts))
            if (QRegularExpression("^[EW]: ").match(line).hasMatch())
                tags << line;
        QVERIFY2(lintian.exitCode == 0 && tags.isEmpty(),
                 qPrintable(QString("lintian exit %1:\n%2\n%3").arg(lintian.exitCode).arg(QString::fromUtf8(lintian.out),
                                                                                         QString::fromUtf8(lintian.err))));
    }

    // The desktop entry validates without a word, not even a hint.
    void desktopEntryValidates()
    {
        const Run validate = run("desktop-file-validate", {m_root + "/usr/share/applications/varnolt.desktop"});
        QVERIFY2(validate.exitCode == 0 && validate.out.trimmed().isEmpty() && validate.err.trimmed().isEmpty(),
                 validate.out + validate.err);
    }

    // The documents Debian asks for: the copyright file in its machine-readable form, a changelog whose
    // newest entry is this version, and the command's manual page.
    void documents()
    {
        const QString doc = m_root + "/usr/share/doc/varnolt/";
        QFile copyright(doc + "copyright");
        QVERIFY(copyright.open(QIODevice::ReadOnly));
        QVERIFY(copyright.readLine().startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
        const Run changelog = run("gzip", {"-dc", doc + "changelog.gz"});
        QCOMPARE(changelog.exitCode, 0);
        QCOMPARE(changelog.out.left(changelog.out.indexOf(')') + 1),
                 QByteArray("varnolt (" VARNOLT_PROJECT_VERSION ")"));
        const Run man = run("gzip", {"-dc", m_root + "/usr/share/man/man1/varnolt.1.gz"});
        QCOMPARE(man.exitCode, 0);
        QVERIFY2(man.out.startsWith(".TH VARNOLT 1 ") && man.out.contains("Varnolt " VARNOLT_PROJECT_VERSION),
                 man.out.left(200));
    }

    // The upgrade road with the real package: served by the double, fetched, checked and handed over as is.
    void handedOverByTheDownload()
    {
        QTemporaryDir data;
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        cd::CloudDouble cloud;
        cloud.addDefaultModules();
        QVERIFY(cloud.start());
        auto *package = cloud.module<cd::PackageService>();
        QVERIFY(package->setFile(m_deb));
        QStringList handedOver;
        platform::setPackageHandOver([&](const QString &path) {
            handedOver << path;
            return true;
        });
        UserInfo offer;
        offer.version = VARNOLT_PROJECT_VERSION;
        offer.packageUrl = cloud.httpBase() + "/download/" + QFileInfo(m_deb).fileName();
        offer.packageSize = static_cast<int>(QFileInfo(m_deb).size());
        AppDownloadDialog dialog;
        dialog.setUpgradeInfo(offer);
        dialog.start();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isDownloading(), 30000);
        QCOMPARE(dialog.statusText(), QString::fromUtf8("下载完成"));
        QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
        platform::setPackageHandOver(nullptr);
        QCOMPARE(handedOver.size(), 1);
        QCOMPARE(QFileInfo(handedOver.first()).fileName(), QString(VARNOLT_PROJECT_VERSION) + ".deb");
        QFile handed(handedOver.first());
        QFile built(m_deb);
        QVERIFY(handed.open(QIODevice::ReadOnly) && built.open(QIODevice::ReadOnly));
        QVERIFY(handed.readAll() == built.readAll());
        const Run info = run("dpkg-deb", {"-f", handedOver.first(), "Package"});
        QCOMPARE(info.exitCode, 0);
        QCOMPARE(info.out.trimmed(), QByteArray("varnolt"));
        cloud.stop();
    }
};

QTEST_MAIN(TstDebPackage)
#include "tst_debpackage.moc"
