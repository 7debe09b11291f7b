#include "common.h"
#include "initresources.h"
#include "translation.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>
#include <QtTest>

class TstTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { varnoltInitResources(); }

    void compiledIntoResources() { QVERIFY(QFile::exists(":/resources/tr/tr_en.qm")); }

    void apply_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("name");
        QTest::newRow("english") << 2 << 2 << "English";
        QTest::newRow("chinese") << 1 << 1 << QString::fromUtf8("简体中文");
        QTest::newRow("0 is chinese") << 0 << 1 << QString::fromUtf8("简体中文");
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
                QVERIFY2(type != "unfinished" && type != "obsolete" && type != "vanished", qPrintable(source));
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(source));
                ++messages;
            }
        }
        QVERIFY(!xml.hasError());
        QVERIFY(messages > 0);
    }
};

QTEST_GUILESS_MAIN(TstTranslation)
#include "tst_translation.moc"
