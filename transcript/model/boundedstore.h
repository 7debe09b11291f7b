#pragma once

#include <cstddef>
#include <deque>
#include <vector>

// An insertion-ordered store of at most MaxSize entries, searched linearly from the front. An append that
// makes it hold more drops the oldest entry. The keys sit in their own contiguous array, so a search reads
// a few bytes per entry instead of walking the records.
template <typename Key, typename Record, int MaxSize = 1000>
class BoundedStore
{
public:
    static constexpr int kMaxSize = MaxSize;

    int size() const { return static_cast<int>(m_keys.size()); }
    bool isEmpty() const { return m_keys.empty(); }
    const Key &keyAt(int i) const { return m_keys[static_cast<std::size_t>(i)]; }
    Record &at(int i) { return m_records[static_cast<std::size_t>(i)]; }
    const Record &at(int i) const { return m_records[static_cast<std::size_t>(i)]; }

    int indexOf(const Key &key) const
    {
        for (std::size_t i = 0; i < m_keys.size(); ++i)
            if (m_keys[i] == key)
                return static_cast<int>(i);
        return -1;
    }

    // The first index from `from` whose key satisfies pred, or -1.
    template <typename Pred>
    int indexWhere(Pred pred, int from = 0) const
    {
        for (std::size_t i = static_cast<std::size_t>(from); i < m_keys.size(); ++i)
            if (pred(m_keys[i], m_records[i]))
                return static_cast<int>(i);
        return -1;
    }

    Record *find(const Key &key)
    {
        const int i = indexOf(key);
        return i < 0 ? nullptr : &at(i);
    }
    const Record *find(const Key &key) const
    {
        const int i = indexOf(key);
        return i < 0 ? nullptr : &at(i);
    }

    void append(const Key &key, const Record &record)
    {
        m_keys.push_back(key);
        m_records.push_back(record);
        if (m_keys.size() > static_cast<std::size_t>(kMaxSize)) {
            m_keys.erase(m_keys.begin());
            m_records.pop_front();
        }
    }

    void replaceAt(int i, const Key &key, const Record &record)
    {
        m_keys[static_cast<std::size_t>(i)] = key;
        m_records[static_cast<std::size_t>(i)] = record;
    }

    void removeAt(int i)
    {
        m_keys.erase(m_keys.begin() + i);
        m_records.erase(m_records.begin() + i);
    }

    void clear()
    {
        m_keys.clear();
        m_records.clear();
    }

private:
    std::vector<Key> m_keys;
    std::deque<Record> m_records;
};
