// The main window as built: its form, construction and reset, interface language, log-in tab, run-state
// restyling, page switch, audio device lists and dialog presenters. Clicks and typing go through QTest
// events on the real window; the owned windows that later parts of the program create are handed in.
#include "../common/environmentskip.h"
#include "../common/imagecompare.h"
#include "../common/logcatcher.h"
#include "common.h"
#include "confirmdialog.h"
#include "config.h"
#include "deskshow2.h"
#include "deskshow2full.h"
#include "dynamictextedit2.h"
#include "fontsubstitution.h"
#include "initresources.h"
#include "langbutton.h"
#include "loading.h"
#include "mainwindow.h"
#include "mainwindowstyles.h"
#include "mainwindowtestaccess.h"
#include "modalexec.h"
#include "mousewidget.h"
#include "mylangcode.h"
#include "mytoolbutton.h"
#include "quitgroupchoise.h"
#include "toastinfodialog.h"
#include "translation.h"
#include "transsentencelist.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>


namespace {

// Notes the texts a control shows when it is first painted.
class FirstPaintText : public QObject
{
public:
    // The filter is installed at once, so a paint triggered by the following show() is caught.
    explicit FirstPaintText(QAbstractButton *button)
        : m_button(button)
    {
        // The helper watches only this button.
        button->installEventFilter(this);
    }
    // Stays null until the first paint; null, unlike an empty string, means no paint has been seen
    // yet.
    QString text;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first paint is recorded: once text is no longer null, later paints leave it
        // alone.
        if (watched == m_button && event->type() == QEvent::Paint && text.isNull())
            text = m_button->text();
        // false lets the paint go on to the button.
        return false;
    }

private:
    QAbstractButton *m_button;
};

// Shown on its page: neither the widget nor a parent up to its tab page is hidden (the pages that are not
// current are hidden by the tab widget itself).
bool shownOnPage(QWidget *widget)
{
    // Walks from the widget up through its parents, stopping at the first widget that is a window.
    for (QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        // Reaching a direct child of the stacked widget means a tab page was reached; it counts as
        // shown without checking its own hidden flag, because the tab widget hides every page that
        // is not current.
        if (w->parentWidget() && w->parentWidget()->inherits("QStackedWidget"))
            return true;
        // isHidden reflects an explicit hide, not whether the window is on screen, so this works
        // on a window that was never shown.
        if (w->isHidden())
            return false;
    }
    // Reaching a window or the top without a hidden widget means shown.
    return true;
}

