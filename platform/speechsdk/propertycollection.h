#pragma once

#include "speechenums.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace speechsdk {

// Properties by numeric id. Thread-safe. A recogniser watches its own collection so that writing the
// authorisation token on a running recogniser reaches the service.
class PropertyCollection
{
public:
    PropertyCollection() = default;
    PropertyCollection(const PropertyCollection &other);
    PropertyCollection &operator=(const PropertyCollection &other);

    void setProperty(PropertyId id, const std::string &value);
    void setProperty(int id, const std::string &value);
    // The value, or defaultValue when the id was never set.
    std::string getProperty(PropertyId id, const std::string &defaultValue = std::string()) const;
    std::string getProperty(int id, const std::string &defaultValue = std::string()) const;
    bool contains(int id) const;
    std::map<int, std::string> all() const;

    // Layer-internal: called after every setProperty (outside the lock), and a write that skips it.
    void setObserver(std::function<void(int id, const std::string &value)> observer);
    void setSilently(int id, const std::string &value);

private:
    mutable std::mutex m_mutex;
    std::map<int, std::string> m_values;
    std::function<void(int, const std::string &)> m_observer;
};

} // namespace speechsdk
