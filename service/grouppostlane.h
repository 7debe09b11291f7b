#pragma once

// Keeps the recognition posts of one class in the order of the recognitions. Each recognition takes a
// ticket when its request is created (on the GUI thread, in recognition order); its language query runs
// at once on the lane's query threads, and its post waits until every earlier ticket has posted, on the
// lane's single post thread. Neither waits on the main window's pool, so other operations are not held up.
//
// A partial recognition whose sentence has a newer update already waiting is not queried or posted: the
// newer one carries the whole text so far, and posting stale partials only makes the lane fall behind.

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
    // How many query threads each lane uses (default 4).
    static void setQueryThreads(int count);

    GroupPostLane();
    ~GroupPostLane();

private:
    struct Entry
    {
        enum State { Reserved, Querying, Ready, Released } state = Reserved;
        Job job;
        bool superseded = false;
    };
    void startQuery(quint64 ticket, std::unique_lock<std::mutex> &lock);
    void pump(std::unique_lock<std::mutex> &lock);
    bool idle() const;

    mutable std::mutex m_mutex;
    std::map<quint64, Entry> m_entries;
    quint64 m_nextTicket = 1;
    quint64 m_nextToPost = 1;
    bool m_posting = false;
    std::unique_ptr<QThreadPool> m_queryPool;
    std::unique_ptr<QThreadPool> m_postPool;
};
