/*
 * Keeps one lane per group id in a registry that is never freed. Each lane keeps its jobs in
 * m_entries, ordered by ticket. reserve adds a Reserved entry; submit stores the job, marks stale
 * partials and starts its query on the query pool; release marks a ticket skipped. pump runs under
 * m_mutex after every change. Starting at m_nextToPost, it drops released or superseded entries
 * and starts at most one post at a time on the single-thread post pool. A finished post erases its
 * entry and pumps again.
 */
#include "grouppostlane.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <vector>

namespace {

std::mutex &registryMutex()
{
    static std::mutex m;
    return m;
}

// Lanes live until the process ends: a request may still hold a ticket of a class that has ended.
std::map<QString, GroupPostLane *> &registry()
{
    // Allocated with new and never deleted, so the map still exists when drainAtExit runs late in
    // shutdown.
    static auto *lanes = new std::map<QString, GroupPostLane *>;
    return *lanes;
}

// When the application object goes, the posts still in flight get a moment to finish, so that no network
// call outlives the objects it needs.
void drainAtExit()
{
    // Waits up to 3000 ms for every lane to go idle.
    if (!GroupPostLane::waitForAllIdle(3000))
        qWarning() << "GroupPostLane: posts still pending at exit:" << GroupPostLane::pendingCount();
}

// Read only when a lane is constructed, so a change affects only lanes made afterwards.
std::atomic<int> s_queryThreads{8};
// Read on each pump, so a change also reaches existing lanes.
std::atomic<int> s_abandonAfterMs{120000};

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void runOn(QThreadPool *pool, std::function<void()> fn, int priority = 0)
{
    class Task : public QRunnable
    {
    public:
        explicit Task(std::function<void()> f) : m_f(std::move(f)) {}
        void run() override { m_f(); }
        std::function<void()> m_f;
    };
    // QRunnable deletes itself after run by default. A higher priority is taken first among queued
    // tasks.
    pool->start(new Task(std::move(fn)), priority);
}

} // namespace

GroupPostLane::GroupPostLane()
    : m_queryPool(std::make_unique<QThreadPool>())
    , m_postPool(std::make_unique<QThreadPool>())
{
    m_queryPool->setMaxThreadCount(s_queryThreads.load());
    // One thread, and m_posting allows only one post in flight anyway.
    m_postPool->setMaxThreadCount(1);
}

GroupPostLane::~GroupPostLane()
{
    m_queryPool->waitForDone();
    m_postPool->waitForDone();
}

GroupPostLane &GroupPostLane::forGroup(const QString &groupId)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    auto &lanes = registry();
    static bool drainRegistered = false;
    // A post routine needs an application object. Until one exists the flag stays false and a
    // later call tries again.
    if (!drainRegistered && QCoreApplication::instance()) {
        qAddPostRoutine(drainAtExit);
        drainRegistered = true;
    }
    auto it = lanes.find(groupId);
    if (it == lanes.end())
        it = lanes.emplace(groupId, new GroupPostLane).first;
    return *it->second;
}

quint64 GroupPostLane::reserve()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Tickets start at 1, like m_nextToPost, so the first ticket reserved is the first one posted.
    const quint64 t = m_nextTicket++;
    // The time lets pump skip a ticket that is never submitted.
    m_entries[t].reservedAtMs = nowMs();
    return t;
}

void GroupPostLane::submit(quint64 ticket, Job job)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_entries.find(ticket);
    // For an unknown, already submitted or released ticket the job is not run, but done still
    // runs, outside the lock, so that its request is freed.
    if (it == m_entries.end() || it->second.state != Entry::Reserved) {
        qCritical() << "GroupPostLane::submit unknown ticket" << ticket;
        lock.unlock();
        if (job.done)
            job.done();
        return;
    }
    // A newer update of a sentence makes the earlier partials of it stale: their posts are dropped at their
    // turn if a newer one is ready by then (their queries still run).
    for (auto &e : m_entries) {
        // The map is ordered by ticket, so only earlier tickets are looked at. With partials 3 and
        // 5 of key K, submitting 7 with key K marks both, whether 7 is partial or final.
        if (e.first >= ticket)
            break;
        if (e.second.state != Entry::Released && e.second.job.partial && e.second.job.key == job.key)
            e.second.superseded = true;
    }
    it->second.job = std::move(job);
    // Requests may start out of order on the pool: a newer update may already be here.
    if (it->second.job.partial) {
        // Later tickets already submitted (Querying or Ready) with the same key make this partial
        // stale at once.
        for (auto later = std::next(it); later != m_entries.end(); ++later)
            if (later->second.state != Entry::Reserved && later->second.state != Entry::Released &&
                later->second.job.key == it->second.job.key)
                it->second.superseded = true;
    }
    startQuery(ticket, lock);
}

