// The class start's rules without a window: which starts are taken, the class's languages and refined
// switch, the resume's nine values from the active-class reply, when that reply ends the class held, and
// the audio source chosen on the device lists.

#include "../common/audiodevice.h"
#include "../common/logcatcher.h"
#include "audiosourcechoice.h"
#include "classstartrules.h"
#include "serviced.h"

#include <QtTest>

#include <list>

// Registering both enums with the metatype system lets QTest::addColumn and QFETCH carry them as
// data-table columns.
Q_DECLARE_METATYPE(ClassStartRules::Decision)
Q_DECLARE_METATYPE(ClassStartRules::Ending)

namespace {

// What the sound server lists: the synthetic "Default" entry first (flagged default, as it is), then the
// endpoints. The microphone's name is not ASCII, so that the byte-for-byte match of its UTF-8 counts.
std::list<am::DEVICE_AUDIOS> captureDevices()
{
    // "VirtualMic" is flagged default, like the synthetic entry. A fallback that passes over
    // "Default" therefore lands on "mic", while "usb" can only be reached by its exact name.
    return {audioDevice("Default", "Default", true), audioDevice("usb", "USB Mikrofon ü", false),
            audioDevice("mic", "VirtualMic", true)};
}

std::list<am::DEVICE_AUDIOS> renderDevices()
{
    // Same shape as the capture list. The rows expect "speakers", the flagged endpoint after the
    // synthetic entry, as the output device, and never "Default" or the unflagged "hdmi".
    return {audioDevice("Default", "Default", true), audioDevice("hdmi", "HDMI", false), audioDevice("speakers", "Speakers", true)};
}

// Only the group id and source language are set. Every other field keeps its default, so check is
// judged on these two alone.
ClassStartRecord params(const QString &groupId, const QString &srcLang)
{
    ClassStartRecord p;
    p.groupId = groupId;
    p.srcLang = srcLang;
    return p;
}

} // namespace

// Each slot named X_data fills a table whose rows QTest runs through slot X one at a time, and the
// slot reads each column back by name with QFETCH.
class TstClassStartRules : public QObject
{
    Q_OBJECT

private slots:
    void check_data()
    {
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("srcLang");
        // The group id of the class already running; an empty string means none is held.
        QTest::addColumn<QString>("held");
        QTest::addColumn<ClassStartRules::Decision>("decision");
        QTest::addColumn<bool>("logged");
        QTest::newRow("new class") << "g1" << "1" << "" << ClassStartRules::Decision::Start << false;
        // "x" is not a number, yet the start is taken: the decision only needs the source to be
        // non-empty, not numeric.
        QTest::newRow("source not a number still starts") << "g1" << "x" << "" << ClassStartRules::Decision::Start
                                                          << false;
        // Either field empty gives MissingParam and exactly one error line.
        QTest::newRow("empty group id") << "" << "1" << "" << ClassStartRules::Decision::MissingParam << true;
        QTest::newRow("empty source") << "g1" << "" << "" << ClassStartRules::Decision::MissingParam << true;
        // Anything held drops the start, whether the new group differs (g2 against g1) or is the
        // same one.
        QTest::newRow("second start while held") << "g2" << "1" << "g1" << ClassStartRules::Decision::AlreadyHeld
                                                 << false;
        QTest::newRow("same class again") << "g1" << "1" << "g1" << ClassStartRules::Decision::AlreadyHeld << false;
    }
    void check()
    {
        QFETCH(QString, groupId);
        QFETCH(QString, srcLang);
        QFETCH(QString, held);
        QFETCH(ClassStartRules::Decision, decision);
        QFETCH(bool, logged);
        // Created before the call so that it collects every line check writes; those lines are
        // then counted by their exact text.
        LogCatcher log;
        QCOMPARE(ClassStartRules::check(params(groupId, srcLang), held), decision);
        QCOMPARE(log.count("webClassStart new class error: param is empty"), logged ? 1 : 0);
        // A dropped second start says nothing at all.
        if (decision == ClassStartRules::Decision::AlreadyHeld)
            QVERIFY(log.lines().isEmpty());
    }

