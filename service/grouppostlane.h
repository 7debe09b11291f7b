#pragma once

// Keeps the recognition posts of one class in the order of the recognitions. Each recognition takes a
// ticket when its request is created (on the GUI thread, in recognition order); its language query runs
// at once on the lane's query threads, and its post waits until every earlier ticket has posted, on the
// lane's single post thread. Neither waits on the main window's pool, so other operations are not held up.
//
// Every recognition's language query runs: its reply is what keeps the speech driver's target languages
// in step with the audience, whatever becomes of the post. Finals' queries go ahead of queued partials'.
// Only the post of a partial is dropped, at its turn, when a newer update of its sentence is ready to post
// or is the sentence's final: the newer one carries the whole text so far, posting stale partials only
// makes the lane fall behind, and a final is never dropped.

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QThreadPool;

class GroupPostLane
{
public:
    struct Job
    {
        QString key;       // the sentence: partials with the same key supersede each other
        bool partial = false;
        std::function<void()> query; // runs on a query thread
        std::function<void()> post;  // runs on the post thread, in ticket order
        std::function<void()> done;  // runs last, whatever was skipped (frees the request)
    };

    static GroupPostLane &forGroup(const QString &groupId);

    quint64 reserve();
    void submit(quint64 ticket, Job job);
    // A ticket that will never be submitted: its turn passes.
    void release(quint64 ticket);

    // Tests and benchmarks: waits until every lane has nothing reserved or running.
    static bool waitForAllIdle(int timeoutMs);
    // How many tickets are reserved and not yet posted or skipped, over every lane.
    static int pendingCount();
    // How many query threads each lane uses (default 8).
    static void setQueryThreads(int count);
    // A ticket reserved this long ago and never submitted (its request was never run) stops blocking the
    // lane once later posts are waiting.
    static void setAbandonAfterMs(int ms);

    GroupPostLane();
    ~GroupPostLane();

private:
    struct Entry
    {
        enum State { Reserved, Querying, Ready, Released } state = Reserved;
        Job job;
        bool superseded = false; // a newer update of the sentence was submitted
        qint64 reservedAtMs = 0;
    };
    void startQuery(quint64 ticket, std::unique_lock<std::mutex> &lock);
    void pump(std::unique_lock<std::mutex> &lock);
    bool newerReady(quint64 ticket, const QString &key) const;
    bool idle() const;

    mutable std::mutex m_mutex;
    std::map<quint64, Entry> m_entries;
    quint64 m_nextTicket = 1;
    quint64 m_nextToPost = 1;
    bool m_posting = false;
    std::unique_ptr<QThreadPool> m_queryPool;
    std::unique_ptr<QThreadPool> m_postPool;
};
