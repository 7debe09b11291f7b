/*
 * Checks the translations: the English file is built into the resources, switching language
 * changes what tr() returns in each window's context, and the committed .ts file has a finished
 * English text for every text the sources contain. To check the sources, the refresh script
 * extracts a fresh .ts file, and both files are read into maps keyed by context and source text.
 * Each case switches back to Chinese before it compares anything, so a failing case does not leave
 * English installed for the next one.
 */
#include "common.h"
#include "initresources.h"
#include "translation.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// One translation as the .ts file holds it. A translation is finished when its element carries no
// type attribute.
struct TsMessage
{
    QString translation;
    bool finished = false;
};

// (context, source text) -> translation, as a .ts file holds them.
QMap<QPair<QString, QString>, TsMessage> readTs(const QString &path, QString *error)
{
    // On a file that cannot be opened, the error is set and an empty map comes back. The caller
    // must check the error as well as the map.
    QMap<QPair<QString, QString>, TsMessage> messages;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + path;
        return messages;
    }
    QXmlStreamReader xml(&f);
    QString context;
    QString source;
    // Context and source keep their latest values while the elements stream past, so each
    // translation is filed under the <name> and <source> read just before it.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            TsMessage m;
            // Any type attribute at all, such as unfinished, obsolete or vanished, marks the
            // message as not finished.
            m.finished = xml.attributes().value("type").isEmpty();
            m.translation = xml.readElementText();
            // If the same context and source pair appears twice, the later entry replaces the
            // earlier one.
            messages.insert({context, source}, m);
        }
    }
    // On a parse error the messages read up to that point still come back, together with the
    // error.
    if (xml.hasError())
        *error = path + ": " + xml.errorString();
    return messages;
}

} // namespace

class TstTranslation : public QObject
{
    Q_OBJECT

private slots:
    // The compiled translations live in the resources, so the resources must be registered before
    // any case looks them up.
    void initTestCase() { varnoltInitResources(); }

    void compiledIntoResources() { QVERIFY(QFile::exists(":/resources/tr/tr_en.qm")); }

    void apply_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("name");
        QTest::newRow("english") << 2 << 2 << "English";
        QTest::newRow("chinese") << 1 << 1 << QString::fromUtf8("简体中文");
        // Type 0 is expected to settle on Chinese, which reports itself as 1.
        QTest::newRow("0 is chinese") << 0 << 1 << QString::fromUtf8("简体中文");
        // The rows run in order, so each row switches away from the language the previous row left
        // in place.
        QTest::newRow("english again") << 2 << 2 << "English";
    }
    void apply()
    {
        QFETCH(int, type);
        QFETCH(int, current);
        QFETCH(QString, name);
        QVERIFY(Translation::apply(type));
        QCOMPARE(Translation::current(), current);
        QCOMPARE(Translation::currentLanguageName(), name);
    }

    // The English file translates the windows' texts in their own contexts.
    void englishTexts_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("english");
        QTest::newRow("chooser end") << "QuitGroupChoise" << QString::fromUtf8("结 束") << "End";
        QTest::newRow("chooser leave") << "QuitGroupChoise" << QString::fromUtf8("离 开") << "Leave";
        QTest::newRow("chooser cancel") << "QuitGroupChoise" << QString::fromUtf8("取 消") << "Cancel";
        QTest::newRow("confirm title") << "ConfirmDialog" << QString::fromUtf8("提示") << "Tip";
        QTest::newRow("confirm message") << "ConfirmDialog" << QString::fromUtf8("确认进行该操作吗?") << "Are you sure to continue?";
        QTest::newRow("confirm ok") << "ConfirmDialog" << QString::fromUtf8("确认") << "OK";
        QTest::newRow("confirm cancel") << "ConfirmDialog" << QString::fromUtf8("取消") << "Cancel";
        QTest::newRow("toast") << "ToastInfoDialog" << QString::fromUtf8("麦克风已开启") << "The microphone is turned on";
        QTest::newRow("quota") << "QuotaPromptDialog" << QString::fromUtf8("账号剩余会议时长不足10分钟，请联系商务充值")
                               << "Less than 10 minutes of meeting time left. Please recharge";
        QTest::newRow("language name") << "Translation" << QString::fromUtf8("简体中文") << "English";
    }
    void englishTexts()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, english);
        QVERIFY(Translation::apply(LanguageTypeEn));
        // translate() takes the context and source as UTF-8 char pointers, so the Chinese source
        // texts are encoded before the call.
        const QString translated = QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData());
        // The language is switched back before the comparison, because a failing QCOMPARE returns
        // at once and would otherwise leave English in place.
        QVERIFY(Translation::apply(LanguageTypeZh));
        QCOMPARE(translated, english);
        // Under Chinese the source text must come back unchanged.
        QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData()), source);
    }

    // Every tr() text of the sources and every form text is in the English file: the sources are
    // extracted afresh with the refresh script and compared. The failure names the missing texts; run
    // scripts/update-translations and type their English in.
    void sourcesMatchTranslationFile()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString fresh = tmp.filePath("fresh_en.ts");
        QProcess refresh;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The path of the lupdate tool is a compile-time macro, handed to the script through its
        // environment.
        env.insert("LUPDATE", VARNOLT_LUPDATE);
        refresh.setProcessEnvironment(env);
        refresh.start("bash", {QStringLiteral(VARNOLT_SOURCE_DIR) + "/scripts/update-translations", fresh});
        // If the extraction does not finish within 60 seconds, the case fails. Otherwise the
        // script's standard error becomes the failure message.
        QVERIFY(refresh.waitForFinished(60000));
        QVERIFY2(refresh.exitStatus() == QProcess::NormalExit && refresh.exitCode() == 0,
                 refresh.readAllStandardError().constData());

        QString error;
        const auto extracted = readTs(fresh, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const auto committed = readTs(VARNOLT_TS_FILE, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!extracted.isEmpty());

        QStringList missing;
        for (auto it = extracted.cbegin(); it != extracted.cend(); ++it) {
            const auto found = committed.constFind(it.key());
            // Only one direction is checked: a text the sources no longer hold may stay in the
            // committed file. A committed entry still counts as missing when it is unfinished or
            // blank.
            if (found == committed.cend() || !found->finished || found->translation.trimmed().isEmpty())
                missing << QString("%1: \"%2\"").arg(it.key().first, it.key().second);
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QString("%1 text(s) of the sources have no English in resources/tr/tr_en.ts:\n  %2")
                                .arg(missing.size())
                                .arg(missing.join("\n  "))));
    }

    // Every text in the English file has a finished translation.
    void everyMessageTranslated()
    {
        QFile f(VARNOLT_TS_FILE);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        int messages = 0;
        QString source;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                const QString type = xml.attributes().value("type").toString();
                const QString text = xml.readElementText();
                // The failure message names the <source> read just before this translation.
                QVERIFY2(type != "unfinished" && type != "obsolete" && type != "vanished", qPrintable(source));
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(source));
                ++messages;
            }
        }
        QVERIFY(!xml.hasError());
        // An empty or unreadable file would pass every check in the loop, so at least one
        // translation is required.
        QVERIFY(messages > 0);
    }
};

QTEST_GUILESS_MAIN(TstTranslation)
#include "tst_translation.moc"
