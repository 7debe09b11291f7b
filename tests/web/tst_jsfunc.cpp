// The script bridge as the page sees it: published through a web channel, driven by the messages the
// channel's client script sends (init, method calls, property writes), over a transport of our own; and who
// it answers.
#include "../common/logcatcher.h"
#include "jsfunc.h"

#include <QMetaMethod>
#include <QPointer>

#include <QJsonArray>
#include <QJsonObject>
#include <QWebChannel>
#include <QWebChannelAbstractTransport>
#include <QtTest>

namespace {

// The channel's side of the page: what the client would send comes in through deliver(), what the channel
// sends back is kept.
class FakeTransport : public QWebChannelAbstractTransport
{
public:
    void sendMessage(const QJsonObject &message) override { sent << message; }
    void deliver(const QJsonObject &message) { emit messageReceived(message, this); }
    QList<QJsonObject> sent;
};

// Message types of the channel's protocol.
enum { Init = 3, InvokeMethod = 6, SetProperty = 9, Response = 10 };

} // namespace



class TestJsFunc : public QObject
{
    Q_OBJECT

    JsFunc *m_js = nullptr;
    QWebChannel *m_channel = nullptr;
    FakeTransport *m_transport = nullptr;
    int m_nextId = 1;
    // The document the page's view shows; the meeting page unless a case says otherwise.
    const QUrl m_meetingPage{"http://127.0.0.1:18080/web/index.html"};
    QUrl m_document{m_meetingPage};

    QJsonObject request(QJsonObject message)
    {
        const int id = m_nextId++;
        message.insert("id", id);
        m_transport->deliver(message);
        for (const QJsonObject &m : m_transport->sent)
            if (m.value("type").toInt() == Response && m.value("id").toInt() == id)
                return m;
        return QJsonObject();
    }
    QJsonObject publishedObject()
    {
        return request(QJsonObject{{"type", Init}}).value("data").toObject().value("js_func").toObject();
    }
    QJsonObject invoke(const QString &method, const QJsonArray &args)
    {
        return request(QJsonObject{{"type", InvokeMethod}, {"object", "js_func"}, {"method", method}, {"args", args}});
    }

private slots:
    void init()
    {
        ClassStartRecord::registerMetaType();
        m_js = new JsFunc;
        m_document = m_meetingPage;
        m_js->setCallerCheck([this] { return m_document; }, [this] { return QList<QUrl>{m_meetingPage}; });
        m_channel = new QWebChannel;
        m_transport = new FakeTransport;
        m_channel->registerObject("js_func", m_js);
        m_channel->connectTo(m_transport);
    }
    void cleanup()
    {
        delete m_channel;
        delete m_transport;
        delete m_js;
    }

    void publishedWithItsPropertiesAndMethods()
    {
        const QJsonObject o = publishedObject();
        QStringList methods;
        for (const QJsonValue &m : o.value("methods").toArray())
            methods << m.toArray().at(0).toString();
        for (const char *name : {"ShowMsg", "CreateClass", "StartClass"})
            QVERIFY2(methods.contains(name), qPrintable(methods.join(",")));
        // The class signals in declaration order, by plain name (the channel also lists each with its
        // signature; QObject's own come first; the properties' notify signals travel with the properties).
        QStringList signalNames;
        for (const QJsonValue &s : o.value("signals").toArray())
            if (s.toArray().at(0).toString().startsWith("s_") && !s.toArray().at(0).toString().contains('('))
                signalNames << s.toArray().at(0).toString();
        QCOMPARE(signalNames, (QStringList{"s_msg", "s_start"}));
        // Properties as [index, name, [notify signal, its index], value].
        QMap<QString, QJsonArray> properties;
        for (const QJsonValue &p : o.value("properties").toArray())
            properties.insert(p.toArray().at(1).toString(), p.toArray());
        QCOMPARE(properties.value("name").at(3).toString(), QString("pelmo"));
        QCOMPARE(properties.value("name").at(2).toArray().at(0).toString(), QString("sigNameChanged"));
        QCOMPARE(properties.value("age").at(3).toInt(), 16);
        QCOMPARE(properties.value("age").at(2).toArray().at(0).toString(), QString("sigAgeChanged"));
    }

