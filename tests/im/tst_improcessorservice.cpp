// The messaging road with the real service client: the class's user signature comes from the meeting API
// through ServiceI, a fresh one is fetched the same way when the old one expires, and a final recognition
// posted through ServiceI comes back through the group with its translations.

#include "clouddouble.h"
#include "groupservice.h"
#include "improcessor.h"
#include "improcessorfactory.h"
#include "meetingapi.h"
#include "sendgroupmessagetype.h"
#include "serviced.h"
#include "servicei.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace {

// Plays the main window's part: owns the wrapper, receives its messages, fetches signatures.
class Owner : public QObject
{
    Q_OBJECT
public:
    QString baseUrl;
    QString accessToken;
    QString userId;
    QStringList texts;
    QThreadPool pool;

    // do_getUserSig: the reply arrives queued in onSig.
    void fetchUserSig(std::function<void(QByteArray)> onSig)
    {
        AccountGetUserInfoRequest req;
        req.userId = userId;
        req.accessToken = accessToken;
        QByteArray params;
        ServiceD::AccountGetUserInfoRequestMarshal(req, params);
        params += ServiceD::signSuffix().toUtf8();
        auto *call = new ServiceI(baseUrl, API_Group_GetUserSig, params, QByteArray());
        connect(call, &ServiceI::groupGetUserSigFinish, this, [onSig](QByteArray body) { onSig(body); },
                Qt::QueuedConnection);
        pool.start(call);
    }

    void post(const QString &groupId, SendGroupMessageType type, const QString &text)
    {
        GroupStudentTranLangRequest q;
        q.accessToken = accessToken;
        q.groupId = groupId;
        QByteArray params;
        ServiceD::GroupStudentTranLangRequestMarshal(q, params);
        GroupSendGroupMessageRequest m;
        m.userId = userId;
        m.accessToken = accessToken;
        m.groupId = groupId;
        m.srcLang = "1";
        m.srcContent = text;
        m.type = sendGroupMessageTypeText(type);
        m.offset = "1000000000";
        m.duration = "25000000";
        m.timestamp = "1";
        m.transLanguages.append(qMakePair(QString("2"), QString("quick")));
        auto *call = new ServiceI(baseUrl, API_Group_FindLangAndSend, params, QByteArray());
        call->setArg1(QVariant::fromValue(m));
        call->setArg2(QString("1"));
        call->setArg3(QString("2"));
        pool.start(call);
    }

public slots:
    void slot_im_recvMessage(QString, QString, QString content) { texts << content; }
    void slot_im_recvGroupReportMessage(QString, QString, QString content) { texts << "report:" + content; }
};

// An owner that holds its wrapper as the main window does: every signature reply goes through the factory
// to the wrapper held, a request for a signature is answered with a fresh one, a kick is noted.
class AnsweringOwner : public Owner
{
    Q_OBJECT
public:
    IMProcessor *held = nullptr;
    QString groupId;
    QString dataPath;
    int replies = 0;
    int sigRequests = 0;
    QStringList kicks;

    void fetchAndApply()
    {
        fetchUserSig([this](QByteArray body) {
            held = IMProcessorFactory::applyUserSigReply(body, held, this, "1400000001", userId, groupId, dataPath);
            ++replies;
        });
    }

public slots:
    void slot_im_userSigRequired(QString, QString)
    {
        ++sigRequests;
        fetchAndApply();
    }
    void slot_im_kickedOffline(QString userId, QString groupId) { kicks << userId + "/" + groupId; }
};

} // namespace

class TestIMProcessorService : public QObject
{
    Q_OBJECT

    std::unique_ptr<cd::CloudDouble> m_double;
    cd::MeetingApi *m_meeting = nullptr;
    cd::GroupService *m_group = nullptr;
    QTemporaryDir m_data;

    int loginCount(const QString &userId)
    {
        int n = 0;
        for (const QJsonObject &e : m_group->journal())
            if (e.value("op") == "login" && e.value("userId") == userId)
                ++n;
        return n;
    }

private slots:
    void initTestCase()
    {
        qputenv("IMSDK_RECONNECT_MS", "20");
        m_double = std::make_unique<cd::CloudDouble>();
        m_double->addDefaultModules();
        QVERIFY(m_double->start());
        m_meeting = m_double->module<cd::MeetingApi>();
        m_group = m_double->module<cd::GroupService>();
        QVERIFY(m_meeting && m_group);
        m_group->setTranslationDelays(0, 0);
        qputenv("IMSDK_ENDPOINT", (m_double->wsBase() + "/v1/im").toUtf8());
        ServiceI::setTimeoutOverrideMs(5000);
    }

    void cleanupTestCase() { m_double.reset(); }