// Reference image for COMPARE_IMAGES: a resource stretched to size x size with smooth scaling and
// put into ARGB32, the format the compared icon pixmaps are converted to.
QImage scaledImage(const QString &path, int size)
{
    return QPixmap(path)
        .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Drives a real MainWindow with QTest events and reads its controls by object name through the
// test access helpers.
class TstMainWindow : public QObject
{
    Q_OBJECT

private:
    // The data and configuration folder set up in initTestCase for the whole run.
    QTemporaryDir m_tmp;
    // One window shared by every objectNames row, created on the first row and deleted in
    // cleanupTestCase.
    MainWindow *m_tableWindow = nullptr;

    // Lets the calls the window started on its pool finish: QTest's list of expected messages is not safe
    // against a message written on another thread while the test thread takes an entry off it.
    static void quietPool(MainWindow &w)
    {
        // Waits up to 20 seconds; the test fails if the pool is still busy. Called before each
        // QTest::ignoreMessage in this file.
        QVERIFY(MainWindowTestAccess::threadPool(w)->waitForDone(20000));
    }

    // Removes the configuration file first, so the value written below is the only setting in it.
    void writeDefaultLanguage(const QString &value)
    {
        // With a null value no file is written, which is the "absent" case of startupLanguage.
        QFile::remove(m_tmp.filePath("config.ini"));
        // Only a non-null value is written.
        if (!value.isNull())
            Config::SetDefaultLanguage(value);
    }
    // Reads the file back through QSettings, independently of Config, to see what the window
    // stored.
    static QString storedDefaultLanguage(const QString &path)
    {
        QSettings s(path, QSettings::IniFormat);
        // The key is defaultLanguage in the [app] group.
        return s.value("app/defaultLanguage").toString();
    }
    QString configPath() const { return m_tmp.filePath("config.ini"); }

private slots:
    // Prepares the data and configuration folder in m_tmp; the run stops if that fails.
    void initTestCase() { QVERIFY(prepareMainWindowEnvironment(m_tmp)); }

    // Before each test the configuration holds language "1", so each window starts in Chinese.
    void init() { writeDefaultLanguage("1"); }

    void cleanupTestCase()
    {
        // Deletes the shared objectNames window; delete of a null pointer does nothing if
        // objectNames never ran.
        delete m_tableWindow;
        m_tableWindow = nullptr;
    }

    // Runs after every test, even a failed one.
    void cleanup()
    {
        // Drops the modal hook, whose lambda captures a finished test's locals, so a later
        // runModalDialog cannot reach it.
        ModalExec::setHook(nullptr);
        // loginIcons changes the scale factor; every other test expects 1.0.
        Common::setCurCeilScaleFactor(1.0);
    }

    // --- the form

    void objectNames_data()
    {
        // Each row is one object of the form: its object name and its exact class name.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        // Widgets first, then the layouts, which are QObjects found by the same name search.
        const QList<QPair<const char *, const char *>> rows = {
            {"centralwidget", "QWidget"}, {"widget", "QWidget"}, {"widgetTop", "MouseWidget"},
            {"widgetTop2", "MouseWidget"}, {"labelTopLeftSpa", "QLabel"}, {"labelTopLogo", "QLabel"},
            {"pushButtonUpgradeNotice", "QPushButton"}, {"pushButtonUserInfo", "QPushButton"},
            {"pushButtonUserInfoArrow", "QPushButton"}, {"label_6", "QLabel"}, {"pushButtonMin", "QPushButton"},
            {"pushButtonMax", "QPushButton"}, {"label_4", "QLabel"}, {"pushButtonClose", "QPushButton"},
            {"tabWidget", "QTabWidget"}, {"tab1", "MouseWidget"}, {"tab2", "MouseWidget"}, {"tab3", "QWidget"},
            {"labelTopLogo1", "QLabel"}, {"widget_6", "QWidget"}, {"lineEditT1User", "QLineEdit"},
            {"labelT1PasswdRet", "QLabel"}, {"label_2", "QLabel"}, {"widget_8", "QWidget"},
            {"lineEditT1Passwd", "QLineEdit"}, {"widget_7", "QWidget"}, {"labelT1UserRet", "QLabel"},
            {"labelT1UserRetRect", "QLabel"}, {"label_3", "QLabel"}, {"labelT1Lang", "QLabel"},
            {"radioButtonT1CN", "QRadioButton"}, {"radioButtonT1EN", "QRadioButton"},
            {"pushButtonT1Enter", "QPushButton"}, {"widgetT2TopTest", "QWidget"}, {"groupBoxT2Test", "QGroupBox"},
            {"lineEditT2Test", "QLineEdit"}, {"pushButtonT2Test", "QPushButton"}, {"widgetT2LoadMain", "QWidget"},
            {"widgetT2Loadding", "Loading"}, {"labelT2Load", "QLabel"}, {"widgetT3Mid", "MouseWidget"},
            {"newLargeWidget", "QWidget"}, {"widget_3", "QWidget"}, {"widget_10", "QWidget"},
            {"widget_15", "QWidget"}, {"widget_11", "QWidget"}, {"labelT3Y1Top2", "QLabel"},
            {"pushButtonAccurateTrans", "QPushButton"}, {"widget_5", "QWidget"}, {"pushButton_3", "QPushButton"},
            {"pushButton_4", "QPushButton"}, {"widget_12", "QWidget"}, {"labelT3Y2Top2", "QLabel"},
            {"widget_13", "QWidget"}, {"pushButtonT3Y3", "LangButton"}, {"pushButtonT3Y3Close", "QPushButton"},
            {"widget_4", "QWidget"}, {"listWidget", "TransSentenceList"}, {"widget_2", "QWidget"},
            {"widget_9", "QWidget"}, {"widget_23", "QWidget"}, {"widget_20", "QWidget"},
            {"widgetT3Y1Start", "QWidget"}, {"pushButtonT3Y1Start", "QPushButton"},
            {"textEdit_1", "DynamicTextEdit2"}, {"widget_21", "QWidget"}, {"textEdit_2", "DynamicTextEdit2"},
            {"widget_22", "QWidget"}, {"textEdit_3", "DynamicTextEdit2"}, {"widgetT3Bottom", "QWidget"},
            {"widgetT3Bottom2", "MouseWidget"}, {"widgetT3Bottom2Left", "MouseWidget"},
            {"groupBoxT3ButtonTest", "QGroupBox"}, {"radioButtonT3BTest1", "QRadioButton"},
            {"radioButtonT3BTest2", "QRadioButton"}, {"radioButtonT3BTest3", "QRadioButton"},
            {"widgetT3Bottom2Mid", "MouseWidget"}, {"toolButtonT3B2", "MyToolButton"}, {"widget_14", "QWidget"},
            {"toolButtonT3B2C1", "QPushButton"}, {"toolButtonT3B0", "MyToolButton"},
            {"toolButtonT3B3", "MyToolButton"}, {"toolButtonT3B4", "MyToolButton"},
            {"toolButtonT3B5", "MyToolButton"}, {"toolButtonT3B6", "MyToolButton"},
            {"toolButtonT3B9", "MyToolButton"}, {"toolButtonT3B7", "MyToolButton"},
            {"toolButtonT3B8", "MyToolButton"}, {"widgetT3Bottom2Right", "MouseWidget"},
            {"toolButtonT3B1", "QToolButton"}, {"pushButtonT3B8", "QPushButton"},
            // layouts
            {"verticalLayout", "QVBoxLayout"}, {"verticalLayout_2", "QVBoxLayout"},
            {"horizontalLayout_4", "QHBoxLayout"}, {"gridLayout", "QGridLayout"},
            {"verticalLayout_4", "QVBoxLayout"}, {"verticalLayoutT2", "QVBoxLayout"},
            {"gridLayout_3", "QGridLayout"}, {"verticalLayout_8", "QVBoxLayout"},
            {"verticalLayout_6", "QVBoxLayout"}, {"verticalLayoutForNewWidget", "QVBoxLayout"},
            {"horizontalLayout_5", "QHBoxLayout"}, {"horizontalLayout_6", "QHBoxLayout"},
            {"verticalLayout_202", "QVBoxLayout"}, {"gridLayout_2", "QGridLayout"},
            {"verticalLayout_5", "QVBoxLayout"}, {"horizontalLayout_22", "QHBoxLayout"},
            {"horizontalLayout_18", "QHBoxLayout"}, {"horizontalLayout_2", "QHBoxLayout"},
        };
        // The object name doubles as the row name.
        for (const auto &row : rows)
            QTest::newRow(row.first) << QString(row.first) << QString(row.second);
    }
    void objectNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        // One construction serves the whole table, rather than one window per row.
        if (!m_tableWindow)
            m_tableWindow = new MainWindow; // one window for the whole table
        MainWindow *w = m_tableWindow;
        QCOMPARE(w->objectName(), QString("MainWindow"));
        // formChildren finds every object of the form with this name.
        const QList<QObject *> found = formChildren<QObject>(*w, name);
        // Exactly one: a name used twice fails here as much as a missing one.
        QCOMPARE(found.size(), 1);
        // The exact class, so a subclass in place of the expected one also fails.
        QCOMPARE(QString(found.first()->metaObject()->className()), className);
    }

    void formSizesAndLooks()
    {
        MainWindow w;
        // The top bar is at most 54 pixels high and the tool bar at most 80.
        QCOMPARE(control<QWidget>(w, "widgetTop")->maximumHeight(), 54);
        QCOMPARE(control<QWidget>(w, "widgetT3Bottom")->maximumHeight(), 80);
        QCOMPARE(control<QWidget>(w, "pushButtonT3Y3")->size(), QSize(175, 40));
        // Right-to-left places the language picker's arrow on the other side of its text.
        QCOMPARE(control<QWidget>(w, "pushButtonT3Y3")->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(control<QWidget>(w, "pushButtonT3Y1Start")->size(), QSize(76, 76));
        QCOMPARE(control<QWidget>(w, "widgetT2Loadding")->size(), QSize(60, 60));
        QCOMPARE(control<QWidget>(w, "widget_2")->minimumHeight(), 160);
        QCOMPARE(control<QLineEdit>(w, "lineEditT1Passwd")->echoMode(), QLineEdit::Password);
        // Document mode on, with three pages in the order tab1, tab2, tab3.
        QVERIFY(control<QTabWidget>(w, "tabWidget")->documentMode());
        QCOMPARE(control<QTabWidget>(w, "tabWidget")->count(), 3);
        QCOMPARE(control<QTabWidget>(w, "tabWidget")->widget(0)->objectName(), QString("tab1"));
        QCOMPARE(control<QTabWidget>(w, "tabWidget")->widget(2)->objectName(), QString("tab3"));
        // These five tool-bar buttons share icon size, text-under-icon style and tab focus, and
        // are at least 56 wide.
        for (const char *name : {"toolButtonT3B0", "toolButtonT3B3", "toolButtonT3B4", "toolButtonT3B9",
                                 "toolButtonT3B8"}) {
            auto *b = control<QToolButton>(w, name);
            QCOMPARE(b->iconSize(), QSize(22, 22));
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QCOMPARE(b->focusPolicy(), Qt::StrongFocus);
            QVERIFY(b->minimumWidth() >= 56);
        }
        // The title-bar buttons never take keyboard focus.
        for (const char *name : {"pushButtonMin", "pushButtonMax", "pushButtonClose", "pushButtonUserInfo"})
            QCOMPARE(control<QWidget>(w, name)->focusPolicy(), Qt::NoFocus);
    }

    // --- construction

    void constructionState()
    {
        // The start sweeps old recordings out of the data folder.
        const QString recordings = m_tmp.filePath("data") + "/Varnolt/mediarecorder";
        // The recordings folder below the data folder that initTestCase set up.
        QVERIFY(QDir().mkpath(recordings));
        QFile old(recordings + "/old.pcm");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        // Reopened because setFileTime works only on an open file.
        QVERIFY(old.open(QIODevice::ReadWrite));
        // The file's modification time is put 16 days back, so the start-up sweep should delete
        // it.
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-16), QFileDevice::FileModificationTime));
        old.close();
        // The catcher starts before construction so it sees every start-up line.
        LogCatcher log;
        MainWindow w;
        // Gone once the constructor returns: the sweep has finished within construction.
        QVERIFY(!QFile::exists(recordings + "/old.pcm"));
        // The sweep's line is written once.
        QCOMPARE(log.count("cleanupMediaRecorderFiles finished, dir:"), 1);
        auto *tabs = control<QTabWidget>(w, "tabWidget");
        QCOMPARE(tabs->currentWidget()->objectName(), QString("tab1"));
        // The tab bar exists but is never shown; pages are switched in code.
        QVERIFY(!tabs->tabBar()->isVisibleTo(&w));
        // Size, minimum and maximum are equal, so the log-in card cannot be resized.
        QCOMPARE(w.size(), QSize(460, 485));
        QCOMPARE(w.minimumSize(), QSize(460, 485));
        QCOMPARE(w.maximumSize(), QSize(460, 485));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(w.testAttribute(Qt::WA_QuitOnClose));
        // Mouse tracking on the window and its central widget lets moves without a pressed button
        // be seen.
        QVERIFY(w.hasMouseTracking() && w.centralWidget()->hasMouseTracking());
        QCOMPARE(w.windowTitle(), QString::fromUtf8("Quessant会议同传"));

        // Log-in page.
        QVERIFY(!shownOnPage(control<QWidget>(w, "labelT1UserRet")));
        QVERIFY(!shownOnPage(control<QWidget>(w, "labelT1PasswdRet")));
        // The log-in button starts disabled until both fields have text (enterButtonRule).
        QVERIFY(!control<QWidget>(w, "pushButtonT1Enter")->isEnabled());
        QVERIFY(!shownOnPage(control<QWidget>(w, "widgetT2TopTest")));
        QVERIFY(!shownOnPage(control<QWidget>(w, "groupBoxT3ButtonTest")));
        // The log-in page shows no top-bar controls except the close button.
        for (const char *name : {"pushButtonMin", "pushButtonMax", "pushButtonUserInfo", "pushButtonUpgradeNotice",
                                 "pushButtonUserInfoArrow", "label_6", "labelTopLeftSpa", "labelTopLogo"})
            QVERIFY2(!shownOnPage(control<QWidget>(w, name)), name);
        // Close is the only one shown on this page.
        QVERIFY(shownOnPage(control<QWidget>(w, "pushButtonClose")));
        // These four areas have a transparent background, so the translucent window shows through.
        for (const char *name : {"widgetTop2", "widgetTop", "tab1", "tabWidget"})
            QCOMPARE(control<QWidget>(w, name)->styleSheet(), QString("background: transparent;"));

        // Bands of the bare areas that are window edges.
        const QList<QPair<const char *, QVector<int>>> rows = {{"widgetTop2", {1, 1, 0}},
                                                               {"tab1", {0, 1, 1}},
                                                               {"tab2", {0, 1, 1}},
                                                               {"widgetT3Bottom2", {0, 1, 1}},
                                                               {"widgetT3Mid", {0, 1, 0}},
                                                               {"widgetTop", {1, 1, 1}}};
        for (const auto &row : rows) {
            auto *m = control<MouseWidget>(w, row.first);
            QCOMPARE((QVector<int>{m->topRow(), m->middleRow(), m->bottomRow()}), row.second);
        }

        // Timers exist, idle.
        QTimer *mouse = MainWindowTestAccess::mouseTimer(w);
        QTimer *heartbeat = MainWindowTestAccess::heartbeatTimer(w);
        QCOMPARE(mouse->interval(), 200);
        QCOMPARE(heartbeat->interval(), 10000);
        QVERIFY(!mouse->isActive() && !heartbeat->isActive());
        // Every query timer is idle and parented to the window, so it is deleted with it.
        for (QTimer *t : MainWindowTestAccess::queryTimers(w)) {
            QVERIFY(t && !t->isActive());
            QCOMPARE(t->parent(), &w);
        }
        // The pool allows at most 10 threads and is parented to the window.
        QCOMPARE(MainWindowTestAccess::threadPool(w)->maxThreadCount(), 10);
        QCOMPARE(MainWindowTestAccess::threadPool(w)->parent(), &w);

        // Live text: filler gone, live colour, size 16; transcript size 16.
        for (const char *name : {"textEdit_1", "textEdit_2", "textEdit_3"}) {
            auto *edit = control<DynamicTextEdit2>(w, name);
            QVERIFY(edit->document()->isEmpty());
            QCOMPARE(edit->textColor(), QColor(102, 36, 230));
            QCOMPARE(edit->textSize(), 16);
        }
        QCOMPARE(control<TransSentenceList>(w, "listWidget")->textSize(), 16);
        // The window's own text size matches the edits and the list.
        QCOMPARE(MainWindowTestAccess::textSize(w), 16);

        // The reset hid the optional columns; no class, no speech.
        for (const char *name : {"widget_13", "widget_22", "widget_15", "widget_23"})
            QVERIFY2(!shownOnPage(control<QWidget>(w, name)), name);
        QVERIFY(!control<TransSentenceList>(w, "listWidget")->isLangCh2Shown());
        // With no speech running, the start button's area is on the page.
        QVERIFY(shownOnPage(control<QWidget>(w, "widgetT3Y1Start")));

        // The tool-bar buttons' two looks.
        auto *clear = control<MyToolButton>(w, "toolButtonT3B9");
        QCOMPARE(clear->normalIconPath(), QString(":/resources/images/t3clear@2x.png"));
        QCOMPARE(clear->hoverIconPath(), QString(":/resources/images/t3clear_hover@2x.png"));
        QCOMPARE(clear->normalStyle(), QString(MainWindowStyles::kCaptionNormal));
        QCOMPARE(clear->hoverStyle(), QString(MainWindowStyles::kCaptionActive));
        QCOMPARE(clear->styleSheet(), QString(MainWindowStyles::kCaptionNormal));
        auto *translate = control<MyToolButton>(w, "toolButtonT3B3");
        // The translate button's styles hide its menu arrow and use a purple hover colour.
        QVERIFY(translate->normalStyle().contains("QToolButton::menu-indicator {image: none;}"));
        QVERIFY(translate->hoverStyle().contains("color: #7951FF;"));

        // Steps in order: the request before the reset, the reset before the last line.
        QCOMPARE(log.count("MainWindow::MainWindow finished, elapsedTime="), 1);
        QCOMPARE(log.count("API_Log_GetConfig req:"), 1);
        QCOMPARE(log.count("MainWindow::initMainWindow finished"), 1);
        QCOMPARE(log.count("TIMGetSDKVersion:"), 1);
        QCOMPARE(log.count("System locale:"), 1);
    }

    // Tab goes from the user name to the password and on to the log-in button. Read from the focus chain, so
    // that no other window on the display can take the focus away from the check.
    void tabOrderOnLogIn()
    {
        // Reads the order from the focus chain instead of pressing Tab, so no other window can
        // take the focus.
        MainWindow w;
        // Follows the chain to the next widget that accepts Tab focus.
        auto nextTabStop = [](QWidget *from) {
            QWidget *next = from->nextInFocusChain();
            // Stops if it comes back to the start, so a chain without another stop cannot loop
            // forever.
            while (next != from && !(next->focusPolicy() & Qt::TabFocus))
                next = next->nextInFocusChain();
            return next;
        };
        // The order is user name, then password, then the log-in button.
        QWidget *user = control<QWidget>(w, "lineEditT1User");
        QWidget *passwd = nextTabStop(user);
        QCOMPARE(passwd->objectName(), QString("lineEditT1Passwd"));
        QCOMPARE(nextTabStop(passwd)->objectName(), QString("pushButtonT1Enter"));
    }

    // --- interface language at start-up

    void startupLanguage_data()
    {
        // stored is what the configuration holds, enterText is the log-in button's first painted
        // text, written is what the file holds afterwards, and languageType is the resulting
        // language.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("enterText");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("languageType");
        // "2" gives English and stays "2".
        QTest::newRow("2 is English") << "2" << "Log In" << "2" << 2;
        // No stored value gives Chinese, and "1" is written back.
        QTest::newRow("absent is Chinese") << QString() << QString::fromUtf8("登 录") << "1" << 1;
        // Any value other than "2" gives Chinese, and the file is rewritten to "1".
        QTest::newRow("3 is Chinese") << "3" << QString::fromUtf8("登 录") << "1" << 1;
        QTest::newRow("1 is Chinese") << "1" << QString::fromUtf8("登 录") << "1" << 1;
    }
    // Whatever the configuration holds, the first paint is already in the resulting language and
    // the choice is stored back.
    void startupLanguage()
    {
        QFETCH(QString, stored);
        QFETCH(QString, enterText);
        QFETCH(QString, written);
        QFETCH(int, languageType);
        // Replaces the file written by init.
        writeDefaultLanguage(stored);
        MainWindow w;
        // Whatever the window first shows is already in the configured language.
        FirstPaintText firstPaint(control<QPushButton>(w, "pushButtonT1Enter"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Waits for the first paint.
        QTRY_VERIFY(!firstPaint.text.isNull());
        QCOMPARE(firstPaint.text, enterText);
        // Read back independently of the window, through QSettings.
        QCOMPARE(storedDefaultLanguage(configPath()), written);
        QCOMPARE(int(g_languageType), languageType);
        // The language code object agrees with the global setting.
        QCOMPARE(MainWindowTestAccess::langCode(w)->languageType(), languageType);
        // Exactly the matching radio button is checked.
        QCOMPARE(control<QRadioButton>(w, "radioButtonT1EN")->isChecked(), languageType == 2);
        QCOMPARE(control<QRadioButton>(w, "radioButtonT1CN")->isChecked(), languageType == 1);
        // A translator is installed in both languages.
        QVERIFY(Translation::installed());
    }

    // --- switching the language with the radio buttons

    void languageSwitchByClick()
    {
        // The click goes through a real QTest mouse event on the shown window.
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *en = control<QRadioButton>(w, "radioButtonT1EN");
        auto *cn = control<QRadioButton>(w, "radioButtonT1CN");
        // A QPointer turns null when the translator is deleted.
        QPointer<QTranslator> chinese = Translation::installed();
        QVERIFY(chinese);

        // Clicks 8 pixels in from the left, halfway down the radio button.
        QTest::mouseClick(en, Qt::LeftButton, Qt::NoModifier, QPoint(8, en->height() / 2));
        QVERIFY(en->isChecked());
        // The translator it replaced is gone, not left behind in the application.
        QVERIFY(chinese.isNull());
        QPointer<QTranslator> english = Translation::installed();
        QVERIFY(english);
        // The new translator is parented to the application.
        QCOMPARE(english->parent(), qApp);
        // The choice is saved as "2" at once.
        QCOMPARE(storedDefaultLanguage(configPath()), QString("2"));
        QCOMPARE(int(g_languageType), 2);
        // Texts from all three pages switch, along with the window title and the two images.
        QCOMPARE(control<QPushButton>(w, "pushButtonT1Enter")->text(), QString("Log In"));
        QCOMPARE(control<QLineEdit>(w, "lineEditT1Passwd")->placeholderText(), QString("Password"));
        QCOMPARE(control<QLineEdit>(w, "lineEditT1User")->placeholderText(), QString("Username"));
        QCOMPARE(control<QLabel>(w, "labelT1Lang")->text(), QString("Language:"));
        QCOMPARE(control<QGroupBox>(w, "groupBoxT2Test")->title(), QString("test - url input"));
        QCOMPARE(control<QToolButton>(w, "toolButtonT3B7")->text(), QString("Full Screen"));
        QCOMPARE(control<LangButton>(w, "pushButtonT3Y3")->text(), QString("Select"));
        QCOMPARE(w.windowTitle(), QString("Varnolt"));
        QCOMPARE(control<QWidget>(w, "labelTopLogo1")->styleSheet(),
                 QString("image: url(:/resources/images/logo_top1_en_nozembrin.png);"));
        QCOMPARE(control<QWidget>(w, "pushButtonUpgradeNotice")->styleSheet(),
                 QString("image: url(:/resources/images/t46upgradenotice_en.png);"));

        // Back to Chinese: the English translator is deleted in its turn.
        QTest::mouseClick(cn, Qt::LeftButton, Qt::NoModifier, QPoint(8, cn->height() / 2));
        // Switching back deletes the English translator in turn.
        QVERIFY(english.isNull());
        QCOMPARE(storedDefaultLanguage(configPath()), QString("1"));
        QCOMPARE(int(g_languageType), 1);
        // The button text has a blank between the two characters.
        QCOMPARE(control<QPushButton>(w, "pushButtonT1Enter")->text(), QString::fromUtf8("登 录"));
        // The form's design text had a leading blank; the switch's does not.
        QCOMPARE(control<QGroupBox>(w, "groupBoxT2Test")->title(), QString::fromUtf8("测试用 - 网页输入"));
        QCOMPARE(control<QWidget>(w, "labelTopLogo1")->styleSheet(),
                 QString("image: url(:/resources/images/logo_top1_nozembrin.png);"));
    }

    void languageSizes_data()
    {
        // Sizes expected after switching into each language.
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("buttonWidth");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("switchWidth");
        QTest::addColumn<int>("switchBox");
        // English: tool-bar buttons 70 wide, gaps of 11, switch buttons 50 and switch box 112.
        QTest::newRow("English") << true << 70 << 11 << 50 << 112;
        // Chinese: 56, 18, 40 and 94.
        QTest::newRow("Chinese") << false << 56 << 18 << 40 << 94;
    }
    void languageSizes()
    {
        QFETCH(bool, english);
        QFETCH(int, buttonWidth);
        QFETCH(int, gap);
        QFETCH(int, switchWidth);
        QFETCH(int, switchBox);
        // Writing the other language first makes the setChecked below a real switch.
        writeDefaultLanguage(english ? "1" : "2"); // start in the other language, then switch
        MainWindow w;
        // The class page is made current so its tool bar is laid out.
        w.tabChange(control<QWidget>(w, "tab3"), true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *radio = control<QRadioButton>(w, english ? "radioButtonT1EN" : "radioButtonT1CN");
        // setChecked triggers the switch without a mouse click.
        radio->setChecked(true);
        // Lets the layout recompute before sizes are read.
        QApplication::processEvents();
        for (const char *name : {"toolButtonT3B0", "toolButtonT3B3", "toolButtonT3B7"}) {
            auto *b = control<QWidget>(w, name);
            // Minimum 52 high, and the width never below the minimum.
            QCOMPARE(b->minimumSize(), QSize(buttonWidth, 52));
            QVERIFY2(b->width() >= buttonWidth, name);
        }
        // The gaps before the translate, subtitles and full-screen buttons; the others keep 22.
        auto *mid = control<QHBoxLayout>(w, "horizontalLayout_2");
        // Expects the layout item just before each named button to be a spacer, and reads its hint
        // width.
        auto gapBefore = [&](const char *name) {
            const int i = mid->indexOf(control<QWidget>(w, name));
            return mid->itemAt(i - 1)->spacerItem()->sizeHint().width();
        };
        // Only these three gaps change with the language; the other two stay 22.
        QCOMPARE(gapBefore("toolButtonT3B3"), gap);
        QCOMPARE(gapBefore("toolButtonT3B4"), gap);
        QCOMPARE(gapBefore("toolButtonT3B7"), gap);
        QCOMPARE(gapBefore("toolButtonT3B5"), 22);
        QCOMPARE(gapBefore("toolButtonT3B8"), 22);
        QCOMPARE(control<QWidget>(w, "pushButton_3")->minimumSize(), QSize(switchWidth, 24));
        QCOMPARE(control<QWidget>(w, "pushButton_4")->minimumSize(), QSize(switchWidth, 24));
        QCOMPARE(control<QWidget>(w, "widget_5")->minimumSize(), QSize(switchBox, 32));
        // The logos' minimum sizes are the same in both languages.
        QCOMPARE(control<QWidget>(w, "labelTopLogo")->minimumSize(), QSize(253, 36));
        QCOMPARE(control<QWidget>(w, "labelTopLogo1")->minimumSize(), QSize(248, 70));
    }

    // A chosen second target keeps its name across a switch; none chosen shows the translated prompt.
    void pickerTextAcrossSwitch()
    {
        // A chosen second target keeps its name; none chosen shows the translated prompt.
        MainWindow w;
        auto *picker = control<LangButton>(w, "pushButtonT3Y3");
        // Id 3 with its name counts as chosen.
        w.classState().secondTarLangId = 3;
        picker->setLangText(3, QString::fromUtf8("日语"));
        control<QRadioButton>(w, "radioButtonT1EN")->setChecked(true);
        // The name is unchanged after the switch to English.
        QCOMPARE(picker->text(), QString::fromUtf8("日语"));
        // Id 0 means nothing is chosen.
        w.classState().secondTarLangId = 0;
        control<QRadioButton>(w, "radioButtonT1CN")->setChecked(true);
        // Back in Chinese with nothing chosen, the prompt shows in grey.
        QCOMPARE(picker->text(), QString::fromUtf8("请选择"));
        QVERIFY(picker->styleSheet().contains("#909399"));
    }

    // A translator that cannot be taken out of the application leaves everything as it was.
    void translatorRemovalFails()
    {
        // A failed removal leaves language, texts, stored setting and installed translator all as
        // they were.
        MainWindow w;
        // The pool must be idle before ignoreMessage.
        quietPool(w);
        QTranslator *current = Translation::installed();
        // Removed behind the window's back, so the window's own removal fails.
        QVERIFY(QCoreApplication::removeTranslator(current)); // someone else took it out
        // The exact text, double blank included, must appear once; otherwise the test fails.
        QTest::ignoreMessage(QtCriticalMsg, "removeTranslator  error....");
        // Sets off the attempt to switch to English.
        control<QRadioButton>(w, "radioButtonT1EN")->setChecked(true);
        // Still Chinese, both stored and in force.
        QCOMPARE(storedDefaultLanguage(configPath()), QString("1"));
        QCOMPARE(int(g_languageType), 1);
        QCOMPARE(control<QPushButton>(w, "pushButtonT1Enter")->text(), QString::fromUtf8("登 录"));
        QCOMPARE(Translation::installed(), current);
        // Put back so later tests still have a Chinese translator installed.
        QCoreApplication::installTranslator(current);
    }

    // --- log-in tab

    void enterButtonRule_data()
    {
        // The log-in button is enabled only when both fields hold text.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both") << "demo" << "pw" << true;
        QTest::newRow("user only") << "demo" << QString() << false;
        QTest::newRow("password only") << QString() << "pw" << false;
        QTest::newRow("neither") << QString() << QString() << false;
    }
    void enterButtonRule()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, enabled);
        // Typing is sent with QTest key events to the shown window.
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *error = control<QLabel>(w, "labelT1UserRet");
        // Simulates a message left over from an earlier log-in attempt.
        error->show(); // a log-in message from before
        QTest::keyClicks(control<QLineEdit>(w, "lineEditT1User"), user);
        QTest::keyClicks(control<QLineEdit>(w, "lineEditT1Passwd"), password);
        QCOMPARE(control<QWidget>(w, "pushButtonT1Enter")->isEnabled(), enabled);
        // Typing into either field hides the old message; the "neither" row types nothing, so it
        // is not checked.
        if (!user.isEmpty() || !password.isEmpty())
            QVERIFY(!error->isVisibleTo(&w));
        // Emptying a field disables it again.
        if (enabled) {
            // Two backspaces clear "pw", emptying the password field again.
            QTest::keyClick(control<QLineEdit>(w, "lineEditT1Passwd"), Qt::Key_Backspace);
            QTest::keyClick(control<QLineEdit>(w, "lineEditT1Passwd"), Qt::Key_Backspace);
            QVERIFY(!control<QWidget>(w, "pushButtonT1Enter")->isEnabled());
        }
    }

    void loginIcons_data()
    {
        // ceil is the ceiling scale factor; size is the icon size in pixels; suffix picks the
        // image set.
        QTest::addColumn<double>("ceil");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("suffix");
        // Factor 1 gives 18-pixel icons from the x1 images.
        QTest::newRow("ceiling 1") << 1.0 << 18 << "x1";
        QTest::newRow("ceiling 2") << 2.0 << 36 << "x2";
        // Factor 3 still uses 36 pixels and the x2 images.
        QTest::newRow("ceiling 3") << 3.0 << 36 << "x2";
    }
    void loginIcons()
    {
        QFETCH(double, ceil);
        QFETCH(int, size);
        QFETCH(QString, suffix);
        MainWindow w;
        // Set before the icons are added; cleanup puts it back to 1.0.
        Common::setCurCeilScaleFactor(ceil);
        w.addLoginLineEditIcons();
        auto *user = control<QLineEdit>(w, "lineEditT1User");
        auto *passwd = control<QLineEdit>(w, "lineEditT1Passwd");
        // The password field's second action is the eye toggle; a QPointer shows when it is gone.
        QPointer<QAction> replaced = passwd->actions().at(1);
        // A second call must replace the icons and delete the old ones.
        w.addLoginLineEditIcons(); // a rescale replaces, never adds, and the old icons go
        // The old action may be deleted on a later turn, so it is polled.
        QTRY_VERIFY(replaced.isNull());
        // One action on the user field and two on the password field, not doubled.
        QCOMPARE(user->actions().size(), 1);
        QCOMPARE(passwd->actions().size(), 2);
        const QString sz = QString::number(size);
        // The style template takes the size twice.
        QCOMPARE(user->styleSheet(), QString(MainWindowStyles::kLoginField).arg(sz, sz));
        QCOMPARE(passwd->styleSheet(),
                 (QString(MainWindowStyles::kLoginField) + MainWindowStyles::kPasswdFieldTrailing).arg(sz, sz));
        QVERIFY(user->styleSheet().contains(QString("qproperty-iconSize: %1px %1px;").arg(size)));
        // Icons are compared pixel by pixel against the images the suffix selects, scaled to size.
        COMPARE_IMAGES(user->actions().first()->icon().pixmap(size, size).toImage(),
                       scaledImage(":/resources/images/t1user_" + suffix + ".png", size));
        COMPARE_IMAGES(passwd->actions().at(1)->icon().pixmap(size, size).toImage(),
                       scaledImage(":/resources/images/t1passwd_notshow_" + suffix + ".png", size));
        // Text margins of 2 on the left and 10 on the right.
        QCOMPARE(user->textMargins(), QMargins(2, 0, 10, 0));
        QCOMPARE(passwd->echoMode(), QLineEdit::Password);
    }

    void passwordEye()
    {
        MainWindow w;
        w.addLoginLineEditIcons();
        auto *passwd = control<QLineEdit>(w, "lineEditT1Passwd");
        // Action 1 is the eye.
        QAction *eye = passwd->actions().at(1);
        // Captured only to check that an icon exists.
        const QImage hidden = eye->icon().pixmap(18, 18).toImage();
        // One trigger shows the password and swaps to the open-eye icon.
        eye->trigger();
        QCOMPARE(passwd->echoMode(), QLineEdit::Normal);
        COMPARE_IMAGES(eye->icon().pixmap(18, 18).toImage(),
                       QIcon(":/resources/images/t1passwd_show_x2.png").pixmap(18, 18).toImage());
        // A second trigger hides it again and restores the first icon.
        eye->trigger();
        QCOMPARE(passwd->echoMode(), QLineEdit::Password);
        COMPARE_IMAGES(eye->icon().pixmap(18, 18).toImage(),
                       QIcon(":/resources/images/t1passwd_notshow_x2.png").pixmap(18, 18).toImage());
        QVERIFY(!hidden.isNull());

        // With fewer than two actions only the echo mode changes.
        for (QAction *a : passwd->actions())
            passwd->removeAction(a);
        // The slot is called by name, as the action's click would reach it.
        QVERIFY(QMetaObject::invokeMethod(&w, "lineEditT1PasswdIconClicked"));
        // Only the echo mode flips; no action is added back.
        QCOMPARE(passwd->echoMode(), QLineEdit::Normal);
        QVERIFY(passwd->actions().isEmpty());
    }

    // --- run-state layout

    void runStateStyles_data()
    {
        // state is the speech run state, thirdColumn the second-target column flag; w12 to w9 are
        // expected style sheets, startShown says whether the start area shows, and lowerMaxHeight
        // is the lower area's height limit.
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("thirdColumn");
        QTest::addColumn<QString>("w12");
        QTest::addColumn<QString>("w21");
        QTest::addColumn<QString>("w22");
        QTest::addColumn<QString>("w9");
        QTest::addColumn<bool>("startShown");
        QTest::addColumn<int>("lowerMaxHeight");
        // State 0, two columns: all white, with widget_12 taking the top-right corner because it
        // is the right edge.
        QTest::newRow("0, two columns")
            << 0 << false << "background: white; border-top-right-radius: 8px;"
            << "background: white; border-bottom-right-radius: 8px;"
            << "background: white; border-bottom-right-radius: 8px;"
            << "background: white; border-bottom-left-radius: 8px;" << true << QWIDGETSIZE_MAX;
        // With a third column widget_13 is the right edge, so widget_12 and widget_21 lose their
        // rounded corners.
        QTest::newRow("0, three columns")
            << 0 << true << "background: white;" << "background: white;"
            << "background: white; border-bottom-right-radius: 8px;"
            << "background: white; border-bottom-left-radius: 8px;" << true << QWIDGETSIZE_MAX;
        // Running: the lower cells turn #F6F8FF, the start area hides and the lower area is capped
        // at 160.
        QTest::newRow("1, two columns")
            << 1 << false << "background: white; border-top-right-radius: 8px;"
            << "background: #F6F8FF; border-bottom-right-radius: 8px;"
            << "background: #F6F8FF; border-bottom-right-radius: 8px;"
            << "background: #F6F8FF; border-bottom-left-radius: 8px;" << false << 160;
        QTest::newRow("1, three columns")
            << 1 << true << "background: white;" << "background: #F6F8FF;"
            << "background: #F6F8FF; border-bottom-right-radius: 8px;"
            << "background: #F6F8FF; border-bottom-left-radius: 8px;" << false << 160;
        // State 2 looks like state 1.
        QTest::newRow("2, three columns")
            << 2 << true << "background: white;" << "background: #F6F8FF;"
            << "background: #F6F8FF; border-bottom-right-radius: 8px;"
            << "background: #F6F8FF; border-bottom-left-radius: 8px;" << false << 160;
    }
    // Only the state, the column flag and adjustLayoutBySpeechRunStat are used; no speech is
    // started.
    void runStateStyles()
    {
        QFETCH(int, state);
        QFETCH(bool, thirdColumn);
        QFETCH(QString, w12);
        QFETCH(QString, w21);
        QFETCH(QString, w22);
        QFETCH(QString, w9);
        QFETCH(bool, startShown);
        QFETCH(int, lowerMaxHeight);
        MainWindow w;
        // Set directly in the session's state, as a running session would hold it.
        w.speechSession().state().m_speechRunStat = state;
        // The access helper hands back a reference to the flag.
        MainWindowTestAccess::showLangCh2(w) = thirdColumn;
        w.adjustLayoutBySpeechRunStat();
        QCOMPARE(control<QWidget>(w, "widget_12")->styleSheet(), w12);
        QCOMPARE(control<QWidget>(w, "widget_21")->styleSheet(), w21);
        QCOMPARE(control<QWidget>(w, "widget_22")->styleSheet(), w22);
        QCOMPARE(control<QWidget>(w, "widget_9")->styleSheet(), w9);
        // The card's top corners and the switch keep their state-0 look in every state.
        QCOMPARE(control<QWidget>(w, "widget_10")->styleSheet(), QString("background: white; border-top-left-radius: 8px;"));
        QCOMPARE(control<QWidget>(w, "widget_13")->styleSheet(),
                 QString("background: white; border-top-right-radius: 8px;"));
        QCOMPARE(control<QWidget>(w, "widget_3")->styleSheet(), QString("background: transparent;"));
        QVERIFY(control<QWidget>(w, "newLargeWidget")->styleSheet().startsWith("QWidget#newLargeWidget {"));
        // The switch box keeps its graphics effect.
        QVERIFY(control<QWidget>(w, "widget_5")->graphicsEffect());
        // The start area and the transcript are never on the page at the same time.
        QCOMPARE(shownOnPage(control<QWidget>(w, "widgetT3Y1Start")), startShown);
        QCOMPARE(shownOnPage(control<QWidget>(w, "widget_4")), !startShown);
        QCOMPARE(shownOnPage(control<QWidget>(w, "textEdit_1")), !startShown);
        auto *lower = control<QWidget>(w, "widget_2");
        // QWIDGETSIZE_MAX in state 0 means no limit.
        QCOMPARE(lower->maximumHeight(), lowerMaxHeight);
        QCOMPARE(lower->sizePolicy().verticalPolicy(), state == 0 ? QSizePolicy::Expanding : QSizePolicy::Fixed);
        // Running adds a 1-pixel top margin.
        QCOMPARE(control<QLayout>(w, "horizontalLayout_6")->contentsMargins(),
                 state == 0 ? QMargins(0, 0, 0, 0) : QMargins(0, 1, 0, 0));
    }

    // Back from running to state 0 (class end): the list and the source text hide, the start button returns.
    void runStateBackToZero()
    {
        // Starts from running, then goes back.
        MainWindow w;
        w.speechSession().state().m_speechRunStat = 1;
        w.adjustLayoutBySpeechRunStat();
        QVERIFY(shownOnPage(control<QWidget>(w, "widget_4")));
        w.speechSession().state().m_speechRunStat = 0;
        // State 0 restores the start area and the white corner.
        w.adjustLayoutBySpeechRunStat();
        QVERIFY(!shownOnPage(control<QWidget>(w, "widget_4")));
        QVERIFY(!shownOnPage(control<QWidget>(w, "textEdit_1")));
        QVERIFY(shownOnPage(control<QWidget>(w, "widgetT3Y1Start")));
        QCOMPARE(control<QWidget>(w, "widget_9")->styleSheet(), QString("background: white; border-bottom-left-radius: 8px;"));
    }

    // Any other state touches the text edits only.
    void runStateOther()
    {
        // An unknown state changes no cell style, height or start area; only the text edits react
        // to the class flag.
        MainWindow w;
        // Twelve cells whose style sheets are compared before and after.
        const QStringList cells = {"widget_2", "widget_3", "widget_9", "widget_10", "widget_12", "widget_13",
                                   "widget_20", "widget_21", "widget_22", "widget_23", "widget_5", "newLargeWidget"};
        auto snapshot = [&]() {
            QStringList s;
            for (const QString &name : cells)
                s << control<QWidget>(w, name.toLatin1().constData())->styleSheet();
            // The height limit and the start area's visibility are part of the snapshot.
            s << QString::number(control<QWidget>(w, "widget_2")->maximumHeight());
            s << QString::number(shownOnPage(control<QWidget>(w, "widgetT3Y1Start")));
            return s;
        };
        const QStringList before = snapshot();
        // 5 is neither 0, 1 nor 2.
        w.speechSession().state().m_speechRunStat = 5;
        w.classState().bClassStarted = true;
        w.adjustLayoutBySpeechRunStat();
        QCOMPARE(snapshot(), before);
        for (const char *name : {"textEdit_1", "textEdit_2", "textEdit_3"}) {
            auto *edit = control<QTextEdit>(w, name);
            // With a class started the edits let mouse events through and have a translucent
            // background with no document margin.
            QVERIFY(edit->testAttribute(Qt::WA_TransparentForMouseEvents));
            QVERIFY(edit->testAttribute(Qt::WA_TranslucentBackground));
            QCOMPARE(edit->document()->documentMargin(), 0.0);
        }
        // When the class flag is cleared the edits take mouse events again.
        w.classState().bClassStarted = false;
        w.adjustLayoutBySpeechRunStat();
        for (const char *name : {"textEdit_1", "textEdit_2", "textEdit_3"})
            QVERIFY(!control<QWidget>(w, name)->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void muteLook_data()
    {
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("image");
        // Muted shows the unmute text and the mute image.
        QTest::newRow("muted") << true << QString::fromUtf8("解除静音") << "t3microphone_mute";
        QTest::newRow("not muted") << false << QString::fromUtf8("静音") << "t3microphone_normal";
    }
    void muteLook()
    {
        QFETCH(bool, muted);
        QFETCH(QString, text);
        QFETCH(QString, image);
        // Each row sets the mute state explicitly.
        MainWindow w;
        // The opposite state first, so the second call is a real change in both rows.
        w.setMute(!muted);
        w.setMute(muted);
        // The session records the state.
        QCOMPARE(w.speechSession().state().m_bMuted, muted);
        auto *mic = control<MyToolButton>(w, "toolButtonT3B2");
        QCOMPARE(mic->text(), text);
        // Both icon paths are built from the row's image name.
        QCOMPARE(mic->normalIconPath(), ":/resources/images/" + image + "@2x.png");
        QCOMPARE(mic->hoverIconPath(), ":/resources/images/" + image + "_hover@2x.png");
        // The button keeps the normal style; only the hover style is active.
        QCOMPARE(mic->styleSheet(), QString(MainWindowStyles::kCaptionNormal));
        QCOMPARE(mic->hoverStyle(), QString(MainWindowStyles::kCaptionActive));
    }

    void startButtonAndSwitchLooks()
    {
        MainWindow w;
        auto *start = control<QToolButton>(w, "toolButtonT3B1");
        // Type 1 with true shows the stop icon in the active style.
        w.setToolButtonsStyle(1, true);
        QCOMPARE(start->styleSheet(), QString(MainWindowStyles::kCaptionActive));
        const QImage stop = start->icon().pixmap(30, 30).toImage();
        COMPARE_IMAGES(stop, QIcon(":/resources/images/t3titlestop@2x.png").pixmap(30, 30).toImage());
        // Type 2 leaves the start button alone.
        w.setToolButtonsStyle(2, false); // another type changes nothing
        QCOMPARE(start->styleSheet(), QString(MainWindowStyles::kCaptionActive));
        w.setToolButtonsStyle(1, false);
        QCOMPARE(start->styleSheet(), QString(MainWindowStyles::kCaptionNormal));

        // false: the second switch button is selected and accurate mode is off.
        w.adjustTransBtnStyleSheet(false);
        QVERIFY(!MainWindowTestAccess::accurateTransMode(w));
        QCOMPARE(control<QWidget>(w, "pushButton_3")->styleSheet(), QString(MainWindowStyles::kSwitchNotSelected));
        QCOMPARE(control<QWidget>(w, "pushButton_4")->styleSheet(), QString(MainWindowStyles::kSwitchSelected));
        // true reverses both.
        w.adjustTransBtnStyleSheet(true);
        QVERIFY(MainWindowTestAccess::accurateTransMode(w));
        QCOMPARE(control<QWidget>(w, "pushButton_3")->styleSheet(), QString(MainWindowStyles::kSwitchSelected));
        QCOMPARE(control<QWidget>(w, "pushButton_4")->styleSheet(), QString(MainWindowStyles::kSwitchNotSelected));
    }

    void topLogos_data()
    {
        // lang is the interface language number, makerLogo picks the image variant, top and login
        // are the expected image names.
        QTest::addColumn<int>("lang");
        QTest::addColumn<bool>("makerLogo");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("login");
        QTest::newRow("en, maker") << 2 << true << "logo_top_en" << "logo_top1_en";
        // Without the maker logo the suffixed variants are used.
        QTest::newRow("en, no maker") << 2 << false << "logo_top_en_nozembrin" << "logo_top1_en_nozembrin";
        QTest::newRow("zh, maker") << 1 << true << "logo_top" << "logo_top1";
        QTest::newRow("zh, no maker") << 1 << false << "logo_top_nozembrin" << "logo_top1_nozembrin";
        // Language 0 uses the Chinese images.
        QTest::newRow("other, maker") << 0 << true << "logo_top" << "logo_top1";
    }
    void topLogos()
    {
        QFETCH(int, lang);
        QFETCH(bool, makerLogo);
        QFETCH(QString, top);
        QFETCH(QString, login);
        MainWindow w;
        // Sets both logos at once.
        w.setTopLogo(lang, makerLogo);
        QCOMPARE(control<QWidget>(w, "labelTopLogo")->styleSheet(),
                 QString("image: url(:/resources/images/%1.png);").arg(top));
        QCOMPARE(control<QWidget>(w, "labelTopLogo1")->styleSheet(),
                 QString("image: url(:/resources/images/%1.png);").arg(login));
        // Both images must exist in the resources.
        QVERIFY(!QPixmap(":/resources/images/" + top + ".png").isNull());
        QVERIFY(!QPixmap(":/resources/images/" + login + ".png").isNull());
    }

    void speakerColumnAndReset()
    {
        MainWindow w;
        // showSpeaker(true) shows the speaker column in the list and both speaker cells.
        w.showSpeaker(true);
        QVERIFY(MainWindowTestAccess::showSpeakerColumn(w));
        QVERIFY(control<TransSentenceList>(w, "listWidget")->isSpeakerShown());
        QVERIFY(shownOnPage(control<QWidget>(w, "widget_15")));
        QVERIFY(shownOnPage(control<QWidget>(w, "widget_23")));
        // The third column is forced on to check that the reset clears it.
        MainWindowTestAccess::showLangCh2(w) = true;
        control<QWidget>(w, "widget_13")->show();
        control<QWidget>(w, "widget_22")->show();
        // An overlay with no parent is handed in as if the window had made it.
        auto *overlay = new DeskShow2;
        MainWindowTestAccess::setDeskShow2(w, overlay);
        // A QPointer turns null if the reset deletes it.
        QPointer<DeskShow2> kept(overlay);

        // The reset after a log-out hides both columns again and keeps the windows it owns.
        w.initMainWindow();
        QVERIFY(!MainWindowTestAccess::showSpeakerColumn(w));
        QVERIFY(!MainWindowTestAccess::showLangCh2(w));
        for (const char *name : {"widget_13", "widget_22", "widget_15", "widget_23"})
            QVERIFY2(!shownOnPage(control<QWidget>(w, name)), name);
        QVERIFY(!control<TransSentenceList>(w, "listWidget")->isSpeakerShown());
        // The overlay survives the reset.
        QVERIFY(kept);
        // widget_12 takes the right corner again because the third column is gone.
        QCOMPARE(control<QWidget>(w, "widget_12")->styleSheet(),
                 QString("background: white; border-top-right-radius: 8px;"));
    }

    void languagesInUse()
    {
        MainWindow w;
        // Target language 2, a second target equal to the source, and subtitle ids 3, 9999 and 2.
        w.classState().srcLangId = 1;
        w.classState().tarLangId = 2;
        w.classState().secondTarLangId = 1;
        w.classState().deskshowLangIDs = {3, 9999, 2};
        // Source first, then target, then 3: duplicates appear once, and 9999 never appears.
        QCOMPARE(w.getAllLangIds(0), (QVector<int>{1, 2, 3}));
        // Argument 1 starts with the target, then the source, then 3.
        QCOMPARE(w.getAllLangIds(1), (QVector<int>{2, 1, 3}));
    }

    // --- page switch

    void classPageFirstEntry()
    {
        // The catcher counts the account polls.
        LogCatcher log;
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The count before the switch.
        const int before = log.count("processUserInfo");
        // First entry to the class page.
        w.tabChange(control<QWidget>(w, "tab3"), true);
        QCOMPARE(control<QTabWidget>(w, "tabWidget")->currentWidget()->objectName(), QString("tab3"));
        // 1200 x 750 with no maximum.
        QCOMPARE(w.size(), QSize(1200, 750));
        QCOMPARE(w.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QScreen *screen = w.screen();
        // The minimum height is 684 only on a screen under 750 pixels high at scale 2 or more.
        const QSize minimum = screen->availableGeometry().height() < 750 && Common::getCurCeilScaleFactor() >= 2
                                  ? QSize(1200, 684)
                                  : QSize(1200, 750);
        QCOMPARE(w.minimumSize(), minimum);
        const QRect g = screen->geometry();
        // Centred on the full screen geometry, e.g. 1920 x 1080 gives (360, 165).
        QTRY_COMPARE(w.pos(), QPoint((g.width() - 1200) / 2 + g.left(), (g.height() - 750) / 2 + g.top()));
        for (const char *name : {"labelTopLeftSpa", "pushButtonUserInfo", "pushButtonUserInfoArrow", "label_6",
                                 "pushButtonMin", "pushButtonMax", "labelTopLogo"})
            QVERIFY2(shownOnPage(control<QWidget>(w, name)), name);
        // The upgrade notice stays hidden but enabled while there is no notice.
        QVERIFY(!shownOnPage(control<QWidget>(w, "pushButtonUpgradeNotice"))); // no notice
        QVERIFY(control<QWidget>(w, "pushButtonUpgradeNotice")->isEnabled());
        // The account poll runs on the next turn of the loop, once.
        QCOMPARE(log.count("processUserInfo"), before);
        // It runs once on a later turn.
        QTRY_COMPARE(log.count("processUserInfo"), before + 1);
    }

    // With a class open, the switch keeps the window's geometry and hidden controls.
    void classPageWithClassOpen()
    {
        LogCatcher log;
        MainWindow w;
        // Starts on the web page.
        w.tabChange(control<QWidget>(w, "tab2"), true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A size and place of the user's own.
        w.resize(1300, 800);
        w.move(40, 30);
        QTRY_COMPARE(w.geometry(), QRect(40, 30, 1300, 800));
        // The minimise button is hidden before the switch.
        control<QWidget>(w, "pushButtonMin")->hide();
        w.classState().bClassStarted = true;
        MainWindowTestAccess::userInfo(w).isNotice = true;
        // Waits for the poll caused by the earlier page switch.
        QTRY_VERIFY(log.count("processUserInfo") >= 1);
        const int before = log.count("processUserInfo");
        w.tabChange(control<QWidget>(w, "tab3"), true);
        // Gives any later move time to happen before checking.
        QTest::qWait(50);
        // Geometry unchanged, the minimise button still hidden, and no notice shown even with
        // isNotice set.
        QCOMPARE(w.geometry(), QRect(40, 30, 1300, 800));
        QVERIFY(!shownOnPage(control<QWidget>(w, "pushButtonMin")));
        QVERIFY(!shownOnPage(control<QWidget>(w, "pushButtonUpgradeNotice")));
        QTRY_COMPARE(log.count("processUserInfo"), before + 1);
        // No web view exists yet.
        QVERIFY(!w.isReservationUrl()); // no web view yet
    }

    void backToLogInPage()
    {
        MainWindow w;
        w.tabChange(control<QWidget>(w, "tab3"), true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Two dialog windows stand in for dialogs the window owns.
        auto *upgrade = new QWidget(&w, Qt::Dialog);
        auto *notice = new QWidget(&w, Qt::Dialog);
        auto *layer = new QWidget(&w);
        MainWindowTestAccess::setTransparentOverlay(w, layer);
        // Fills the sixth and seventh of the seven owned slots.
        MainWindowTestAccess::setOwnedStandIns(w, {nullptr, nullptr, nullptr, nullptr, nullptr, upgrade, notice});
        upgrade->show();
        notice->show();
        layer->show();

        // First entry back to log in.
        w.tabChange(control<QWidget>(w, "tab1"), true);
        // Back to the fixed 460 x 485 card.
        QCOMPARE(w.size(), QSize(460, 485));
        QCOMPARE(w.minimumSize(), QSize(460, 485));
        QCOMPARE(w.maximumSize(), QSize(460, 485));
        const QRect a = w.screen()->availableGeometry();
        // Centred on the available geometry, not the full screen; e.g. 1920 x 1040 available gives
        // (730, 277).
        QTRY_COMPARE(w.pos(), QPoint((a.width() - 460) / 2 + a.left(), (a.height() - 485) / 2 + a.top()));
        // Both owned dialogs and the dimming layer are hidden.
        QVERIFY(!upgrade->isVisible());
        QVERIFY(!notice->isVisible());
        QVERIFY(!layer->isVisible());
        // The top-bar controls hide again.
        QVERIFY(!shownOnPage(control<QWidget>(w, "labelTopLogo")));
        QVERIFY(!shownOnPage(control<QWidget>(w, "pushButtonMax")));

        // Without isFirst the card keeps its place.
        w.move(100, 120);
        QTRY_COMPARE(w.pos(), QPoint(100, 120));
        // false keeps the user's place.
        w.tabChange(control<QWidget>(w, "tab1"), false);
        // Gives any later move time to happen before checking.
        QTest::qWait(50);
        QCOMPARE(w.pos(), QPoint(100, 120));
    }

    // The window fitting runs for the web and class pages only; a window that fits keeps its geometry.
    void fittingOnlyWhereNeeded()
    {
        // Fitting runs only for the web and class pages.
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect before = w.geometry();
        // Page 0 is not fitted.
        w.onTabChanged(0);
        QCOMPARE(w.geometry(), before);
        w.tabChange(control<QWidget>(w, "tab3"), true);
        const QRect classGeometry = w.geometry();
        // The class page at 1200 x 750 already fits the test display, so its geometry stays.
        w.onTabChanged(2); // 1200 x 750 fits the test display
        QCOMPARE(w.geometry(), classGeometry);
    }

    // --- audio devices

    void audioDevices()
    {
        // Probes the capture devices; the test is skipped unless the probe succeeds and finds at
        // least two.
        std::list<am::DEVICE_AUDIOS> probe;
        SKIP_UNLESS(testenv::Need::PulseAudio, am::device_audios::get_capture_devices(probe) == 0 && probe.size() >= 2,
                    "no sound server with a microphone");
        MainWindow w;
        MainWindowTestAccess::setMicrophoneGranted(w, true);
        // false does not probe the microphone permission.
        w.loadAudioInputDevices(false);
        // Without the probe the last permission value stays.
        QVERIFY(MainWindowTestAccess::microphoneGranted(w));
        const auto &inputs = MainWindowTestAccess::inputDevices(w);
        const auto &outputs = MainWindowTestAccess::outputDevices(w);
        QVERIFY(inputs.size() >= 2);
        // Each list starts with "Default".
        QCOMPARE(QString::fromStdString(inputs.front().id), QString("Default"));
        QVERIFY(outputs.size() >= 2);
        QCOMPARE(QString::fromStdString(outputs.front().id), QString("Default"));

        MainWindowTestAccess::setMicrophoneGranted(w, false);
        // true probes the permission.
        w.loadAudioInputDevices(true);
        // Takes the value the audio library reports.
        QCOMPARE(MainWindowTestAccess::microphoneGranted(w), am::device_audios::get_microphone_permissions());
        // A second load replaces the lists, it does not add to them.
        const size_t count = inputs.size();
        // A second load must not grow the lists.
        w.loadAudioInputDevices(false);
        QCOMPARE(MainWindowTestAccess::inputDevices(w).size(), count);
    }

    // --- presenters

    void modalProcedure_data()
    {
        // The overlay's state when the dialog opens.
        QTest::addColumn<QString>("overlayState");
        QTest::newRow("visible") << "visible";
        QTest::newRow("hidden") << "hidden";
        QTest::newRow("absent") << "absent";
        // Up when the dialog opens, hidden while it runs (the class ended): it does not come back.
        QTest::newRow("hidden meanwhile") << "hidden meanwhile";
    }
    // runModalDialog moves the compact overlay out of the top band while the dialog runs and
    // restores it afterwards.
    void modalProcedure()
    {
        QFETCH(QString, overlayState);
        MainWindow w;
        DeskShow2 *overlay = nullptr;
        if (overlayState != "absent") {
            // A parentless overlay, handed in as the window would make it.
            overlay = new DeskShow2;
            MainWindowTestAccess::setDeskShow2(w, overlay);
            if (overlayState == "visible" || overlayState == "hidden meanwhile") {
                overlay->show();
                QVERIFY(QTest::qWaitForWindowExposed(overlay));
            }
        }
        // The flags before the call, compared in the hidden case.
        const Qt::WindowFlags flagsBefore = overlay ? overlay->windowFlags() : Qt::WindowFlags();
        Qt::WindowFlags flagsDuring;
        bool visibleDuring = false;
        int calls = 0;
        // The hook runs in place of exec, records what the overlay looks like during the dialog,
        // and accepts.
        ModalExec::setHook([&](QDialog *) {
            ++calls;
            if (overlay) {
                flagsDuring = overlay->windowFlags();
                visibleDuring = overlay->isVisible();
                // Simulates the class ending while the dialog runs.
                if (overlayState == "hidden meanwhile")
                    overlay->hide();
            }
            return int(QDialog::Accepted);
        });
        QDialog dialog(&w);
        // The dialog's result comes back through the hook.
        QCOMPARE(w.runModalDialog(&dialog, true), int(QDialog::Accepted));
        // Exactly one modal run.
        QCOMPARE(calls, 1);
        if (overlayState == "visible") {
            // During the dialog: out of the top band but still frameless and visible; afterwards
            // both flags return.
            QVERIFY(!(flagsDuring & Qt::WindowStaysOnTopHint));
            QVERIFY(flagsDuring & Qt::FramelessWindowHint);
            QVERIFY(visibleDuring);
            QVERIFY(overlay->windowFlags() & Qt::WindowStaysOnTopHint);
            QVERIFY(overlay->windowFlags() & Qt::FramelessWindowHint);
            QVERIFY(overlay->isVisible());
        } else if (overlayState == "hidden meanwhile") {
            QVERIFY(visibleDuring);
            QVERIFY(overlay->windowFlags() & Qt::WindowStaysOnTopHint);
            QVERIFY(!overlay->isVisible());
        } else if (overlayState == "hidden") {
            QCOMPARE(flagsDuring, flagsBefore);
            QCOMPARE(overlay->windowFlags(), flagsBefore);
            QVERIFY(!overlay->isVisible());
        }
        // Lets posted events run before the overlay is deleted.
        QTest::qWait(0);
        delete overlay;
    }

    void confirmOneButton()
    {
        // A null dialog makes the window build its own.
        MainWindow w;
        QString desc, enter;
        bool enterShown = false, cancelShown = true, gapShown = true;
        // The hook reads the built dialog's controls before it would run.
        ModalExec::setHook([&](QDialog *dialog) {
            desc = dialog->findChild<QLabel *>("label")->text();
            auto *one = dialog->findChild<QPushButton *>("pushButton1");
            enter = one->text();
            enterShown = one->isVisibleTo(dialog);
            cancelShown = dialog->findChild<QPushButton *>("pushButton2")->isVisibleTo(dialog);
            gapShown = dialog->findChild<QPushButton *>("pushButton3")->isVisibleTo(dialog);
            return int(QDialog::Rejected);
        });
        // An empty cancel text asks for a single button.
        w.showConfirmDialog(nullptr, QString::fromUtf8("您已添加了该语种的字幕，请勿重复选择"), QString::fromUtf8("我知道了"),
                            QString(), nullptr);
        QCOMPARE(desc, QString::fromUtf8("您已添加了该语种的字幕，请勿重复选择"));
        QCOMPARE(enter, QString::fromUtf8("我知道了"));
        QVERIFY(enterShown);
        // Only pushButton1 shows; pushButton2 and pushButton3 are hidden.
        QVERIFY(!cancelShown);
        QVERIFY(!gapShown);
    }

    // Both overlays up: the full-screen one steps aside and comes back, the compact one leaves the top band
    // and returns to it; the caller's connection sees the answer; the dialog is gone afterwards.
    void confirmWithOverlays()
    {
        // Both overlays are shown and handed in.
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *compact = new DeskShow2;
        auto *full = new DeskShow2Full;
        MainWindowTestAccess::setDeskShow2(w, compact);
        MainWindowTestAccess::setDeskShow2Full(w, full);
        compact->show();
        full->show();
        QVERIFY(QTest::qWaitForWindowExposed(full));

        bool fullDuring = true, compactDuring = false, onTopDuring = true, twoButtons = false;
        QPointer<QDialog> seen;
        // The hook records the overlays during the dialog, then really clicks the first button and
        // returns the dialog's result.
        ModalExec::setHook([&](QDialog *dialog) {
            seen = dialog;
            fullDuring = full->isVisible();
            compactDuring = compact->isVisible();
            onTopDuring = compact->windowFlags() & Qt::WindowStaysOnTopHint;
            twoButtons = dialog->findChild<QPushButton *>("pushButton2")->isVisibleTo(dialog);
            dialog->show();
            QTest::mouseClick(dialog->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
            return dialog->result();
        });
        int confirmed = 0;
        // The dialog is handed in, so the caller can connect to it.
        auto *dd = new ConfirmDialog(&w);
        // The lambda runs before the dialog runs, so the connection is in place for the click.
        w.showConfirmDialog(dd, QString::fromUtf8("当前所有字幕中的历史记录将全部清空。\n确认清屏吗?"),
                            QString::fromUtf8(" 清屏 "), QString::fromUtf8("取消"), [&]() {
                                // Counts true answers from s_success.
                                connect(dd, &ConfirmDialog::s_success, &w, [&](bool ok) { confirmed += ok ? 1 : 0; });
                            });
        // During the dialog the full-screen overlay is hidden and the compact one stays visible
        // but out of the top band.
        QVERIFY(!fullDuring);
        QVERIFY(compactDuring);
        QVERIFY(!onTopDuring);
        QVERIFY(twoButtons);
        // The click's answer reached the caller once.
        QCOMPARE(confirmed, 1);
        // Afterwards the full-screen overlay is shown again and the compact one is back on top.
        QVERIFY(full->isVisible());
        QVERIFY(compact->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(compact->isVisible());
        // The dialog is deleted on a later turn.
        QTRY_VERIFY(seen.isNull());
        delete compact;
        delete full;
    }

    // The class ends while a question is open (its prompt is closed by the end, which hides the subtitle
    // windows): neither subtitle window comes back afterwards. The same question in a class that goes on
    // brings both back (confirmWithOverlays).
    void confirmWhenTheClassEndsMeanwhile()
    {
        // The class ends inside the dialog; neither window may come back afterwards.
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *compact = new DeskShow2;
        auto *full = new DeskShow2Full;
        MainWindowTestAccess::setDeskShow2(w, compact);
        MainWindowTestAccess::setDeskShow2Full(w, full);
        // A group id marks the class as going on.
        w.classState().groupID = "g-ends";
        compact->show();
        full->show();
        QVERIFY(QTest::qWaitForWindowExposed(full));

        // Does what the class end does, then closes the dialog.
        ModalExec::setHook([&](QDialog *dialog) {
            // What the class end does to them: the class goes, both windows are hidden.
            w.classState().groupID.clear();
            compact->hide();
            full->hide();
            dialog->close();
            return int(QDialog::Rejected);
        });
        w.showConfirmDialog(new ConfirmDialog(&w), QString::fromUtf8("语音采集已中断，请重新开始"),
                            QString::fromUtf8("重新开始"), QString(), nullptr);
        // Both windows stay hidden.
        QVERIFY(!full->isVisible());
        QVERIFY(!compact->isVisible());
        // Back in its band for the next time it is shown.
        QVERIFY(compact->windowFlags() & Qt::WindowStaysOnTopHint);
        // Lets posted events run before the windows are deleted.
        QTest::qWait(0);
        delete compact;
        delete full;
    }

    void chooserAnchors()
    {
        // The class page holds the leave button the chooser anchors to.
        MainWindow w;
        w.tabChange(control<QWidget>(w, "tab3"), true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Without the chooser nothing happens, and nothing breaks.
        quietPool(w);
        QTest::ignoreMessage(QtWarningMsg, "showQuitGroupChoiseDialog, the chooser does not exist yet");
        // With no chooser, only the warning is written.
        w.showQuitGroupChoiseDialog();

        // A chooser parented to the window, hidden, is handed in.
        auto *chooser = new QuitGroupChoise(&w);
        chooser->hide();
        MainWindowTestAccess::setQuitGroupChoise(w, chooser);
        QWidget *leave = control<QWidget>(w, "pushButtonT3B8");
        const QPoint leaveTopLeft = leave->mapToGlobal(QPoint(0, 0));

        // Default anchor: the leave button's size, 140 pixels above its top-left corner; e.g.
        // (1000, 700) gives (1000, 560).
        w.showQuitGroupChoiseDialog();
        QCOMPARE(chooser->anchorRect(), QRect(leaveTopLeft - QPoint(0, 140), leave->size()));
        QVERIFY(chooser->isVisible());
        chooser->hide();

        const QPoint closeTopLeft = control<QWidget>(w, "pushButtonClose")->mapToGlobal(QPoint(0, 0));
        // Type 1 anchors 12 right and 40 below the close button, still with the leave button's
        // size.
        w.showQuitGroupChoiseDialog(1);
        QCOMPARE(chooser->anchorRect(), QRect(closeTopLeft + QPoint(12, 40), leave->size()));
        chooser->hide();

        // Type 2 takes the given rectangle, with y moved down 36: (300, 100) gives (300, 136).
        w.showQuitGroupChoiseDialog(2, 300, 100, 120, 40);
        QCOMPARE(chooser->anchorRect(), QRect(300, 136, 120, 40));
        // Visible already: a second call moves the anchor but does not slide it in again.
        w.showQuitGroupChoiseDialog();
        QVERIFY(chooser->isVisible());
    }

    void dimmingLayer()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Without a layer, on any page: nothing.
        w.showTransparentOverlay(true);
        auto *upgrade = new QWidget(&w);
        MainWindowTestAccess::setOwnedStandIns(w, {nullptr, nullptr, nullptr, nullptr, nullptr, upgrade});
        auto *layer = new QWidget(&w);
        layer->setObjectName("transparentOverlay");
        layer->hide();
        MainWindowTestAccess::setTransparentOverlay(w, layer);

        // On the log-in page it never shows, even for the QR code.
        quietPool(w);
        // Every call on the log-in page writes this line and leaves the layer hidden.
        QTest::ignoreMessage(QtInfoMsg, "showTransparentOverlay, current tab is tab1, do not show overlay.");
        w.showTransparentOverlay(false);
        QVERIFY(!layer->isVisible());
        QTest::ignoreMessage(QtInfoMsg, "showTransparentOverlay, current tab is tab1, do not show overlay.");
        // Through the slot with true, the QR code case, still nothing shows.
        QMetaObject::invokeMethod(&w, "slot_showTransparentOverlay", Q_ARG(bool, true));
        QVERIFY(!layer->isVisible());

        // On the class page the layer shows.
        w.tabChange(control<QWidget>(w, "tab3"), true);
        upgrade->show();
        w.showTransparentOverlay(true);
        QVERIFY(layer->isVisible());
        // It covers the tab widget exactly.
        QCOMPARE(layer->size(), control<QWidget>(w, "tabWidget")->size());
        // The upgrade dialog sits above the layer.
        const QObjectList &children = w.children();
        // Later children paint above earlier ones, so the upgrade dialog stays above the layer.
        QVERIFY(children.indexOf(upgrade) > children.indexOf(layer));
        w.resize(1300, 820);
        QTRY_COMPARE(w.size(), QSize(1300, 820));
        // After a resize the layer follows the tab widget's geometry.
        QTRY_COMPARE(layer->geometry(), control<QWidget>(w, "tabWidget")->geometry());
        QMetaObject::invokeMethod(&w, "slot_showTransparentOverlay", Q_ARG(bool, false));
        // false hides it.
        QVERIFY(!layer->isVisible());
    }

    // --- teardown

    void destroyedWithEveryWindow()
    {
        // Every window the main window holds, parented or not, must be gone once it is deleted.
        auto *w = new MainWindow;
        // The overlays have no parent; only the window's own deletion can take them.
        auto *compact = new DeskShow2;
        auto *full = new DeskShow2Full;
        auto *chooser = new QuitGroupChoise(w);
        auto *toast = new ToastInfoDialog(w);
        auto *layer = new QWidget(w);
        MainWindowTestAccess::setDeskShow2(*w, compact);
        MainWindowTestAccess::setDeskShow2Full(*w, full);
        MainWindowTestAccess::setQuitGroupChoise(*w, chooser);
        MainWindowTestAccess::setToastInfoDialog(*w, toast);
        MainWindowTestAccess::setTransparentOverlay(*w, layer);
        QList<QWidget *> standIns;
        // Indices 0 to 4 are the named windows; the tool windows follow from index 5.
        QList<QPointer<QWidget>> watched = {compact, full, chooser, toast, layer};
        // Twelve tool windows stand in for the owned pop-ups.
        for (int i = 0; i < 12; ++i) {
            auto *popup = new QWidget(w, Qt::Tool);
            standIns << popup;
            watched << popup;
        }
        // A kept pop-up that deletes itself on close is already gone when the window goes.
        standIns.at(2)->setAttribute(Qt::WA_DeleteOnClose);
        standIns.at(2)->show();
        // Closing schedules its deletion.
        standIns.at(2)->close();
        MainWindowTestAccess::setOwnedStandIns(*w, standIns);
        // Gone before the window is deleted, so the destructor meets an owned entry that no longer
        // exists.
        QTRY_VERIFY(watched.at(7).isNull());
        compact->show();
        full->show();
        // Deleted while both overlays are shown.
        delete w;
        // Every watched pointer must be null.
        for (const QPointer<QWidget> &p : watched)
            QVERIFY(p.isNull());
    }

    void destroyedBeforeAnyClass()
    {
        // A shown window with no class started.
        QPointer<MainWindow> w = new MainWindow;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        delete w;
        // The QPointer proves the deletion finished.
        QVERIFY(w.isNull());
    }
};

// QTEST_MAIN makes the QApplication and runs the slots in order, init and cleanup around each one.
QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