    // The page's fifth value is not passed on; the class's switches are always "-1" and "0". Numbers the page
    // sends arrive as their text.
    void createClassBecomesTheClassStart_data()
    {
        QTest::addColumn<QJsonArray>("args");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("texts") << QJsonArray{"g1001", "1", "2", "18", "Physics", "3,4", "mixed", "USB Mic"}
                               << QStringList{"g1001", "1", "2", "18", "3,4", "mixed", "USB Mic", "-1", "0"};
        QTest::newRow("numbers and empty texts") << QJsonArray{"g7", 3, 5, 18, 99, "", "computer", ""}
                                                 << QStringList{"g7", "3", "5", "18", "", "computer", "", "-1", "0"};
    }
    void createClassBecomesTheClassStart()
    {
        QFETCH(QJsonArray, args);
        QFETCH(QStringList, expected);
        QSignalSpy msg(m_js, &JsFunc::s_msg);
        QSignalSpy start(m_js, &JsFunc::s_start);
        invoke("CreateClass", args);
        QCOMPARE(msg.count(), 1);
        const ClassStartRecord r = msg.first().first().value<ClassStartRecord>();
        const QStringList got{r.groupId,     r.srcLang,         r.tarLang,
                              r.industryId,  r.detectLangs,     r.audioSourceType,
                              r.audioSourceMicName, r.optimizerSwitch, r.meetingSwitch};
        QCOMPARE(got, expected);
        QCOMPARE(start.count(), 0);
    }

    void startClassAndShowMsg()
    {
        QSignalSpy msg(m_js, &JsFunc::s_msg);
        QSignalSpy start(m_js, &JsFunc::s_start);
        invoke("ShowMsg", QJsonArray{"a", "b", "c", "d"});
        QCOMPARE(start.count(), 0);
        QCOMPARE(msg.count(), 0);
        invoke("StartClass", QJsonArray());
        QCOMPARE(start.count(), 1);
        QCOMPARE(msg.count(), 0);
    }

