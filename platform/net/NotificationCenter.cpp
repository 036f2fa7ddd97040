#include "platform/net/NotificationCenter.h"

#include <utility>

namespace platform::net {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: observers held by other statics may still leave it while the program exits.
    static NotificationCenter* const center = new NotificationCenter;
    return *center;
}

int NotificationCenter::addObserver(const std::string& name, Observer observer) {
    return addObserver(name, ObjectObserver([observer = std::move(observer)](void*) { observer(); }));
}

int NotificationCenter::addObserver(const std::string& name, ObjectObserver observer) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const int id = m_nextId++;
    m_entries.push_back({id, name, std::move(observer)});
    return id;
}

void NotificationCenter::removeObserver(int id) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_entries, [id](const Entry& entry) { return entry.id == id; });
}

void NotificationCenter::postNotification(const std::string& name, void* object) {
    // Observers run outside the lock, so they may add or remove observers.
    std::vector<ObjectObserver> observers;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const Entry& entry : m_entries) {
            if (entry.name == name) {
                observers.push_back(entry.observer);
            }
        }
    }
    for (const ObjectObserver& observer : observers) {
        observer(object);
    }
}

} // namespace platform::net
