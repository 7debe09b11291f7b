// The double's package download as an outside program drives it: the modes and the content through
// /_control/package/, what each mode puts on the wire, the requests it lists, and the version record that
// names the package on the double's own address.

#include "clouddouble.h"
#include "meetingapi.h"
#include "packageservice.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>

// One double serves all test functions; init() resets the package state through the control API
// before each, so the request list starts empty.
class TstPackageService : public QObject
{
    Q_OBJECT

    std::unique_ptr<cd::CloudDouble> m_double;
    std::unique_ptr<httplib::Client> m_http;

    // Posts body as JSON and returns the reply object; a failed request or a non-object reply
    // gives an empty object, so value("ok").toBool() reads false.
    QJsonObject control(const std::string &path, const QJsonObject &body)
    {
        auto r = m_http->Post(path.c_str(), QJsonDocument(body).toJson().toStdString(), "application/json");
        return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object() : QJsonObject();
    }
    // A mode the double rejects fails the QVERIFY here.
    void setMode(const QJsonObject &mode) { QVERIFY(control("/_control/package/mode", mode).value("ok").toBool()); }

private slots:
    void initTestCase()
    {
        m_double = std::make_unique<cd::CloudDouble>();
        m_double->addDefaultModules();
        QVERIFY(m_double->start());
        m_http = std::make_unique<httplib::Client>("127.0.0.1", m_double->httpPort());
        // Allows up to 10 seconds without data before the client gives up on slow modes.
        m_http->set_read_timeout(10, 0);
    }
    void cleanupTestCase() { m_double->stop(); }
    // Clearing the request list lets modesOnTheWire expect exactly one request per row.
    void init() { QVERIFY(control("/_control/package/reset", {}).value("ok").toBool()); }

