/*
 * Stores string properties by int id behind a mutex, with an optional observer called after each
 * setProperty. The PropertyId overloads cast to int and forward. setSilently writes without
 * notifying, and copies take the values only.
 */
#include "propertycollection.h"

namespace speechsdk {

PropertyCollection::PropertyCollection(const PropertyCollection &other)
{
    std::lock_guard<std::mutex> lock(other.m_mutex);
    m_values = other.m_values; // the observer belongs to the original owner
}

PropertyCollection &PropertyCollection::operator=(const PropertyCollection &other)
{
    if (this != &other) {
        // The source's values are read through all() under its own lock before this lock is taken.
        // The two mutexes are never held together, so two cross assignments cannot deadlock.
        std::map<int, std::string> values = other.all();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_values = std::move(values);
    }
    return *this;
}

void PropertyCollection::setProperty(PropertyId id, const std::string &value)
{
    setProperty(static_cast<int>(id), value);
}

void PropertyCollection::setProperty(int id, const std::string &value)
{
    std::function<void(int, const std::string &)> observer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_values[id] = value;
        // The observer is copied under the lock and called after release, so it may read or write
        // this collection without deadlocking.
        observer = m_observer;
    }
    if (observer)
        observer(id, value);
}

std::string PropertyCollection::getProperty(PropertyId id, const std::string &defaultValue) const
{
    return getProperty(static_cast<int>(id), defaultValue);
}

std::string PropertyCollection::getProperty(int id, const std::string &defaultValue) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_values.find(id);
    // An id set to an empty string counts as present and returns the empty string, not
    // defaultValue.
    return it == m_values.end() ? defaultValue : it->second;
}

bool PropertyCollection::contains(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values.count(id) > 0;
}

std::map<int, std::string> PropertyCollection::all() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values;
}

void PropertyCollection::setObserver(std::function<void(int, const std::string &)> observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replacing or clearing the observer does not stop a call that setProperty on another thread
    // has already copied.
    m_observer = std::move(observer);
}

void PropertyCollection::setSilently(int id, const std::string &value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values[id] = value;
}

} // namespace speechsdk