    void signatureFromTheServiceAndRenewedOnExpiry()
    {
        Owner owner;
        owner.baseUrl = m_double->httpBase();
        owner.accessToken = m_meeting->signIn("demo");
        owner.userId = "u1001";
        QVERIFY(!owner.accessToken.isEmpty());
        const QString groupId = m_meeting->startClass("demo", "class-1", "1");
        QVERIFY(!groupId.isEmpty());

        IMProcessor *im = nullptr;
        owner.fetchUserSig([&](QByteArray body) {
            im = IMProcessorFactory::createFromUserSigReply(body, &owner, "1400000001", owner.userId, groupId,
                                                            m_data.path());
        });
        QTRY_VERIFY_WITH_TIMEOUT(im != nullptr, 5000);
        QCOMPARE(im->parent(), &owner);
        QTRY_VERIFY_WITH_TIMEOUT(im->isJoinedGroup(), 5000);
        QCOMPARE(m_group->members(groupId), QStringList{owner.userId});

        // The owner answers a request for a new signature with a fresh call of the service.
        int fetched = 0;
        connect(im, &IMProcessor::s_im_userSigRequired, &owner, [&] {
            owner.fetchUserSig([&](QByteArray body) {
                ++fetched;
                im->setUserSig(IMProcessorFactory::userSigFromReply(body));
            });
        });
        m_group->expireUserSig(owner.userId);
        QTRY_COMPARE_WITH_TIMEOUT(fetched, 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(im->isLogin() && m_group->isLoggedIn(owner.userId), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(im->isJoinedGroup(), 5000);
        QCOMPARE(int(m_meeting->journal("/v1/user/getUserSign").size()), 2);
        QStringList sigs;
        for (const QJsonObject &e : m_group->journal())
            if (e.value("op") == "login" && e.value("userId") == owner.userId)
                sigs << e.value("userSig").toString();
        QCOMPARE(sigs.size(), 2);
        QVERIFY(sigs[0] != sigs[1]);

        // A final posted through the service client comes back with the service's translations.
        owner.post(groupId, SendGroupMessageRecognized, "good morning");
        QTRY_VERIFY_WITH_TIMEOUT(m_meeting->journal("/v1/group/sendMsg").size() == 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(owner.texts.size() >= 3, 5000); // echo, machine, refined (demo is refined)
        QList<int> types;
        for (const QString &t : owner.texts)
            types << QJsonDocument::fromJson(t.toUtf8()).object().value("type").toInt();
        QCOMPARE(types.mid(0, 3), (QList<int>{2, 3, 4}));

        im->uninit();
        delete im;
        owner.pool.waitForDone();
    }

    // Each kind of sentence update goes over the wire as an integer "type": the kind posted comes back from
    // the group as that kind, and a final brings the machine (3) and refined (4) translations after it.
    void sentenceKindsOnTheWire_data()
    {
        QTest::addColumn<int>("posted");
        QTest::addColumn<QList<int>>("delivered");
        QTest::newRow("partial") << int(SendGroupMessageRecognizing) << QList<int>{1};
        QTest::newRow("final") << int(SendGroupMessageRecognized) << QList<int>{2, 3, 4};
        QTest::newRow("post-edited") << int(SendGroupMessagePostEdited) << QList<int>{6};
    }
    void sentenceKindsOnTheWire()
    {
        QFETCH(int, posted);
        QFETCH(QList<int>, delivered);
        QCOMPARE(int(SendGroupMessageMTText), 3);
        QCOMPARE(int(SendGroupMessageMTTextCompletion), 4);
        Owner owner;
        owner.baseUrl = m_double->httpBase();
        owner.accessToken = m_meeting->signIn("demo");
        owner.userId = "u1001";
        const QString groupId = m_meeting->startClass("demo", QString("kinds-%1").arg(posted), "1");
        IMProcessor *im = nullptr;
        owner.fetchUserSig([&](QByteArray body) {
            im = IMProcessorFactory::createFromUserSigReply(body, &owner, "1400000001", owner.userId, groupId,
                                                            m_data.path());
        });
        QTRY_VERIFY_WITH_TIMEOUT(im && im->isJoinedGroup(), 5000);

        owner.post(groupId, static_cast<SendGroupMessageType>(posted), "good morning");
        QTRY_VERIFY_WITH_TIMEOUT(owner.texts.size() >= delivered.size(), 5000);
        int sent = 0;
        for (const cd::MeetingRequest &r : m_meeting->journal("/v1/group/sendMsg")) {
            if (r.json.value("group_id").toString() != groupId)
                continue;
            ++sent;
            QVERIFY2(r.json.value("type").isDouble(), r.body.constData());
            QCOMPARE(r.json.value("type").toInt(), posted);
        }
        QCOMPARE(sent, 1);
        QList<int> types;
        for (const QString &t : owner.texts) {
            const QJsonValue type = QJsonDocument::fromJson(t.toUtf8()).object().value("type");
            QVERIFY2(type.isDouble(), qPrintable(t));
            types << type.toInt();
            // And the client reads each one back as that kind.
            GroupSendGroupMessageRequest read;
            QVERIFY(ServiceD::GroupSendGroupMessageRequestUnmarshal(t.toUtf8(), read));
            QCOMPARE(read.type, QString::number(type.toInt()));
        }
        QCOMPARE(types.mid(0, delivered.size()), delivered);
        int translations = 0;
        for (const QJsonObject &t : m_group->translationsSent())
            translations += t.value("groupId").toString() == groupId ? 1 : 0;
        QCOMPARE(translations, delivered.size() - 1);

        im->uninit();
        delete im;
        owner.pool.waitForDone();
    }

    // A class holds one wrapper: a second signature reply goes to the wrapper there is (which joins the
    // class's group when it serves another), and the owner hears the wrapper's kick and its request for a
    // signature through the factory's connections.
    void secondSignatureReplyGoesToTheWrapperThereIs()
    {
        AnsweringOwner owner;
        owner.baseUrl = m_double->httpBase();
        owner.accessToken = m_meeting->signIn("demo");
        owner.userId = "u1001";
        owner.dataPath = m_data.path();
        owner.groupId = m_meeting->startClass("demo", "class-one", "1");
        owner.fetchAndApply();
        QTRY_VERIFY_WITH_TIMEOUT(owner.held && owner.held->isJoinedGroup(), 5000);
        IMProcessor *im = owner.held;

        owner.fetchAndApply();
        QTRY_COMPARE_WITH_TIMEOUT(owner.replies, 2, 5000);
        QCOMPARE(owner.held, im);
        QCOMPARE(owner.findChildren<IMProcessor *>().size(), 1);
        QVERIFY(im->isJoinedGroup());
        QCOMPARE(m_group->members(owner.groupId), QStringList{owner.userId});

        // A reply for another class moves the one wrapper over.
        owner.groupId = m_meeting->startClass("demo", "class-two", "1");
        owner.fetchAndApply();
        QTRY_COMPARE_WITH_TIMEOUT(m_group->members(owner.groupId), QStringList{owner.userId}, 5000);
        QCOMPARE(owner.held, im);
        QCOMPARE(im->currentGroupId(), owner.groupId);
        QCOMPARE(owner.findChildren<IMProcessor *>().size(), 1);

        // An expired signature: the wrapper asks, the owner fetches a fresh one, the same wrapper logs in.
        const int loginsBefore = loginCount(owner.userId);
        m_group->expireUserSig(owner.userId);
        QTRY_COMPARE_WITH_TIMEOUT(owner.sigRequests, 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(loginCount(owner.userId) == loginsBefore + 1 && im->isJoinedGroup(), 5000);
        QCOMPARE(owner.held, im);
        QCOMPARE(owner.findChildren<IMProcessor *>().size(), 1);
        m_group->kick(owner.userId);
        QTRY_COMPARE_WITH_TIMEOUT(owner.kicks, QStringList{owner.userId + "/" + owner.groupId}, 5000);

        // Another account's class (the first account never ended its class here): the first account's
        // wrapper goes, a new one joins as the new account.
        QPointer<IMProcessor> old = im;
        owner.accessToken = m_meeting->signIn("plain");
        owner.userId = "u1002";
        owner.groupId = m_meeting->startClass("plain", "class-three", "1");
        owner.fetchAndApply();
        QTRY_VERIFY_WITH_TIMEOUT(!old, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(m_group->members(owner.groupId), QStringList{"u1002"}, 5000);
        QCOMPARE(owner.findChildren<IMProcessor *>().size(), 1);

        owner.held->uninit();
        delete owner.held;
        owner.pool.waitForDone();
    }

    void failedSignatureReplyStillCreatesTheWrapper()
    {
        Owner owner;
        QObject *created = IMProcessorFactory::createFromUserSigReply("not json", &owner, "1400000001", "u1", "g1",
                                                                      m_data.path());
        QVERIFY(created);
        auto *im = qobject_cast<IMProcessor *>(created);
        QVERIFY(im->isWaitingForUserSig()); // asks for a signature instead of logging in without one
        // The owner connects once the factory has returned, and still hears the request at once rather than
        // at the next heartbeat.
        QSignalSpy ask(im, &IMProcessor::s_im_userSigRequired);
        QTRY_COMPARE(ask.count(), 1);
        QCOMPARE(ask.at(0).at(0).toString(), QString("u1"));
        QCOMPARE(ask.at(0).at(1).toString(), QString("g1"));
        im->uninit();
        delete im;
        QCOMPARE(IMProcessorFactory::createFromUserSigReply("{}", &owner, QString(), "u1", "g1", m_data.path()),
                 static_cast<IMProcessor *>(nullptr));
    }

    void replyParsing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sig");
        QTest::newRow("ok") << QByteArray(R"({"code":200,"msg":"ok","data":{"sign":"abc"}})") << "abc";
        QTest::newRow("not ok") << QByteArray(R"({"code":500,"msg":"no","data":{"sign":"abc"}})") << "";
        QTest::newRow("not json") << QByteArray("<html>") << "";
        QTest::newRow("empty") << QByteArray() << "";
    }

    void replyParsing()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, sig);
        QCOMPARE(IMProcessorFactory::userSigFromReply(body), sig);
    }
};

QTEST_GUILESS_MAIN(TestIMProcessorService)
#include "tst_improcessorservice.moc"