    // The whole text must be a number: "3a" gives 0 rather than 3, and 0 is also what empty or
    // non-numeric text yields.
    void langId_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("id");
        QTest::newRow("number") << "12" << 12;
        QTest::newRow("not a number") << "en" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("number and text") << "3a" << 0;
    }
    void langId()
    {
        QFETCH(QString, text);
        QFETCH(int, id);
        QCOMPARE(ClassStartRules::langId(text), id);
    }

    void sourceLanguageSet_data()
    {
        QTest::addColumn<int>("src");
        QTest::addColumn<int>("tar");
        QTest::addColumn<QString>("detect");
        QTest::addColumn<QVector<int>>("set");
        // The table knows 1, 2, 5 and 7.
        QTest::newRow("detect 5,x,5,7") << 1 << 2 << "5,x,5,7" << QVector<int>{1, 2, 5, 7};
        QTest::newRow("unknown detect ids skipped") << 1 << 2 << "9,5,11" << QVector<int>{1, 2, 5};
        // Ids already present from source or target are not added again. The order stays source,
        // target, then detect, giving {1, 2, 7} rather than {2, 1, 7}.
        QTest::newRow("detect repeats the source") << 1 << 2 << "2,1,7" << QVector<int>{1, 2, 7};
        // Unknown source 0 and target 9 are left out just like unknown detect ids, leaving only 7.
        QTest::newRow("unknown source and target") << 0 << 9 << "7" << QVector<int>{7};
        // With an empty detect text the set is just source then target, in that order.
        QTest::newRow("no detect languages") << 5 << 1 << "" << QVector<int>{5, 1};
    }
    void sourceLanguageSet()
    {
        QFETCH(int, src);
        QFETCH(int, tar);
        QFETCH(QString, detect);
        QFETCH(QVector<int>, set);
        // The membership test passed in; only 1, 2, 5 and 7 pass, matching the table described
        // above the rows.
        const auto known = [](int id) { return id == 1 || id == 2 || id == 5 || id == 7; };
        QCOMPARE(ClassStartRules::sourceLanguageSet(src, tar, detect, known), set);
    }

    void refinedSwitch_data()
    {
        QTest::addColumn<QString>("optimizerSwitch");
        QTest::addColumn<int>("accountSwitch");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("hidden");
        // "-1" is the value the rows use for a start from the page. There the account switch gives
        // the value, and an account value of 0 also hides the switch.
        QTest::newRow("page, account on") << "-1" << 1 << 1 << false;
        QTest::newRow("page, account off hides the switch") << "-1" << 0 << 0 << true;
        // Any other number, as from a resumed class, wins over the account and never hides the
        // switch.
        QTest::newRow("resumed class on, account off") << "1" << 0 << 1 << false;
        QTest::newRow("resumed class off, account on") << "0" << 1 << 0 << false;
        // Text that is not a number gives 0 with the switch shown, even when the account is on.
        QTest::newRow("not a number") << "on" << 1 << 0 << false;
    }
    void refinedSwitch()
    {
        QFETCH(QString, optimizerSwitch);
        QFETCH(int, accountSwitch);
        QFETCH(int, value);
        QFETCH(bool, hidden);
        const ClassStartRules::RefinedSwitch r = ClassStartRules::refinedSwitch(optimizerSwitch, accountSwitch);
        QCOMPARE(r.optimizerSwitch, value);
        QCOMPARE(r.hideRefinedSwitch, hidden);
    }

    // The resume takes the nine values from the reply, the industry "18" when the reply has none, and the
    // meeting switch always "0".
    void resumeValuesFromTheReply()
    {
        GroupActiveGroupSelectReply reply;
        // The reply's names differ from the record's: slang fills srcLang and secondSrcLang fills
        // tarLang. optimizerSwitch arrives as the number 1 and comes out as the text "1", and the
        // empty industryId is replaced by "18".
        QVERIFY(ServiceD::GroupActiveGroupSelectReplyUnmarshal(
            R"({"code":200,"msg":"ok","data":{"id":"g7","slang":"3","secondSrcLang":"5","industryId":"",
                "optimizerSwitch":1,"detectLang":"3,5,9","audioType":"mixed","audioChannel":"VirtualMic",
                "startTime":"2027-01-15 08:00:00","lastOffset":4200000000}})",
            reply));
        const ClassStartRules::ActiveClass a = ClassStartRules::fromReply(reply);
        // usable follows the reply's success (code 200 here), and exists holds when data describes
        // a class. The reads below set the two apart.
        QVERIFY(a.usable);
        QVERIFY(a.exists);
        const ClassStartRecord &p = a.params;
        QCOMPARE((QStringList{p.groupId, p.srcLang, p.tarLang, p.industryId, p.detectLangs, p.audioSourceType,
                              p.audioSourceMicName, p.optimizerSwitch, p.meetingSwitch}),
                 (QStringList{"g7", "3", "5", "18", "3,5,9", "mixed", "VirtualMic", "1", "0"}));
        QCOMPARE(a.startTime, QString("2027-01-15 08:00:00"));
        // 4200000000 is above the largest signed 32-bit value, so comparing against an unsigned
        // 64-bit literal checks that the offset keeps its full size.
        QCOMPARE(a.lastOffset, 4200000000ULL);

        // A body that fails to parse only warns; fromReply then runs on the default-constructed
        // reply.
        auto read = [](const QByteArray &body) {
            GroupActiveGroupSelectReply r;
            if (!ServiceD::GroupActiveGroupSelectReplyUnmarshal(body, r))
                qWarning("reply not parsed");
            return ClassStartRules::fromReply(r);
        };
        // A non-empty industryId is taken as it is, not replaced by "18".
        QCOMPARE(read(R"({"code":200,"msg":"ok","data":{"id":"g8","slang":"1","industryId":"4"}})").params.industryId,
                 QString("4"));
        // An empty data object still makes a usable reply, but one that holds no class.
        const ClassStartRules::ActiveClass none = read(R"({"code":200,"msg":"ok","data":{}})");
        QVERIFY(none.usable);
        QVERIFY(!none.exists);
        // Code 500 makes the reply unusable even though data names a class.
        QVERIFY(!read(R"({"code":500,"msg":"no","data":{"id":"g9"}})").usable);
    }

    void ending_data()
    {
        QTest::addColumn<bool>("usable");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("atRequest");
        QTest::addColumn<QString>("held");
        QTest::addColumn<ClassStartRules::Ending>("ending");
        // Only a usable reply with no class, asked for the very group still held, ends the class.
        QTest::newRow("class gone on the service") << true << false << "g1" << "g1" << ClassStartRules::Ending::EndClass;
        // A no-class reply asked before this class started (empty) or for an earlier group (g0) is
        // stale and ends nothing.
        QTest::newRow("asked before the class started") << true << false << "" << "g1"
                                                        << ClassStartRules::Ending::StaleReply;
        QTest::newRow("asked for the previous class") << true << false << "g0" << "g1"
                                                      << ClassStartRules::Ending::StaleReply;
        QTest::newRow("class still there") << true << true << "g1" << "g1" << ClassStartRules::Ending::Keep;
        // A failed reply keeps the class even though it also reports no class.
        QTest::newRow("failed reply") << false << false << "g1" << "g1" << ClassStartRules::Ending::Keep;
        // With nothing held the answer is Keep, even though atRequest and held are equal because
        // both are empty.
        QTest::newRow("no class held") << true << false << "" << "" << ClassStartRules::Ending::Keep;
    }
    void ending()
    {
        QFETCH(bool, usable);
        QFETCH(bool, exists);
        QFETCH(QString, atRequest);
        QFETCH(QString, held);
        QFETCH(ClassStartRules::Ending, ending);
        // Only usable and exists are set; endingFor is judged on these two and the two group ids.
        ClassStartRules::ActiveClass a;
        a.usable = usable;
        a.exists = exists;
        QCOMPARE(ClassStartRules::endingFor(a, atRequest, held), ending);
    }

    void audioSource_data()
    {
        // The type decides which devices are looked at. micName is matched byte for byte against
        // capture names, case included. A miss, or no name, falls back to the flagged capture
        // device that is not the synthetic "Default" and logs the not-found line once.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("micName");
        QTest::addColumn<bool>("noDefaults");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("notFoundLogged");
        // "computer" takes no input and the default render endpoint as output, with source 1. The
        // microphone name is not consulted, so nothing is logged about it.
        QTest::newRow("computer never looks at the microphone")
            << "computer" << "USB Mikrofon ü" << false << "" << "speakers" << 1 << false;
        // With no flagged render endpoint, "computer" ends with no devices and source 0.
        QTest::newRow("computer without a default render device") << "computer" << "" << true << "" << "" << 0 << false;
        // "mixed" takes both the named microphone and the default speakers, with source 100.
        QTest::newRow("mixed") << "mixed" << "USB Mikrofon ü" << false << "usb" << "speakers" << 100 << false;
        // A microphone type takes an input device only, with source 0.
        QTest::newRow("microphone name found") << "mic" << "USB Mikrofon ü" << false << "usb" << "" << 0 << false;
        QTest::newRow("microphone name not found: the default, not the Default entry")
            << "mic" << "Gone" << false << "mic" << "" << 0 << true;
        // An empty type with an empty name ends like the microphone case: nothing matches, so the
        // default "mic" is taken and the empty name is logged.
        QTest::newRow("no name given") << "" << "" << false << "mic" << "" << 0 << true;
        QTest::newRow("name differs in case only") << "mic" << "usb mikrofon ü" << false << "mic" << "" << 0 << true;
        // With no flagged endpoints, even "mixed" ends with both ids empty and source 0, and the
        // unknown name is still logged.
        QTest::newRow("no default devices") << "mixed" << "Gone" << true << "" << "" << 0 << true;
    }
    void audioSource()
    {
        QFETCH(QString, type);
        QFETCH(QString, micName);
        QFETCH(bool, noDefaults);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(int, source);
        QFETCH(bool, notFoundLogged);
        // Lists are rebuilt for each row, so flags cleared in one row do not carry into the next.
        std::list<am::DEVICE_AUDIOS> capture = captureDevices();
        std::list<am::DEVICE_AUDIOS> render = renderDevices();
        if (noDefaults) {
            // Only the synthetic entries say "default": nothing may be taken.
            for (auto *list : {&capture, &render})
                for (am::DEVICE_AUDIOS &d : *list)
                    if (d.id != "Default")
                        d.is_default = false;
        }
        LogCatcher log;
        const AudioSourceChoice c = AudioSourceChoice::choose(type, micName, capture, render);
        QCOMPARE(c.inputDeviceId, input);
        QCOMPARE(c.outputDeviceId, output);
        QCOMPARE(c.inputSoundSource, source);
        // The not-found line is the fixed text followed directly by the name, so an empty name
        // still gives a countable line.
        QCOMPARE(log.count("webClassStart new class, audioSourceMicName not found:" + micName), notFoundLogged ? 1 : 0);
        // Whatever the outcome, exactly one summary line gives both ids and the source number; an
        // empty id shows as nothing before its separator.
        QCOMPARE(log.count("finally audio input source as follow: input device id:" + input + ", output device id:"
                           + output + ", input sound source:" + QString::number(source)),
                 1);
    }
};

// A QCoreApplication is enough here, since no rule under test needs a window.
QTEST_GUILESS_MAIN(TstClassStartRules)
#include "tst_classstartrules.moc"
