#include "platform/net/NotificationCenter.h"

#include <utility>

namespace platform::net {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

int NotificationCenter::addObserver(const std::string& name, Observer observer) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const int id = m_nextId++;
    m_entries.push_back({id, name, std::move(observer)});
    return id;
}

void NotificationCenter::removeObserver(int id) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_entries, [id](const Entry& entry) { return entry.id == id; });
}

void NotificationCenter::postNotification(const std::string& name) {
    // Observers run outside the lock, so they may add or remove observers.
    std::vector<Observer> observers;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const Entry& entry : m_entries) {
            if (entry.name == name) {
                observers.push_back(entry.observer);
            }
        }
    }
    for (const Observer& observer : observers) {
        observer();
    }
}

} // namespace platform::net
