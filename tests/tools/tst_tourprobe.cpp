// The tour's probe in the client: what it answers about the widgets on its socket (names, classes, places on
// the screen, whether shown, texts), that it refuses what it does not understand, and that Qt loads it as a
// generic plugin from the name the tour gives in QT_QPA_GENERIC_PLUGINS.

#include "tourprobe.h"

#include <QGenericPlugin>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPluginLoader>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// Builds one real widget tree, starts a probe on a socket in a temporary folder, and asks it
// questions as JSON lines over a single connection, comparing the answers with what the widgets
// themselves report.
class TstTourProbe : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Held by pointer so cleanupTestCase() can destroy the window and the probe in a chosen order.
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<TourProbe> m_probe;
    // One connection serves every test in turn, so each test must leave it with no unread answer.
    QLocalSocket m_socket;

    // One request line gets one answer line; on a 5 s timeout the result is an empty object, so
    // the test's checks fail instead of waiting forever.
    QJsonObject ask(const QByteArray &line)
    {
        m_socket.write(line + '\n');
        if (!QTest::qWaitFor([&] { return m_socket.canReadLine(); }, 5000))
            return {};
        return QJsonDocument::fromJson(m_socket.readLine()).object();
    }
    QJsonObject ask(const QJsonObject &request) { return ask(QJsonDocument(request).toJson(QJsonDocument::Compact)); }
    QJsonArray widgets(const QJsonObject &request) { return ask(request).value("widgets").toArray(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_window = std::make_unique<QWidget>();
        m_window->setObjectName("window");
        auto *layout = new QVBoxLayout(m_window.get());
        // The tree is window > (lineEditUser, pushButtonGo, panel > (textEdit_1, labelHidden),
        // tabWidget > (tab1, tab2)), and the tests below rely on these names.
        auto *user = new QLineEdit("demo");
        user->setObjectName("lineEditUser");
        auto *go = new QPushButton("登 录");
        go->setObjectName("pushButtonGo");
        auto *panel = new QWidget;
        panel->setObjectName("panel");
        auto *panelLayout = new QVBoxLayout(panel);
        auto *said = new QTextEdit;
        said->setObjectName("textEdit_1");
        said->setPlainText("good morning");
        auto *hidden = new QLabel("not shown");
        hidden->setObjectName("labelHidden");
        panelLayout->addWidget(said);
        panelLayout->addWidget(hidden);
        auto *tabs = new QTabWidget;
        tabs->setObjectName("tabWidget");
        auto *tab1 = new QWidget;
        tab1->setObjectName("tab1");
        auto *tab2 = new QWidget;
        tab2->setObjectName("tab2");
        tabs->addTab(tab1, "1");
        tabs->addTab(tab2, "2");
        // tab2 is made current so tabWidgetSaysItsCurrentPage() can tell the current page from the
        // first one.
        tabs->setCurrentWidget(tab2);
        for (QWidget *w : {static_cast<QWidget *>(user), static_cast<QWidget *>(go), panel, static_cast<QWidget *>(tabs)})
            layout->addWidget(w);
        m_window->move(40, 30);
        m_window->show();
        // Hidden after the window is shown, so the label stays in the tree but is not visible;
        // findByName() and deepTextsAreThoseShown() depend on that.
        hidden->hide();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        // The probe is created after the window is exposed, and the socket connects to the same
        // path the probe listens on.
        m_probe = std::make_unique<TourProbe>(m_dir.filePath("probe"));
        QVERIFY(m_probe->isListening());
        m_socket.connectToServer(m_dir.filePath("probe"));
        QVERIFY(m_socket.waitForConnected(5000));
    }
    void cleanupTestCase()
    {
        // Torn down in reverse: the connection is dropped before the probe goes, and the probe
        // goes before the widgets it reports on.
        m_socket.abort();
        m_probe.reset();
        m_window.reset();
    }

    void ping()
    {
        const QJsonObject answer = ask(QJsonObject{{"op", "ping"}});
        QVERIFY(answer.value("ok").toBool());
        // The probe runs inside this test process, so its pid must be ours.
        QCOMPARE(qint64(answer.value("pid").toDouble()), QCoreApplication::applicationPid());
    }

    // A widget as a person sees it: where it is on the screen, whether it is shown, what it says.
    void findByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("line edit") << "lineEditUser" << "QLineEdit" << true << "demo";
        QTest::newRow("button") << "pushButtonGo" << "QPushButton" << true << "登 录";
        QTest::newRow("text edit") << "textEdit_1" << "QTextEdit" << true << "good morning";
        // The hidden label is still found by name; only its shown flag is false.
        QTest::newRow("hidden label") << "labelHidden" << "QLabel" << false << "not shown";
    }
    void findByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        const QJsonArray found = widgets(QJsonObject{{"op", "find"}, {"name", name}});
        QCOMPARE(found.size(), 1);
        const QJsonObject w = found.first().toObject();
        QWidget *real = m_window->findChild<QWidget *>(name);
        QCOMPARE(w.value("class").toString(), className);
        QCOMPARE(w.value("shown").toBool(), shown);
        QCOMPARE(w.value("text").toString(), text);
        // window is the class of the top-level widget and windowName is its object name.
        QCOMPARE(w.value("window").toString(), QString("QWidget"));
        QCOMPARE(w.value("windowName").toString(), QString("window"));
        // Places are in device pixels: with ratio 2, a widget at global (50, 40) sized 100 by 30
        // is expected at x 100, y 80, w 200, h 60; qRound covers fractional ratios such as 1.5.
        const qreal ratio = real->devicePixelRatioF();
        const QPoint at = real->mapToGlobal(QPoint(0, 0));
        QCOMPARE(w.value("x").toInt(), qRound(at.x() * ratio));
        QCOMPARE(w.value("y").toInt(), qRound(at.y() * ratio));
        QCOMPARE(w.value("w").toInt(), qRound(real->width() * ratio));
        QCOMPARE(w.value("h").toInt(), qRound(real->height() * ratio));
    }

    void findByClassUnderAWidget()
    {
        // Classes match their base classes too; "under" keeps those inside the named widget.
        QStringList buttons;
        for (const QJsonValue &v : widgets(QJsonObject{{"op", "find"}, {"class", "QAbstractButton"}}))
            buttons << v.toObject().value("class").toString() + ":" + v.toObject().value("name").toString();
        // Other buttons in the tree, such as those inside the tab widget, may also match, so only
        // membership is checked.
        QVERIFY2(buttons.contains("QPushButton:pushButtonGo"), qPrintable(buttons.join(", ")));
        // Only lineEditUser is a QLineEdit; the text edit does not derive from it.
        QCOMPARE(widgets(QJsonObject{{"op", "find"}, {"class", "QLineEdit"}}).size(), 1);
        auto namesUnderPanel = [&](const char *className) {
            QStringList names;
            for (const QJsonValue &v : widgets(QJsonObject{{"op", "find"}, {"class", className}, {"under", "panel"}}))
                names << v.toObject().value("name").toString();
            return names;
        };
        QCOMPARE(namesUnderPanel("QTextEdit"), QStringList{"textEdit_1"});
        // A hidden widget is still returned by a class search under panel.
        QCOMPARE(namesUnderPanel("QLabel"), QStringList{"labelHidden"});
        QCOMPARE(namesUnderPanel("QLineEdit"), QStringList());
    }

    void deepTextsAreThoseShown()
    {
        const QJsonObject panel = widgets(QJsonObject{{"op", "find"}, {"name", "panel"}, {"deep", true}}).first().toObject();
        const QJsonArray texts = panel.value("texts").toArray();
        // labelHidden is not shown, so only the text edit's text is listed.
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first().toObject().value("name").toString(), QString("textEdit_1"));
        QCOMPARE(texts.first().toObject().value("text").toString(), QString("good morning"));
        // Without deep, the answer carries no texts key at all.
        QVERIFY(!widgets(QJsonObject{{"op", "find"}, {"name", "panel"}}).first().toObject().contains("texts"));
    }

    void tabWidgetSaysItsCurrentPage()
    {
        const QJsonObject tabs = widgets(QJsonObject{{"op", "find"}, {"name", "tabWidget"}}).first().toObject();
        // The current page is given by its object name.
        QCOMPARE(tabs.value("current").toString(), QString("tab2"));
    }

    // What is on top at a point of the screen, with the names up to its window.
    void widgetAtAPoint()
    {
        QWidget *button = m_window->findChild<QWidget *>("pushButtonGo");
        const qreal ratio = button->devicePixelRatioF();
        // Converted to device pixels, the unit the probe uses for coordinates.
        const QPoint centre = button->mapToGlobal(button->rect().center()) * ratio;
        const QJsonArray hit = widgets(QJsonObject{{"op", "at"}, {"x", centre.x()}, {"y", centre.y()}});
        QCOMPARE(hit.size(), 1);
        QCOMPARE(hit.first().toObject().value("name").toString(), QString("pushButtonGo"));
        // The path runs from the hit widget up to its window and lists only the widgets along the
        // way, so panel-free buttons name just themselves and the window.
        QCOMPARE(hit.first().toObject().value("path").toArray(), (QJsonArray{"pushButtonGo", "window"}));
        // A point 30 pixels up and to the left of the window's origin lies outside the window.
        const QPoint outside = m_window->mapToGlobal(QPoint(-30, -30)) * ratio;
        QVERIFY(widgets(QJsonObject{{"op", "at"}, {"x", outside.x()}, {"y", outside.y()}}).isEmpty());
    }

    void windowsAreTheShownTopLevels()
    {
        QWidget other;
        other.setObjectName("otherWindow");
        QJsonArray shown = widgets(QJsonObject{{"op", "windows"}});
        // other is a top-level widget that has not been shown yet, so it is not counted.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().toObject().value("windowName").toString(), QString("window"));
        QVERIFY(shown.first().toObject().contains("fullScreen"));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        // other is destroyed at the end of this test, so later tests again see a single window.
        QCOMPARE(widgets(QJsonObject{{"op", "windows"}}).size(), 2);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("error");
        QTest::newRow("not JSON") << QByteArray("hello") << "not a JSON object";
        QTest::newRow("an array") << QByteArray("[1,2]") << "not a JSON object";
        QTest::newRow("unknown op") << QByteArray(R"({"op":"click","name":"pushButtonGo"})") << "unknown op: click";
        QTest::newRow("find without a name or class") << QByteArray(R"({"op":"find"})") << "find needs a name or a class";
    }
    void refusals()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, error);
        const QJsonObject answer = ask(line);
        // toBool(true) makes an answer with no ok field count as accepted, so the refusal must be
        // stated explicitly.
        QCOMPARE(answer.value("ok").toBool(true), false);
        // startsWith lets the probe add detail after the fixed text.
        QVERIFY2(answer.value("error").toString().startsWith(error), qPrintable(answer.value("error").toString()));
        // The connection still serves the next request.
        QVERIFY(ask(QJsonObject{{"op", "ping"}}).value("ok").toBool());
    }

    void requestsInOneWriteAreAnsweredInOrder()
    {
        // Two requests are sent in a single write; the probe must split them into lines and answer
        // each one in turn.
        m_socket.write(R"({"op":"ping"})" "\n" R"({"op":"find","name":"lineEditUser"})" "\n");
        QVERIFY(QTest::qWaitFor([&] { return m_socket.canReadLine(); }, 5000));
        // The first answer carries pid, so it belongs to the ping.
        QVERIFY(QJsonDocument::fromJson(m_socket.readLine()).object().contains("pid"));
        QVERIFY(QTest::qWaitFor([&] { return m_socket.canReadLine(); }, 5000));
        QCOMPARE(QJsonDocument::fromJson(m_socket.readLine()).object().value("widgets").toArray().size(), 1);
    }

    // What the client loads from QT_QPA_GENERIC_PLUGINS=tourprobe:<socket>.
    void loadsAsAGenericPlugin()
    {
        QPluginLoader loader(TOURPROBE_PLUGIN);
        QVERIFY2(loader.load(), qPrintable(loader.errorString()));
        // The key in the plugin's metadata is the name the tour gives in the environment variable.
        QCOMPARE(loader.metaData().value("MetaData").toObject().value("Keys").toArray(), QJsonArray{"tourprobe"});
        auto *plugin = qobject_cast<QGenericPlugin *>(loader.instance());
        QVERIFY(plugin);
        // A different key, or an empty socket path, must yield no object.
        QVERIFY(!plugin->create("somethingelse", m_dir.filePath("other")));
        QVERIFY(!plugin->create("tourprobe", QString()));
        // This listens on its own socket path, so m_probe and its connection are untouched; the
        // unique_ptr deletes the object when the test ends.
        std::unique_ptr<QObject> made(plugin->create("tourprobe", m_dir.filePath("viaplugin")));
        QVERIFY(made);
        QLocalSocket s;
        s.connectToServer(m_dir.filePath("viaplugin"));
        QVERIFY(s.waitForConnected(5000));
        s.write(R"({"op":"ping"})" "\n");
        QVERIFY(QTest::qWaitFor([&] { return s.canReadLine(); }, 5000));
        QVERIFY(QJsonDocument::fromJson(s.readLine()).object().value("ok").toBool());
    }
};

// Widgets need a full QApplication, hence the GUI main rather than the GUI-less one.
QTEST_MAIN(TstTourProbe)
#include "tst_tourprobe.moc"
