// Screenshots of the main window's pages in both interface languages: the log-in card, the web page
// while it loads, and the class view before speech (state 0) and while it runs (state 1), saved under
// build/screenshots/ for a person to look at.
#include "config.h"
#include "mainwindow.h"
#include "mainwindowtestaccess.h"
#include "transsentencelist.h"

#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

class TstMainWindowShots : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;

    static QString shotDir() { return QStringLiteral(VARNOLT_SCREENSHOT_DIR); }

    static void save(QWidget &w, const QString &name)
    {
        // Layouts settle on posted events: let them run before the picture is taken.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QVERIFY(QDir().mkpath(shotDir()));
        const QPixmap pm = w.grab();
        QVERIFY(!pm.isNull());
        QVERIFY2(pm.save(shotDir() + "/" + name + ".png"), qPrintable(name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(prepareMainWindowEnvironment(m_tmp));
    }

    void pages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "1";
        QTest::newRow("en") << "2";
    }
    void pages()
    {
        QFETCH(QString, language);
        Config::SetDefaultLanguage(language);
        const QString suffix = language == "2" ? "en" : "zh";
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.addLoginLineEditIcons();
        save(w, "mainwindow_tab1_" + suffix);

        w.tabChange(control<QWidget>(w, "tab2"), true);
        QCOMPARE(w.size(), QSize(1200, 750));
        save(w, "mainwindow_tab2_" + suffix);

        w.tabChange(control<QWidget>(w, "tab3"), false);
        save(w, "mainwindow_tab3_state0_" + suffix);

        // A class with three languages and speakers, speech running.
        w.classState().bClassStarted = true;
        w.speechSession().state().m_speechRunStat = 1;
        MainWindowTestAccess::showLangCh2(w) = true;
        control<TransSentenceList>(w, "listWidget")->showLangCh2(true); // as the third column's picker does
        control<QWidget>(w, "widget_13")->show();
        control<QWidget>(w, "widget_22")->show();
        w.showSpeaker(true);
        control<QLabel>(w, "labelT3Y1Top2")->setText(language == "2" ? "Chinese" : "中文");
        control<QLabel>(w, "labelT3Y2Top2")->setText(language == "2" ? "English" : "英语");
        w.adjustLayoutBySpeechRunStat();
        w.setToolButtonsStyle(1, true);
        save(w, "mainwindow_tab3_state1_" + suffix);
    }
};

QTEST_MAIN(TstMainWindowShots)
#include "tst_mainwindowshots.moc"
