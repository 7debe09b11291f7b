// The recognition road end to end without the main window: a scripted speech driver (built by the speech
// session) emits recognitions and speaker-attributed results; the session's connections carry them to the
// road and the speaker attribution, and the merge rules write the transcript rows (by sentence key), the
// live text and the subtitle feed. What the sinks hold is what the window's widgets would show.

#include "sessiontestkit.h"

#include "subtitlefeed.h"
#include "transcriptmerger.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>

using namespace sessiontest;

namespace {

const quint64 kSecond = 10000000ULL;

// The class and the road as the window wires them, with the subtitle feed and recording row and live-text
// sinks in place of the widgets.
struct RoadRig : RigOf<SubtitleFeed, TranscriptMerger>
{
    RoadRig()
    {
        GroupSpeechDiarizationData::registerMetaType();
        speakers.setClock([this] { return clock.nowMs + 1800000000000LL; });
    }

    void recognize(quint64 offset, quint64 duration, const QString &text, bool final)
    {
        emit driver()->s_recognizing("g1", QVariant::fromValue(Rig::recognition(offset, duration, text, final)));
        settle();
    }
    _TransSentenceItemInfo row(quint64 offset, quint64 duration) const { return rows.row("u1", offset, duration); }
    bool hasRow(quint64 offset, quint64 duration) const
    {
        _TransSentenceItemInfo info;
        return rows.rowInfo({offset, duration, "u1"}, info);
    }
};

} // namespace

class TstRecognitionRoadSinks : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_config.write(""); }
    void partialThenFinal_data();
    void partialThenFinal();
    void diarisationNamesTheRowsSpeaker();
    void afterTheSessionIsGoneNothingArrives();

private:
    TestConfig m_config;
};

void TstRecognitionRoadSinks::partialThenFinal_data()
{
    QTest::addColumn<bool>("compactShown");
    QTest::addColumn<bool>("fullShown");
    QTest::newRow("compact window shown") << true << false;
    QTest::newRow("full-screen window shown") << false << true;
    QTest::newRow("both shown") << true << true;
    QTest::newRow("none shown") << false << false;
}

// A partial shows in the live boxes and the shown subtitle windows; its final becomes the sentence's row,
// empties the live boxes and goes to the subtitle windows as a final.
void TstRecognitionRoadSinks::partialThenFinal()
{
    QFETCH(bool, compactShown);
    QFETCH(bool, fullShown);
    RoadRig rig;
    rig.feed.setVisibility([compactShown] { return compactShown; }, [fullShown] { return fullShown; });
    QSignalSpy compact(&rig.feed, &SubtitleFeed::s_setDeskMultiTarText);
    QSignalSpy full(&rig.feed, &SubtitleFeed::s_setDeskMultiTarTextFull);
    rig.session.pushButtonT3Y1StartClicked();
    QCOMPARE(rig.drivers.count(), 1);

    const quint64 o = 4 * kSecond;
    const quint64 d = 2 * kSecond;
    rig.recognize(o, d, "hello", false);
    QCOMPARE(rig.live.box[0], QString("hello"));
    QCOMPARE(rig.live.box[1], QString("hello (en)"));
    QVERIFY(!rig.hasRow(o, d));
    QCOMPARE(compact.size(), compactShown ? 1 : 0);
    QCOMPARE(full.size(), fullShown ? 1 : 0);
    const QList<QVariant> first = compactShown ? compact.first() : fullShown ? full.first() : QList<QVariant>();
    if (!first.isEmpty()) {
        const SentenceInfo partial = first.at(0).value<SentenceInfo>();
        QCOMPARE(partial.type, int(SendGroupMessageRecognizing));
        QCOMPARE(partial.offset, QString::number(o));
        QCOMPARE(partial.srcContent, QString("hello"));
    }

    rig.recognize(o, d + kSecond, "hello there", true);
    const _TransSentenceItemInfo row = rig.row(o, d + kSecond);
    QCOMPARE(row.key, QString("u1"));
    QCOMPARE(row.sentenceStat, int(TransSentenceItemStatusRecognized));
    QCOMPARE(row.text1, QString("hello there"));
    QCOMPARE(row.text2, QString("hello there (en)"));
    QCOMPARE(rig.rows.rowKeys().size(), 1);
    QVERIFY(rig.store.hasTransSentenceItem("u1", o, d + kSecond));
    // The final empties the live boxes it has text for: the row takes over.
    QCOMPARE(rig.live.box[0], QString());
    QCOMPARE(rig.live.box[1], QString());
    QCOMPARE(compact.size(), compactShown ? 2 : 0);
    QCOMPARE(full.size(), fullShown ? 2 : 0);
    if (compactShown || fullShown) {
        const SentenceInfo final = (compactShown ? compact : full).last().at(0).value<SentenceInfo>();
        QCOMPARE(final.type, int(SendGroupMessageRecognized));
        QCOMPARE(final.duration, QString::number(d + kSecond));
        QCOMPARE(final.updateIds, (QVector<int>{2, 3}));
    }
    // Both were posted to the class.
    QCOMPARE(rig.sink.calls().size(), 2);
}

// A speaker-attributed result that reaches the speaker attribution names the speaker of the final that ends
// with it.
void TstRecognitionRoadSinks::diarisationNamesTheRowsSpeaker()
{
    RoadRig rig;
    rig.session.pushButtonT3Y1StartClicked();
    const quint64 o = 7 * kSecond;
    const quint64 d = 3 * kSecond;
    emit rig.driver()->s_diarization("g1", QVariant::fromValue(diarized(o, d, "3", "hello there")));
    rig.settle();
    QCOMPARE(rig.store.diarizationStore().size(), 1);

    rig.recognize(o, d, "hello there", true);
    const _TransSentenceItemInfo row = rig.row(o, d);
    QCOMPARE(row.speaker_id, QString("3"));
    QCOMPARE(row.speaker_name, QString("Guest-3"));
}

// The connections belong to the session: once it is gone, what its driver still sends goes nowhere.
void TstRecognitionRoadSinks::afterTheSessionIsGoneNothingArrives()
{
    RoadRig rig;
    auto session = std::make_unique<SpeechSession>(rig.host, rig.drivers, rig.captures, &rig.clock);
    session->setRecognitionReceivers(&rig.road, &rig.speakers);
    session->pushButtonT3Y1StartClicked();
    FakeDriver *driver = rig.driver();
    for (const QMetaMethod &signal : {QMetaMethod::fromSignal(&SpeechDriverObject::s_recognizing),
                                      QMetaMethod::fromSignal(&SpeechDriverObject::s_diarization),
                                      QMetaMethod::fromSignal(&SpeechDriverObject::s_cancel),
                                      QMetaMethod::fromSignal(&SpeechDriverObject::s_updatedFromLanguages)})
        QVERIFY2(driver->connected(signal), signal.methodSignature().constData());
    emit driver->s_recognizing("g1", QVariant::fromValue(Rig::recognition(kSecond, kSecond, "late", true)));
    // A back end it made is its run state's, which goes with it: kept here until the end of the case.
    std::unique_ptr<MediaBase> media(session->state().m_media);
    session.reset();
    rig.settle();
    QVERIFY(!driver->connected(QMetaMethod::fromSignal(&SpeechDriverObject::s_recognizing)));
    QCOMPARE(rig.store.recognitionStore().size(), 0);
    QCOMPARE(rig.rows.rowKeys().size(), 0);
}

QTEST_GUILESS_MAIN(TstRecognitionRoadSinks)
#include "tst_recognitionroadsinks.moc"