    // Every call the page can make through the channel (each slot the bridge declares, each property write)
    // asks who calls: from a document of another origin it is refused with a warning naming that origin
    // (never the address, which carries the token) and changes nothing; from the meeting page it is answered.
    void everyCallAsksWhoCalls_data()
    {
        QTest::addColumn<QUrl>("document");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("refusedOrigin");
        const QUrl page("http://127.0.0.1:18080/web/index.html?userId=u1&access_token=secret-token");
        const QUrl foreign("http://localhost:18080/web/index.html?userId=u1&access_token=secret-token");
        QTest::newRow("the meeting page") << page << true << "";
        QTest::newRow("the same page through localhost") << foreign << true << "http://localhost:18080";
        QTest::newRow("another port") << QUrl("http://127.0.0.1:18099/web/index.html") << true
                                      << "http://127.0.0.1:18099";
        QTest::newRow("a page without a host") << QUrl("data:text/html,x") << true << "data:";
        QTest::newRow("no check set") << page << false << "(none)";
    }
    void everyCallAsksWhoCalls()
    {
        QFETCH(QUrl, document);
        QFETCH(bool, checked);
        QFETCH(QString, refusedOrigin);
        m_document = document;
        if (!checked)
            m_js->setCallerCheck(nullptr, nullptr);
        const bool answered = refusedOrigin.isEmpty();
        LogCatcher log;
        QSignalSpy msg(m_js, &JsFunc::s_msg);
        QSignalSpy start(m_js, &JsFunc::s_start);
        QSignalSpy nameSpy(m_js, &JsFunc::sigNameChanged);
        QSignalSpy ageSpy(m_js, &JsFunc::sigAgeChanged);

        // What the bridge itself declares, whatever it is: every slot or invokable method called, every
        // writable property written, as the page would.
        QStringList calls;
        const QMetaObject &mo = JsFunc::staticMetaObject;
        for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
            const QMetaMethod method = mo.method(i);
            if (method.methodType() == QMetaMethod::Signal || method.access() != QMetaMethod::Public)
                continue;
            QJsonArray args;
            for (int p = 0; p < method.parameterCount(); ++p)
                args << QString("page-value-%1").arg(p);
            invoke(QString::fromLatin1(method.name()), args);
            calls << QString::fromLatin1(method.name());
        }
        for (const char *name : {"ShowMsg", "CreateClass", "StartClass"})
            QVERIFY2(calls.contains(name), qPrintable(calls.join(",")));
        QStringList own;
        for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i)
            if (mo.property(i).isWritable())
                own << QString::fromLatin1(mo.property(i).name());
        QCOMPARE(own, (QStringList{"name", "age"}));
        for (const QJsonValue &p : publishedObject().value("properties").toArray()) {
            const QString name = p.toArray().at(1).toString();
            if (!own.contains(name))
                continue;
            const QJsonValue value = name == "name" ? QJsonValue("varnolt") : QJsonValue(17);
            m_transport->deliver(QJsonObject{{"type", SetProperty}, {"object", "js_func"},
                                             {"property", p.toArray().at(0).toInt()}, {"value", value}});
            calls << "set" + name.left(1).toUpper() + name.mid(1);
        }

        QCOMPARE(msg.count(), answered ? 1 : 0);
        QCOMPARE(start.count(), answered ? 1 : 0);
        QCOMPARE(nameSpy.count(), answered ? 1 : 0);
        QCOMPARE(ageSpy.count(), answered ? 1 : 0);
        QCOMPARE(m_js->name(), QString(answered ? "varnolt" : "pelmo"));
        QCOMPARE(m_js->age(), answered ? 17 : 16);
        QCOMPARE(log.matching(" refused, ").size(), answered ? 0 : calls.size());
        for (const QString &call : calls) {
            const QStringList lines = log.matching("JsFunc::" + call + " refused, ");
            QCOMPARE(lines.size(), answered ? 0 : 1);
            if (!answered) {
                QVERIFY2(lines.first().endsWith(": " + refusedOrigin), qPrintable(lines.first()));
                QVERIFY(log.linesOf(QtWarningMsg).contains(lines.first()));
            }
        }
        // Refused, not even the page's values reach the log.
        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains("secret-token"), qPrintable(line));
            QVERIFY2(answered || !line.contains("page-value-"), qPrintable(line));
        }
    }

    // QObject's own slot for deleting is not the page's to call: the channel keeps its published objects.
    void thePageCannotDeleteTheBridge()
    {
        QPointer<JsFunc> bridge(m_js);
        m_document = QUrl("http://localhost:18080/web/index.html");
        invoke("deleteLater", QJsonArray());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(bridge);
    }

    void propertyWritesNotifyOnlyOnChange()
    {
        QSignalSpy nameSpy(m_js, &JsFunc::sigNameChanged);
        QSignalSpy ageSpy(m_js, &JsFunc::sigAgeChanged);
        int nameIndex = -1;
        int ageIndex = -1;
        for (const QJsonValue &p : publishedObject().value("properties").toArray()) {
            if (p.toArray().at(1).toString() == "name")
                nameIndex = p.toArray().at(0).toInt();
            if (p.toArray().at(1).toString() == "age")
                ageIndex = p.toArray().at(0).toInt();
        }
        QVERIFY(nameIndex >= 0 && ageIndex >= 0);
        auto write = [&](int index, const QJsonValue &value) {
            m_transport->deliver(QJsonObject{{"type", SetProperty}, {"object", "js_func"}, {"property", index},
                                             {"value", value}});
        };
        write(nameIndex, "pelmo");
        write(ageIndex, 16);
        QCOMPARE(nameSpy.count(), 0);
        QCOMPARE(ageSpy.count(), 0);
        write(nameIndex, "varnolt");
        write(ageIndex, 17);
        QCOMPARE(nameSpy.count(), 1);
        QCOMPARE(nameSpy.first().first().toString(), QString("varnolt"));
        QCOMPARE(ageSpy.count(), 1);
        QCOMPARE(ageSpy.first().first().toInt(), 17);
        QCOMPARE(m_js->name(), QString("varnolt"));
        QCOMPARE(m_js->age(), 17);
    }
};

QTEST_GUILESS_MAIN(TestJsFunc)
#include "tst_jsfunc.moc"