    void modesOnTheWire_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hasLength");
        QTest::addColumn<int>("bodySize"); // -1: cut off (the client reports an error)
        // The served content is 1048576 bytes; the normal, nolength and slow rows deliver all of
        // it.
        QTest::newRow("normal") << "normal" << 200 << true << 1048576;
        QTest::newRow("nolength") << "nolength" << 200 << false << 1048576;
        QTest::newRow("slow") << "slow" << 200 << true << 1048576;
        QTest::newRow("404") << "404" << 404 << true << 16;
        QTest::newRow("302") << "302" << 302 << true << 22;
        // Short delivers 1000 bytes less, the same number as the afterBytes set for every row.
        QTest::newRow("short") << "short" << 200 << true << 1048576 - 1000;
        // Wrong delivers the full length with altered bytes, checked at byte 5.
        QTest::newRow("wrong") << "wrong" << 200 << true << 1048576;
        // Reset cuts the connection, so the client has no Result and the status column is not
        // checked.
        QTest::newRow("reset") << "reset" << 0 << true << -1;
    }
    void modesOnTheWire()
    {
        QFETCH(QString, mode);
        QFETCH(int, status);
        QFETCH(bool, hasLength);
        QFETCH(int, bodySize);
        // The same parameters go with every row; each mode is judged by what arrives, not by which
        // parameters it reads.
        setMode(QJsonObject{{"mode", mode}, {"afterBytes", 1000}, {"chunkBytes", 262144}, {"delayMs", 1}});
        // The file name is not tied to the content: any /download/ path is served, as stallHolds
        // and versionNamesThePackage show.
        auto r = m_http->Get("/download/varnolt_2.0.0_amd64.deb");
        if (bodySize < 0) {
            QVERIFY(!r);
        } else {
            QVERIFY(r);
            QCOMPARE(r->status, status);
            // Nolength leaves out Content-Length yet the client still receives the whole body.
            QCOMPARE(r->has_header("Content-Length"), hasLength);
            QCOMPARE(int(r->body.size()), bodySize);
            const QByteArray content = m_double->module<cd::PackageService>()->content();
            if (mode == "normal" || mode == "nolength" || mode == "slow")
                QVERIFY(QByteArray::fromStdString(r->body) == content);
            if (mode == "short")
                QVERIFY(QByteArray::fromStdString(r->body) == content.left(bodySize));
            if (mode == "wrong")
                QCOMPARE(static_cast<unsigned char>(r->body[5]), static_cast<unsigned char>(~content.at(5)));
            if (mode == "302")
                QCOMPARE(r->get_header_value("Location"), std::string("/download/moved"));
        }
        auto requests = [this] {
            auto list = m_http->Get("/_control/package/requests");
            return QJsonDocument::fromJson(QByteArray::fromStdString(list->body)).array();
        };
        // One download per row, since init() cleared the list.
        QCOMPARE(requests().size(), 1);
        QCOMPARE(requests().at(0).toObject().value("mode").toString(), mode);
        // The server counts the last bytes after they left, so it may note the end a moment after the client.
        QTRY_COMPARE(requests().at(0).toObject().value("completed").toBool(), bodySize >= 0);
    }

    // A stall sends the first bytes and then holds the connection until the hold ends.
    void stallHolds()
    {
        // The service sends 5000 bytes, then holds the connection for 300 ms.
        setMode(QJsonObject{{"mode", "stall"}, {"afterBytes", 5000}, {"holdMs", 300}});
        QElapsedTimer t;
        t.start();
        std::string got;
        // The receiver collects bytes as they arrive, so the 5000 sent before the cut are kept
        // even though the request fails.
        auto r = m_http->Get("/download/x.deb", [&](const char *data, size_t n) {
            got.append(data, n);
            return true;
        });
        QVERIFY(!r); // cut when the hold ends
        QCOMPARE(int(got.size()), 5000);
        // The cut comes no earlier than holdMs after the request started.
        QVERIFY(t.elapsed() >= 300);
        // The service's own record agrees on the bytes sent.
        QCOMPARE(m_double->module<cd::PackageService>()->requests().back().sentBytes, qint64(5000));
    }

    void unknownModeRefused()
    {
        auto r = m_http->Post("/_control/package/mode", R"({"mode":"sideways"})", "application/json");
        QVERIFY(r);
        // An unknown mode name is answered with 400.
        QCOMPARE(r->status, 400);
    }

    // The version record names the package on the double's address, with the size it serves.
    void versionNamesThePackage()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(QByteArray(4321, 'p'));
        // Flushed so that the double, reading the file by name, sees all 4321 bytes.
        file.flush();
        // Loading the file replaces the served content; the reply reports its size.
        QCOMPARE(control("/_control/package/content", QJsonObject{{"file", file.fileName()}}).value("size").toInt(), 4321);
        const QJsonObject version =
            control("/_control/meeting/version", QJsonObject{{"version", "2.0.0"}, {"isForce", true}}).value("version").toObject();
        QCOMPARE(version.value("version").toString(), QString("2.0.0"));
        QVERIFY(version.value("isForce").toBool());
        // The package URL is built from httpBase() and names version 1.0.0, regardless of the
        // "2.0.0" given in the record.
        QCOMPARE(version.value("packageUrl").toString(), m_double->httpBase() + "/download/varnolt_1.0.0_amd64.deb");
        // Without a given size, the record takes the size of the loaded content, as a string.
        QCOMPARE(version.value("packageSize").toString(), QString("4321"));
        // That URL serves the 4321 bytes just loaded.
        auto r = m_http->Get("/download/varnolt_1.0.0_amd64.deb");
        QVERIFY(r);
        QCOMPARE(int(r->body.size()), 4321);
        // A size given in the record stays as given.
        const QJsonObject given =
            control("/_control/meeting/version", QJsonObject{{"packageSize", "99"}}).value("version").toObject();
        // A given "99" is kept even though the content is 4321 bytes.
        QCOMPARE(given.value("packageSize").toString(), QString("99"));
        // A file that cannot be opened is answered with ok false.
        QCOMPARE(control("/_control/package/content", QJsonObject{{"file", "/no/such/file"}}).value("ok").toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TstPackageService)
#include "tst_packageservice.moc"