void GroupPostLane::startQuery(quint64 ticket, std::unique_lock<std::mutex> &lock)
{
    Entry &e = m_entries[ticket];
    e.state = Entry::Querying;
    // A backlog of partials' queries must not hold a final back: its post waits for its own query.
    const int priority = e.job.partial ? 0 : 1;
    runOn(
        m_queryPool.get(),
        [this, ticket] {
            std::function<void()> query;
            {
                std::lock_guard<std::mutex> l(m_mutex);
                query = m_entries[ticket].job.query;
            }
            if (query)
                query();
            std::unique_lock<std::mutex> l(m_mutex);
            // Ready whatever the query did; pump may now post it if it is next.
            m_entries[ticket].state = Entry::Ready;
            pump(l);
        },
        priority);
    pump(lock);
}

void GroupPostLane::release(quint64 ticket)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_entries.find(ticket);
    // Only a reserved, unsubmitted ticket can be released, so a repeated or late call does
    // nothing.
    if (it == m_entries.end() || it->second.state != Entry::Reserved)
        return;
    it->second.state = Entry::Released;
    pump(lock);
}

void GroupPostLane::pump(std::unique_lock<std::mutex> &lock)
{
    std::vector<std::function<void()>> finished;
    // Advances through consecutive tickets while no post is running. It stops at a ticket that is
    // missing, Reserved or still Querying.
    while (!m_posting) {
        auto it = m_entries.find(m_nextToPost);
        // The default of 120000 means a ticket reserved at 0 and unsubmitted at 120001 ms is
        // released, but only while other entries wait behind it.
        if (it != m_entries.end() && it->second.state == Entry::Reserved && m_entries.size() > 1 &&
            nowMs() - it->second.reservedAtMs > s_abandonAfterMs.load()) {
            qCritical() << "GroupPostLane: ticket" << it->first << "was never run, skipping it";
            it->second.state = Entry::Released;
        }
        if (it == m_entries.end() || it->second.state == Entry::Reserved || it->second.state == Entry::Querying)
            break;
        Entry &e = it->second;
        // The done of a skipped entry is collected rather than called, because it must run without
        // the lock.
        if (e.state == Entry::Released || (e.superseded && newerReady(it->first, e.job.key))) {
            if (e.job.done)
                finished.push_back(std::move(e.job.done));
            m_entries.erase(it);
            ++m_nextToPost;
            continue;
        }
        // Set before pump returns, so that a pump from a query thread cannot start a second post.
        m_posting = true;
        const quint64 ticket = m_nextToPost;
        runOn(m_postPool.get(), [this, ticket] {
            std::function<void()> post;
            std::function<void()> done;
            {
                std::lock_guard<std::mutex> l(m_mutex);
                Entry &entry = m_entries[ticket];
                post = std::move(entry.job.post);
                // The post and done are moved out under the lock and run without it.
                done = std::move(entry.job.done);
            }
            if (post)
                post();
            if (done)
                done();
            std::unique_lock<std::mutex> l(m_mutex);
            // The entry is erased and the turn advanced only after the post has finished, so the
            // next ticket's post cannot start earlier.
            m_entries.erase(ticket);
            ++m_nextToPost;
            m_posting = false;
            pump(l);
        });
    }
    if (!finished.empty()) {
        // The collected done functions run unlocked so they may call into the lane. The lock is
        // taken again because the caller expects it held.
        lock.unlock();
        for (auto &f : finished)
            f();
        lock.lock();
    }
}

bool GroupPostLane::newerReady(quint64 ticket, const QString &key) const
{
    // A newer update ready to post, or the sentence's final on its way (a final is never dropped).
    for (auto it = m_entries.upper_bound(ticket); it != m_entries.end(); ++it) {
        const Entry &e = it->second;
        // Only later tickets count, and reserved or released ones carry no job to compare.
        if (e.state == Entry::Reserved || e.state == Entry::Released || e.job.key != key)
            continue;
        // With partials 3 and 5 of key K, 3 is dropped once 5 is Ready, or at once if 5 is a final
        // still querying. A querying partial does not count.
        if (e.state == Entry::Ready || !e.job.partial)
            return true;
    }
    return false;
}

bool GroupPostLane::idle() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.empty() && !m_posting;
}

int GroupPostLane::pendingCount()
{
    std::lock_guard<std::mutex> lock(registryMutex());
    int n = 0;
    for (auto &l : registry()) {
        // Each lane's mutex is taken while the registry mutex is held, in the same order as
        // waitForAllIdle.
        std::lock_guard<std::mutex> l2(l.second->m_mutex);
        n += static_cast<int>(l.second->m_entries.size());
    }
    return n;
}

bool GroupPostLane::waitForAllIdle(int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        bool all = true;
        {
            std::lock_guard<std::mutex> lock(registryMutex());
            for (auto &l : registry())
                all = all && l.second->idle();
        }
        if (all)
            return true;
        // Polls every 2 ms and gives up after timeoutMs, even if posts are still running.
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
}

void GroupPostLane::setAbandonAfterMs(int ms)
{
    s_abandonAfterMs = ms;
}

void GroupPostLane::setQueryThreads(int count)
{
    // Zero or a negative count becomes one thread; only lanes made afterwards use it.
    s_queryThreads = qMax(1, count);
}
