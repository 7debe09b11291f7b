#include "sharedmemoryprobe.h"
#include "startup.h"

#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

class TstSingleInstance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    int m_round = 0;

    // Each case its own key, so that a failure leaves nothing for the next one.
    QString key() const { return QString("tst_singleinstance_%1_%2").arg(getpid()).arg(m_round); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit()); // key files of QSharedMemory go here
    }
    void init() { ++m_round; }

    void firstCopyClaims()
    {
        QSharedMemory shared(key());
        QVERIFY(claimSingleInstance(shared));
        QCOMPARE(shared.size(), 1);
        QCOMPARE(platform::sharedMemoryAttachCount(shared), 1);
    }

    void runningCopyKeepsIt()
    {
        QSharedMemory first(key());
        QVERIFY(claimSingleInstance(first));
        QSharedMemory second(key());
        QVERIFY(!claimSingleInstance(second));
        QCOMPARE(platform::sharedMemoryAttachCount(first), 1); // the loser let go again
        QVERIFY(first.isAttached());
    }

    void releasedSegmentIsFree()
    {
        {
            QSharedMemory first(key());
            QVERIFY(claimSingleInstance(first));
        }
        QSharedMemory next(key());
        QVERIFY(claimSingleInstance(next));
    }

    // A copy that dies without detaching leaves the System V segment; the next one takes it over.
    void segmentOfKilledCopyIsTakenOver()
    {
        const QString k = key();
        const pid_t child = fork();
        if (child == 0) {
            QSharedMemory shared(k);
            _exit(shared.create(1) ? 0 : 1); // no detach: the segment outlives the process
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        QSharedMemory probe(k);
        QVERIFY(probe.attach()); // it is still there
        QCOMPARE(platform::sharedMemoryAttachCount(probe), 1);
        probe.detach(); // the last attachment: this removes the segment

        // Leave it behind again, the way a killed copy does, and claim.
        const pid_t again = fork();
        if (again == 0) {
            QSharedMemory shared(k);
            _exit(shared.create(1) ? 0 : 1);
        }
        QCOMPARE(waitpid(again, &status, 0), again);
        QSharedMemory next(k);
        QVERIFY(claimSingleInstance(next));
        QCOMPARE(platform::sharedMemoryAttachCount(next), 1);
    }

    void probeOfUnattachedMemory()
    {
        QSharedMemory none(key());
        QCOMPARE(platform::sharedMemoryAttachCount(none), -1);
    }
};

QTEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
