// Screenshots of the main window's pages in both interface languages: the log-in card, the web page
// while it loads, and the class view before speech (state 0) and while it runs (state 1), saved under
// build/screenshots/ for a person to look at.
#include "../common/imagecompare.h"
#include "common.h"
#include "config.h"
#include "mainwindow.h"
#include "mainwindowtestaccess.h"
#include "transsentencelist.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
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

    // The log-in card's first paint, in the application font as the program sets it before the window exists,
    // is the one it gets after a log-out: the header's picture runs up to the top of the card, under the
    // title bar, with no band of the form's white title bar over it.
    void firstLogInCardAsAfterLogOut_data() { pages_data(); }
    void firstLogInCardAsAfterLogOut()
    {
        QFETCH(QString, language);
        Config::SetDefaultLanguage(language);
        const QFont applicationFont = QApplication::font();
        QFont font;
        font.setFamily(Common::getDefaultFontFamily());
        QApplication::setFont(font);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.addLoginLineEditIcons();
        QCoreApplication::processEvents();
        const QImage first = w.grab().toImage();
        first.save(shotDir() + "/mainwindow_login_first_" + (language == "2" ? "en" : "zh") + ".png");

        // The log-out road back to the card: from the page, tab1 anew.
        w.tabChange(control<QWidget>(w, "tab2"), true);
        QCoreApplication::processEvents();
        w.tabChange(control<QWidget>(w, "tab1"), true);
        QCoreApplication::processEvents();
        const QImage later = w.grab().toImage();
        QApplication::setFont(applicationFont);

        // Across the title bar, left of its close button: the card's picture over its white.
        const QRect titleBar(30, 4, 360, 46);
        QImage expected(w.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            const QPixmap background(":/resources/images/app_bg.png");
            QVERIFY(!background.isNull());
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawPixmap(QRect(0, 0, w.width(), background.height()), background);
        }
        COMPARE_IMAGES(first.copy(titleBar), expected.copy(titleBar));
        COMPARE_IMAGES(later.copy(titleBar), expected.copy(titleBar));
        COMPARE_IMAGES(first, later);
    }
};

QTEST_MAIN(TstMainWindowShots)
#include "tst_mainwindowshots.moc"
